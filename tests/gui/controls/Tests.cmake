# The text list and the bitmap border control in the real program under its
# own Xvfb server (leak checking off with Mesa, as for the other GL cases).
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/controlsProgramTest.cpp ControlsProgram 1024x768 180)
# Markup text and the small display controls drawn by the real program.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/markupProgramTest.cpp MarkupProgram 1024x768 180)
