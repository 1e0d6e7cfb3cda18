# The second program: the engine with the test-only connection class, which
# a peer may create. The shipped program has no such class.
add_executable(skidlark_nettest ${CMAKE_SOURCE_DIR}/engine/platformLinux/main.cpp
               ${CMAKE_SOURCE_DIR}/tests/net/netTestConnection.cpp
               ${CMAKE_SOURCE_DIR}/tests/net/netTestConnectionScript.cpp
               ${CMAKE_SOURCE_DIR}/tests/net/netTestEvent.cpp
               ${CMAKE_SOURCE_DIR}/tests/net/netTestGhost.cpp)
target_include_directories(skidlark_nettest PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(skidlark_nettest PRIVATE engine)
add_dependencies(corvex_tests skidlark_nettest)
target_compile_definitions(corvex_tests PRIVATE CORVEX_NETTEST_DRIVER="${CMAKE_SOURCE_DIR}/tests/net")

# Handshake against a Python peer, a silent Python server, and two programs
# through the seeded relay: real sockets on 127.0.0.1, wall time-outs.
if(Python3_Interpreter_FOUND)
  foreach(case handshake silentServer relay events ghosts downloads downloadRefusals hostilePeers record
               peerText downloadFlood downloadNameFlood eventBound)
    add_test(NAME NetProgram.${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/net/run-net-program-test
                     $<TARGET_FILE:skidlark_nettest> ${case})
    set_tests_properties(NetProgram.${case} PROPERTIES LABELS net TIMEOUT 180)
  endforeach()
  # The sanitizers' runtime needs free descriptors for its type checks, so a
  # sanitizer build leaves out the refusal by a server out of descriptors.
  if(CORVEX_SANITIZE)
    set_tests_properties(NetProgram.downloadRefusals PROPERTIES ENVIRONMENT CORVEX_SANITIZED=1)
  endif()
endif()
