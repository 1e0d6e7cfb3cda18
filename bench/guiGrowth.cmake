# GUI operations at growing n: markup line tags, list box clearing and
# range selection, menu bar accelerators, appended container children,
# inspector rows, front inserts and removals, group deletion, filled arrays
# resized, menus added to a bar (optimised builds). Run
# build/gui_growth_bench.
find_package(benchmark QUIET)
if(benchmark_FOUND AND NOT CORVEX_SANITIZE)
  add_executable(gui_growth_bench ${CMAKE_SOURCE_DIR}/bench/guiGrowthBench.cpp)
  target_link_libraries(gui_growth_bench PRIVATE engine benchmark::benchmark)
endif()
