# Remote commands between a server and a client of the real program on
# 127.0.0.1, compared with the expected transcripts beside the driver.
if(Python3_Interpreter_FOUND)
  add_test(NAME RemoteCommandProgram.Transcript
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/sim/run-remote-command-test $<TARGET_FILE:skidlark>)
  set_tests_properties(RemoteCommandProgram.Transcript PROPERTIES LABELS net TIMEOUT 120)
endif()
