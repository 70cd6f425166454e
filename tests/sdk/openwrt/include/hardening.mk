# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# OpenWrt's include/hardening.mk, for the SDK test: the .config's hardening choices (defaults:
# CONFIG_PKG_CHECK_FORMAT_SECURITY, CONFIG_PKG_CC_STACKPROTECTOR_REGULAR,
# CONFIG_PKG_FORTIFY_SOURCE_1, CONFIG_PKG_RELRO_FULL) added to the target's flags unless the
# package turns one off (PKG_SSP:=0 and so on).
PKG_CHECK_FORMAT_SECURITY ?= 1
PKG_SSP ?= 1
PKG_FORTIFY_SOURCE ?= 1
PKG_RELRO ?= 1

ifdef CONFIG_PKG_CHECK_FORMAT_SECURITY
  ifeq ($(strip $(PKG_CHECK_FORMAT_SECURITY)),1)
    TARGET_CFLAGS += -Wformat -Werror=format-security
  endif
endif
ifeq ($(strip $(PKG_SSP)),1)
  ifdef CONFIG_PKG_CC_STACKPROTECTOR_REGULAR
    TARGET_CFLAGS += -fstack-protector
  endif
  ifdef CONFIG_PKG_CC_STACKPROTECTOR_STRONG
    TARGET_CFLAGS += -fstack-protector-strong
  endif
  ifdef CONFIG_PKG_CC_STACKPROTECTOR_ALL
    TARGET_CFLAGS += -fstack-protector-all
  endif
endif
ifeq ($(strip $(PKG_FORTIFY_SOURCE)),1)
  ifdef CONFIG_PKG_FORTIFY_SOURCE_1
    TARGET_CFLAGS += -D_FORTIFY_SOURCE=1
  endif
  ifdef CONFIG_PKG_FORTIFY_SOURCE_2
    TARGET_CFLAGS += -D_FORTIFY_SOURCE=2
  endif
endif
ifeq ($(strip $(PKG_RELRO)),1)
  ifdef CONFIG_PKG_RELRO_FULL
    TARGET_CFLAGS += -Wl,-z,now -Wl,-z,relro
    TARGET_LDFLAGS += -Wl,-z,now -Wl,-z,relro
  endif
  ifdef CONFIG_PKG_RELRO_PARTIAL
    TARGET_CFLAGS += -Wl,-z,relro
    TARGET_LDFLAGS += -Wl,-z,relro
  endif
endif
