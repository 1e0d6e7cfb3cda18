# bench/run-draw-bench drives this under its own Xvfb: rotated bitmaps per frame (optimised builds).
if(NOT CORVEX_SANITIZE)
  add_executable(draw_bench ${CMAKE_SOURCE_DIR}/bench/drawBench.cpp)
  target_link_libraries(draw_bench PRIVATE engine)
endif()
