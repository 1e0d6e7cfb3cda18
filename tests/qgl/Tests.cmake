# Textures on a real context: each case on its own Xvfb server, since the
# full-screen case can leave the server's mode behind.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/qgl/textureX11Test.cpp TextureX11 1024x768 180)
