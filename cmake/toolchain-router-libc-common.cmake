# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Shared part of the toolchain files for the C libraries and cores that routers ship: Debian's
# cross compiler for VLANCFG_TARGET_TRIPLE, made to see only a sysroot of VLANCFG_TARGET_LIBC
# (musl or uclibc) and a compiler runtime for the router's core, both built by
# build-router-sysroot.sh at the first configure and kept in the build tree. There is no C++
# runtime for these C libraries: only what needs none is built (VLANCFG_NO_CXX_RUNTIME).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VLANCFG_TARGET_PROCESSOR})

set(CMAKE_C_COMPILER ${VLANCFG_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VLANCFG_TARGET_TRIPLE}-g++)

# The router's core (VLANCFG_TARGET_CORE): its compiler flags and QEMU CPU.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cores.cmake)
# uClibc-ng's loader does not bind GNU unique symbols (GCC's default for C++17 inline variables
# such as the item table): a library exporting one gets a null address for it.
if(VLANCFG_TARGET_LIBC STREQUAL "uclibc")
  set(VLANCFG_TARGET_CXX_FLAGS -fno-gnu-unique)
endif()

# The compiler checks' own projects read this file again; they are handed the project's sysroot.
if(NOT VLANCFG_ROUTER_SYSROOT_DIR)
  set(VLANCFG_ROUTER_SYSROOT_DIR ${CMAKE_BINARY_DIR}/_deps/router-sysroot)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VLANCFG_ROUTER_SYSROOT_DIR)
get_property(in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT in_try_compile)
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/build-router-sysroot.sh ${VLANCFG_TARGET_LIBC}
            ${VLANCFG_TARGET_TRIPLE} "${VLANCFG_TARGET_CPU_FLAGS}" ${VLANCFG_ROUTER_SYSROOT_DIR}
    RESULT_VARIABLE sysroot_result)
  if(NOT sysroot_result EQUAL 0)
    message(FATAL_ERROR "Could not build the ${VLANCFG_TARGET_LIBC} sysroot in ${VLANCFG_ROUTER_SYSROOT_DIR}")
  endif()
endif()
set(VLANCFG_SYSROOT ${VLANCFG_ROUTER_SYSROOT_DIR}/sysroot)
file(STRINGS ${VLANCFG_ROUTER_SYSROOT_DIR}/libc-soname VLANCFG_TARGET_LIBC_SONAME)

set(CMAKE_C_FLAGS_INIT "${VLANCFG_TARGET_CPU_FLAGS} -specs=${VLANCFG_ROUTER_SYSROOT_DIR}/gcc.specs")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT} ${VLANCFG_TARGET_CXX_FLAGS}")
# g++ compiles for these targets but cannot link a program: there is no libstdc++ to link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(VLANCFG_NO_CXX_RUNTIME ON)

# After the caller's own root path, if any (a firmware SDK's staging).
if(NOT VLANCFG_SYSROOT IN_LIST CMAKE_FIND_ROOT_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VLANCFG_SYSROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${VLANCFG_QEMU} -cpu ${VLANCFG_QEMU_CPU} -L ${VLANCFG_SYSROOT})
