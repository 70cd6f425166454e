# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The steps of OpenWrt's package.mk that build a package, for the SDK test: prepare, configure,
# compile and install into PKG_INSTALL_DIR, then Build/InstallDev into staging and the package's
# install into the router's root file system (PACKAGE_ROOT, what the .ipk holds). OpenWrt fetches
# PKG_SOURCE_URL at PKG_SOURCE_VERSION; the test hands the source tree over as SOURCE_TREE.
# `make metadata` prints what OpenWrt's package scan reads.
PKG_BUILD_DIR ?= $(BUILD_DIR)/$(PKG_NAME)-$(PKG_VERSION)
PKG_INSTALL_DIR ?= $(PKG_BUILD_DIR)/ipkg-install

define Build/Prepare/Default
	mkdir -p $(PKG_BUILD_DIR)
	$(CP) $(SOURCE_TREE)/. $(PKG_BUILD_DIR)/
endef

Build/Prepare=$(call Build/Prepare/Default,)
Build/Configure=$(call Build/Configure/Default,)
Build/Compile=$(call Build/Compile/Default,)
Build/Install=$(if $(PKG_INSTALL),$(call Build/Install/Default,))

define BuildPackage
$$(eval $$(Package/$(1)))
.PHONY: compile install metadata
compile:
	$$(Build/Prepare)
	$$(Build/Configure)
	$$(Build/Compile)
	$$(Build/Install)
install: compile
	$$(call Build/InstallDev,$$(STAGING_DIR))
	$$(call Package/$(1)/install,$$(PACKAGE_ROOT))
metadata:
	@echo 'PKG_VERSION=$$(PKG_VERSION)'
	@echo 'PKG_SOURCE_PROTO=$$(PKG_SOURCE_PROTO)'
	@echo 'PKG_SOURCE_VERSION=$$(PKG_SOURCE_VERSION)'
	@echo 'PKG_MIRROR_HASH=$$(PKG_MIRROR_HASH)'
	@echo 'PKG_LICENSE=$$(PKG_LICENSE)'
	@echo 'PKG_LICENSE_FILES=$$(PKG_LICENSE_FILES)'
	@echo 'PKG_INSTALL=$$(PKG_INSTALL)'
	@echo 'DEPENDS=$$(strip $$(DEPENDS))'
endef
