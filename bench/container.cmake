# The scene container beside a scan and Box2D's broad phase (optimised builds).
find_path(BOX2D_INCLUDE_DIR box2d/b2_broad_phase.h)
find_library(BOX2D_LIBRARY box2d)
if(BOX2D_INCLUDE_DIR AND BOX2D_LIBRARY AND NOT CORVEX_SANITIZE)
  add_executable(container_bench ${CMAKE_SOURCE_DIR}/bench/containerBench.cpp)
  target_include_directories(container_bench SYSTEM PRIVATE ${BOX2D_INCLUDE_DIR})
  target_link_libraries(container_bench PRIVATE engine ${BOX2D_LIBRARY})
endif()
