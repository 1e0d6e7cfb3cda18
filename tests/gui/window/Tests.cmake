# The window and drag-and-drop controls driven by the real program under its
# own Xvfb server (leak checking off with Mesa, as for the other GL cases).
if(XVFB)
  add_test(NAME WindowProgram.UnderXvfb
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" $<TARGET_FILE:corvex_tests>
                   --gtest_filter=WindowProgram.*)
  set_tests_properties(WindowProgram.UnderXvfb PROPERTIES LABELS gl TIMEOUT 180
                       ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
  corvex_wrapped_suites(WindowProgram)
endif()
# Every container class with children whose resize callback deletes the
# child, its parent or a sibling, drawn in a real window on its own Xvfb
# server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/window/resizeDeleteXvfbTest.cpp ResizeDeleteUnderX 1024x768 240)
