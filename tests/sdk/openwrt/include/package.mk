# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The steps of OpenWrt's package.mk that build a package, for the SDK test: the version and source
# name (a commit's version is PKG_SOURCE_DATE and the commit's first 8 characters, unless
# PKG_VERSION is set), prepare, configure, compile and install into PKG_INSTALL_DIR, then
# Build/InstallDev into staging and the package's install into the router's root file system
# (PACKAGE_ROOT, what the .apk holds). Before packing, every library a binary of the package needs
# (NEEDED, lib*.so) must be provided: by a library the package itself installs, by its
# Package/<name>/extra_provides, or by a dependency's .provides (libc's included, every package
# has it). OpenWrt fetches PKG_SOURCE_URL at PKG_SOURCE_VERSION; the test hands the checkout over
# as SOURCE_TREE. `make metadata` prints what OpenWrt's package scan reads.
include $(INCLUDE_DIR)/hardening.mk

ifdef PKG_SOURCE_VERSION
  ifndef PKG_VERSION
    PKG_VERSION := $(if $(PKG_SOURCE_DATE),$(subst -,.,$(PKG_SOURCE_DATE)),0)~$(shell printf '%.8s' $(PKG_SOURCE_VERSION))
  endif
  PKG_SOURCE_SUBDIR ?= $(PKG_NAME)-$(PKG_VERSION)
  PKG_SOURCE ?= $(PKG_SOURCE_SUBDIR).tar.zst
endif
PKG_BUILD_DIR ?= $(BUILD_DIR)/$(PKG_NAME)-$(PKG_VERSION)
PKG_INSTALL_DIR ?= $(PKG_BUILD_DIR)/ipkg-install
PKG_INFO_DIR := $(STAGING_DIR)/pkginfo

define Build/Prepare/Default
	mkdir -p $(PKG_BUILD_DIR)
	$(CP) $(SOURCE_TREE)/. $(PKG_BUILD_DIR)/
endef

Build/Prepare=$(call Build/Prepare/Default,)
Build/Configure=$(call Build/Configure/Default,)
Build/Compile=$(call Build/Compile/Default,)
Build/Install=$(if $(PKG_INSTALL),$(call Build/Install/Default,))

# The package's dependencies, libc first: the names after "+".
package_depends = libc $(patsubst +%,%,$(filter +%,$(DEPENDS)))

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
	rm -rf $$(PACKAGE_ROOT) && mkdir -p $$(PACKAGE_ROOT) $$(PKG_INFO_DIR)
	$$(call Package/$(1)/install,$$(PACKAGE_ROOT))
	( find $$(PACKAGE_ROOT) -name 'lib*.so*' | awk -F/ '{ print $$$$NF }'; \
	  $$(if $$(value Package/$(1)/extra_provides),$$(call Package/$(1)/extra_provides);) \
	  for dep in $$(package_depends); do cat $$(PKG_INFO_DIR)/$$$$dep.provides 2>/dev/null; done; \
	  true ) | sort -u >$$(PKG_INFO_DIR)/$(1).provides
	@rm -f $$(PKG_INFO_DIR)/$(1).missing; \
	find $$(PACKAGE_ROOT) -type f -exec file {} \; | \
	  sed -n -e 's/^\(.*\):.*ELF.*\(executable\|shared object\).*,.*/\1/p' | \
	  xargs -r -n1 $$(TARGET_CROSS)readelf -d | \
	  awk '$$$$2 ~ /NEEDED/ && $$$$NF !~ /interpreter/ && $$$$NF ~ /^\[?lib.*\.so/ { gsub(/[\[\]]/, "", $$$$NF); print $$$$NF }' | \
	  sort -u | while read FILE; do \
	    grep -qxF "$$$$FILE" $$(PKG_INFO_DIR)/$(1).provides || echo "$$$$FILE" >>$$(PKG_INFO_DIR)/$(1).missing; \
	  done; \
	if [ -f "$$(PKG_INFO_DIR)/$(1).missing" ]; then \
	  echo "Package $(1) is missing dependencies for the following libraries:" >&2; \
	  cat "$$(PKG_INFO_DIR)/$(1).missing" >&2; \
	  false; \
	fi
metadata:
	@echo 'PKG_VERSION=$$(PKG_VERSION)'
	@echo 'PKG_SOURCE=$$(PKG_SOURCE)'
	@echo 'PKG_SOURCE_PROTO=$$(PKG_SOURCE_PROTO)'
	@echo 'PKG_SOURCE_VERSION=$$(PKG_SOURCE_VERSION)'
	@echo 'PKG_MIRROR_HASH=$$(PKG_MIRROR_HASH)'
	@echo 'PKG_LICENSE=$$(PKG_LICENSE)'
	@echo 'PKG_LICENSE_FILES=$$(PKG_LICENSE_FILES)'
	@echo 'PKG_INSTALL=$$(PKG_INSTALL)'
	@echo 'DEPENDS=$$(strip $$(DEPENDS))'
	@echo 'PROVIDES=$$(strip $$(if $$(value Package/$(1)/extra_provides),$$(shell $$(Package/$(1)/extra_provides))))'
endef
