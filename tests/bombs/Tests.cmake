# The real program against small inputs that ask for huge costs: a datagram
# flood on loopback, picture bombs, zip bombs, zip entries read line by line
# and entries of a mounted archive read whole. The timeouts are the time bounds.
if(Python3_Interpreter_FOUND)
  foreach(case datagram-flood pictures zip-script zip-reads zip-folder)
    add_test(NAME Bombs.${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/bombs/run-bomb-test
                     $<TARGET_FILE:skidlark> ${case})
    set_tests_properties(Bombs.${case} PROPERTIES LABELS none TIMEOUT 180)
  endforeach()
  set_tests_properties(Bombs.datagram-flood PROPERTIES LABELS net)
endif()
