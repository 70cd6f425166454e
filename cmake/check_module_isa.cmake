# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# The module runs on MIPS32 release-1 cores without an FPU: its code holds no instruction that
# release 2 added and none of the floating-point unit (coprocessor 1), and its ELF header and
# ABI flags say MIPS32 and soft float. objdump decodes the code as release 2 with the FPU, so
# that any such instruction shows by its name whatever the header claims.
# Run with -DMODULE=<file> -DOBJDUMP=<objdump> -DREADELF=<readelf> of the target.

# What MIPS32 release 2 added to the integer instruction set.
set(release2_only ext ins wsbh seb seh rotr rotrv di ei ehb jalr.hb jr.hb rdhwr rdpgpr wrpgpr
    synci pause)

execute_process(COMMAND ${READELF} -h -A ${MODULE} OUTPUT_VARIABLE header RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf -h -A ${MODULE} failed")
endif()
set(failures "")
if(NOT header MATCHES "Flags:[^\n]*, mips32(\n|,)")
  string(REGEX MATCH "Flags:[^\n]*" flags "${header}")
  string(APPEND failures "\n  the ELF header is not plain MIPS32: ${flags}")
endif()
if(NOT header MATCHES "FP ABI: Soft float")
  string(REGEX MATCH "FP ABI:[^\n]*" fp_abi "${header}")
  string(APPEND failures "\n  the ABI flags are not soft float: ${fp_abi}")
endif()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn -m mips:isa32r2 ${MODULE}
                OUTPUT_VARIABLE code RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -d ${MODULE} failed")
endif()
string(REPLACE ";" "," code "${code}")
string(REPLACE "\n" ";" lines "${code}")
set(count 0)
set(found "")
foreach(line IN LISTS lines)
  # "<address>:\t<mnemonic>\t<operands>"
  if(NOT line MATCHES "^ *[0-9a-f]+:\t([a-z0-9.]+)")
    continue()
  endif()
  set(mnemonic ${CMAKE_MATCH_1})
  math(EXPR count "${count} + 1")
  set(kind "")
  if(mnemonic IN_LIST release2_only)
    set(kind "release 2")
  elseif(mnemonic MATCHES "c1$|c1x$|c1l$|xc1$|\\.(s|d|ps|w|l)$")
    # coprocessor-1 moves, loads, stores and branches; arithmetic on a float format
    set(kind "FPU")
  endif()
  if(kind)
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${kind}: ${line}")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "objdump showed no instruction of ${MODULE}")
endif()
message(STATUS "isa: ${count} instructions checked")
if(found)
  string(APPEND failures "${found}")
endif()
if(failures)
  message(FATAL_ERROR "${MODULE} is not for a MIPS32 release-1 core without an FPU:${failures}")
endif()
