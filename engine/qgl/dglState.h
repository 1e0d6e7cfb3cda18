#pragma once
// The drawing colours shared by the flat, bitmap and text draws.
#include "core/color.h"
#include "platform/types.h"

namespace dgl {
// Multiplied into every bitmap; the starting colour of text.
extern ColorI gModulationColor;
// What text colour code 15 goes back to.
extern ColorI gAnchorColor;
// The one slot of text colour codes 16 (save) and 17 (restore).
extern ColorI gSavedColor;

// Queues one bitmap quad (corners in fan order, with their texture
// coordinates) in the modulation colour for the bitmap batch (dglBatch.cpp).
void queueBitmapQuad(U32 texture, bool silhouette, const F32 x[4], const F32 y[4], const F32 u[4],
                     const F32 v[4]);
}  // namespace dgl
