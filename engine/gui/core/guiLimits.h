#pragma once
// Ranges for the layout numbers a script or the inspector can set to
// anything. Inside them, the sums and small multiples of such numbers and a
// screen coordinate that layout and drawing work out stay far from the ends
// of the 32-bit range.
#include <algorithm>
#include <cmath>

#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/dynamicTypes.h"
#include "console/mathTypes.h"
#include "math/mPoint.h"
#include "platform/types.h"

// Margins, paddings, spacings, gaps, offsets and border widths, in pixels,
// either way (a negative spacing overlaps; where a negative one means
// nothing, the control's own check still applies).
constexpr S32 kGuiMaxSpacing = 10000;
// Positions and extents of controls, in pixels.
constexpr S32 kGuiMaxCoord = 1 << 24;

inline S32 guiClampSpacing(S32 v) { return std::clamp(v, -kGuiMaxSpacing, kGuiMaxSpacing); }
inline Point2I guiClampSpacing(const Point2I& p) { return Point2I(guiClampSpacing(p.x), guiClampSpacing(p.y)); }
inline S32 guiClampCoord(S32 v) { return std::clamp(v, -kGuiMaxCoord, kGuiMaxCoord); }
inline Point2I guiClampCoord(const Point2I& p) { return Point2I(guiClampCoord(p.x), guiClampCoord(p.y)); }
// A coordinate worked out in 64 bits.
inline S32 guiClampCoord64(S64 v) { return S32(std::clamp<S64>(v, -kGuiMaxCoord, kGuiMaxCoord)); }

// A float as a whole number within [lo, hi], truncated toward zero; NaN
// gives `nan` (converting NaN, an infinity or a value outside the S32 range
// to an integer is undefined).
inline S32 guiFloatToInt(F32 v, S32 lo, S32 hi, S32 nan = 0) {
  if (std::isnan(v)) return std::clamp(nan, lo, hi);
  if (v <= F32(lo)) return lo;
  if (v >= F32(hi)) return hi;
  return S32(v);
}
// The same for a coordinate.
inline S32 guiFloatToCoord(F32 v) { return guiFloatToInt(v, -kGuiMaxCoord, kGuiMaxCoord); }
// A colour component as a byte, held to 0..1 first (NaN gives 0).
inline U8 guiColorByte(F32 v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return U8(v * 255.0f + 0.5f);
}

// Set hooks for persistent fields that keep what a script or the inspector
// gives them within [Lo, Hi]: the text is read as the field's type reads it,
// then clamped.
template <class T, S32 T::*Field, S32 Lo, S32 Hi>
bool guiSetClampedS32(ConsoleObject* object, const char* data) {
  S32 v = 0;
  Con::setData(TypeS32, &v, 0, 1, &data);
  static_cast<T*>(object)->*Field = std::clamp(v, Lo, Hi);
  return false;
}
template <class T, Point2I T::*Field, S32 Lo, S32 Hi>
bool guiSetClampedPoint2I(ConsoleObject* object, const char* data) {
  Point2I p = static_cast<T*>(object)->*Field;
  Con::setData(TypePoint2I, &p, 0, 1, &data);
  static_cast<T*>(object)->*Field = Point2I(std::clamp(p.x, Lo, Hi), std::clamp(p.y, Lo, Hi));
  return false;
}
