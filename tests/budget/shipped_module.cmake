# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# The module as the firmware ships it, and its flash and stack budgets; included by every
# build that has tests (tests/budget, and tests/target on targets without a C++ runtime).

# The module once more, as the firmware ships it: -Os and no sanitizer, with GCC's stack-usage
# and call-graph files beside its objects. Sources and options are the module's own.
function(vlancfg_shipped_library target)
  vlancfg_module_library(${target})
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(value ${target} ${property})
    if(VLANCFG_SANITIZE_FLAGS)
      list(REMOVE_ITEM value ${VLANCFG_SANITIZE_FLAGS})
    endif()
    set_property(TARGET ${target} PROPERTY ${property} "${value}")
  endforeach()
  target_compile_options(${target} PRIVATE -Os)
  # The router finds the platform libraries where the firmware installs them, not in this build
  # tree.
  set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON)
endfunction()
vlancfg_shipped_library(vlancfg_shipped)

# The shipped build meets the module's export, dependency and undefined-symbol rules too (a
# sanitizer build's own module cannot: it links the sanitizer runtimes).
add_test(NAME budget_shipped_module_elf
  COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:vlancfg_shipped> -DREADELF=${CMAKE_READELF}
          -DEXPORTS_MAP=${VLANCFG_EXPORTS_MAP} -DLIBC=${VLANCFG_TARGET_LIBC_SONAME}
          -P ${PROJECT_SOURCE_DIR}/tests/check_module_elf.cmake)

# Built with the hardening flags firmware SDKs add, it meets them as well: on glibc for MIPS and
# ARM the stack protector's guard comes from the dynamic loader, which the module then needs.
vlancfg_shipped_library(vlancfg_hardened)
target_compile_options(vlancfg_hardened PRIVATE -fstack-protector-strong -D_FORTIFY_SOURCE=2)
add_test(NAME budget_hardened_module_elf
  COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:vlancfg_hardened> -DREADELF=${CMAKE_READELF}
          -DEXPORTS_MAP=${VLANCFG_EXPORTS_MAP} -DLIBC=${VLANCFG_TARGET_LIBC_SONAME}
          -P ${PROJECT_SOURCE_DIR}/tests/check_module_elf.cmake)

if(VLANCFG_FLASH_BUDGET)
  target_link_options(vlancfg_shipped PRIVATE ${VLANCFG_FLASH_LINK_FLAGS})
  add_test(NAME budget_flash_size
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:vlancfg_shipped> -DSTRIP=${CMAKE_STRIP}
            -DLIMIT=${VLANCFG_FLASH_BUDGET} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_module_size.cmake)
endif()
# Where the firmware's link flags change the size, the figure without them, printed, not held.
if(VLANCFG_FLASH_LINK_FLAGS)
  vlancfg_shipped_library(vlancfg_shipped_default_link)
  add_test(NAME budget_flash_size_default_link
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:vlancfg_shipped_default_link>
            -DSTRIP=${CMAKE_STRIP} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_module_size.cmake)
endif()

# GCC writes the frame sizes and the call graph; another compiler's build goes without the check.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vlancfg_shipped PRIVATE -fstack-usage -fcallgraph-info=su)
  # A compiler cache hands back the object without the .su and .ci files beside it.
  set_target_properties(vlancfg_shipped PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
  add_test(NAME budget_stack_frames
    COMMAND ${CMAKE_COMMAND} -DOBJECT_DIR=${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/vlancfg_shipped.dir
            -DLIMIT=4608 -P ${PROJECT_SOURCE_DIR}/cmake/check_stack_usage.cmake)
else()
  message(STATUS "Stack budget not checked: it needs GCC's -fstack-usage and -fcallgraph-info")
endif()
