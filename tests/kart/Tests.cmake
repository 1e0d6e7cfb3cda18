# The example race's pictures: reproducible from their generator, colour maps
# within the engine's tables.
if(Python3_Interpreter_FOUND)
  add_test(NAME DemoTrack.PicturesReproduce
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/check-demo-track ${CMAKE_SOURCE_DIR})
  set_tests_properties(DemoTrack.PicturesReproduce PROPERTIES LABELS none TIMEOUT 300)
endif()
# Mode7 views drawn by the real skidlark: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/kart/mode7XvfbTest.cpp Mode7Program 1024x768 180)
