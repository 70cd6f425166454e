# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# What a package Makefile and cmake.mk read from OpenWrt's rules.mk, for the SDK test: the target's
# values (ARCH, TOOLCHAIN_DIR, TARGET_CROSS, TARGET_CFLAGS, TARGET_LDFLAGS, STAGING_DIR, BUILD_DIR)
# come from the test's command line, as OpenWrt's target and toolchain configuration sets them.
INCLUDE_DIR:=$(TOPDIR)/include
TARGET_CC:=$(TARGET_CROSS)gcc
TARGET_CXX:=$(TARGET_CROSS)g++
TARGET_AR:=$(TARGET_CROSS)ar
TARGET_NM:=$(TARGET_CROSS)nm
TARGET_RANLIB:=$(TARGET_CROSS)ranlib
TARGET_CXXFLAGS = $(TARGET_CFLAGS)
INSTALL_DIR:=install -d -m0755
INSTALL_DATA:=install -m0644
INSTALL_BIN:=install -m0755
CP:=cp -fpR
