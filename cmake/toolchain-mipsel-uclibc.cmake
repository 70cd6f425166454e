# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Little-endian MIPS32 release 1, soft-float, with uClibc-ng; tests run under qemu-mipsel -cpu 4KEcR1.
set(VLANCFG_TARGET_TRIPLE mipsel-linux-gnu)
set(VLANCFG_TARGET_PROCESSOR mipsel)
set(VLANCFG_TARGET_CORE mips32r1-soft-float)
set(VLANCFG_TARGET_LIBC uclibc)
set(VLANCFG_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-router-libc-common.cmake)
