# Drawing read back from a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/draw/drawXvfbTest.cpp DrawUnderX 640x480 120)
