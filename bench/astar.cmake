# A* paths beside Boost Graph's astar_search (Debian's libboost-graph-dev;
# optimised builds). Run build/astar_bench.
find_path(BOOST_GRAPH_INCLUDE_DIR boost/graph/astar_search.hpp)
if(BOOST_GRAPH_INCLUDE_DIR AND NOT CORVEX_SANITIZE)
  add_executable(astar_bench ${CMAKE_SOURCE_DIR}/bench/astarBench.cpp)
  target_include_directories(astar_bench SYSTEM PRIVATE ${BOOST_GRAPH_INCLUDE_DIR})
  target_link_libraries(astar_bench PRIVATE engine)
endif()
