# Loopback socket tests (127.0.0.1 only) run once more with their switch on,
# under the "net" label, and only there.
add_test(NAME Net.Loopback COMMAND $<TARGET_FILE:corvex_tests> --gtest_filter=Net.*)
set_tests_properties(Net.Loopback PROPERTIES LABELS net TIMEOUT 120 ENVIRONMENT "CORVEX_NET_TESTS=1")
corvex_wrapped_suites(Net)
# The real program opening its window at stored sizes, on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/platformLinux/windowSizeProgramTest.cpp WindowSizeProgram 1024x768 240)
