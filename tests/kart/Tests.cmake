# The example race's pictures: reproducible from their generator, colour maps
# within the engine's tables and read by the real program's loader as drawn.
if(Python3_Interpreter_FOUND)
  add_test(NAME DemoTrack.PicturesReproduce
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/kart/check-demo-track ${CMAKE_SOURCE_DIR}
                   $<TARGET_FILE:skidlark>)
  set_tests_properties(DemoTrack.PicturesReproduce PROPERTIES LABELS none TIMEOUT 300)
endif()

# The example race in the real program under Xvfb: kart 0 on the arrow keys
# through xdotool and Escape; a scripted lap on the stepped clock; the
# particle effect files made again by their generator; dust and a splash.
if(XVFB AND Python3_Interpreter_FOUND)
  foreach(mode drive lap effects dust)
    if(mode STREQUAL "drive")
      set(name RaceDemo.ArrowKeysDriveKart0AndEscapeQuits)
    elseif(mode STREQUAL "lap")
      set(name RaceDemo.ScriptedLapOnTheSteppedClock)
    elseif(mode STREQUAL "effects")
      set(name RaceDemo.EffectFilesReproduce)
    else()
      set(name RaceDemo.DustAndSplashOnTheSteppedClock)
    endif()
    add_test(NAME ${name}
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" ${Python3_EXECUTABLE}
                     ${CMAKE_SOURCE_DIR}/tests/kart/race-demo.py ${mode} $<TARGET_FILE:skidlark> ${CMAKE_SOURCE_DIR}/demo)
    set_tests_properties(${name} PROPERTIES LABELS gl TIMEOUT 240)
  endforeach()
endif()
# Mode7 views drawn by the real skidlark: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/kart/mode7XvfbTest.cpp Mode7Program 1024x768 180)
