# The GUI editor drawn in a real window, each case on its own Xvfb server
# (leak checking off with Mesa, as for the other GL cases).
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/editor/guiEditCtrlXvfbTest.cpp EditorUnderX 1024x768 180)
