# Benchmarks of the math kernels and random generators (optimised builds).
find_package(benchmark QUIET)
if(benchmark_FOUND AND NOT CORVEX_SANITIZE)
  add_executable(math_bench ${CMAKE_SOURCE_DIR}/bench/mathBench.cpp)
  target_link_libraries(math_bench PRIVATE engine benchmark::benchmark)
endif()
