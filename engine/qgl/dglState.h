#pragma once
// The drawing colours shared by the flat, bitmap and text draws.
#include "core/color.h"

namespace dgl {
// Multiplied into every bitmap; the starting colour of text.
extern ColorI gModulationColor;
// What text colour code 15 goes back to.
extern ColorI gAnchorColor;
// The one slot of text colour codes 16 (save) and 17 (restore).
extern ColorI gSavedColor;
}  // namespace dgl
