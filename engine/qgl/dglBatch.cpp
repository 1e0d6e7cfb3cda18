// The bitmap batch: consecutive bitmap quads that share a texture and texture
// environment are gathered into one vertex array and drawn with a single
// glDrawArrays, instead of one glBegin/glEnd, bind and blend switch each.
// Scene frame quads (static sprites) are gathered the same way, in a batch
// of their own kind: consecutive quads on one texture with one blend state
// and colour become one indexed draw of their triangles.
//
// A queued quad must reach GL before anything else does, so that the picture
// is the one immediate drawing would give. While quads wait, every entry point
// of the GL table (GL, GLU and window system, swap included) is pointed at a
// small hook that draws the batch, puts the table back and then makes the
// call. Any GL call from anywhere (a rectangle, text, a clip change, a pixel
// read, the swap) therefore sees the quads drawn and the GL state exactly as
// the bitmap draws would have left it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "qgl/dgl.h"
#include "qgl/dglState.h"
#include "qgl/glBinding.h"

namespace {

// Quads per batch: a full batch is drawn and a new one begun, so memory stays
// bounded however many bitmaps a frame holds.
constexpr U32 kMaxBatchQuads = 4096;

enum class BatchKind { Bitmap, FrameQuad };

struct BitmapBatch {
  std::vector<TextVertex> verts;  // four per quad, the corners of its fan
  BatchKind kind = BatchKind::Bitmap;
  GLuint texture = 0;
  bool silhouette = false;
  ColorI envColor;  // the silhouette colour
  QglQuadBlend blend;  // frame quads: the blend state and current colour
};
BitmapBatch gBatch;

void flushFromHook();

// Index lists of kMaxBatchQuads quads of four corners each, two triangles a
// quad. Four vertices a quad instead of six: the software renderer
// transforms each.
template <U32 A, U32 B, U32 C, U32 D, U32 E, U32 F>
const GLushort* quadIndexList() {
  static const std::vector<GLushort> indices = [] {
    static_assert(kMaxBatchQuads * 4 <= 65536, "quad corners must fit 16-bit indices");
    std::vector<GLushort> list;
    list.reserve(kMaxBatchQuads * 6);
    for (U32 q = 0; q < kMaxBatchQuads; ++q)
      for (U32 corner : {A, B, C, D, E, F}) list.push_back(GLushort(q * 4 + corner));
    return list;
  }();
  return indices.data();
}

// The fan (0, 1, 2, 3) of every quad as the triangles (0, 1, 2) and
// (0, 2, 3): the same triangles in the same winding as the immediate draw.
const GLushort* quadIndices() { return quadIndexList<0, 1, 2, 0, 2, 3>(); }

// The triangles (0, 1, 3) and (1, 2, 3): those the renderer makes of
// GL_QUADS itself, so the pixels are the ones quads give, without the
// renderer's own conversion of quads, which costs the drawing thread more.
const GLushort* quadsAsTheirTriangles() { return quadIndexList<0, 1, 3, 1, 2, 3>(); }

// The table as it was when the hooks went in.
#define GL_EACH_FUNCTION(ret, name, params) name##_t gSaved_##name = nullptr;
#include "qgl/glEachFunction.h"
#undef GL_EACH_FUNCTION

template <class F>
struct Hook;
template <class R, class... A>
struct Hook<R (*)(A...)> {
  template <R (**Saved)(A...)>
  static R call(A... args) {
    flushFromHook();
    return (*Saved)(args...);
  }
};

#define HOOK_OF(name) (&Hook<name##_t>::call<&gSaved_##name>)

// A pointer already on its hook keeps its saved value, so a table that was
// saved and restored with the hooks in it never hooks a hook.
void installHooks() {
#define GL_EACH_FUNCTION(ret, name, params) \
  if (::name != HOOK_OF(name)) {            \
    gSaved_##name = ::name;                 \
    ::name = HOOK_OF(name);                 \
  }
#include "qgl/glEachFunction.h"
#undef GL_EACH_FUNCTION
}

// Pointers that someone else set meanwhile (a diagnostic mode) keep theirs.
void removeHooks() {
#define GL_EACH_FUNCTION(ret, name, params) \
  if (::name == HOOK_OF(name)) ::name = gSaved_##name;
#include "qgl/glEachFunction.h"
#undef GL_EACH_FUNCTION
}

// False when the table was replaced while quads waited (the library was
// unloaded, a test swapped it): those quads belong to a table that is gone.
bool hooksInPlace() { return ::glEnable == HOOK_OF(glEnable); }

// The caller's arrays are kept and put back by the draw; arrays it left
// enabled that the draw does not feed would be read past their end, so they
// go off. The texture coordinate array fed after is the first unit's.
void beginBatchArrays(const TextVertex* verts) {
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_INDEX_ARRAY);
  glDisableClientState(GL_EDGE_FLAG_ARRAY);
  if (qglHasFogCoord()) glDisableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
  if (qglHasMultitexture()) {
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(TextVertex), &verts->x);
}

void feedTexCoords(const TextVertex* verts) {
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(TextVertex), &verts->u);
}

// The state and calls of the immediate frame quad draw (texturing on for the
// quads, off after them), for all waiting quads.
void drawFrameQuadBatch() {
  std::vector<TextVertex>& verts = gBatch.verts;
  const QglQuadBlend& blend = gBatch.blend;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, gBatch.texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  if (blend.enabled) {
    glEnable(GL_BLEND);
    glBlendFunc(GLenum(blend.srcFactor), GLenum(blend.dstFactor));
  } else {
    glDisable(GL_BLEND);
  }
  glColor4fv(blend.colour);
  beginBatchArrays(verts.data());
  glDisableClientState(GL_COLOR_ARRAY);
  feedTexCoords(verts.data());
  glDrawElements(GL_TRIANGLES, GLsizei(verts.size() / 4 * 6), GL_UNSIGNED_SHORT, quadsAsTheirTriangles());
  glPopClientAttrib();
  // The current texture coordinate as the last immediate quad left it.
  const TextVertex& last = verts.back();
  glTexCoord2f(last.u, last.v);
  glDisable(GL_TEXTURE_2D);
  verts.clear();
}

// The state and calls of the immediate bitmap draw, for all waiting quads.
void drawBitmapBatch() {
  std::vector<TextVertex>& verts = gBatch.verts;
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, gBatch.texture);
  if (gBatch.silhouette) {
    const ColorI& c = gBatch.envColor;
    const F32 envColor[4] = {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColor);
  } else {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  beginBatchArrays(verts.data());
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TextVertex), &verts[0].color);
  feedTexCoords(verts.data());
  glDrawElements(GL_TRIANGLES, GLsizei(verts.size() / 4 * 6), GL_UNSIGNED_SHORT, quadIndices());
  glPopClientAttrib();

  // The current colour and texture coordinate as the last immediate quad
  // left them (a colour array leaves the current colour undefined).
  const TextVertex& last = verts.back();
  glColor4ub(last.color.red, last.color.green, last.color.blue, last.color.alpha);
  glTexCoord2f(last.u, last.v);
  if (gBatch.silhouette) {
    const F32 clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, clear);
  }
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  verts.clear();
}

void drawBatch() {
  if (gBatch.verts.empty()) return;
  if (gBatch.kind == BatchKind::FrameQuad)
    drawFrameQuadBatch();
  else
    drawBitmapBatch();
}

bool sameBlend(const QglQuadBlend& a, const QglQuadBlend& b) {
  if (a.enabled != b.enabled || std::memcmp(a.colour, b.colour, sizeof a.colour) != 0) return false;
  return !a.enabled || (a.srcFactor == b.srcFactor && a.dstFactor == b.dstFactor);
}

// Draws what waits unless the next quad can join it (waiting quads of a table
// that is gone are dropped).
void makeRoomFor(BatchKind kind, U32 texture, bool joins) {
  if (gBatch.verts.empty()) return;
  if (!hooksInPlace()) {
    removeHooks();
    gBatch.verts.clear();
  } else if (gBatch.kind != kind || gBatch.texture != texture || !joins ||
             gBatch.verts.size() >= kMaxBatchQuads * 4) {
    qglFlushBitmaps();
  }
}

void flushFromHook() {
  removeHooks();
  drawBatch();
}

}  // namespace

namespace dgl {

void queueBitmapQuad(U32 texture, bool silhouette, const F32 x[4], const F32 y[4], const F32 u[4],
                     const F32 v[4]) {
  const ColorI& color = gModulationColor;
  makeRoomFor(BatchKind::Bitmap, texture,
              gBatch.silhouette == silhouette && (!silhouette || gBatch.envColor == color));
  if (gBatch.verts.empty()) {
    gBatch.kind = BatchKind::Bitmap;
    gBatch.texture = texture;
    gBatch.silhouette = silhouette;
    gBatch.envColor = color;
    installHooks();
  }
  for (int i = 0; i < 4; ++i) {
    TextVertex vert;
    vert.x = x[i];
    vert.y = y[i];
    vert.u = u[i];
    vert.v = v[i];
    vert.color = color;
    gBatch.verts.push_back(vert);
  }
}

}  // namespace dgl

void qglQueueFrameQuad(U32 texture, const QglQuadBlend& blend, const Point2F corners[4], F32 s0, F32 t0, F32 s1,
                       F32 t1) {
  makeRoomFor(BatchKind::FrameQuad, texture, sameBlend(gBatch.blend, blend));
  if (gBatch.verts.empty()) {
    gBatch.kind = BatchKind::FrameQuad;
    gBatch.texture = texture;
    gBatch.blend = blend;
    installHooks();
  }
  const F32 u[4] = {s0, s1, s1, s0};
  const F32 v[4] = {t0, t0, t1, t1};
  for (int i = 0; i < 4; ++i) {
    TextVertex vert;
    vert.x = corners[i].x;
    vert.y = corners[i].y;
    vert.u = u[i];
    vert.v = v[i];
    gBatch.verts.push_back(vert);
  }
}

void qglDrawQuadArray(const TextVertex* verts, U32 quadCount) {
  if (!quadCount) return;
  beginBatchArrays(verts);
  glDisableClientState(GL_COLOR_ARRAY);
  for (U32 first = 0; first < quadCount; first += kMaxBatchQuads) {
    const TextVertex* part = verts + first * 4;
    glVertexPointer(2, GL_FLOAT, sizeof(TextVertex), &part->x);
    feedTexCoords(part);
    glDrawElements(GL_TRIANGLES, GLsizei(std::min(quadCount - first, kMaxBatchQuads) * 6), GL_UNSIGNED_SHORT,
                   quadsAsTheirTriangles());
  }
  glPopClientAttrib();
  const TextVertex& last = verts[quadCount * 4 - 1];
  glTexCoord2f(last.u, last.v);
}

bool qglQuadsWaiting() { return !gBatch.verts.empty() && hooksInPlace(); }

void qglFlushBitmaps() {
  if (gBatch.verts.empty()) return;
  const bool inPlace = hooksInPlace();
  removeHooks();
  if (inPlace)
    drawBatch();
  else
    gBatch.verts.clear();
}
