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
# 17, then 2,000 addresses that reconnect as soon as they are closed: an
# administrator typing the password 200 ms after the banner gets in every
# time, at both rooms. The full grid of address counts is a measurement
# (bench/run-rooms-bench).
if(Python3_Interpreter_FOUND)
  add_test(NAME Telnet.RoomsUnderReconnectLoops
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/telnet/run-rooms-test $<TARGET_FILE:skidlark> reconnect
                   --addresses 17,2000 --tries 5)
  set_tests_properties(Telnet.RoomsUnderReconnectLoops PROPERTIES LABELS net TIMEOUT 180 PROCESSORS 2)
endif()
# A /16 of addresses each sending a wrong password, at the console and at the
# debugger: a guesser's waits keep growing, and a right password from a fresh
# address is answered at once, also while more keep coming.
if(Python3_Interpreter_FOUND)
  foreach(service console debugger)
    add_test(NAME Telnet.ThrottleOfASixteenBitNetwork.${service}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/telnet/run-rooms-test $<TARGET_FILE:skidlark>
                     throttle ${service})
    set_tests_properties(Telnet.ThrottleOfASixteenBitNetwork.${service} PROPERTIES LABELS net TIMEOUT 240 PROCESSORS 2)
  endforeach()
endif()
