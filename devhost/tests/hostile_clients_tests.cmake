# The development host under hostile and careless clients: the real vlancfg-host with the real
# module, driven over loopback with plain sockets. Included from devhost/CMakeLists.txt.
add_executable(devhost_open_fds_restart ${CMAKE_CURRENT_LIST_DIR}/open_fds_restart.cpp)

add_executable(devhost_hostile_clients_tests
  ${CMAKE_CURRENT_LIST_DIR}/hostile_clients_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raw_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process.cpp
)
target_include_directories(devhost_hostile_clients_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(devhost_hostile_clients_tests PRIVATE
  VLANCFG_HOST="$<TARGET_FILE:vlancfg-host>"
  OPEN_FDS_RESTART="$<TARGET_FILE:devhost_open_fds_restart>")
target_link_libraries(devhost_hostile_clients_tests PRIVATE cjson GTest::gtest_main
  Threads::Threads)
add_dependencies(devhost_hostile_clients_tests vlancfg-host vlancfg devhost_open_fds_restart)
# Hundreds of connections, timed, and a fixed port: alone on the machine.
gtest_discover_tests(devhost_hostile_clients_tests DISCOVERY_TIMEOUT 60
  TEST_FILTER "HostileLoadTest.*:SamePortRestartTest.*"
  PROPERTIES TIMEOUT 60 RUN_SERIAL TRUE)
gtest_discover_tests(devhost_hostile_clients_tests DISCOVERY_TIMEOUT 60
  TEST_FILTER "-HostileLoadTest.*:SamePortRestartTest.*"
  PROPERTIES TIMEOUT 60)
