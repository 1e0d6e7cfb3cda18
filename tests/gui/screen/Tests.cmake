# Screen copies read back from a real GL context: each case on its own Xvfb
# server.
if(XVFB)
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/gui/screen/screenCopyXvfbTest.cpp SCREEN_CASES
       REGEX "^TEST_F\\(ScreenUnderX, [A-Za-z0-9_]+\\)")
  foreach(line ${SCREEN_CASES})
    string(REGEX REPLACE "^TEST_F\\(ScreenUnderX, ([A-Za-z0-9_]+)\\).*" "\\1" case "${line}")
    add_test(NAME ScreenUnderX.UnderXvfb.${case}
             COMMAND ${WITH_XVFB} -s "-screen 0 640x480x24" $<TARGET_FILE:corvex_tests> --gtest_filter=ScreenUnderX.${case})
    set_tests_properties(ScreenUnderX.UnderXvfb.${case} PROPERTIES LABELS gl TIMEOUT 120
                         ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()
