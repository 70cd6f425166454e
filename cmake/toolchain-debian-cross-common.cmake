# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# Shared part of the glibc toolchain files: Debian's cross compiler for VLANCFG_TARGET_TRIPLE,
# its sysroot under /usr/<triple>, and qemu-user to run what it builds (tests and test discovery),
# for the core VLANCFG_TARGET_CORE names (cmake/toolchain-cores.cmake), or the compiler's default.
# A target file read for another C library (VLANCFG_TARGET_LIBC, e.g. toolchain-armhf-musl.cmake)
# gets that library's common part instead.
if(VLANCFG_TARGET_LIBC)
  include(${CMAKE_CURRENT_LIST_DIR}/toolchain-router-libc-common.cmake)
  return()
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VLANCFG_TARGET_PROCESSOR})

set(CMAKE_C_COMPILER ${VLANCFG_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VLANCFG_TARGET_TRIPLE}-g++)

include(${CMAKE_CURRENT_LIST_DIR}/toolchain-cores.cmake)
set(CMAKE_C_FLAGS_INIT "${VLANCFG_TARGET_CPU_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${VLANCFG_TARGET_CPU_FLAGS}")

# A caller's CMAKE_SYSROOT and CMAKE_FIND_ROOT_PATH (a firmware SDK's staging) are kept and
# searched first; the cross compiler's own folder comes after them.
if(NOT /usr/${VLANCFG_TARGET_TRIPLE} IN_LIST CMAKE_FIND_ROOT_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VLANCFG_TARGET_TRIPLE})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A caller's sysroot (a firmware SDK's staging) is all the compiler sees of the target: Debian's
# cross compiler would otherwise read glibc's headers in /usr/<triple>/include and link from
# /usr/<triple>/lib before the sysroot's folders, even with --sysroot, and a musl or uClibc-ng
# SDK's module would silently be built against glibc. Headers: the compiler's own folder
# (stddef.h, stdarg.h) and the sysroot's. Libraries: the sysroot's, then the compiler's own
# folder for libgcc; the C library's start files from the sysroot, crtbegin/crtend from the
# compiler. A specs file in the build tree (the compiler checks' projects write their own)
# carries both, since only a specs file can drop the compiler's built-in library folders.
if(CMAKE_SYSROOT)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=include
    OUTPUT_VARIABLE vlancfg_compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE vlancfg_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(vlancfg_compiler_lib ${vlancfg_libgcc} DIRECTORY)
  set(vlancfg_lib ${CMAKE_SYSROOT}/usr/lib)
  set(vlancfg_specs ${CMAKE_BINARY_DIR}/vlancfg-sysroot-only.specs)
  file(WRITE ${vlancfg_specs} "\
%rename cpp_unique_options sysroot_only_cpp_unique_options
*cpp_unique_options:
-nostdinc -isystem ${vlancfg_compiler_include} -isystem ${CMAKE_SYSROOT}/usr/include \
%(sysroot_only_cpp_unique_options)

*link_libgcc:
-L${CMAKE_SYSROOT}/lib -L${vlancfg_lib} -L${vlancfg_compiler_lib}

*startfile:
%{!shared:%{static:${vlancfg_lib}/crt1.o;!no-pie:${vlancfg_lib}/Scrt1.o;:${vlancfg_lib}/crt1.o}} \
${vlancfg_lib}/crti.o \
%{static:${vlancfg_compiler_lib}/crtbeginT.o;shared|!no-pie:${vlancfg_compiler_lib}/crtbeginS.o;\
:${vlancfg_compiler_lib}/crtbegin.o}

*endfile:
%{static:${vlancfg_compiler_lib}/crtend.o;shared|!no-pie:${vlancfg_compiler_lib}/crtendS.o;\
:${vlancfg_compiler_lib}/crtend.o} ${vlancfg_lib}/crtn.o

")
  # This file is read more than once per project; gcc takes a specs file only once.
  string(FIND "${CMAKE_C_FLAGS_INIT}" "-specs=${vlancfg_specs}" vlancfg_specs_given)
  if(vlancfg_specs_given EQUAL -1)
    string(APPEND CMAKE_C_FLAGS_INIT " -specs=${vlancfg_specs}")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -specs=${vlancfg_specs}")
  endif()
endif()

# -L: the target's dynamic loader and libraries come from the cross sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR ${VLANCFG_QEMU})
if(VLANCFG_QEMU_CPU)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${VLANCFG_QEMU_CPU})
endif()
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L /usr/${VLANCFG_TARGET_TRIPLE})
