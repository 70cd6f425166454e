# Shared part of the two MIPS toolchain files: Debian's cross compiler for VLANCFG_TARGET_TRIPLE,
# its sysroot under /usr/<triple>, and qemu-user to run what it builds (tests and test discovery).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VLANCFG_TARGET_PROCESSOR})

set(CMAKE_C_COMPILER ${VLANCFG_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VLANCFG_TARGET_TRIPLE}-g++)

# A caller's CMAKE_SYSROOT and CMAKE_FIND_ROOT_PATH (a firmware SDK's staging) are kept and
# searched first; the cross compiler's own folder comes after them.
if(NOT /usr/${VLANCFG_TARGET_TRIPLE} IN_LIST CMAKE_FIND_ROOT_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VLANCFG_TARGET_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: the target's dynamic loader and libraries come from the cross sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR ${VLANCFG_QEMU} -L /usr/${VLANCFG_TARGET_TRIPLE})
