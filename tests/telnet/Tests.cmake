# The remote console and debugger of the real program, driven over loopback.
if(Python3_Interpreter_FOUND)
  add_test(NAME Telnet.ConsoleAndDebugger
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/telnet/run-telnet-test $<TARGET_FILE:skidlark>)
  set_tests_properties(Telnet.ConsoleAndDebugger PROPERTIES LABELS net TIMEOUT 120)
endif()
