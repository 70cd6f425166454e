# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Little-endian 32-bit MIPS with Debian's g++-mipsel-linux-gnu; tests run under qemu-mipsel.
set(VLANCFG_TARGET_TRIPLE mipsel-linux-gnu)
set(VLANCFG_TARGET_PROCESSOR mipsel)
set(VLANCFG_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-debian-cross-common.cmake)
