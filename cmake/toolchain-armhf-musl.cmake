# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# 32-bit ARM, Cortex-A7, hard-float, Thumb-2, with musl; tests run under qemu-arm -cpu cortex-a7.
set(VLANCFG_TARGET_LIBC musl)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-arm-linux-gnueabihf.cmake)
