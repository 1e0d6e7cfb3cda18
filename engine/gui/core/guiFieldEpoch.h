#pragma once
// Counts the changes made to controls' position, extent and visibility
// through their fields, which tell no parent. A container that places an
// appended child alone checks that none came since its last whole layout.
#include "platform/types.h"

namespace GuiFieldEpoch {
U32 current();
void bump();
}  // namespace GuiFieldEpoch
