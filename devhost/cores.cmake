# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The sources of the stand-ins' in-memory cores and of the platform calls straight over them,
# stated once for devhost/ and for the fuzz targets, which also build on their own.
get_filename_component(VLANCFG_DEVHOST ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
set(VLANCFG_STORE_CORE_SOURCES
  ${VLANCFG_DEVHOST}/store/store_core.cpp
  ${VLANCFG_DEVHOST}/store/store_call_line.cpp
  ${VLANCFG_DEVHOST}/store/store_fault_name.cpp
)
set(VLANCFG_HOST_CORE_SOURCES
  ${VLANCFG_DEVHOST}/framework/framework_core.cpp
  ${VLANCFG_DEVHOST}/framework/framework_call_line.cpp
)
set(VLANCFG_STORE_UNLOCKED_SOURCES ${VLANCFG_DEVHOST}/store/apmib_unlocked.cpp)
set(VLANCFG_HOST_UNLOCKED_SOURCES
  ${VLANCFG_DEVHOST}/framework/tavolib_unlocked.cpp
  ${VLANCFG_DEVHOST}/framework/framework_calls.cpp
)
