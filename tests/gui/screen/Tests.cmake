# Screen copies read back from a real GL context: each case on its own Xvfb
# server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/screen/screenCopyXvfbTest.cpp "ScreenUnderX|EffectCanvasUnderX" 1024x768
                  120 SUFFIX_NAMES)
