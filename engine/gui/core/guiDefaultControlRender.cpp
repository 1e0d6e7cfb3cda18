/*
 * Draws the boxes and borders of controls in two ways: as lines and fills in a profile's colours,
 * or as pieces of its texture cut out by mBitmapArrayRects. The line styles turn a rectangle into
 * inclusive pixel edges first, then place each stroke relative to them. The bitmap styles check
 * that the array holds enough rectangles, pick a run of them and place the end or corner pieces at
 * their own size with the rest stretched between. renderBorder chooses between both kinds by the
 * profile's mBorder. Nothing is kept between calls; the profile is only read.
 */
#include "gui/core/guiDefaultControlRender.h"

#include "gui/core/guiLimits.h"
#include "gui/core/guiTypes.h"
#include "qgl/dgl.h"

namespace {
// Edges of a rectangle: left, top, right and bottom pixel (both included),
// held inside the coordinate range (a rectangle from a script may reach past
// the S32 range).
struct Edges {
  // Inclusive edges: a rectangle at (10, 20) with extent (100, 30) gives l 10, t 20, r 109, b 49.
  S32 l, t, r, b;
  // The far edges are summed in 64 bits because the sum can leave the S32 range before the clamp
  // sees it: 2147483600 + 100 - 1 would overflow in 32 bits.
  explicit Edges(const RectI& rc)
      : l(guiClampCoord(rc.point.x)),
        t(guiClampCoord(rc.point.y)),
        r(guiClampCoord64(S64(rc.point.x) + rc.extent.x - 1)),
        b(guiClampCoord64(S64(rc.point.y) + rc.extent.y - 1)) {}
};

void line(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color) { qglDrawLine(x1, y1, x2, y2, color); }

// Guards the indexing of the bitmap array; a null profile counts as having no rectangles, so
// callers need no check of their own.
bool hasRects(const GuiControlProfile* profile, S32 count) {
  return profile && S32(profile->mBitmapArrayRects.size()) >= count;
}

// A source rectangle with `inset` pixels taken off the given sides, so that
// stretching never samples its neighbour's pixels.
RectI shrink(const RectI& r, bool horizontal, bool vertical) {
  // The inset is fixed at one pixel per side: a piece at x 5 with width 10 is sampled from x 6
  // with width 8. Only the source shrinks; the destination keeps its full size.
  RectI out = r;
  if (horizontal) {
    out.point.x += 1;
    out.extent.x -= 2;
  }
  if (vertical) {
    out.point.y += 1;
    out.extent.y -= 2;
  }
  return out;
}

// The frame pieces around a rectangle; `mid` is null for the eight-piece
// frame, which leaves the middle empty.
void drawFramePieces(const RectI& bounds, TextureObject* texture, const RectI& topLeft, const RectI& top,
                     const RectI& topRight, const RectI& left, const RectI* mid, const RectI& right,
                     const RectI& bottomLeft, const RectI& bottom, const RectI& bottomRight) {
  // Position and extent are clamped before the sums below, which add them together and could
  // otherwise overflow on extreme bounds.
  const RectI b(guiClampCoord(bounds.point), guiClampCoord(bounds.extent));
  const S32 x = b.point.x, y = b.point.y, w = b.extent.x, h = b.extent.y;
  qglClearModulationColor();
  // Corners are drawn unstretched, each set back from the far edges by its own size, so corners of
  // different sizes still touch the outer rectangle.
  qglDrawBitmapSubRect(texture, Point2I(x, y), topLeft);
  qglDrawBitmapSubRect(texture, Point2I(x + w - topRight.extent.x, y), topRight);
  qglDrawBitmapSubRect(texture, Point2I(x, y + h - bottomLeft.extent.y), bottomLeft);
  qglDrawBitmapSubRect(texture, Point2I(x + w - bottomRight.extent.x, y + h - bottomRight.extent.y), bottomRight);

  // Edges fill what the corners leave: with w 100 and corners 8 wide, the top edge starts at x + 8
  // and is 84 wide. An edge shrinks its source only along the direction it is stretched in.
  qglDrawBitmapStretchSubRect(
      texture, RectI(x + topLeft.extent.x, y, w - topLeft.extent.x - topRight.extent.x, top.extent.y),
      shrink(top, true, false));
  qglDrawBitmapStretchSubRect(
      texture,
      RectI(x + bottomLeft.extent.x, y + h - bottom.extent.y, w - bottomLeft.extent.x - bottomRight.extent.x,
            bottom.extent.y),
      shrink(bottom, true, false));
  qglDrawBitmapStretchSubRect(
      texture, RectI(x, y + topLeft.extent.y, left.extent.x, h - topLeft.extent.y - bottomLeft.extent.y),
      shrink(left, false, true));
  qglDrawBitmapStretchSubRect(texture,
                              RectI(x + w - right.extent.x, y + topRight.extent.y, right.extent.x,
                                    h - topRight.extent.y - bottomRight.extent.y),
                              shrink(right, false, true));
  // The centre is measured from the edge pieces, not the corners, so it meets them exactly
  // whatever the corner sizes. It stretches both ways and is therefore shrunk on all four sides.
  if (mid)
    qglDrawBitmapStretchSubRect(texture,
                                RectI(x + left.extent.x, y + top.extent.y, w - left.extent.x - right.extent.x,
                                      h - top.extent.y - bottom.extent.y),
                                shrink(*mid, true, true));
}

// Reads entries 0 to 7 without a check, so the caller must have made sure they exist. With no
// centre piece, the right edge is entry 4 here, against entry 5 in the nine-piece layout.
void renderEightPieceFrame(const RectI& bounds, GuiControlProfile* profile) {
  const Vector<RectI>& r = profile->mBitmapArrayRects;
  drawFramePieces(bounds, profile->mTextureHandle.getObject(), r[0], r[1], r[2], r[3], nullptr, r[4], r[5], r[6],
                  r[7]);
}
}  // namespace

// The fill goes first because the strokes lie inside the same rectangle and would be covered by
// it. Highlight runs along the left and top, the LL bevel colour along the bottom and right, with
// a border-coloured line one pixel inside those two. The profile must not be null.
void renderRaisedBox(const RectI& bounds, GuiControlProfile* profile) {
  const Edges e(bounds);
  qglDrawRectFill(bounds, profile->mFillColor);
  line(e.l, e.t, e.l, e.b - 1, profile->mBevelColorHL);
  line(e.l, e.t, e.r - 1, e.t, profile->mBevelColorHL);
  line(e.l, e.b, e.r, e.b, profile->mBevelColorLL);
  line(e.r, e.b - 1, e.r, e.t, profile->mBevelColorLL);
  line(e.l + 1, e.b - 1, e.r - 1, e.b - 1, profile->mBorderColor);
  line(e.r - 1, e.b - 2, e.r - 1, e.t + 1, profile->mBorderColor);
}

// A single-pixel variant of the raised look: the border colour takes the place of the dark bevel
// and there is no inner line.
void renderSlightlyRaisedBox(const RectI& bounds, GuiControlProfile* profile) {
  const Edges e(bounds);
  qglDrawRectFill(bounds, profile->mFillColor);
  line(e.l, e.t, e.l, e.b, profile->mBevelColorHL);
  line(e.l, e.t, e.r, e.t, profile->mBevelColorHL);
  line(e.l + 1, e.b, e.r, e.b, profile->mBorderColor);
  line(e.r, e.t + 1, e.r, e.b - 1, profile->mBorderColor);
}

// The raised box turned round: highlight at the bottom and right, dark bevel at the left and top,
// and the inner border-coloured line beside the dark sides.
void renderLoweredBox(const RectI& bounds, GuiControlProfile* profile) {
  const Edges e(bounds);
  qglDrawRectFill(bounds, profile->mFillColor);
  line(e.l, e.b, e.r, e.b, profile->mBevelColorHL);
  line(e.r, e.b - 1, e.r, e.t, profile->mBevelColorHL);
  line(e.l, e.t, e.r - 1, e.t, profile->mBevelColorLL);
  line(e.l, e.t + 1, e.l, e.b - 1, profile->mBevelColorLL);
  line(e.l + 1, e.t + 1, e.r - 2, e.t + 1, profile->mBorderColor);
  line(e.l + 1, e.t + 2, e.l + 1, e.b - 2, profile->mBorderColor);
}

void renderSlightlyLoweredBox(const RectI& bounds, GuiControlProfile* profile) {
  const Edges e(bounds);
  qglDrawRectFill(bounds, profile->mFillColor);
  line(e.l, e.b, e.r, e.b, profile->mBevelColorHL);
  line(e.r, e.t, e.r, e.b - 1, profile->mBevelColorHL);
  line(e.l, e.t, e.l, e.b - 1, profile->mBorderColor);
  line(e.l + 1, e.t, e.r - 1, e.t, profile->mBorderColor);
}

void renderFilledBorder(const RectI& bounds, GuiControlProfile* profile) {
  renderFilledBorderColors(bounds, profile->mBorderColor, profile->mFillColor);
}

// The fill is inset by the one-pixel border: an extent of (50, 20) is filled over (48, 18),
// starting one pixel in from the left and top.
void renderFilledBorderColors(const RectI& bounds, const ColorI& borderColor, const ColorI& fillColor) {
  qglDrawRect(bounds, borderColor);
  qglDrawRectFill(RectI(bounds.point + Point2I(1, 1), bounds.extent - Point2I(2, 2)), fillColor);
}

// Styles 1 to 4 draw only outlines and leave the interior as it was, while 5 also fills it.
// Negative styles use the bitmap array and draw nothing when it is too short. A null profile draws
// nothing.
void renderBorder(const RectI& bounds, GuiControlProfile* profile) {
  if (!profile) return;
  const Edges e(bounds);
  const ColorI& hl = profile->mBevelColorHL;
  const ColorI& ll = profile->mBevelColorLL;
  const ColorI& na = profile->mBorderColorNA;
  switch (profile->mBorder) {
    case 1:
      qglDrawRect(bounds, profile->mBorderColor);
      break;
    // Two nested rings with opposite shading: the outer is highlighted at the right and bottom,
    // the inner at the left and top, which reads as a groove.
    case 2:
      line(e.l + 1, e.t + 1, e.l + 1, e.b - 2, hl);
      line(e.l + 2, e.t + 1, e.r - 2, e.t + 1, hl);
      line(e.r, e.t, e.r, e.b, hl);
      line(e.l, e.b, e.r - 1, e.b, hl);
      line(e.l, e.t, e.r - 1, e.t, na);
      line(e.l, e.t + 1, e.l, e.b - 1, na);
      line(e.l + 1, e.b - 1, e.r - 1, e.b - 1, na);
      line(e.r - 1, e.t + 1, e.r - 1, e.b - 2, na);
      break;
    // Sunken look, two pixels deep: the dark lines sit at the left and top, and the fill colour
    // forms the inner line at the bottom and right.
    case 3:
      line(e.l, e.b, e.r, e.b, hl);
      line(e.r, e.t, e.r, e.b - 1, hl);
      line(e.l + 1, e.b - 1, e.r - 1, e.b - 1, profile->mFillColor);
      line(e.r - 1, e.t + 1, e.r - 1, e.b - 2, profile->mFillColor);
      line(e.l, e.t, e.l, e.b - 1, na);
      line(e.l + 1, e.t, e.r - 1, e.t, na);
      line(e.l + 1, e.t + 1, e.l + 1, e.b - 2, ll);
      line(e.l + 2, e.t + 1, e.r - 2, e.t + 1, ll);
      break;
    // The strokes of a raised box without its fill.
    case 4:
      line(e.l, e.t, e.l, e.b - 1, hl);
      line(e.l + 1, e.t, e.r, e.t, hl);
      line(e.l, e.b, e.r, e.b, ll);
      line(e.r, e.t + 1, e.r, e.b - 1, ll);
      line(e.l + 1, e.b - 1, e.r - 1, e.b - 1, profile->mBorderColor);
      line(e.r - 1, e.t + 1, e.r - 1, e.b - 2, profile->mBorderColor);
      break;
    case 5:
      renderFilledBorder(bounds, profile);
      break;
    case -1:
      // Eight pieces make a frame with an empty middle; a ninth piece is a
      // centre, so such an array is drawn as the nine-piece frame.
      if (S32(profile->mBitmapArrayRects.size()) == 8) renderEightPieceFrame(bounds, profile);
      else renderSizableBitmapBordersFilled(bounds, 1, profile);
      break;
    case -2:
      renderSizableBitmapBordersFilled(bounds, 1, profile);
      break;
    case -3:
      renderFixedBitmapBordersFilled(bounds, 1, profile);
      break;
    // Other values, 0 among them, mean no border.
    default:
      break;
  }
}

// baseMultiplier counts sets of nine from 1: 2 needs at least 18 rectangles and starts at index 9.
// Values below 1 draw nothing.
void renderSizableBitmapBordersFilled(const RectI& bounds, S32 baseMultiplier, GuiControlProfile* profile) {
  if (baseMultiplier < 1 || !hasRects(profile, 9 * baseMultiplier)) return;
  renderSizableBitmapBordersFilledIndex(bounds, 9 * (baseMultiplier - 1), profile);
}

// Takes a raw array index rather than a set number, and checks the range itself since it can be
// called directly. Entry 4 of the run is the centre.
void renderSizableBitmapBordersFilledIndex(const RectI& bounds, S32 startIndex, GuiControlProfile* profile) {
  if (startIndex < 0 || !hasRects(profile, startIndex + 9)) return;
  const RectI* r = &profile->mBitmapArrayRects[U32(startIndex)];
  drawFramePieces(bounds, profile->mTextureHandle.getObject(), r[0], r[1], r[2], r[3], &r[4], r[5], r[6], r[7],
                  r[8]);
}

// Same numbering as the nine-piece version but in sets of three, so 2 needs 6 rectangles and
// starts at index 3.
void renderFixedBitmapBordersFilled(const RectI& bounds, S32 baseMultiplier, GuiControlProfile* profile) {
  if (baseMultiplier < 1 || !hasRects(profile, 3 * baseMultiplier)) return;
  renderFixedBitmapBordersFilledIndex(bounds, 3 * (baseMultiplier - 1), profile);
}

// Stretches in width only: the height comes from the pieces and bounds.extent.y is not used. With
// w 100, a left piece 10 wide and a right piece 12 wide, the middle starts at x + 10 and spans 78.
void renderFixedBitmapBordersFilledIndex(const RectI& bounds, S32 startIndex, GuiControlProfile* profile) {
  if (startIndex < 0 || !hasRects(profile, startIndex + 3)) return;
  const RectI* r = &profile->mBitmapArrayRects[U32(startIndex)];
  const RectI& left = r[0];
  const RectI& mid = r[1];
  const RectI& right = r[2];
  TextureObject* texture = profile->mTextureHandle.getObject();
  const S32 x = guiClampCoord(bounds.point.x), y = guiClampCoord(bounds.point.y), w = guiClampCoord(bounds.extent.x);
  qglClearModulationColor();
  qglDrawBitmapSubRect(texture, Point2I(x, y), left);
  qglDrawBitmapSubRect(texture, Point2I(x + w - right.extent.x, y), right);
  qglDrawBitmapStretchSubRect(texture, RectI(x + left.extent.x, y, w - left.extent.x - right.extent.x, mid.extent.y),
                              shrink(mid, true, false));
}
