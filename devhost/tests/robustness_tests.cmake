# The development host under bad input and load: the real vlancfg-host with the real module,
# driven over loopback with raw bytes, stalled clients, many connections at once, and a load
# client in a process of its own. Included from devhost/CMakeLists.txt.
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

add_executable(devhost_robustness_load_client ${CMAKE_CURRENT_LIST_DIR}/robustness_load_client.cpp)
target_link_libraries(devhost_robustness_load_client PRIVATE PkgConfig::HTTPLIB Threads::Threads)

add_executable(devhost_slow_restart ${CMAKE_CURRENT_LIST_DIR}/slow_restart.cpp)

add_executable(devhost_robustness_tests
  ${CMAKE_CURRENT_LIST_DIR}/robustness_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/restart_merging_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failed_commit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raw_client.cpp
)
target_include_directories(devhost_robustness_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(devhost_robustness_tests PRIVATE
  VLANCFG_HOST="$<TARGET_FILE:vlancfg-host>"
  LOAD_CLIENT="$<TARGET_FILE:devhost_robustness_load_client>"
  SLOW_RESTART="$<TARGET_FILE:devhost_slow_restart>")
target_link_libraries(devhost_robustness_tests PRIVATE vlancfg_host_core PkgConfig::HTTPLIB cjson
  GTest::gtest_main Threads::Threads)
add_dependencies(devhost_robustness_tests vlancfg-host vlancfg devhost_robustness_load_client
  devhost_slow_restart)
# Timed against the host's read timeout and measuring its memory: alone on the machine.
gtest_discover_tests(devhost_robustness_tests DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

# Bounded input and connections: chunk framing limits, transfer codings and Host, HEAD refusals,
# the log's characters, the connection cap under a descriptor limit of 1,024.
add_executable(devhost_bounded_tests
  ${CMAKE_CURRENT_LIST_DIR}/chunk_limits_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_coding_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/head_refusals_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_line_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_cap_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raw_client.cpp
)
target_include_directories(devhost_bounded_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(devhost_bounded_tests PRIVATE VLANCFG_HOST="$<TARGET_FILE:vlancfg-host>")
target_link_libraries(devhost_bounded_tests PRIVATE cjson Boost::headers GTest::gtest_main
  Threads::Threads)
add_dependencies(devhost_bounded_tests vlancfg-host vlancfg)
# Measuring the host's memory and holding 1,100 connections: alone on the machine.
gtest_discover_tests(devhost_bounded_tests DISCOVERY_TIMEOUT 60
  TEST_FILTER "ChunkLimitTest.*:ConnectionCapTest.*"
  PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
gtest_discover_tests(devhost_bounded_tests DISCOVERY_TIMEOUT 60
  TEST_FILTER "-ChunkLimitTest.*:ConnectionCapTest.*"
  PROPERTIES TIMEOUT 120)
