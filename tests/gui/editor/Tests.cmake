# The GUI editor drawn in a real window, each case on its own Xvfb server
# (leak checking off with Mesa, as for the other GL cases).
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/editor/guiEditCtrlXvfbTest.cpp EditorUnderX 1024x768 180)

# The inspector's script tests run in a program of their own: the engine with
# test classes that have grouped, array and enumerated fields and data block
# fields. The shipped program has no such classes.
add_executable(skidlark_inspectortest ${CMAKE_SOURCE_DIR}/engine/platformLinux/main.cpp
               ${CMAKE_SOURCE_DIR}/tests/gui/editor/inspectorTestClasses.cpp)
target_include_directories(skidlark_inspectortest PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(skidlark_inspectortest PRIVATE engine)
add_dependencies(corvex_tests skidlark_inspectortest)

# Each tests/gui/editor/inspector/NAME.cs against NAME.out, as the script tests are.
file(GLOB INSPECTOR_SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/editor/inspector/*.cs)
if(Python3_Interpreter_FOUND)
  foreach(script ${INSPECTOR_SCRIPT_TESTS})
    get_filename_component(sname ${script} NAME_WE)
    add_test(NAME InspectorScript.${sname}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/scripts/run-script-test
              $<TARGET_FILE:skidlark_inspectortest> ${script})
    set_tests_properties(InspectorScript.${sname} PROPERTIES LABELS none TIMEOUT 120)
  endforeach()
endif()

# The inspector and the example game's dialogs in the real program under its
# own Xvfb server, driven by xdotool.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/editor/inspectorProgramTest.cpp InspectorProgram 1024x768 180)
