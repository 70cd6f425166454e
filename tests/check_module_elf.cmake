# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The module must need only the platform libraries, cJSON and the C library, export exactly the
# host entry, the five hook handlers and the station query, and call nothing but the platform,
# cJSON and a few plain C and POSIX functions: no C++ runtime. Run with -DMODULE=<file>,
# -DEXPORTS_MAP=<module/exports.map> and -DREADELF=<readelf>; -DLIBC=<soname> when the target's
# C library is known: then it is the only one allowed, and required. A hardened build (stack
# protector, _FORTIFY_SOURCE) may also call the hardening functions and need the dynamic loader.
if(LIBC)
  set(allowed_needed libtavolib.so libapmib.so libcjson.so.1 ${LIBC})
else()
  set(allowed_needed libtavolib.so libapmib.so libcjson.so.1 libc.so.6 libc.so.0 libc.so)
endif()
# The C libraries' dynamic loaders: glibc's on MIPS, 32-bit ARM hard- and soft-float, 64-bit ARM
# and the desktop, uClibc-ng's and musl's.
set(loaders ld.so.1 ld-linux-armhf.so.3 ld-linux.so.3 ld-linux-aarch64.so.1 ld-linux-x86-64.so.2
    ld-uClibc.so.0 ld-uClibc.so.1)
set(loader_pattern "^ld-musl-[a-z0-9_]+\\.so\\.1$")
# What the stack protector takes from the loader: glibc keeps the guard there on MIPS and ARM. The
# loader is allowed only for it: a module needing the loader for anything else is at fault.
set(loader_hardening_refs __stack_chk_guard)

# The exports are the names between "global:" and "local:" of the version script.
file(READ ${EXPORTS_MAP} map)
string(REGEX REPLACE "/\\*[^*]*\\*/" "" map "${map}")
string(REGEX MATCH "global:([^}]*)local:" globals "${map}")
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" expected_exports "${CMAKE_MATCH_1}")
if(NOT expected_exports)
  message(FATAL_ERROR "no exports found in ${EXPORTS_MAP}")
endif()
list(SORT expected_exports)

set(platform_calls tavo_hook_register websGetVar websGetCfgResponse websSetCfgResponse ERR_MSG
    run_init_script apmib_get apmib_set apmib_update_web)
# What the module may take from the C library. Any new entry needs a reason: routers ship small C
# libraries, and an allocating or C++ runtime call would break the embedded budget.
set(allowed_c_calls
    puts fflush stdout                                    # diagnostic lines, formatted by the module
    memset memcpy strncpy atoi strtol                     # records, request fields
    malloc realloc free                                   # the long 802.1Q report only
    socket ioctl close                                    # the station query
    fork sleep exit _exit)                                # the restart
# Weak references of the C start-up files, resolved by the C library or left null.
set(allowed_startup_refs __gmon_start__ _ITM_registerTMCloneTable _ITM_deregisterTMCloneTable
    __cxa_finalize)
# What the hardening flags add: the stack protector's guard and failure call, and
# _FORTIFY_SOURCE's checked forms of the allowed C calls.
set(hardening_refs __stack_chk_guard __stack_chk_fail)
foreach(call IN LISTS allowed_c_calls)
  list(APPEND hardening_refs __${call}_chk)
endforeach()

if(NOT READELF)
  set(READELF readelf)
endif()
execute_process(COMMAND ${READELF} --dyn-syms -W ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf --dyn-syms ${MODULE} failed")
endif()
string(REPLACE "\n" ";" symbol_lines "${symbols}")
set(exports)
set(unexpected_calls)
set(loader_refs)
foreach(line IN LISTS symbol_lines)
  # Num: Value Size Type Bind Vis Ndx Name: a defined global or weak symbol is an export.
  if(line MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +[A-Z_]+ +(GLOBAL|WEAK) +[A-Z]+ +([0-9]+|ABS) +([^ @]+)")
    list(APPEND exports ${CMAKE_MATCH_3})
  elseif(line MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9]+ +[A-Z_]+ +(GLOBAL|WEAK) +[A-Z]+ +UND +([^ @]+)")
    set(name ${CMAKE_MATCH_2})
    if(name IN_LIST loader_hardening_refs)
      list(APPEND loader_refs ${name})
    endif()
    if(NOT name IN_LIST platform_calls AND NOT name MATCHES "^cJSON_" AND
       NOT name IN_LIST allowed_c_calls AND NOT name IN_LIST allowed_startup_refs AND
       NOT name IN_LIST hardening_refs)
      list(APPEND unexpected_calls ${name})
    endif()
  endif()
endforeach()
if(unexpected_calls)
  message(FATAL_ERROR "the module calls ${unexpected_calls}, outside the platform, cJSON and "
                      "the allowed C functions (${allowed_c_calls})")
endif()
execute_process(COMMAND ${READELF} -d -W ${MODULE} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf -d ${MODULE} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed_lines "${dynamic}")
set(needed)
foreach(line IN LISTS needed_lines)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" lib "${line}")
  list(APPEND needed ${lib})
endforeach()
message(STATUS "NEEDED: ${needed}")
foreach(lib IN LISTS needed)
  if(lib IN_LIST allowed_needed)
    continue()
  endif()
  if(lib IN_LIST loaders OR lib MATCHES "${loader_pattern}")
    if(NOT loader_refs)
      message(FATAL_ERROR "the module needs the dynamic loader ${lib}, but takes none of "
                          "${loader_hardening_refs} from it")
    endif()
    continue()
  endif()
  message(FATAL_ERROR "unexpected dependency ${lib} (allowed: ${allowed_needed}, and the dynamic "
                      "loader for ${loader_hardening_refs})")
endforeach()
foreach(lib libtavolib.so libapmib.so libcjson.so.1 ${LIBC})
  if(NOT lib IN_LIST needed)
    message(FATAL_ERROR "missing dependency ${lib}")
  endif()
endforeach()

list(SORT exports)
message(STATUS "exports: ${exports}")
if(NOT exports STREQUAL expected_exports)
  message(FATAL_ERROR "exports are ${exports}, expected ${expected_exports}")
endif()
