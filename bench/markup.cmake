# The markup layout pass on 1 and 2 MB texts and the 64 KB edit control
# (optimised builds). Run build/markup_bench.
if(NOT CORVEX_SANITIZE)
  add_executable(markup_bench ${CMAKE_SOURCE_DIR}/bench/markupBench.cpp)
  target_link_libraries(markup_bench PRIVATE engine)
endif()
