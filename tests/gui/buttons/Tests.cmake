# Buttons in the real program under X: each case on its own Xvfb server, with
# Mesa's driver (leak checking off, as for the other GL cases).
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/buttons/buttonsXvfbTest.cpp ButtonsProgram 1024x768 180)
