# The real program with no window: CPU use of an idle run and the user data
# folder.
if(Python3_Interpreter_FOUND)
  add_test(NAME Headless.IdleRunAndUserData
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/game/run-headless-test $<TARGET_FILE:skidlark>)
  set_tests_properties(Headless.IdleRunAndUserData PROPERTIES LABELS none TIMEOUT 120)
endif()
# Moves, process lists, game objects and the game connection.
target_compile_definitions(corvex_tests PRIVATE CORVEX_GAME_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/game")
