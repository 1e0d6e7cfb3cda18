// Bitmap and text draws: textured quads from texture objects and glyph sheets.
#include <cmath>
#include <numbers>
#include <cstring>
#include <utility>

#include "core/frameAllocator.h"
#include "core/unicode.h"
#include "qgl/dgl.h"
#include "qgl/dglState.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"

namespace {

constexpr F32 kDegToRad = std::numbers::pi_v<F32> / 180.0f;

// Glyphs per vertex-array chunk: long text is drawn in pieces of this many,
// so its scratch memory stays small whatever the length.
constexpr U32 kGlyphsPerChunk = 256;

struct Rotation {
  F32 c = 1.0f, s = 0.0f;
  explicit Rotation(F32 degrees) {
    if (degrees != 0.0f) {
      c = std::cos(degrees * kDegToRad);
      s = std::sin(degrees * kDegToRad);
    }
  }
  // The z rotation of a row-major matrix from Euler angles (0, 0, a).
  void apply(F32 ox, F32 oy, F32& x, F32& y) const {
    x = ox * c + oy * s;
    y = -ox * s + oy * c;
  }
};

}  // namespace

// Bitmaps ----------------------------------------------------------------------

void qglDrawBitmapStretchSubRect(TextureObject* texture, const RectI& dest, const RectI& source, U32 flip, F32 spin,
                                 bool silhouette) {
  if (!texture || dest.extent.x < 1 || dest.extent.y < 1) return;
  if (!std::isfinite(spin) || texture->texWidth == 0 || texture->texHeight == 0) return;

  const F32 texW = F32(texture->texWidth), texH = F32(texture->texHeight);
  // Far edges in 64 bits: a source rectangle from a script may reach past
  // the S32 range.
  F32 left = F32(source.point.x) / texW;
  F32 right = F32(S64(source.point.x) + source.extent.x) / texW;
  F32 top = F32(source.point.y) / texH;
  F32 bottom = F32(S64(source.point.y) + source.extent.y) / texH;
  if (flip & GFlip_X) std::swap(left, right);
  if (flip & GFlip_Y) std::swap(top, bottom);

  // Corners in drawing order: lower left, lower right, upper right, upper
  // left (y down). A spun bitmap keeps the same corner for each texture
  // coordinate, so a spin near 0 looks like no spin at all.
  F32 vx[4], vy[4];
  const F32 x = F32(dest.point.x), y = F32(dest.point.y);
  const F32 w = F32(dest.extent.x), h = F32(dest.extent.y);
  if (spin == 0.0f) {
    vx[0] = x, vy[0] = y + h;
    vx[1] = x + w, vy[1] = y + h;
    vx[2] = x + w, vy[2] = y;
    vx[3] = x, vy[3] = y;
  } else {
    const Rotation rot(spin);
    const F32 hw = w * 0.5f, hh = h * 0.5f;
    const F32 cx = x + hw, cy = y + hh;
    const F32 ox[4] = {-hw, hw, hw, -hw}, oy[4] = {hh, hh, -hh, -hh};
    for (S32 i = 0; i < 4; ++i) {
      rot.apply(ox[i], oy[i], vx[i], vy[i]);
      vx[i] += cx;
      vy[i] += cy;
    }
  }
  const F32 u[4] = {left, right, right, left}, v[4] = {bottom, bottom, top, top};

  // Drawn with the next GL call, together with the bitmaps that follow it
  // on the same texture.
  dgl::queueBitmapQuad(texture->glName, silhouette, vx, vy, u, v);
}

void qglDrawBitmap(TextureObject* texture, const Point2I& at, U32 flip) {
  if (!texture) return;
  const Point2I size(S32(texture->bitmapWidth), S32(texture->bitmapHeight));
  qglDrawBitmapStretchSubRect(texture, RectI(at, size), RectI(Point2I(0, 0), size), flip);
}

void qglDrawBitmapSubRect(TextureObject* texture, const Point2I& at, const RectI& source, U32 flip) {
  qglDrawBitmapStretchSubRect(texture, RectI(at, source.extent), source, flip);
}

void qglDrawBitmapStretch(TextureObject* texture, const RectI& dest, U32 flip, F32 spin, bool silhouette) {
  if (!texture) return;
  const RectI source(0, 0, S32(texture->bitmapWidth), S32(texture->bitmapHeight));
  qglDrawBitmapStretchSubRect(texture, dest, source, flip, spin, silhouette);
}

void qglDrawBitmapRect(TextureObject* texture, const RectI& dest, U32 flip, F32 spin, bool silhouette) {
  qglDrawBitmapStretchSubRect(texture, dest, RectI(Point2I(0, 0), dest.extent), flip, spin, silhouette);
}

// Text -------------------------------------------------------------------------

namespace {

// Quads waiting to be drawn from one glyph sheet.
class TextBatch {
 public:
  explicit TextBatch(U32 glyphs) : mVerts(glyphs * 4), mCapacity(glyphs * 4) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(TextVertex), &mVerts[0].x);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TextVertex), &mVerts[0].color);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TextVertex), &mVerts[0].u);
  }
  ~TextBatch() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  TextBatch(const TextBatch&) = delete;
  TextBatch& operator=(const TextBatch&) = delete;

  // Room for one more quad from `sheet`; what is pending from another sheet,
  // or a full array, is drawn first.
  TextVertex* quadFor(TextureObject* sheet) {
    if (sheet != mSheet || mCount == mCapacity) flush();
    mSheet = sheet;
    TextVertex* quad = &mVerts[mCount];
    mCount += 4;
    return quad;
  }
  void flush() {
    if (mCount == 0) return;
    glBindTexture(GL_TEXTURE_2D, mSheet->glName);
    glDrawArrays(GL_QUADS, 0, GLsizei(mCount));
    mCount = 0;
  }

 private:
  FrameTemp<TextVertex> mVerts;
  U32 mCapacity;
  U32 mCount = 0;
  TextureObject* mSheet = nullptr;
};

// The colour a colour code selects; false when the code selects none.
bool colorForCode(UTF16 ch, const ColorI* table, U32 maxIndex, ColorI& out) {
  S32 index = -1;
  if (ch >= 1 && ch <= 7)
    index = ch - 1;
  else if (ch == 11 || ch == 12)
    index = ch - 4;
  else if (ch == 14)
    index = 9;
  if (index >= 0) {
    if (!table || U32(index) > maxIndex) return false;
    out = table[index];
    return true;
  }
  if (ch == 15) {
    out = dgl::gAnchorColor;
    return true;
  }
  if (ch == 17) {
    out = dgl::gSavedColor;
    return true;
  }
  return false;
}

bool isColorCode(UTF16 ch) { return (ch >= 1 && ch <= 7) || ch == 11 || ch == 12 || (ch >= 14 && ch <= 17); }

}  // namespace

U32 qglDrawTextN(GFont* font, const Point2I& point, const UTF16* text, U32 n, const ColorI* colorTable,
                 U32 maxColorIndex, F32 spin) {
  if (!font || !text || n == 0) return 0;
  if (!std::isfinite(spin)) return 0;
  const Rotation rot(spin);
  ColorI current = dgl::gModulationColor;
  S32 pen = 0;

  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  {
    TextBatch batch(n < kGlyphsPerChunk ? n : kGlyphsPerChunk);
    const F32 baseline = F32(font->getBaseline());
    for (U32 i = 0; i < n && text[i]; ++i) {
      const UTF16 ch = text[i];
      if (isColorCode(ch)) {
        if (ch == 16) {
          dgl::gSavedColor = dgl::gModulationColor;
        } else if (colorForCode(ch, colorTable, maxColorIndex, current)) {
          dgl::gModulationColor = current;
        }
        continue;
      }
      if (ch == '\t') {
        pen += 3 * font->getCharInfo(' ').xIncrement;
        continue;
      }
      if (!font->isValidChar(ch)) continue;
      const CharInfo& info = font->getCharInfo(ch);
      if (info.bitmapIndex < 0 || U32(info.bitmapIndex) >= font->getSheetCount()) {
        pen += info.xOrigin + info.xIncrement;
        continue;
      }
      TextureObject* sheet = font->getTextureSheet(U32(info.bitmapIndex)).getObject();
      if (info.width == 0 || info.height == 0 || !sheet || sheet->texWidth == 0 || sheet->texHeight == 0) {
        pen += info.xIncrement;
        continue;
      }
      pen += info.xOrigin;
      const F32 x0 = F32(pen), x1 = F32(pen) + F32(info.width);
      const F32 yTop = baseline - F32(info.yOrigin), yBottom = yTop + F32(info.height);
      const F32 texW = F32(sheet->texWidth), texH = F32(sheet->texHeight);
      const F32 left = F32(info.xOffset) / texW, right = F32(info.xOffset + info.width) / texW;
      const F32 top = F32(info.yOffset) / texH, bottom = F32(info.yOffset + info.height) / texH;
      const F32 qx[4] = {x0, x1, x1, x0}, qy[4] = {yBottom, yBottom, yTop, yTop};
      const F32 qu[4] = {left, right, right, left}, qv[4] = {bottom, bottom, top, top};
      TextVertex* quad = batch.quadFor(sheet);
      for (S32 k = 0; k < 4; ++k) {
        rot.apply(qx[k], qy[k], quad[k].x, quad[k].y);
        quad[k].x += F32(point.x);
        quad[k].y += F32(point.y);
        quad[k].u = qu[k];
        quad[k].v = qv[k];
        quad[k].color = current;
      }
      pen += info.xIncrement - info.xOrigin;
    }
    batch.flush();
  }
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  return U32(pen);
}

U32 qglDrawTextUTF16(GFont* font, const Point2I& point, const UTF16* text, const ColorI* colorTable,
                     U32 maxColorIndex, F32 spin) {
  if (!text) return 0;
  return qglDrawTextN(font, point, text, strlenUTF16(text), colorTable, maxColorIndex, spin);
}

U32 qglDrawTextNUTF8(GFont* font, const Point2I& point, const UTF8* text, U32 n, const ColorI* colorTable,
                     U32 maxColorIndex, F32 spin) {
  if (!font || !text || n == 0) return 0;
  // Every UTF-8 sequence becomes one UTF-16 unit, so the first n bytes hold
  // as many characters as sequences start inside them.
  U32 bytes = 0, chars = 0;
  while (bytes < n && text[bytes]) {
    U32 used = 1;
    oneUTF8toUTF32(text + bytes, &used);
    bytes += used;
    ++chars;
  }
  FrameTemp<UTF16> wide(chars + 1);
  const U32 converted = convertUTF8toUTF16(text, wide, chars + 1);
  return qglDrawTextN(font, point, wide, converted, colorTable, maxColorIndex, spin);
}

U32 qglDrawText(GFont* font, const Point2I& point, const UTF8* text, const ColorI* colorTable, U32 maxColorIndex,
                F32 spin) {
  if (!text) return 0;
  return qglDrawTextNUTF8(font, point, text, U32(std::strlen(reinterpret_cast<const char*>(text))), colorTable,
                          maxColorIndex, spin);
}
