#include "gui/core/guiCanvas.h"

GuiCanvas* Canvas = nullptr;
