# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The module's sources and the options it is built with, stated once for every build of it: the
# module itself, its shipped copy, the fuzz targets and the unit tests' copy of its internal steps.
get_filename_component(VLANCFG_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The version of the public header, generated beside it from the project's version (project() of
# the top CMakeLists.txt; a project of its own that builds the module's sources, such as the fuzz
# targets, reads it from there). Every build that includes module/vlancfg.h adds
# VLANCFG_INCLUDE_DIRS.
if(NOT DEFINED vlancfg_VERSION)
  file(STRINGS ${VLANCFG_ROOT}/CMakeLists.txt vlancfg_project REGEX "^project\\(vlancfg VERSION ")
  string(REGEX MATCH "VERSION (([0-9]+)\\.([0-9]+)\\.([0-9]+))" vlancfg_project "${vlancfg_project}")
  set(vlancfg_VERSION ${CMAKE_MATCH_1})
  set(vlancfg_VERSION_MAJOR ${CMAKE_MATCH_2})
  set(vlancfg_VERSION_MINOR ${CMAKE_MATCH_3})
  set(vlancfg_VERSION_PATCH ${CMAKE_MATCH_4})
endif()
set(VLANCFG_VERSION_HEADER ${CMAKE_BINARY_DIR}/vlancfg-version/vlancfg_version.h)
configure_file(${VLANCFG_ROOT}/module/vlancfg_version.h.in ${VLANCFG_VERSION_HEADER} @ONLY)
set(VLANCFG_INCLUDE_DIRS ${VLANCFG_ROOT} ${CMAKE_BINARY_DIR}/vlancfg-version)

# CMake puts the C++ compiler's own link libraries (libstdc++, libm) on the link line of a target
# with C++ sources even when the C driver links it. The targets linked by the C driver here are the
# ones that must run without a C++ runtime (the module, the target driver, the cores' program):
# they get the C driver's libraries alone, so an SDK whose sysroot has no libstdc++ links them.
# Targets linked by the C++ driver are not affected: the driver adds its runtime itself.
set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")

# The steps the unit tests also call directly: hidden in libvlancfg.so, so built once more into
# the test binary.
set(VLANCFG_INTERNAL_STEP_SOURCES
  core/format_text.cpp
  core/store_access.cpp
  core/wan_port.cpp
  vlan/nat_port_vid.cpp
  vlan/commit_and_restart.cpp
)
list(TRANSFORM VLANCFG_INTERNAL_STEP_SOURCES PREPEND ${VLANCFG_ROOT}/)

set(VLANCFG_MODULE_SOURCES
  module/module_init.cpp
  core/json_reply.cpp
  vlan/get_vlan_config.cpp
  vlan/get_vlan_8021q_config.cpp
  vlan/report_text.cpp
  info/get_other_config.cpp
  info/wl_sta_num.cpp
  vlan/set_vlan_config.cpp
  vlan/set_vlan_8021q_config.cpp
)
list(TRANSFORM VLANCFG_MODULE_SOURCES PREPEND ${VLANCFG_ROOT}/)
list(APPEND VLANCFG_MODULE_SOURCES ${VLANCFG_INTERNAL_STEP_SOURCES})

# The module's exports, one name a line between "global:" and "local:".
set(VLANCFG_EXPORTS_MAP ${VLANCFG_ROOT}/module/exports.map)

# The flash budget on the router, by architecture: the stripped module, built -Os and linked with
# the architecture's firmware link flags, is at most this many bytes. 64-bit ARM: its linker pads
# the read-only-after-relocation part to the default 64 KiB page; firmware SDKs for 4 KiB-page
# kernels (most ARM routers) link with 4 KiB pages.
set(vlancfg_flash_budget_mips 13568)
set(vlancfg_flash_budget_arm 9728)
set(vlancfg_flash_budget_aarch64 18688)
set(vlancfg_flash_link_flags_aarch64 -Wl,-z,max-page-size=4096)
string(REGEX REPLACE "el$" "" vlancfg_architecture "${CMAKE_SYSTEM_PROCESSOR}")
set(VLANCFG_FLASH_BUDGET ${vlancfg_flash_budget_${vlancfg_architecture}})
set(VLANCFG_FLASH_LINK_FLAGS ${vlancfg_flash_link_flags_${vlancfg_architecture}})

# The C++ the module is written in, for the router's C libraries, which rarely come with a C++
# runtime: no exceptions, no RTTI, no guarded statics. The stand-ins' in-memory cores are written
# in it too, so that they run wherever the module runs.
function(vlancfg_without_cxx_runtime target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics)
  target_include_directories(${target} PRIVATE ${VLANCFG_INCLUDE_DIRS})
endfunction()

# Everything but the exported functions stays hidden. Every function and object in its own
# section, so that the linker drops what nothing reaches, as firmware builds do.
function(vlancfg_module_options target)
  vlancfg_without_cxx_runtime(${target})
  target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden
    -ffunction-sections -fdata-sections)
endfunction()

# The shared library the router loads: linked by the C driver, so that neither libstdc++ nor
# libgcc_s is pulled in, exporting only what module/exports.map lists.
function(vlancfg_module_library target)
  add_library(${target} SHARED ${VLANCFG_MODULE_SOURCES})
  vlancfg_module_options(${target})
  set_target_properties(${target} PROPERTIES
    LINKER_LANGUAGE C
    LINK_DEPENDS ${VLANCFG_EXPORTS_MAP})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${VLANCFG_EXPORTS_MAP}
    -Wl,--no-undefined
    -Wl,--as-needed
    -Wl,--gc-sections)
  target_link_libraries(${target} PRIVATE ${VLANCFG_PLATFORM_LIBS} cjson)
endfunction()
