# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Big-endian 32-bit MIPS with Debian's g++-mips-linux-gnu; tests run under qemu-mips.
set(VLANCFG_TARGET_TRIPLE mips-linux-gnu)
set(VLANCFG_TARGET_PROCESSOR mips)
set(VLANCFG_QEMU qemu-mips)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-debian-cross-common.cmake)
