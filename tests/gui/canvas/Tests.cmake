# The canvas in a real window: each case on its own Xvfb server, with Mesa's
# driver (leak checking off, as for the other GL cases).
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/canvas/canvasXvfbTest.cpp "CanvasUnderX|CanvasProgram" 1024x768 180
                  SUFFIX_NAMES)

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
