# Loading a long mount chain from its scene record (optimised builds). Run
# build/mount_chain_bench.
if(NOT CORVEX_SANITIZE)
  add_executable(mount_chain_bench ${CMAKE_SOURCE_DIR}/bench/mountChainBench.cpp)
  target_link_libraries(mount_chain_bench PRIVATE engine)
endif()
