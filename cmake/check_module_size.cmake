# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Flash budget: MODULE stripped of everything the loader does not need is at most LIMIT bytes.
# Run with -DMODULE=<file> -DSTRIP=<strip of the target> -DLIMIT=<bytes> -DWORK_DIR=<dir>;
# without LIMIT the size is printed only.
get_filename_component(name ${MODULE} NAME)
set(stripped ${WORK_DIR}/${name}.stripped)
execute_process(COMMAND ${STRIP} --strip-all -o ${stripped} ${MODULE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${STRIP} --strip-all ${MODULE} failed")
endif()
file(SIZE ${stripped} size)
if(NOT LIMIT)
  message(STATUS "budget: ${name} stripped: ${size} bytes")
  return()
endif()
math(EXPR percent "${size} * 100 / ${LIMIT}")
message(STATUS "budget: ${name} stripped: ${size} bytes of ${LIMIT} (${percent}%)")
if(size GREATER LIMIT)
  message(FATAL_ERROR "the stripped module is ${size} bytes, over the budget of ${LIMIT}")
endif()
