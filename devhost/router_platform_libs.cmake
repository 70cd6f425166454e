# SPDX-FileCopyrightText: the vlancfg authors
# SPDX-License-Identifier: MIT
# libtavolib.so and libapmib.so on a target without a C++ runtime: the in-memory cores straight
# under the platform calls (no store file, no locks), with their controls exported for the
# behaviour driver (tests/target/). The single-threaded libraries of devhost/CMakeLists.txt give
# the sources.
foreach(lib tavolib apmib)
  get_target_property(sources ${lib}_unlocked SOURCES)
  add_library(${lib} SHARED ${sources})
  vlancfg_without_cxx_runtime(${lib})
  # The module's NEEDED entries are the router's sonames, which carry no version suffix.
  set_target_properties(${lib} PROPERTIES NO_SONAME OFF LINKER_LANGUAGE C)
  target_link_options(${lib} PRIVATE -Wl,-Bsymbolic-functions -Wl,--no-undefined)
endforeach()
