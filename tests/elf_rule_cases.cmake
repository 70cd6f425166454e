# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The module's ELF rule (check_module_elf.cmake) on the dependencies and calls of each C library
# and hardening a firmware builds with: a stand-in readelf prints each case's NEEDED entries and
# undefined symbols beside the platform libraries, cJSON and the seven exports.
# Run with -DRULE=<check_module_elf.cmake> -DEXPORTS_MAP=<module/exports.map> -DWORK_DIR=<dir>.

# name | C library given to the rule | NEEDED beside the platform and cJSON | undefined beside
# the platform's and cJSON's | pass or fail
set(cases
  "glibc|-|libc.so.6|puts|pass"
  "glibc MIPS, stack protector|-|libc.so.6 ld.so.1|__stack_chk_guard __stack_chk_fail|pass"
  "glibc armhf, stack protector|-|libc.so.6 ld-linux-armhf.so.3|__stack_chk_guard __stack_chk_fail|pass"
  "glibc arm64, stack protector|-|libc.so.6 ld-linux-aarch64.so.1|__stack_chk_guard __stack_chk_fail|pass"
  "musl, its loader|libc.so|libc.so ld-musl-armhf.so.1|__stack_chk_guard|pass"
  "uClibc-ng, its loader|libc.so.0|libc.so.0 ld-uClibc.so.0|__stack_chk_guard|pass"
  "_FORTIFY_SOURCE's checked calls|-|libc.so.6|__memcpy_chk __strncpy_chk|pass"
  "the loader for anything but the guard|-|libc.so.6 ld-linux-armhf.so.3|__stack_chk_fail|fail"
  "musl's loader for anything but the guard|libc.so|libc.so ld-musl-aarch64.so.1|puts|fail"
  "a checked form of a call not allowed|-|libc.so.6|__printf_chk|fail"
  "a C++ runtime|-|libc.so.6 libstdc++.so.6|puts|fail"
  "no C library given as known|libc.so|libc.so.6 ld.so.1|__stack_chk_guard|fail"
)

file(READ ${EXPORTS_MAP} map)
string(REGEX MATCH "global:([^}]*)local:" globals "${map}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" exports "${CMAKE_MATCH_1}")

set(failures "")
set(index 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 libc)
  list(GET fields 2 needed)
  list(GET fields 3 undefined)
  list(GET fields 4 expected)
  math(EXPR index "${index} + 1")
  set(dir ${WORK_DIR}/elf-rule-${index})
  file(MAKE_DIRECTORY ${dir})

  set(dynamic "")
  separate_arguments(needed UNIX_COMMAND "libtavolib.so libapmib.so libcjson.so.1 ${needed}")
  foreach(lib IN LISTS needed)
    string(APPEND dynamic " 0x00000001 (NEEDED)                     Shared library: [${lib}]\n")
  endforeach()
  set(symbols "")
  set(number 0)
  separate_arguments(undefined UNIX_COMMAND "apmib_get cJSON_Print ${undefined}")
  foreach(symbol IN LISTS undefined)
    math(EXPR number "${number} + 1")
    string(APPEND symbols "    ${number}: 00000000     0 FUNC    GLOBAL DEFAULT  UND ${symbol}\n")
  endforeach()
  foreach(symbol IN LISTS exports)
    math(EXPR number "${number} + 1")
    string(APPEND symbols "    ${number}: 00001000    64 FUNC    GLOBAL DEFAULT   11 ${symbol}\n")
  endforeach()
  file(WRITE ${dir}/dynamic "${dynamic}")
  file(WRITE ${dir}/symbols "${symbols}")
  file(WRITE ${dir}/readelf
    "#!/bin/sh\ncase \"$1\" in\n-d) cat ${dir}/dynamic ;;\n--dyn-syms) cat ${dir}/symbols ;;\nesac\n")
  file(CHMOD ${dir}/readelf PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

  set(libc_option "")
  if(NOT libc STREQUAL "-")
    set(libc_option -DLIBC=${libc})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE=${dir}/module.so -DREADELF=${dir}/readelf
                          -DEXPORTS_MAP=${EXPORTS_MAP} ${libc_option} -P ${RULE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(rc EQUAL 0)
    set(result pass)
  else()
    set(result fail)
  endif()
  if(result STREQUAL expected)
    message(STATUS "${name}: ${result}ed")
  else()
    string(APPEND failures "\n  ${name}: ${result}ed, expected to ${expected}:\n${output}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "the ELF rule judged wrongly:${failures}")
endif()
