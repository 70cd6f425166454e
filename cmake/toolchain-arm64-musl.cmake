# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# 64-bit ARM, Cortex-A53, with musl; tests run under qemu-aarch64 -cpu cortex-a53.
set(VLANCFG_TARGET_LIBC musl)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-aarch64-linux-gnu.cmake)
