# bench/run-audio-bench drives this: Ogg decoding beside oggdec, and the
# source manager with many looping sounds on OpenAL's null device (optimised builds).
if(NOT CORVEX_SANITIZE)
  add_executable(audio_bench ${CMAKE_SOURCE_DIR}/bench/audioBench.cpp)
  target_link_libraries(audio_bench PRIVATE engine)
endif()
