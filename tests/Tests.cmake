# Tests that need an X display run once more under their own Xvfb server.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME GLContext.UnderXvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" $<TARGET_FILE:corvex_tests> --gtest_filter=GLContext.*)
  set_tests_properties(GLContext.UnderXvfb PROPERTIES LABELS gl TIMEOUT 120 ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1")
endif()
