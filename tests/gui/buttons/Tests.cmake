# Buttons in the real program under X: each case on its own Xvfb server, with
# Mesa's driver (leak checking off, as for the other GL cases).
if(XVFB)
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/gui/buttons/buttonsXvfbTest.cpp BUTTONS_X_CASES
       REGEX "^TEST\\(ButtonsProgram, [A-Za-z0-9_]+\\)")
  foreach(line ${BUTTONS_X_CASES})
    string(REGEX REPLACE "^TEST\\(ButtonsProgram, ([A-Za-z0-9_]+)\\).*" "\\1" case "${line}")
    add_test(NAME ButtonsProgram.UnderXvfb.${case}
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" $<TARGET_FILE:corvex_tests> --gtest_filter=ButtonsProgram.${case})
    set_tests_properties(ButtonsProgram.UnderXvfb.${case} PROPERTIES LABELS gl TIMEOUT 180
                         ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()
