# Little-endian MIPS32 release 1, soft-float, with uClibc-ng; tests run under qemu-mipsel -cpu 4KEcR1.
set(VLANCFG_TARGET_TRIPLE mipsel-linux-gnu)
set(VLANCFG_TARGET_PROCESSOR mipsel)
set(VLANCFG_TARGET_LIBC uclibc)
set(VLANCFG_QEMU qemu-mipsel)
# uClibc-ng's loader does not bind GNU unique symbols (GCC's default for C++17 inline variables
# such as the item table): a library exporting one gets a null address for it.
set(VLANCFG_TARGET_CXX_FLAGS -fno-gnu-unique)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-router-libc-common.cmake)
