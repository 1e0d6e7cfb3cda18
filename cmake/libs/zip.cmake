# Zip archives inflate and deflate through zlib (already linked by the
# top-level list). The zip and bit-stream benchmark is built when Google
# Benchmark is installed (optimised builds).
find_package(benchmark QUIET)
if(benchmark_FOUND AND NOT CORVEX_SANITIZE)
  add_executable(zip_bench ${CMAKE_SOURCE_DIR}/bench/zipBench.cpp)
  target_link_libraries(zip_bench PRIVATE engine benchmark::benchmark)
endif()
