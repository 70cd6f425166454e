# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# GoogleTest built by the project's own compiler from a source tree (Debian: /usr/src/googletest,
# package googletest), for targets without GoogleTest libraries. Provides GTest::gtest,
# GTest::gtest_main, GTest::gmock and GTest::gmock_main.
set(VLANCFG_GOOGLETEST_SOURCE_DIR "" CACHE PATH
    "GoogleTest source tree to build with the project's compiler; empty: use the installed GoogleTest")

if(VLANCFG_GOOGLETEST_SOURCE_DIR AND NOT TARGET GTest::gtest_main)
  if(NOT EXISTS ${VLANCFG_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${VLANCFG_GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is only built for the tests, never installed")
  # SYSTEM: its macros expand in our tests without warnings of their own, as from /usr/include;
  # its own code is not ours to hold to warnings as errors.
  block()
    set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
    add_subdirectory(${VLANCFG_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL SYSTEM)
  endblock()
endif()
