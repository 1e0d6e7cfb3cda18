#pragma once
// Set hooks that hold a control's layout numbers where they are set, through
// a field or the inspector, so that what is read back, inspected and saved
// is what layout and drawing use.
#include <algorithm>

#include "core/tVector.h"
#include "gui/core/guiLimits.h"

// A list of whole numbers, each held within [Lo, Hi].
template <class T, Vector<S32> T::*Field, S32 Lo, S32 Hi>
bool guiSetClampedS32Vector(ConsoleObject* object, const char* data) {
  Vector<S32> list;
  Con::setData(TypeS32Vector, &list, 0, 1, &data);
  for (S32& v : list) v = std::clamp(v, Lo, Hi);
  static_cast<T*>(object)->*Field = list;
  return false;
}

// The ranges the controls use: a spacing either way (margins, paddings,
// gaps, indents), a coordinate or size, a list of coordinates.
template <class T, S32 T::*Field>
constexpr auto guiSpacingField = &guiSetClampedS32<T, Field, -kGuiMaxSpacing, kGuiMaxSpacing>;
template <class T, Point2I T::*Field>
constexpr auto guiSpacingPointField = &guiSetClampedPoint2I<T, Field, -kGuiMaxSpacing, kGuiMaxSpacing>;
template <class T, S32 T::*Field>
constexpr auto guiCoordField = &guiSetClampedS32<T, Field, -kGuiMaxCoord, kGuiMaxCoord>;
template <class T, Vector<S32> T::*Field>
constexpr auto guiCoordListField = &guiSetClampedS32Vector<T, Field, -kGuiMaxCoord, kGuiMaxCoord>;
