# Screen copies read back from a real GL context: each case on its own Xvfb
# server.
if(XVFB)
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/gui/screen/screenCopyXvfbTest.cpp SCREEN_CASES
       REGEX "^TEST_F\\((ScreenUnderX|EffectCanvasUnderX), [A-Za-z0-9_]+\\)")
  foreach(line ${SCREEN_CASES})
    string(REGEX REPLACE "^TEST_F\\(([A-Za-z]+), ([A-Za-z0-9_]+)\\).*" "\\1.\\2" case "${line}")
    add_test(NAME ${case}.UnderXvfb
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" $<TARGET_FILE:corvex_tests> --gtest_filter=${case})
    set_tests_properties(${case}.UnderXvfb PROPERTIES LABELS gl TIMEOUT 120
                         ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()
