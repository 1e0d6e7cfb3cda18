# A stand-in GL library for the binding tests, built twice: once under a
# plain name and once under a name containing "d3d".
foreach(fake fakegl fake_d3d_gl)
  add_library(${fake} MODULE ${CMAKE_SOURCE_DIR}/tests/fixtures/fakegl/fakegl.cpp)
  target_include_directories(${fake} PRIVATE ${CMAKE_SOURCE_DIR}/engine)
  set_target_properties(${fake} PROPERTIES PREFIX "lib" OUTPUT_NAME ${fake})
  add_dependencies(corvex_tests ${fake})
endforeach()
target_compile_definitions(corvex_tests PRIVATE
  CORVEX_FAKEGL="$<TARGET_FILE:fakegl>" CORVEX_FAKEGL_D3D="$<TARGET_FILE:fake_d3d_gl>")

# Tests that need an X display run once more under their own Xvfb server.
# Mesa's driver is unloaded before the leak check runs, so its own leaks
# cannot be traced to a module or suppressed: leak checking is off for these.
find_program(XVFB Xvfb)
# CI requires every tool: without Xvfb the display tests would not even be
# registered.
if(NOT XVFB AND DEFINED ENV{CORVEX_REQUIRE_TOOLS})
  message(FATAL_ERROR "Xvfb is missing, and CORVEX_REQUIRE_TOOLS says the tests need it")
endif()
set(WITH_XVFB ${CMAKE_SOURCE_DIR}/tools/with-xvfb)
if(XVFB)
  add_test(NAME GLContext.UnderXvfb
           COMMAND ${WITH_XVFB} -s "-screen 0 640x480x24" $<TARGET_FILE:corvex_tests> --gtest_filter=GLContext.*)
  set_tests_properties(GLContext.UnderXvfb PROPERTIES LABELS gl TIMEOUT 120 ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
  corvex_wrapped_suites(GLContext)
endif()

# Registers each gtest case of `suites` (a regex alternation) found in
# `source` to run on an Xvfb server of its own, with Mesa's driver (whose own
# leaks cannot be traced, so leak checking is off). Named
# Suite.UnderXvfb.Case, or Suite.Case.UnderXvfb with SUFFIX_NAMES.
function(corvex_xvfb_cases source suites screen timeout)
  if(NOT XVFB)
    return()
  endif()
  cmake_parse_arguments(ARG "SUFFIX_NAMES" "" "" ${ARGN})
  string(REPLACE "|" ";" suite_list "${suites}")
  corvex_wrapped_suites(${suite_list})
  file(STRINGS ${source} lines REGEX "^TEST(_F)?\\((${suites}), [A-Za-z0-9_]+\\)")
  foreach(line ${lines})
    string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+), ([A-Za-z0-9_]+)\\).*" "\\2" suite "${line}")
    string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+), ([A-Za-z0-9_]+)\\).*" "\\3" case "${line}")
    if(ARG_SUFFIX_NAMES)
      set(name ${suite}.${case}.UnderXvfb)
    else()
      set(name ${suite}.UnderXvfb.${case})
    endif()
    add_test(NAME ${name}
             COMMAND ${WITH_XVFB} -s "-screen 0 ${screen}x24" $<TARGET_FILE:corvex_tests> --gtest_filter=${suite}.${case})
    set_tests_properties(${name} PROPERTIES LABELS gl TIMEOUT ${timeout}
                         ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endfunction()

# The OpenGL display device and the main window: each case on its own Xvfb
# server, since a full-screen change can leave the server's mode behind.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/platformLinux/displayX11Test.cpp DisplayX11 1024x768 180)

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
    set_tests_properties(Script.${sname} PROPERTIES LABELS none TIMEOUT 180)
  endforeach()
elseif(SCRIPT_TESTS AND DEFINED ENV{CORVEX_REQUIRE_TOOLS})
  message(FATAL_ERROR "Script tests need python3, and CORVEX_REQUIRE_TOOLS says the tests need it")
elseif(SCRIPT_TESTS)
  message(WARNING "Script tests need python3")
endif()

# The particle frame bench's effect holds the same work for the whole timed
# window (the real program under Xvfb), and the effect it wrote before fails.
if(XVFB AND Python3_Interpreter_FOUND)
  add_test(NAME ParticleFrameBench.EffectHoldsItsWork
           COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                   ${CMAKE_SOURCE_DIR}/bench/check-particle-effect $<TARGET_FILE:skidlark>)
  set_tests_properties(ParticleFrameBench.EffectHoldsItsWork PROPERTIES LABELS gl TIMEOUT 600
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The console window's program half runs only inside the tmux session that
# ConsoleWindowTerminal starts.
corvex_wrapped_suites(ConsoleWindowProgram)

# The layer check that .ci/run runs, on a small tree of its own.
if(Python3_Interpreter_FOUND)
  add_test(NAME Tools.CheckLayers COMMAND ${CMAKE_SOURCE_DIR}/tests/tools/run-check-layers-test)
  set_tests_properties(Tools.CheckLayers PROPERTIES LABELS none TIMEOUT 60)
  # The file-local name check that .ci/run runs, on a small tree of its own.
  add_test(NAME Tools.CheckLocalNames COMMAND ${CMAKE_SOURCE_DIR}/tests/tools/run-check-local-names-test)
  set_tests_properties(Tools.CheckLocalNames PROPERTIES LABELS none TIMEOUT 60)
  # The check that every source file compiles on its own, on a small project.
  add_test(NAME Tools.CheckStandalone COMMAND ${CMAKE_SOURCE_DIR}/tests/tools/run-check-standalone-test)
  set_tests_properties(Tools.CheckStandalone PROPERTIES LABELS none TIMEOUT 120)
endif()
# The display wrapper every window test runs under, with stand-in servers.
if(XVFB)
  add_test(NAME Tools.WithXvfb COMMAND ${CMAKE_SOURCE_DIR}/tests/tools/run-with-xvfb-test)
  set_tests_properties(Tools.WithXvfb PROPERTIES LABELS gl TIMEOUT 120)
endif()

# The callback table: every place the engine raises a script callback is
# probed, excused or listed open; the probes run in the real program.
if(Python3_Interpreter_FOUND)
  add_test(NAME Lifetime.CallbackTable COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lifetime/run-callback-table check)
  set_tests_properties(Lifetime.CallbackTable PROPERTIES LABELS none TIMEOUT 60)
  # The probes no input raises, in one run of the program with no window.
  add_test(NAME Lifetime.CallbackProbesScript
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lifetime/run-callback-table script-probes
                   $<TARGET_FILE:skidlark>)
  set_tests_properties(Lifetime.CallbackProbesScript PROPERTIES LABELS net TIMEOUT 300)
  if(XVFB)
    add_test(NAME Lifetime.CallbackProbes
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                     ${CMAKE_SOURCE_DIR}/tests/lifetime/run-callback-table probes $<TARGET_FILE:skidlark>)
    set_tests_properties(Lifetime.CallbackProbes PROPERTIES LABELS gl TIMEOUT 300
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # What the engine keeps: every place is given a case or an excuse; the
  # cases take kept objects away or delete what kept pointers name, then use
  # them, in one run with no window and one in a window.
  add_test(NAME Lifetime.EngineKeptTable COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lifetime/run-engine-kept-table check)
  set_tests_properties(Lifetime.EngineKeptTable PROPERTIES LABELS none TIMEOUT 60)
  add_test(NAME Lifetime.EngineKeptScript
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lifetime/run-engine-kept-table script
                   $<TARGET_FILE:skidlark>)
  set_tests_properties(Lifetime.EngineKeptScript PROPERTIES LABELS none TIMEOUT 120)
  if(XVFB)
    add_test(NAME Lifetime.EngineKeptWindow
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                     ${CMAKE_SOURCE_DIR}/tests/lifetime/run-engine-kept-table window $<TARGET_FILE:skidlark>)
    set_tests_properties(Lifetime.EngineKeptWindow PROPERTIES LABELS gl TIMEOUT 300
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # The deletion table: every place the engine deletes or unregisters an
  # object is probed or excused; the probes run in the real program, each
  # removal's callback deleting the object's group, scene, owner or the next
  # object the path takes apart. One run with no window, one in a window.
  add_test(NAME Lifetime.DeletionTable COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lifetime/run-deletion-table check)
  set_tests_properties(Lifetime.DeletionTable PROPERTIES LABELS none TIMEOUT 60)
  add_test(NAME Lifetime.DeletionProbes
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lifetime/run-deletion-table probes
                   $<TARGET_FILE:skidlark>)
  set_tests_properties(Lifetime.DeletionProbes PROPERTIES LABELS none TIMEOUT 120)
  # A server's connections ended by peers on 127.0.0.1, in the program with
  # the test-only functions (the peers need its class checksum).
  add_test(NAME Lifetime.DeletionNetProbes
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/lifetime/run-deletion-table net-probes
                   $<TARGET_FILE:skidlark_nettest>)
  set_tests_properties(Lifetime.DeletionNetProbes PROPERTIES LABELS net TIMEOUT 120)
  if(XVFB)
    add_test(NAME Lifetime.DeletionWindowProbes
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                     ${CMAKE_SOURCE_DIR}/tests/lifetime/run-deletion-table window-probes $<TARGET_FILE:skidlark>)
    set_tests_properties(Lifetime.DeletionWindowProbes PROPERTIES LABELS gl TIMEOUT 180
                         ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp")
  endif()
endif()
