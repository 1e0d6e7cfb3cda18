# A stand-in GL library for the binding tests, built twice: once under a
# plain name and once under a name containing "d3d".
foreach(fake fakegl fake_d3d_gl)
  add_library(${fake} MODULE ${CMAKE_SOURCE_DIR}/tests/fixtures/fakegl/fakegl.cpp)
  target_include_directories(${fake} PRIVATE ${CMAKE_SOURCE_DIR}/engine)
  set_target_properties(${fake} PROPERTIES PREFIX "lib" OUTPUT_NAME ${fake})
  add_dependencies(corvex_tests ${fake})
endforeach()
target_compile_definitions(corvex_tests PRIVATE
  CORVEX_FAKEGL="$<TARGET_FILE:fakegl>" CORVEX_FAKEGL_D3D="$<TARGET_FILE:fake_d3d_gl>")

# Tests that need an X display run once more under their own Xvfb server.
# Mesa's driver is unloaded before the leak check runs, so its own leaks
# cannot be traced to a module or suppressed: leak checking is off for these.
find_program(XVFB Xvfb)
set(WITH_XVFB ${CMAKE_SOURCE_DIR}/tools/with-xvfb)
if(XVFB)
  add_test(NAME GLContext.UnderXvfb
           COMMAND ${WITH_XVFB} -s "-screen 0 640x480x24" $<TARGET_FILE:corvex_tests> --gtest_filter=GLContext.*)
  set_tests_properties(GLContext.UnderXvfb PROPERTIES LABELS gl TIMEOUT 120 ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
endif()

# The OpenGL display device and the main window under their own Xvfb server.
if(XVFB)
  add_test(NAME DisplayX11.UnderXvfb
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" $<TARGET_FILE:corvex_tests> --gtest_filter=DisplayX11.*)
  set_tests_properties(DisplayX11.UnderXvfb PROPERTIES LABELS gl TIMEOUT 180 ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
endif()

# Script tests: skidlark runs each tests/scripts/*.cs with no window and its
# console transcript is compared with the .out beside it.
find_package(Python3 COMPONENTS Interpreter)
file(GLOB SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/*.cs)
if(Python3_Interpreter_FOUND)
  foreach(script ${SCRIPT_TESTS})
    get_filename_component(sname ${script} NAME_WE)
    add_test(NAME Script.${sname}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/scripts/run-script-test
              $<TARGET_FILE:skidlark> ${script})
    set_tests_properties(Script.${sname} PROPERTIES LABELS none TIMEOUT 120)
  endforeach()
elseif(SCRIPT_TESTS)
  message(WARNING "Script tests need python3")
endif()
