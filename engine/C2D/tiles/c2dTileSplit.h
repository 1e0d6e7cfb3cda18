#pragma once
// How picking and cell collisions turn a start position measured in cells
// into the first cell and how far the grid is shifted into it. Indices are
// kept as doubles so that no pan, however far, overflows an integer.
#include <cmath>

#include "platform/types.h"

struct c2dTileSplit {
  double index = 0.0;    // unwrapped start index
  F32 fraction = 0.0f;   // part of the start cell before the start position, (0, 1] when negative
  bool finite = false;   // false for a start that is not a number or infinite

  // A negative whole position starts one cell early, shifted by a whole cell.
  explicit c2dTileSplit(F32 position) {
    if (!std::isfinite(position)) return;
    finite = true;
    index = std::floor(double(position));
    fraction = F32(double(position) - index);
    if (position < 0.0f && fraction == 0.0f) {
      fraction = 1.0f;
      index -= 1.0;
    }
  }
};

// i modulo count in [0, count) for any whole i (count at least 1).
inline double c2dTileWrap(double i, U32 count) {
  double r = std::fmod(i, double(count));
  if (r < 0.0) r += double(count);
  return r;
}
