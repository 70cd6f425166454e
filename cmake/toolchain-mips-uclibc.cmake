# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Big-endian MIPS32 release 1, soft-float, with uClibc-ng; tests run under qemu-mips -cpu 4KEcR1.
set(VLANCFG_TARGET_TRIPLE mips-linux-gnu)
set(VLANCFG_TARGET_PROCESSOR mips)
set(VLANCFG_TARGET_CORE mips32r1-soft-float)
set(VLANCFG_TARGET_LIBC uclibc)
set(VLANCFG_QEMU qemu-mips)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-router-libc-common.cmake)
