// How a text object draws: the font size that matches the line height on
// the screen, one textured quad per glyph cut from its sheet and clipped to
// the object's area, the selection box and the cursor bar.
#include <algorithm>
#include <climits>
#include <cmath>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/sprites/c2dTextObject.h"
#include "qgl/glBinding.h"

namespace {
// A float pixel measure as an int; what is no number or out of range gives 0.
S32 pixelsOf(F32 value) {
  // Casting a float outside the int range is undefined, so the test comes before the cast.
  // F32(INT_MAX) rounds up to 2147483648, hence >= and not >. A result of 0 makes chooseFont fall
  // back to the first entry.
  if (!std::isfinite(value) || value >= F32(INT_MAX) || value <= F32(INT_MIN)) return 0;
  return S32(value);
}

// Opens and closes its own batch, so the caller must have ended any glBegin first. It draws with
// the colour and texture state current at the call.
void quad(F32 left, F32 top, F32 right, F32 bottom) {
  glBegin(GL_QUADS);
  glVertex2f(left, top);
  glVertex2f(right, top);
  glVertex2f(right, bottom);
  glVertex2f(left, bottom);
  glEnd();
}
}  // namespace

// Picks the smallest size that is at least pixelSize, or the largest one when all are smaller,
// whatever the order of mFonts. With sizes 12, 24, 48, a pixelSize of 20 gives 24 and one of 60
// gives 48. The result is null only without fonts, and it points into mFonts, so it must not be
// kept across a change of that list.
const c2dTextObject::textFontEntry* c2dTextObject::chooseFont(S32 pixelSize) const {
  if (mFonts.empty()) return nullptr;
  const textFontEntry* best = &mFonts[0];
  if (pixelSize < 1) return best;
  for (size_t i = 1; i < mFonts.size(); ++i) {
    const S32 s = mFonts[i].size;
    if ((s >= pixelSize && s < best->size) || (best->size < pixelSize && s > best->size)) best = &mFonts[i];
  }
  return best;
}

void c2dTextObject::renderObject(const RectF& viewArea, const RectF& clipRect) {
  if (mFonts.empty() || mBlendColour.alpha <= 0.0f || !isGLContextCurrent()) {
    Parent::renderObject(viewArea, clipRect);
    return;
  }
  S32 pixelSize;
  auto* window = mSceneGraph ? dynamic_cast<c2dSceneWindow*>(mSceneGraph->getRenderingWindow()) : nullptr;
  // The camera's scale.y is taken as world units per pixel: a line height of 12 at a scale of 0.5
  // gives 24 pixels, rounded to nearest. A scale of 0 divides to infinity, which pixelsOf turns
  // into 0.
  if (window)
    pixelSize = pixelsOf(mLineHeight / window->getCurrentCamera().scale.y + 0.5f);
  else
    pixelSize = pixelsOf(viewArea.extent.x);
  GFont* font = chooseFont(pixelSize)->font.getPointer();
  if (!font) {
    Parent::renderObject(viewArea, clipRect);
    return;
  }

  setBlendOptions();
  const Point2F& position = mPhysics.getRenderTickPosition();
  // Turns the drawing about the render position: the last call acts first, moving the position to
  // the origin, then come the rotation and the move back. This lets renderText and renderCursor
  // emit unrotated coordinates. The projection matrix stays current until glPopMatrix, so neither
  // may leave another matrix mode set.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslatef(position.x, position.y, 0.0f);
  glRotatef(mPhysics.getRenderTickRotation(), 0.0f, 0.0f, 1.0f);
  glTranslatef(-position.x, -position.y, 0.0f);
  if (mText.length() > 0) renderText(font);
  if (mCursorVisible) renderCursor(font);
  glPopMatrix();
  // Objects are drawn with the model-view matrix current, texturing on and white.
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  Parent::renderObject(viewArea, clipRect);
}

void c2dTextObject::renderText(GFont* font) {
  if (!font || font->getHeight() == 0 || mFonts.empty()) return;
  GFont* layoutFont = mFonts[0].font.getPointer();
  const RectF& clip = getWorldClipRectangle();
  const F32 clipRight = clip.point.x + clip.extent.x, clipBottom = clip.point.y + clip.extent.y;
  // World units per pixel of the font being drawn, so each size covers the same area: at a line
  // height of 12, a 24 pixel font gives 0.5 and a 48 pixel font 0.25.
  const F32 sy = effectiveLineHeight() / F32(font->getHeight());
  const F32 sx = mAspectRatio * sy;
  const U32 n = mText.length();
  const UTF16* text = mText.getPtr();

  // Every glyph reaches its sheet before the first quad.
  for (U32 i = 0; i < n; ++i)
    if (font->getRemap(text[i]) != -1 || font->isValidChar(text[i])) font->getCharInfo(text[i]);
  // Fetched before glBegin because a dirty layout is rebuilt by this call.
  const std::vector<characterBox>& boxes = getCharacterBoxes();
  const Point2F& origin = mPhysics.getRenderTickPosition();
  const GLint filter = mFilter ? GL_LINEAR : GL_NEAREST;

  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBegin(GL_QUADS);
  // No sheet is bound yet; glyphs with a negative index are skipped below, so the first one drawn
  // is sure to bind its sheet.
  S32 boundSheet = -1;
  F32 sheetWidth = F32(GFont::SheetSize), sheetHeight = F32(GFont::SheetSize);
  for (U32 i = 0; i < n; ++i) {
    const UTF16 c = text[i];
    const F32 bx = boxes[i].x + origin.x, by = boxes[i].y + origin.y;
    // The selection is half open: with mCursor 2 and mSelectionEnd 5, units 2, 3 and 4 get a box.
    // The batch is ended first because texturing can't be switched between glBegin and glEnd. The
    // bound sheet survives the switch, so boundSheet stays valid.
    if (mCursor <= S32(i) && S32(i) < mSelectionEnd && c != '\n') {
      glEnd();
      F32 l = bx, t = by, r = bx + boxes[i].width + mCharacterSpacing * sx, b = by + boxes[i].height;
      if (mHideOverflow) {
        l = std::max(l, clip.point.x);
        t = std::max(t, clip.point.y);
        r = std::min(r, clipRight);
        b = std::min(b, clipBottom);
      }
      if (r - l > 0.0f && b - t > 0.0f) {
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.0f, 0.0f, 0.0f, mSelectionAlpha);
        quad(l, t, r, b);
        glColor4f(0.0f, 0.0f, 0.0f, mSelectionAlpha);
        glEnable(GL_TEXTURE_2D);
      }
      glBegin(GL_QUADS);
    }
    // The first unit after the selection returns to the blend colour. With the default end of -1
    // this never matches.
    if (S32(i) == mSelectionEnd) {
      glEnd();
      const GLfloat colour[4] = {mBlendColour.red, mBlendColour.green, mBlendColour.blue, mBlendColour.alpha};
      glColor4fv(colour);
      glBegin(GL_QUADS);
    }
    // Tabs and line ends have no image to draw. The test stands after the selection code so that a
    // selected tab still gets its box.
    if (c == '\t' || c == '\n') continue;
    // The boxes come from the layout font, so a unit which that font lacks is skipped even if the
    // drawn size has it.
    if (layoutFont->getRemap(c) == -1 && !layoutFont->isValidChar(c)) continue;
    const CharInfo& layoutGlyph = layoutFont->getCharInfo(c);
    if (layoutGlyph.width == 0 || layoutGlyph.height == 0) continue;
    const CharInfo& g = font->getCharInfo(c);
    // This size may have no image where the layout size has one.
    if (g.width == 0 || g.height == 0 || g.bitmapIndex < 0 || U32(g.bitmapIndex) >= font->getSheetCount()) continue;
    // Neighbouring glyphs on the same sheet share a batch; a new sheet ends it, since binding is
    // not allowed inside one. The filters belong to the texture, so they are set again at each
    // change.
    if (g.bitmapIndex != boundSheet) {
      glEnd();
      const TextureHandle sheet = font->getTextureSheet(U32(g.bitmapIndex));
      glBindTexture(GL_TEXTURE_2D, sheet.getGLName());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glBegin(GL_QUADS);
      boundSheet = g.bitmapIndex;
      sheetWidth = sheet.getWidth() ? F32(sheet.getWidth()) : F32(GFont::SheetSize);
      sheetHeight = sheet.getHeight() ? F32(sheet.getHeight()) : F32(GFont::SheetSize);
    }
    const F32 x = bx + F32(g.xOrigin) * sx;
    // The glyph's top row lies baseline minus yOrigin pixels below the top of the box: 20 and 15
    // at a scale of 0.5 give 2.5 units.
    const F32 y = by + (F32(font->getBaseline()) - F32(g.yOrigin)) * sy;
    const F32 qw = F32(g.width) * sx, qh = F32(g.height) * sy;
    F32 x0 = x, y0 = y, x1 = x + qw, y1 = y + qh;
    if (mHideOverflow) {
      x0 = std::max(x, clip.point.x);
      y0 = std::max(y, clip.point.y);
      x1 = std::min(x + qw, clipRight);
      y1 = std::min(y + qh, clipBottom);
      if (x1 - x0 <= 0.0f || y1 - y0 <= 0.0f) continue;
    }
    // The share of the glyph left after clipping, used to cut the image equally. A quad 10 wide
    // that loses 4 on the right has fu 0.6, so uR stops at 60% of the image width.
    F32 fu = (x1 - x0) / qw, fv = (y1 - y0) / qh, start = 0.0f;
    // The left part is cut away: show the right part of the image. A cut at
    // the top still starts the image at its top row.
    if (std::fabs(clip.point.x - x0) < 0.0001f) {
      // The same quad losing 4 on the left has start 0.4 and fu 1. An uncut glyph that merely
      // begins at the clip edge gets start 0, so it still shows whole.
      start = 1.0f - fu;
      fu = 1.0f;
    }
    // Snapping follows the computation of the fractions, so it moves the corners without changing
    // which part of the image is shown.
    if (mIntegerPrecision) {
      x0 = F32(S32(x0 + 0.5f));
      y0 = F32(S32(y0 + 0.5f));
      x1 = F32(S32(x1 + 0.5f));
      y1 = F32(S32(y1 + 0.5f));
    }
    const F32 uL = (F32(g.xOffset) + F32(g.width) * start) / sheetWidth;
    const F32 uR = (F32(g.xOffset) + F32(g.width) * fu) / sheetWidth;
    const F32 vT = F32(g.yOffset) / sheetHeight;
    const F32 vB = (F32(g.yOffset) + F32(g.height) * fv) / sheetHeight;
    const GLfloat corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    glTexCoord2f(uL, vT);
    glVertex2fv(corners[0]);
    glTexCoord2f(uR, vT);
    glVertex2fv(corners[1]);
    glTexCoord2f(uR, vB);
    glVertex2fv(corners[2]);
    glTexCoord2f(uL, vB);
    glVertex2fv(corners[3]);
  }
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

void c2dTextObject::renderCursor(GFont* font) {
  if (!font || font->getHeight() == 0) return;
  const std::vector<characterBox>& boxes = getCharacterBoxes();
  // A cursor outside the text is clamped; at the text's length it uses the end-of-text box, so an
  // empty text can show a cursor too.
  const U32 index = U32(std::clamp<S32>(mCursor, 0, S32(mText.length())));
  const Point2F& origin = mPhysics.getRenderTickPosition();
  const F32 x = boxes[index].x + origin.x;
  const F32 s = effectiveLineHeight() / F32(font->getHeight());
  // The bar starts half a descent below the top of the box and is one baseline tall: with descent
  // 4, baseline 20 and s 0.5 it runs from 1 to 11 units.
  const F32 top = boxes[index].y + origin.y + F32(font->getDescent()) * s * 0.5f;
  const F32 bottom = top + F32(font->getBaseline()) * s;
  // An empty text drew no glyph, so texturing may still be on.
  glDisable(GL_TEXTURE_2D);
  const GLfloat colour[4] = {mCursorColour.red, mCursorColour.green, mCursorColour.blue, mCursorColour.alpha};
  glColor4fv(colour);
  quad(x - 0.25f, top, x + 0.25f, bottom);
}
