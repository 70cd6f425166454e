# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# 64-bit ARM, Cortex-A53; tests run under qemu-aarch64 -cpu cortex-a53. With glibc: Debian's
# g++-aarch64-linux-gnu; with the C library toolchain-arm64-musl.cmake names: its sysroot.
set(VLANCFG_TARGET_TRIPLE aarch64-linux-gnu)
set(VLANCFG_TARGET_PROCESSOR aarch64)
set(VLANCFG_TARGET_CORE cortex-a53)
set(VLANCFG_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-debian-cross-common.cmake)
