# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# 32-bit ARM, Cortex-A7, hard-float, Thumb-2; tests run under qemu-arm -cpu cortex-a7. With glibc:
# Debian's g++-arm-linux-gnueabihf; with the C library toolchain-armhf-musl.cmake names: its sysroot.
set(VLANCFG_TARGET_TRIPLE arm-linux-gnueabihf)
set(VLANCFG_TARGET_PROCESSOR arm)
set(VLANCFG_TARGET_CORE cortex-a7)
set(VLANCFG_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-debian-cross-common.cmake)
