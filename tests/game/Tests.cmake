# The real program with no window: CPU use of an idle run and the user data
# folder.
if(Python3_Interpreter_FOUND)
  add_test(NAME Headless.IdleRunAndUserData
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/run-headless-test $<TARGET_FILE:skidlark>)
  set_tests_properties(Headless.IdleRunAndUserData PROPERTIES LABELS none TIMEOUT 120)
endif()
# Moves, process lists, game objects and the game connection.
target_compile_definitions(corvex_tests PRIVATE CORVEX_GAME_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/game")
# The engine with the test-only classes of the connection tests and a game
# object that prints the moves it processes.
add_executable(skidlark_gametest ${CMAKE_SOURCE_DIR}/engine/platformLinux/main.cpp
               ${CMAKE_SOURCE_DIR}/tests/net/netTestConnection.cpp
               ${CMAKE_SOURCE_DIR}/tests/net/netTestConnectionScript.cpp
               ${CMAKE_SOURCE_DIR}/tests/net/netTestEvent.cpp
               ${CMAKE_SOURCE_DIR}/tests/net/netTestGhost.cpp
               ${CMAKE_SOURCE_DIR}/tests/game/gameMoveProbe.cpp
               ${CMAKE_SOURCE_DIR}/tests/game/gameMoveProbeScript.cpp)
target_include_directories(skidlark_gametest PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(skidlark_gametest PRIVATE engine)
add_dependencies(corvex_tests skidlark_gametest)
# Two programs on 127.0.0.1: callbacks, rejections, the password throttle,
# the lag icon, moves through a lossy relay, a recorded connection played
# back with no server, the reasons of connections dropped for their own
# events, churn from ten addresses, its lines throttled, and a table of
# failing addresses filled by a /16: a blocked guesser stays blocked and a
# right password gets in.
if(Python3_Interpreter_FOUND)
  foreach(case session rejections relay record dropReasons churn passwordTable)
    add_test(NAME GameProgram.${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/run-game-connection-test
                     $<TARGET_FILE:skidlark_gametest> ${case})
    set_tests_properties(GameProgram.${case} PROPERTIES LABELS net TIMEOUT 180)
  endforeach()
  # Both sides of the table's fill are busy at once.
  set_tests_properties(GameProgram.passwordTable PROPERTIES PROCESSORS 2)
endif()
# The real program ending from inside a batch of events: a fatal script
# assertion while a loopback peer streams lines, and the X server of its
# window killed while it draws (on an Xvfb server of the test's own).
if(Python3_Interpreter_FOUND)
  add_test(NAME ExitInBatch.FatalAssertWhileLinesStream
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/run-exit-in-batch-test
                   $<TARGET_FILE:skidlark> assert)
  set_tests_properties(ExitInBatch.FatalAssertWhileLinesStream PROPERTIES LABELS net TIMEOUT 120)
  add_test(NAME ExitInBatch.DisplayLostWhileDrawing
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/run-exit-in-batch-test
                   $<TARGET_FILE:skidlark> xlost)
  set_tests_properties(ExitInBatch.DisplayLostWhileDrawing PROPERTIES LABELS gl TIMEOUT 120)
endif()
