# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# cJSON the ways firmware SDKs ship it, tried in this order:
#   1. CJSON_INCLUDE_DIR and CJSON_LIBRARY, when both are given by hand;
#   2. cJSON's own CMake package (cJSONConfig.cmake), unless a file it names is missing, or lies
#      outside the target's sysroot (cJSON's install writes absolute paths such as
#      /usr/lib/libcjson.so.1.7.15, which in a sysroot build are the build machine's);
#   3. pkg-config libcjson (PKG_CONFIG_LIBDIR and PKG_CONFIG_SYSROOT_DIR on the SDK's staging);
#   4. find_path and find_library.
# The header may be <cjson/cJSON.h> or a plain <cJSON.h>; the module includes the first, so for
# the second a one-line header beside the build forwards to it. When cross-compiling, what is
# found must lie inside CMAKE_SYSROOT or CMAKE_FIND_ROOT_PATH: the desktop's cJSON never stands in
# for the SDK's. Provides the target cjson, and CJSON_INCLUDE_DIR, CJSON_LIBRARY, cJSON_VERSION.

# The directories the target's files may come from; none when building for this machine.
set(_cjson_roots ${CMAKE_SYSROOT} ${CMAKE_FIND_ROOT_PATH} ${CMAKE_STAGING_PREFIX})
if(NOT CMAKE_CROSSCOMPILING)
  set(_cjson_roots "")
endif()
list(REMOVE_DUPLICATES _cjson_roots)

# out: TRUE when every path of the list exists and lies inside the target's roots.
function(_cjson_paths_usable out)
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS "${path}")
      set(${out} "${path} does not exist" PARENT_SCOPE)
      return()
    endif()
    if(_cjson_roots)
      set(inside FALSE)
      foreach(root IN LISTS _cjson_roots)
        cmake_path(IS_PREFIX root "${path}" NORMALIZE in_root)
        if(in_root)
          set(inside TRUE)
        endif()
      endforeach()
      if(NOT inside)
        set(${out} "${path} is outside the sysroot" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

set(_cjson_how "")
if(CJSON_INCLUDE_DIR AND CJSON_LIBRARY)
  set(_cjson_how "CJSON_INCLUDE_DIR and CJSON_LIBRARY, given by hand")
endif()

# The package, checked before it is loaded: its own import file stops the configure on a
# missing file. Asking for its version file as the config file finds the package's folder by
# find_package's own search (cJSON_DIR, prefixes, root path) without loading the targets.
if(NOT _cjson_how)
  find_package(cJSON CONFIG QUIET CONFIGS cJSONConfigVersion.cmake cjson-config-version.cmake)
  if(cJSON_CONFIG)
    get_filename_component(_cjson_package_dir "${cJSON_CONFIG}" DIRECTORY)
    file(GLOB _cjson_import_files "${_cjson_package_dir}/cjson.cmake"
         "${_cjson_package_dir}/cjson-*.cmake")
    # The import prefix: written out, or the package folder so many levels up.
    set(_cjson_prefix "${_cjson_package_dir}")
    set(_cjson_paths "")
    foreach(file IN LISTS _cjson_import_files)
      file(READ "${file}" text)
      if(text MATCHES "set\\(_IMPORT_PREFIX \"([^\"]*)\"\\)")
        set(_cjson_prefix "${CMAKE_MATCH_1}")
      else()
        string(REGEX MATCHALL "get_filename_component\\(_IMPORT_PREFIX \"\\\${_IMPORT_PREFIX}\" PATH\\)"
               ups "${text}")
        foreach(up IN LISTS ups)
          get_filename_component(_cjson_prefix "${_cjson_prefix}" DIRECTORY)
        endforeach()
      endif()
      string(REGEX MATCHALL "(INTERFACE_INCLUDE_DIRECTORIES|IMPORTED_LOCATION_[A-Z]+) \"[^\"]*\""
             properties "${text}")
      foreach(property IN LISTS properties)
        string(REGEX REPLACE "^[A-Z_]+ \"(.*)\"$" "\\1" value "${property}")
        list(APPEND _cjson_paths ${value})
      endforeach()
    endforeach()
    list(TRANSFORM _cjson_paths REPLACE "\\\${_IMPORT_PREFIX}" "${_cjson_prefix}")
    _cjson_paths_usable(_cjson_usable ${_cjson_paths})
    if(NOT _cjson_paths)
      set(_cjson_usable "no imported target")
    endif()
    if(_cjson_usable STREQUAL "TRUE")
      find_package(cJSON CONFIG QUIET)
    endif()
    if(_cjson_usable STREQUAL "TRUE" AND TARGET cjson)
      set(_cjson_how "CMake package ${_cjson_package_dir}")
      get_target_property(CJSON_INCLUDE_DIR cjson INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(_cjson_configs cjson IMPORTED_CONFIGURATIONS)
      list(GET _cjson_configs 0 _cjson_config)
      get_target_property(CJSON_LIBRARY cjson IMPORTED_LOCATION_${_cjson_config})
      # cJSON's package passes its own libm on to whatever links it; the shared library already
      # names it (NEEDED), so the module's link line gets no -lm it does not use.
      get_target_property(_cjson_type cjson TYPE)
      if(_cjson_type STREQUAL "SHARED_LIBRARY")
        set_property(TARGET cjson PROPERTY INTERFACE_LINK_LIBRARIES "")
      endif()
    else()
      message(STATUS "cJSON: the CMake package in ${_cjson_package_dir} is not used: ${_cjson_usable}")
    endif()
  endif()
endif()

if(NOT _cjson_how)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(PC_CJSON QUIET libcjson)
  endif()
  # pkg-config's folders are hints only: when cross-compiling they are searched inside the roots.
  find_path(_cjson_include_dir NAMES cjson/cJSON.h cJSON.h HINTS ${PC_CJSON_INCLUDE_DIRS} NO_CACHE)
  find_library(_cjson_library NAMES cjson HINTS ${PC_CJSON_LIBRARY_DIRS} NO_CACHE)
  if(_cjson_include_dir AND _cjson_library)
    _cjson_paths_usable(_cjson_usable "${_cjson_include_dir}" "${_cjson_library}")
    if(_cjson_usable STREQUAL "TRUE")
      set(CJSON_INCLUDE_DIR "${_cjson_include_dir}")
      set(CJSON_LIBRARY "${_cjson_library}")
      if(PC_CJSON_FOUND)
        set(_cjson_how "pkg-config libcjson")
      else()
        set(_cjson_how "find_path and find_library")
      endif()
    endif()
  endif()
endif()

if(NOT _cjson_how)
  if(_cjson_roots)
    string(REPLACE ";" ", " _cjson_roots_text "${_cjson_roots}")
    set(_cjson_missing "cJSON is missing from the sysroot (${_cjson_roots_text})")
  else()
    set(_cjson_missing "cJSON was not found")
  endif()
  message(FATAL_ERROR "${_cjson_missing}: no usable CMake package, pkg-config libcjson, or "
                      "cjson/cJSON.h or cJSON.h with libcjson. Name them with -DCJSON_INCLUDE_DIR "
                      "and -DCJSON_LIBRARY.")
endif()

if(NOT TARGET cjson)
  add_library(cjson UNKNOWN IMPORTED)
  set_target_properties(cjson PROPERTIES IMPORTED_LOCATION "${CJSON_LIBRARY}")
  set(_cjson_includes "${CJSON_INCLUDE_DIR}")
  if(NOT EXISTS "${CJSON_INCLUDE_DIR}/cjson/cJSON.h")
    # A plain <cJSON.h>: the module's <cjson/cJSON.h> forwards to it.
    set(_cjson_forward_dir "${CMAKE_BINARY_DIR}/_deps/cjson-forward")
    file(WRITE "${_cjson_forward_dir}/cjson/cJSON.h.in" "#include <cJSON.h>\n")
    configure_file("${_cjson_forward_dir}/cjson/cJSON.h.in" "${_cjson_forward_dir}/cjson/cJSON.h"
                   COPYONLY)
    list(PREPEND _cjson_includes "${_cjson_forward_dir}")
  endif()
  set_target_properties(cjson PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_cjson_includes}")
endif()

# The version, from the header the module compiles against.
foreach(_cjson_header "${CJSON_INCLUDE_DIR}/cjson/cJSON.h" "${CJSON_INCLUDE_DIR}/cJSON.h")
  if(EXISTS "${_cjson_header}")
    file(STRINGS "${_cjson_header}" _cjson_version_lines
         REGEX "#define CJSON_VERSION_(MAJOR|MINOR|PATCH) ")
    string(REGEX REPLACE "[^;]* ([0-9]+)(;|$)" "\\1." cJSON_VERSION "${_cjson_version_lines}")
    string(REGEX REPLACE "\\.$" "" cJSON_VERSION "${cJSON_VERSION}")
    break()
  endif()
endforeach()

message(STATUS "cJSON ${cJSON_VERSION} from ${_cjson_how}: ${CJSON_LIBRARY}, headers in ${CJSON_INCLUDE_DIR}")

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(cJSON REQUIRED_VARS CJSON_LIBRARY CJSON_INCLUDE_DIR
                                  VERSION_VAR cJSON_VERSION)
