# The recording OpenAL stand-in, built from the binding's list, and a second
# build of it that lacks alDopplerVelocity.
foreach(fake fakeal fakeal_nodoppler)
  add_library(${fake} MODULE ${CMAKE_SOURCE_DIR}/tests/fixtures/fakeal/fakeal.cpp)
  target_include_directories(${fake} PRIVATE ${CMAKE_SOURCE_DIR}/engine)
  set_target_properties(${fake} PROPERTIES PREFIX "lib" OUTPUT_NAME ${fake})
  add_dependencies(corvex_tests ${fake})
endforeach()
target_compile_definitions(fakeal_nodoppler PRIVATE FAKEAL_WITHOUT_DOPPLER_VELOCITY)
target_compile_definitions(corvex_tests PRIVATE
  CORVEX_FAKEAL="$<TARGET_FILE:fakeal>" CORVEX_FAKEAL_NODOPPLER="$<TARGET_FILE:fakeal_nodoppler>")

# Sound through the real OpenAL library: its wave backend writes what was
# played to a file that the AudioWave tests read back. They run once more in
# a process of their own, since the library reads its configuration once.
set(ALSOFT_WAVE_DIR ${CMAKE_BINARY_DIR}/audio-wave)
file(MAKE_DIRECTORY ${ALSOFT_WAVE_DIR})
file(WRITE ${ALSOFT_WAVE_DIR}/alsoft.conf
  "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
  "[wave]\nfile = ${ALSOFT_WAVE_DIR}/played.wav\n")
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/audio/audioWaveTest.cpp wave_lines REGEX "^TEST_F\\(AudioWave, [A-Za-z0-9_]+\\)")
foreach(line ${wave_lines})
  string(REGEX REPLACE "^TEST_F\\(AudioWave, ([A-Za-z0-9_]+)\\).*" "\\1" case "${line}")
  add_test(NAME AudioWave.WithWaveBackend.${case}
           COMMAND $<TARGET_FILE:corvex_tests> --gtest_filter=AudioWave.${case})
  set_tests_properties(AudioWave.WithWaveBackend.${case} PROPERTIES LABELS audio TIMEOUT 60 RESOURCE_LOCK alsoft_wave
    ENVIRONMENT "ALSOFT_CONF=${ALSOFT_WAVE_DIR}/alsoft.conf;CORVEX_WAVE_OUTPUT=${ALSOFT_WAVE_DIR}/played.wav")
endforeach()
corvex_wrapped_suites(AudioWave)

# Scripts that play sound, run by the real program on OpenAL's wave backend
# (each run writes its own file): in real time, so apart from the quick tests.
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/audio/audioProgramTest.cpp script_lines
     REGEX "^TEST_F\\(AudioScripts, [A-Za-z0-9_]+\\)")
foreach(line ${script_lines})
  string(REGEX REPLACE "^TEST_F\\(AudioScripts, ([A-Za-z0-9_]+)\\).*" "\\1" case "${line}")
  add_test(NAME AudioScripts.${case} COMMAND $<TARGET_FILE:corvex_tests> --gtest_filter=AudioScripts.${case})
  set_tests_properties(AudioScripts.${case} PROPERTIES LABELS audio TIMEOUT 120 ENVIRONMENT "CORVEX_AUDIO_SCRIPTS=1")
endforeach()
corvex_wrapped_suites(AudioScripts)

# The example game's sound, on an X server of its own.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/audio/audioProgramTest.cpp AudioProgram 1024x768 180)
