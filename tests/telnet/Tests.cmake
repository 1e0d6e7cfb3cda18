# The remote console and debugger of the real program, driven over loopback.
if(Python3_Interpreter_FOUND)
  add_test(NAME Telnet.ConsoleAndDebugger
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/telnet/run-telnet-test $<TARGET_FILE:skidlark>)
  set_tests_properties(Telnet.ConsoleAndDebugger PROPERTIES LABELS net TIMEOUT 120)
  # Hostile peers: a held share of the waiting logins and bursts of connects
  # do not keep a login from another address out; a flood of debugger
  # connects gives a bounded, fully told number of lines.
  add_test(NAME Telnet.LoginUnderFlood
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/telnet/run-telnet-test $<TARGET_FILE:skidlark> flood)
  set_tests_properties(Telnet.LoginUnderFlood PROPERTIES LABELS net TIMEOUT 120)
endif()
# Rooms of waiting logins full of other addresses' connections, some under a
# flood of connects: the administrator logs in from another address.
if(Python3_Interpreter_FOUND)
  add_test(NAME Telnet.RoomsOfOtherAddresses
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/telnet/run-rooms-test $<TARGET_FILE:skidlark> rooms)
  set_tests_properties(Telnet.RoomsOfOtherAddresses PROPERTIES LABELS net TIMEOUT 180)
endif()
# A password guesser at the console kept waiting longer while thousands of
# other addresses fail; a newcomer's right password is checked at once.
if(Python3_Interpreter_FOUND)
  add_test(NAME Telnet.ThrottleOfManyAddresses
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/telnet/run-rooms-test $<TARGET_FILE:skidlark> throttle)
  set_tests_properties(Telnet.ThrottleOfManyAddresses PROPERTIES LABELS net TIMEOUT 180)
endif()
