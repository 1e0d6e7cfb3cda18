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
# The real program against sparse files of 4 GiB - 1 bytes and 2 GiB given to
# every reader that reads a whole file, as the root script and as the
# example game's options file (that one in a window of its own).
if(Python3_Interpreter_FOUND)
  foreach(case readers root-script)
    add_test(NAME LargeFiles.${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/bombs/run-large-file-test
                     $<TARGET_FILE:skidlark> ${case})
    set_tests_properties(LargeFiles.${case} PROPERTIES LABELS none TIMEOUT 240)
  endforeach()
endif()
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME LargeFiles.options
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/tests/bombs/run-large-file-test $<TARGET_FILE:skidlark> options)
  set_tests_properties(LargeFiles.options PROPERTIES LABELS gl TIMEOUT 240)
endif()
