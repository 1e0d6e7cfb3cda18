# The script TCP and HTTP objects of the real program, driven over loopback;
# the failed name lookup runs in a network namespace of its own.
if(Python3_Interpreter_FOUND)
  add_test(NAME TCPObject.RealProgramOnLoopback
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/net/run-tcp-test $<TARGET_FILE:skidlark>)
  set_tests_properties(TCPObject.RealProgramOnLoopback PROPERTIES LABELS net TIMEOUT 120)
  add_test(NAME TCPObject.RealProgramDNSFailure
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/net/run-tcp-test --dns $<TARGET_FILE:skidlark>)
  set_tests_properties(TCPObject.RealProgramDNSFailure PROPERTIES LABELS net TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
# Server queries: in process on loopback sockets, then between real programs
# and a fake master on 127.0.0.1, and the LAN broadcast inside a network
# namespace of the test's own.
add_test(NAME ServerQueries.Loopback COMMAND $<TARGET_FILE:corvex_tests> --gtest_filter=ServerQueries.*)
set_tests_properties(ServerQueries.Loopback PROPERTIES LABELS net TIMEOUT 120)
corvex_wrapped_suites(ServerQueries)
if(Python3_Interpreter_FOUND)
  add_test(NAME ServerQuery.RealProgramsWithFakeMaster
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/net/run-query-test $<TARGET_FILE:skidlark> master)
  set_tests_properties(ServerQuery.RealProgramsWithFakeMaster PROPERTIES LABELS net TIMEOUT 240)
  add_test(NAME ServerQuery.LanInNamespace
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/net/run-query-test $<TARGET_FILE:skidlark> lan)
  set_tests_properties(ServerQuery.LanInNamespace PROPERTIES LABELS net TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
