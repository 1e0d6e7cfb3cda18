# The script TCP and HTTP objects of the real program, driven over loopback;
# the failed name lookup runs in a network namespace of its own.
if(Python3_Interpreter_FOUND)
  add_test(NAME TCPObject.RealProgramOnLoopback
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/net/run-tcp-test $<TARGET_FILE:skidlark>)
  set_tests_properties(TCPObject.RealProgramOnLoopback PROPERTIES LABELS net TIMEOUT 120)
  add_test(NAME TCPObject.RealProgramDNSFailure
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/net/run-tcp-test --dns $<TARGET_FILE:skidlark>)
  set_tests_properties(TCPObject.RealProgramDNSFailure PROPERTIES LABELS net TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()
