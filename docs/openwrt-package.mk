# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Example OpenWrt package for the module: package/vlancfg/Makefile in an OpenWrt tree or SDK.
# OpenWrt's cmake.mk configures with its own toolchain, CMAKE_INSTALL_PREFIX=/usr,
# CMAKE_FIND_ROOT_PATH on $(STAGING_DIR)/usr and the toolchain, and pkg-config on the staging
# dir; the package adds the options of the SDK build test (README, "In a firmware SDK"). OpenWrt's
# staging dir holds no C library (its compiler has its own sysroot), so CMAKE_SYSROOT is left to
# the toolchain. The platform packages named in DEPENDS stage libtavolib.so and libapmib.so.

include $(TOPDIR)/rules.mk

PKG_NAME:=vlancfg
PKG_VERSION:=0.1.0
PKG_RELEASE:=1

PKG_SOURCE_PROTO:=git
PKG_SOURCE_URL:=https://example.invalid/vlancfg.git
PKG_SOURCE_VERSION:=v$(PKG_VERSION)
PKG_MIRROR_HASH:=skip

PKG_INSTALL:=1
CMAKE_INSTALL:=1

include $(INCLUDE_DIR)/package.mk
include $(INCLUDE_DIR)/cmake.mk

define Package/vlancfg
  SECTION:=net
  CATEGORY:=Network
  TITLE:=VLAN configuration hooks of the web management
  DEPENDS:=+cJSON +libtavolib +libapmib
endef

define Package/vlancfg/description
  libvlancfg.so, loaded by the router's web-configuration service: the VLAN and 802.1Q
  settings, read and applied through the configuration store.
endef

# Later options win over cmake.mk's own: MinSizeRel instead of its Release.
CMAKE_OPTIONS += \
	-DCMAKE_BUILD_TYPE=MinSizeRel \
	-DVLANCFG_MODULE_ONLY=ON

# The header and the library for other packages' builds (staging).
define Build/InstallDev
	$(INSTALL_DIR) $(1)/usr/include/vlancfg $(1)/usr/lib
	$(CP) $(PKG_INSTALL_DIR)/usr/include/vlancfg/vlancfg.h $(1)/usr/include/vlancfg/
	$(CP) $(PKG_INSTALL_DIR)/usr/lib/libvlancfg.so $(1)/usr/lib/
endef

# The router's root file system: the library alone.
define Package/vlancfg/install
	$(INSTALL_DIR) $(1)/usr/lib
	$(INSTALL_DATA) $(PKG_INSTALL_DIR)/usr/lib/libvlancfg.so $(1)/usr/lib/
endef

$(eval $(call BuildPackage,vlancfg))
