# Script tests: skidlark runs each tests/scripts/*.cs with no window and its
# console transcript is compared with the .out beside it.
find_package(Python3 COMPONENTS Interpreter)
file(GLOB SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/*.cs)
if(Python3_Interpreter_FOUND)
  foreach(script ${SCRIPT_TESTS})
    get_filename_component(sname ${script} NAME_WE)
    add_test(NAME Script.${sname}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/scripts/run-script-test
              $<TARGET_FILE:skidlark> ${script})
    set_tests_properties(Script.${sname} PROPERTIES LABELS none TIMEOUT 120)
  endforeach()
elseif(SCRIPT_TESTS)
  message(WARNING "Script tests need python3")
endif()
