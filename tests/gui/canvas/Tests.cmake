# The canvas in a real window: each case on its own Xvfb server, with Mesa's
# driver (leak checking off, as for the other GL cases).
if(XVFB)
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/gui/canvas/canvasXvfbTest.cpp CANVAS_X_CASES
       REGEX "^TEST(_F)?\\((CanvasUnderX|CanvasProgram), [A-Za-z0-9_]+\\)")
  foreach(line ${CANVAS_X_CASES})
    string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z]+), ([A-Za-z0-9_]+)\\).*" "\\2.\\3" case "${line}")
    add_test(NAME ${case}.UnderXvfb
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" $<TARGET_FILE:corvex_tests> --gtest_filter=${case})
    set_tests_properties(${case}.UnderXvfb PROPERTIES LABELS gl TIMEOUT 180
                         ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()

# Canvas script transcripts that need a window run on their own Xvfb server
# too (run-script-test starts it for a script marked "needs-display").
file(GLOB CANVAS_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/canvas*.cs)
foreach(script ${CANVAS_SCRIPTS})
  get_filename_component(sname ${script} NAME_WE)
  file(STRINGS ${script} needs REGEX "^// needs-display")
  if(needs AND TEST Script.${sname})
    set_tests_properties(Script.${sname} PROPERTIES LABELS gl ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endforeach()
