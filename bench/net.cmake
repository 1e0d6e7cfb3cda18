# A connection beside ENet 1.3 (Debian's libenet-dev, found through
# pkg-config; optimised builds). Run bench/run-net-bench.
pkg_check_modules(ENET QUIET libenet)
if(ENET_FOUND AND NOT CORVEX_SANITIZE)
  add_executable(net_bench ${CMAKE_SOURCE_DIR}/bench/netBench.cpp)
  target_include_directories(net_bench SYSTEM PRIVATE ${ENET_INCLUDE_DIRS})
  target_link_libraries(net_bench PRIVATE engine ${ENET_LINK_LIBRARIES})
endif()
