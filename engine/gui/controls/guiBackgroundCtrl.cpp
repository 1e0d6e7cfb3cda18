/*
 * Registers a plain container with the console; its drawing is inline.
 */
#include "gui/controls/guiBackgroundCtrl.h"

IMPLEMENT_CONOBJECT(GuiBackgroundCtrl);
