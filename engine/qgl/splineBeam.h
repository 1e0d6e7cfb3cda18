#pragma once
// A textured strip along a spline that always faces the viewer: at evenly
// spaced parameters a vertex pair straddles the curve, perpendicular to both
// the curve and the line of sight; the pairs make one triangle strip. u runs
// along the strip, v from 0 to 1 across it. The caller sets texture and
// blending.
#include "core/color.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SplinePatch;

// Draws with the current colour.
void renderSplineBeam(const Point3F& camPos, U32 numSegments, F32 width, SplinePatch& spline, F32 uvOffset,
                      F32 numTexRep);

struct SplineBeam {
  Point3F* cameraPosition = nullptr;  // no drawing when null
  U32 segments = 0;                   // samples along the curve
  F32 width = 0.0f;                   // full width of the strip
  SplinePatch* spline = nullptr;      // no drawing when null
  F32 textureOffset = 0.0f;           // u at the start of the curve
  F32 textureScale = 1.0f;            // u per unit of the straight end-to-end distance
  ColorF color{1.0f, 1.0f, 1.0f, 1.0f};
  bool fadeStart = false;  // the first pair gets alpha 0

  void render();
};
