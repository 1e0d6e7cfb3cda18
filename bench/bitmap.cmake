# bench/run-bitmap-bench drives this: picture decode times beside ImageMagick (optimised builds).
if(NOT CORVEX_SANITIZE)
  add_executable(bitmap_bench ${CMAKE_SOURCE_DIR}/bench/bitmapBench.cpp)
  target_link_libraries(bitmap_bench PRIVATE engine)
endif()
