# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# cJSON built from Debian's source package by the project's own compiler, for targets that have
# no cJSON package: big-endian mips is no Debian architecture, and a multiarch mipsel package
# stops installing as soon as the host's libc6 gets an update the mipsel archive lacks.
# Provides the target cjson: libcjson.so.1, with the header as <cjson/cJSON.h>, like Debian's.
option(VLANCFG_CJSON_FROM_DEBIAN_SOURCE
       "Build cJSON from Debian's source package (fetched with apt-get into the build tree)" OFF)

if(VLANCFG_CJSON_FROM_DEBIAN_SOURCE AND NOT TARGET cjson)
  set(cjson_dir ${CMAKE_BINARY_DIR}/_deps/cjson)
  set(cjson_source ${cjson_dir}/source)
  if(NOT EXISTS ${cjson_source}/cJSON.c)
    execute_process(
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/fetch-debian-source.sh cjson ${cjson_dir}
      RESULT_VARIABLE cjson_fetch_result)
    if(NOT cjson_fetch_result EQUAL 0)
      message(FATAL_ERROR "Could not fetch Debian's cjson source package (needs apt-get and dpkg-dev)")
    endif()
  endif()

  file(STRINGS ${cjson_source}/CMakeLists.txt cjson_soversion_line REGEX "set\\(CJSON_VERSION_SO [0-9]+\\)")
  string(REGEX REPLACE ".*CJSON_VERSION_SO ([0-9]+).*" "\\1" cjson_soversion "${cjson_soversion_line}")
  file(STRINGS ${cjson_source}/cJSON.h cjson_version_lines REGEX "#define CJSON_VERSION_(MAJOR|MINOR|PATCH) ")
  set(cjson_version)
  foreach(line IN LISTS cjson_version_lines)
    string(REGEX REPLACE ".* ([0-9]+)$" "\\1" part "${line}")
    list(APPEND cjson_version ${part})
  endforeach()
  list(JOIN cjson_version "." cjson_version)
  message(STATUS "cJSON ${cjson_version} (soname libcjson.so.${cjson_soversion}) from ${cjson_source}")

  configure_file(${cjson_source}/cJSON.h ${cjson_dir}/include/cjson/cJSON.h COPYONLY)
  add_library(cjson SHARED ${cjson_source}/cJSON.c)
  # As upstream builds it by default: only the CJSON_PUBLIC functions are exported.
  target_compile_definitions(cjson PRIVATE CJSON_EXPORT_SYMBOLS CJSON_API_VISIBILITY)
  target_include_directories(cjson SYSTEM PUBLIC ${cjson_dir}/include)
  target_link_libraries(cjson PRIVATE m)
  # Third-party code: its warnings never stop the build.
  set_target_properties(cjson PROPERTIES
    COMPILE_WARNING_AS_ERROR OFF
    C_VISIBILITY_PRESET hidden
    VERSION ${cjson_version}
    SOVERSION ${cjson_soversion})
endif()
