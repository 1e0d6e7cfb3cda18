# Our physics step beside Box2D's world step in one scene (optimised builds).
find_path(BOX2D_WORLD_INCLUDE_DIR box2d/b2_world.h)
find_library(BOX2D_WORLD_LIBRARY box2d)
if(BOX2D_WORLD_INCLUDE_DIR AND BOX2D_WORLD_LIBRARY AND NOT CORVEX_SANITIZE)
  add_executable(physics_bench ${CMAKE_SOURCE_DIR}/bench/physicsBench.cpp)
  target_include_directories(physics_bench SYSTEM PRIVATE ${BOX2D_WORLD_INCLUDE_DIR})
  target_link_libraries(physics_bench PRIVATE engine ${BOX2D_WORLD_LIBRARY})
endif()
