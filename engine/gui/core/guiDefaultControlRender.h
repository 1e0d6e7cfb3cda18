#pragma once
// Border, bevel and bitmap-frame drawing that controls use with a profile.
// Rectangles are (x, y, w, h) in window pixels; lines are one pixel wide and
// include both ends.
#include "core/color.h"
#include "math/mRect.h"
#include "platform/types.h"

class GuiControlProfile;

void renderRaisedBox(const RectI& bounds, GuiControlProfile* profile);
void renderSlightlyRaisedBox(const RectI& bounds, GuiControlProfile* profile);
void renderLoweredBox(const RectI& bounds, GuiControlProfile* profile);
void renderSlightlyLoweredBox(const RectI& bounds, GuiControlProfile* profile);
// Outline in the border colour, inside filled with the fill colour.
void renderFilledBorder(const RectI& bounds, GuiControlProfile* profile);
void renderFilledBorderColors(const RectI& bounds, const ColorI& borderColor, const ColorI& fillColor);
// The style the profile's "border" names (0 and unknown styles draw nothing).
void renderBorder(const RectI& bounds, GuiControlProfile* profile);
// Nine-piece frame from bitmap-array rectangles 9(state-1) ..; nothing when
// the profile has too few.
void renderSizableBitmapBordersFilled(const RectI& bounds, S32 baseMultiplier, GuiControlProfile* profile);
void renderSizableBitmapBordersFilledIndex(const RectI& bounds, S32 startIndex, GuiControlProfile* profile);
// Three-piece frame (left, stretched middle, right) from rectangles 3(state-1) ..
void renderFixedBitmapBordersFilled(const RectI& bounds, S32 baseMultiplier, GuiControlProfile* profile);
void renderFixedBitmapBordersFilledIndex(const RectI& bounds, S32 startIndex, GuiControlProfile* profile);
