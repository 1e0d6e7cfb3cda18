# One emitter at 20,000 live particles ticked and interpolated; bench/run-particle-bench
# puts LÖVE's ParticleSystem beside it (optimised builds).
find_package(benchmark QUIET)
if(benchmark_FOUND AND NOT CORVEX_SANITIZE)
  add_executable(particle_bench ${CMAKE_SOURCE_DIR}/bench/particleBench.cpp)
  target_link_libraries(particle_bench PRIVATE engine benchmark::benchmark)
endif()
