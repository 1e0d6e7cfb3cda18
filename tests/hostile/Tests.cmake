# The real program on hostile script projects: writes outside the allowed
# folders, a console log linked out of them, a root script too deep to
# compile, signals during an endless loop, deep object trees, many function
# definitions, many subscribers and listeners, and elements with many
# attributes. The timeouts are the time
# bounds.
if(Python3_Interpreter_FOUND)
  foreach(case writes console-log deep-root signals deep-tree functions subscribers xml-attributes)
    add_test(NAME Hostile.${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/hostile/run-hostile-test
                     $<TARGET_FILE:skidlark> ${case})
    set_tests_properties(Hostile.${case} PROPERTIES LABELS none TIMEOUT 120)
  endforeach()
  set_tests_properties(Hostile.subscribers PROPERTIES TIMEOUT 300)
endif()
