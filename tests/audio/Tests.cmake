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
