# The scene's share of a sprite frame (tick, interpolation, render walk) without a window.
if(NOT CORVEX_SANITIZE)
  add_executable(scene_frame_bench ${CMAKE_SOURCE_DIR}/bench/sceneFrameBench.cpp)
  target_link_libraries(scene_frame_bench PRIVATE engine)
endif()
