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
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME GLContext.UnderXvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" $<TARGET_FILE:corvex_tests> --gtest_filter=GLContext.*)
  set_tests_properties(GLContext.UnderXvfb PROPERTIES LABELS gl TIMEOUT 120 ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1")
endif()
