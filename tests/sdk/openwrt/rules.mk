# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# What a package Makefile and cmake.mk read from OpenWrt's rules.mk, for the SDK test: the target's
# values (ARCH, TOOLCHAIN_DIR, TARGET_CROSS, STAGING_DIR, BUILD_DIR) and the .config's
# (CONFIG_TARGET_OPTIMIZATION, CONFIG_EXTRA_OPTIMIZATION, CONFIG_DEBUG, CONFIG_PKG_*) come from the
# test's command line, as OpenWrt's target and toolchain configuration sets them. With an external
# toolchain the flags name the toolchain's folders, never staging's: a package finds staging's
# headers and libraries by absolute paths (cmake.mk's CMAKE_FIND_ROOT_PATH, pkg-config).
qstrip = $(strip $(subst ",,$(1)))
comma:=,
INCLUDE_DIR:=$(TOPDIR)/include
TARGET_CC:=$(TARGET_CROSS)gcc
TARGET_CXX:=$(TARGET_CROSS)g++
TARGET_AR:=$(TARGET_CROSS)ar
TARGET_NM:=$(TARGET_CROSS)nm
TARGET_RANLIB:=$(TARGET_CROSS)ranlib
TARGET_OPTIMIZATION:=$(call qstrip,$(CONFIG_TARGET_OPTIMIZATION))
TARGET_CFLAGS = $(TARGET_OPTIMIZATION)$(if $(CONFIG_DEBUG), -g3) $(call qstrip,$(CONFIG_EXTRA_OPTIMIZATION))
TARGET_CXXFLAGS = $(TARGET_CFLAGS)
TARGET_CPPFLAGS = -I$(TOOLCHAIN_DIR)/usr/include -I$(TOOLCHAIN_DIR)/include
TARGET_LDFLAGS = -L$(TOOLCHAIN_DIR)/usr/lib -L$(TOOLCHAIN_DIR)/lib \
	$(if $(filter aarch64,$(ARCH)),-Wl$(comma)-z$(comma)pack-relative-relocs)
INSTALL_DIR:=install -d -m0755
INSTALL_DATA:=install -m0644
INSTALL_BIN:=install -m0755
CP:=cp -fpR
# The host tools, pkg-config's wrapper among them, come first on the PATH.
export STAGING_PREFIX=$(STAGING_DIR)/usr
export PATH:=$(TOPDIR)/host/bin:$(PATH)
