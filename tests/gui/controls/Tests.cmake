# The text list and the bitmap border control in the real program under its
# own Xvfb server (leak checking off with Mesa, as for the other GL cases).
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/controlsProgramTest.cpp ControlsProgram 1024x768 180)
# The text edit drawn on a real GL context and read back from the back
# buffer, and the text edit, spin edit and slider in the real program (the
# clipboard through xclip): each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiTextEditXvfbTest.cpp TextEditUnderX 1024x768 120)
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/textEditProgramTest.cpp TextEditProgram 1024x768 180)
# The drop-down selector and the list box drawn in a real window, each case
# on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/popUpListBoxXvfbTest.cpp PopUpUnderX 1024x768 180)
# The selector, the key-binding dialog and the mouse-event control in the real
# program under its own Xvfb server, driven by xdotool.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/popUpProgramTest.cpp PopUpProgram 1024x768 180)
# Markup text and the small display controls drawn by the real program.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/markupProgramTest.cpp MarkupProgram 1024x768 180)
# The colour picker's read-back and the vector field's tint drawn on a real
# GL context and read from the back buffer, each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiColorPickerXvfbTest.cpp ColorPickerUnderX 1024x768 120)
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiVectorFieldXvfbTest.cpp VectorFieldUnderX 1024x768 120)
# The menu bar, the graph, the filter curve and the tree view drawn in a real
# window, and the tree view in the real program driven by xdotool: each case
# on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiMenuBarXvfbTest.cpp MenuBarUnderX 1024x768 120)
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiGraphFilterXvfbTest.cpp GraphFilterUnderX 1024x768 120)
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiTreeViewXvfbTest.cpp TreeViewUnderX 1024x768 120)
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiTreeViewProgramTest.cpp TreeViewProgram 1024x768 180)
# Every control class with each numeric field at an extreme value, laid out
# and drawn in a real window: each value on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiFieldExtremesXvfbTest.cpp FieldExtremesUnderX 1024x768 240)
# Every control class losing its profiles to a script's delete while it
# draws in a real window: each case on its own Xvfb server.
corvex_xvfb_cases(${CMAKE_SOURCE_DIR}/tests/gui/controls/guiProfileDeletedXvfbTest.cpp ProfileDeletedUnderX 1024x768 240)
