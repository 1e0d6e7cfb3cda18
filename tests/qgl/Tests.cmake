# Textures on a real context: each case on its own Xvfb server, since the
# full-screen case can leave the server's mode behind.
if(XVFB)
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/qgl/textureX11Test.cpp TEXTURE_X11_CASES
       REGEX "^TEST_F\\(TextureX11, [A-Za-z0-9_]+\\)")
  foreach(line ${TEXTURE_X11_CASES})
    string(REGEX REPLACE "^TEST_F\\(TextureX11, ([A-Za-z0-9_]+)\\).*" "\\1" case "${line}")
    add_test(NAME TextureX11.UnderXvfb.${case}
             COMMAND ${WITH_XVFB} -s "-screen 0 1024x768x24" $<TARGET_FILE:corvex_tests> --gtest_filter=TextureX11.${case})
    set_tests_properties(TextureX11.UnderXvfb.${case} PROPERTIES LABELS gl TIMEOUT 180
                         ENVIRONMENT "CORVEX_REQUIRE_DISPLAY=1;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endif()
