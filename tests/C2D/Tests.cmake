# The collision overlays drawn on a real GL context: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/C2D/c2dCollisionXvfbTest.cpp C2DCollisionUnderX 640x480 120)
