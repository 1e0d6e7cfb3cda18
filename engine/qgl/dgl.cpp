// Colour state, lines, rectangles, squares, cubes, clip rectangle, viewport,
// frustum and matrix helpers. Bitmap and text draws are in dglTexture.cpp.
#include "qgl/dgl.h"

#include <cmath>

#include "platform/platformWindow.h"
#include "qgl/dglState.h"
#include "qgl/glBinding.h"

#ifndef GL_MODELVIEW_STACK_DEPTH
// These stack depth names are queried by qglGetTransformState; each define takes effect only where
// the GL header has not supplied the name.
#define GL_MODELVIEW_STACK_DEPTH 0x0BA3
#endif
#ifndef GL_PROJECTION_STACK_DEPTH
#define GL_PROJECTION_STACK_DEPTH 0x0BA4
#endif
#ifndef GL_TEXTURE_STACK_DEPTH
#define GL_TEXTURE_STACK_DEPTH 0x0BA5
#endif

namespace dgl {
ColorI gModulationColor(255, 255, 255, 255);
ColorI gAnchorColor(255, 255, 255, 255);
ColorI gSavedColor(255, 255, 255, 255);
}  // namespace dgl

namespace {

RectI gClipRect;
RectI gViewport;
F64 gFrustumLeft = 0.0, gFrustumRight = 1.0, gFrustumBottom = 0.0, gFrustumTop = 0.0, gFrustumNear = 0.0,
    gFrustumFar = 0.0;
bool gOrtho = false;
F32 gWorldToScreenScale = 0.0f;

// Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The limits come first because converting a float
// outside the byte's range is undefined.
U8 toByte(F32 channel) {
  if (!(channel > 0.0f)) return 0;  // NaN too
  if (channel >= 1.0f) return 255;
  return U8(channel * 255.0f + 0.5f);
}

ColorI toColorI(const ColorF& c) {
  return ColorI(toByte(c.red), toByte(c.green), toByte(c.blue), toByte(c.alpha));
}

S32 windowHeight() {
  S32 width = 0, height = 0;
  Platform::getWindowSize(width, height);
  return height;
}

// Shared set-up of every line and rectangle draw.
void beginFlat(const ColorI& color) {
  // GL refuses these state changes between glBegin and glEnd, so callers run this first. Blending
  // stays on and texturing off afterwards.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColor4ub(color.red, color.green, color.blue, color.alpha);
}

// Width per world unit, or 0 for a degenerate frustum.
F32 scaleFor(F64 viewportWidth, bool ortho) {
  // For a viewport 800 wide, a span of 0.2 and a near distance of 0.1, perspective gives 800 * 0.1
  // / 0.2 = 400, the width of one unit at distance 1. An orthographic scale holds at every
  // distance, so the near plane drops out.
  const F64 span = gFrustumRight - gFrustumLeft;
  if (span == 0.0) return 0.0f;
  return F32(ortho ? viewportWidth / span : viewportWidth * gFrustumNear / span);
}

// Corner i: x from bit 2, y from bit 1, z from bit 0.
Point3F cubeCorner(S32 i, const Point3F& halfExtent, const Point3F& centre) {
  return Point3F(((i & 4) ? 1.0f : -1.0f) * halfExtent.x + centre.x,
                 ((i & 2) ? 1.0f : -1.0f) * halfExtent.y + centre.y,
                 ((i & 1) ? 1.0f : -1.0f) * halfExtent.z + centre.z);
}
// Neighbouring corners in a face differ in one bit, so an outline follows the cube's edges and
// never a diagonal. The first face, 0 2 6 4, has bit 0 clear throughout: the side at
// -halfExtent.z.
constexpr S32 kCubeFaces[6][4] = {{0, 2, 6, 4}, {0, 2, 3, 1}, {0, 1, 5, 4},
                                  {3, 2, 6, 7}, {7, 6, 4, 5}, {3, 7, 5, 1}};

void drawCube(GLenum mode, const Point3F& halfExtent, const Point3F& centre) {
  for (const auto& face : kCubeFaces) {
    glBegin(mode);
    for (S32 corner : face) {
      const Point3F p = cubeCorner(corner, halfExtent, centre);
      glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
  }
}

}  // namespace

// Colour ---------------------------------------------------------------------

void qglSetModulationColor(const ColorF& color) {
  dgl::gModulationColor = toColorI(color);
  // The anchor follows each new modulation colour, so a different anchor has to be set after this
  // call. qglClearModulationColor leaves the anchor as it is.
  dgl::gAnchorColor = dgl::gModulationColor;
}

void qglSetTextAnchorColor(const ColorF& color) { dgl::gAnchorColor = toColorI(color); }

void qglGetModulationColorI(ColorI* color) { *color = dgl::gModulationColor; }

void qglGetModulationColorF(ColorF* color) {
  const ColorI& c = dgl::gModulationColor;
  color->set(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
}

void qglClearModulationColor() { dgl::gModulationColor.set(255, 255, 255, 255); }

// Lines and rectangles -------------------------------------------------------

void qglDrawLine(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color) {
  beginFlat(color);
  glBegin(GL_LINES);
  // The half moves both ends to pixel centres: column 3 is drawn at 3.5.
  glVertex2f(F32(x1) + 0.5f, F32(y1) + 0.5f);
  glVertex2f(F32(x2) + 0.5f, F32(y2) + 0.5f);
  glEnd();
}

void qglDrawLinePoints(const Point2I& a, const Point2I& b, const ColorI& color) {
  qglDrawLine(a.x, a.y, b.x, b.y, color);
}

void qglDrawRectCorners(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color) {
  const F32 left = F32(upperLeft.x) + 0.5f, top = F32(upperLeft.y) + 0.5f;
  const F32 right = F32(lowerRight.x) + 0.5f, bottom = F32(lowerRight.y) + 0.5f;
  beginFlat(color);
  glBegin(GL_LINE_LOOP);
  glVertex2f(left, top);
  glVertex2f(right, top);
  glVertex2f(right, bottom);
  glVertex2f(left, bottom);
  glEnd();
}

// The right and bottom edges lie inside the rectangle: x 5 with extent 10 puts the last column at
// 14.
void qglDrawRect(const RectI& rect, const ColorI& color) {
  // Corners saturate: a rectangle may reach the end of the S32 range.
  qglDrawRectCorners(rect.point, rect.point + rect.extent - Point2I(1, 1), color);
}

void qglDrawRectFillCorners(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color) {
  beginFlat(color);
  glRecti(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
}

void qglDrawRectFill(const RectI& rect, const ColorI& color) {
  beginFlat(color);
  // A fill ends one past its last pixel, so nothing is subtracted as in qglDrawRect: x 5 with
  // extent 10 gives edges at 5 and 15, which cover columns 5 to 14.
  const Point2I end = rect.point + rect.extent;
  glRecti(rect.point.x, rect.point.y, end.x, end.y);
}

// Squares and cubes ----------------------------------------------------------

void qglDraw2DSquare(const Point2F& centre, F32 size, F32 spin) {
  if (!std::isfinite(size) || !std::isfinite(spin) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
    return;
  const F32 h = size * 0.5f;
  const F32 c = std::cos(spin), s = std::sin(spin);
  const F32 corners[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
  const F32 tex[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Sends only positions and texture coordinates; texture, blending and colour are whatever the
  // caller has set.
  glBegin(GL_TRIANGLE_FAN);
  for (S32 i = 0; i < 4; ++i) {
    const F32 ox = corners[i][0], oy = corners[i][1];
    glTexCoord2f(tex[i][0], tex[i][1]);
    // Turns the corner about the centre. With size 2 and a quarter turn, c is 0 and s is 1, so
    // (-1, -1) goes to (-1, 1): from upper left to lower left where y grows downwards.
    glVertex2f(centre.x + ox * c + oy * s, centre.y - ox * s + oy * c);
  }
  glEnd();
}

void qglDrawBillboard(const Point3F& centre, F32 size, F32 spin) {
  if (!std::isfinite(size) || !std::isfinite(spin)) return;
  // Column-major: element (row, col) at col * 4 + row. Identity in case the
  // driver writes nothing.
  F32 mv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  const F32 h = size * 0.5f;
  const F32 c = std::cos(spin), s = std::sin(spin);
  const F32 corners[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};  // x, z
  const F32 tex[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  glBegin(GL_TRIANGLE_FAN);
  for (S32 i = 0; i < 4; ++i) {
    // The square lies in the x-z plane because qglSetFrustum makes y the viewing direction. For a
    // modelview of rotation and translation, the transpose below undoes the rotation, so the
    // square faces the viewer however the camera is turned; the last term of each sum is then 0.
    const F32 p[3] = {corners[i][0] * c - corners[i][1] * s, 0.0f, corners[i][0] * s + corners[i][1] * c};
    // The transpose of the modelview: its row i is the GL array's column i.
    F32 out[3];
    for (S32 r = 0; r < 3; ++r) out[r] = mv[r * 4 + 0] * p[0] + mv[r * 4 + 1] * p[1] + mv[r * 4 + 2] * p[2] + mv[r * 4 + 3];
    const F32 v[3] = {out[0] + centre.x, out[1] + centre.y, out[2] + centre.z};
    glTexCoord2f(tex[i][0], tex[i][1]);
    glVertex3fv(v);
  }
  glEnd();
}

void qglWireCube(const Point3F& halfExtent, const Point3F& centre) {
  glDisable(GL_CULL_FACE);
  drawCube(GL_LINE_LOOP, halfExtent, centre);
}

void qglSolidCube(const Point3F& halfExtent, const Point3F& centre) {
  drawCube(GL_TRIANGLE_FAN, halfExtent, centre);
}

// Clip rectangle, viewport and frustum ---------------------------------------

void qglSetClipRect(const RectI& r) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Passing the height as bottom makes y grow downwards, and the translation brings the
  // rectangle's top to 0. For a rectangle at (10, 20) of 100 x 50, y 20 becomes 0, the top edge,
  // and y 70 becomes 50, the bottom.
  glOrtho(r.point.x, r.point.x + r.extent.x, r.extent.y, 0, 0, 1);
  glTranslatef(0.0f, F32(-r.point.y), 0.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // GL measures from the window's bottom: in a window 600 high, a rectangle at y 20 and 50 high
  // starts at 600 - 20 - 50 = 530. gViewport keeps the value from the last qglSetViewport.
  glViewport(r.point.x, windowHeight() - r.point.y - r.extent.y, r.extent.x, r.extent.y);
  gClipRect = r;
}

const RectI& qglGetClipRect() { return gClipRect; }

void qglSetViewport(const RectI& r) {
  gViewport = r;
  glViewport(r.point.x, windowHeight() - (r.point.y + r.extent.y), r.extent.x, r.extent.y);
  gWorldToScreenScale = scaleFor(r.extent.x, false);
}

void qglGetViewport(RectI* r) { *r = gViewport; }

// Multiplies onto the current matrix, so the caller first selects the projection matrix and loads
// the identity. The scale takes its width from the viewport stored by qglSetViewport.
void qglSetFrustum(F64 left, F64 right, F64 bottom, F64 top, F64 nearPlane, F64 farPlane, bool ortho) {
  gFrustumLeft = left;
  gFrustumRight = right;
  gFrustumBottom = bottom;
  gFrustumTop = top;
  gFrustumNear = nearPlane;
  gFrustumFar = farPlane;
  gOrtho = ortho;
  if (ortho)
    glOrtho(left, right, bottom, top, nearPlane, farPlane);
  else
    glFrustum(left, right, bottom, top, nearPlane, farPlane);
  gWorldToScreenScale = scaleFor(gViewport.extent.x, ortho);
  // World z (up) becomes view y, world y (forward) view -z.
  static const F32 kWorldToView[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  // Multiplied last, so it reaches the vertices first: (0, 10, 2) becomes (0, 2, -10) before the
  // projection.
  glMultMatrixf(kWorldToView);
}

void qglGetFrustum(F64* left, F64* right, F64* bottom, F64* top, F64* nearPlane, F64* farPlane) {
  *left = gFrustumLeft;
  *right = gFrustumRight;
  *bottom = gFrustumBottom;
  *top = gFrustumTop;
  *nearPlane = gFrustumNear;
  *farPlane = gFrustumFar;
}

bool qglIsOrtho() { return gOrtho; }

F32 qglGetWorldToScreenScale() { return gWorldToScreenScale; }

bool qglPointToScreen(const Point3F& world, Point3F* screen) {
  GLdouble modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLdouble projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  // A viewport upside down, so that screen y grows downwards.
  const GLint viewport[4] = {gViewport.point.x, gViewport.point.y + gViewport.extent.y, gViewport.extent.x,
                             -gViewport.extent.y};
  GLdouble x = 0, y = 0, z = 0;
  // Fails when the projected w is 0, and screen then gets the zeros set above. A point behind the
  // eye still succeeds, so true does not mean visible.
  const bool ok = gluProject(world.x, world.y, world.z, modelview, projection, viewport, &x, &y, &z) == GL_TRUE;
  screen->set(F32(x), F32(y), F32(z));
  return ok;
}

// Matrices and state ---------------------------------------------------------

void qglLoadMatrix(const Matrix4F* m) {
  F32 columnMajor[16];
  // Matrix4F keeps its elements by row, while GL takes them by column.
  m->transposeTo(columnMajor);
  glLoadMatrixf(columnMajor);
}

void qglMultMatrix(const Matrix4F* m) {
  F32 columnMajor[16];
  m->transposeTo(columnMajor);
  glMultMatrixf(columnMajor);
}

void qglGetModelview(Matrix4F* m) {
  // Starting from the identity keeps the result defined if the query writes nothing.
  m->identity();
  glGetFloatv(GL_MODELVIEW_MATRIX, m->m);
  m->transpose();
}

void qglGetProjection(Matrix4F* m) {
  m->identity();
  glGetFloatv(GL_PROJECTION_MATRIX, m->m);
  m->transpose();
}

bool qglHasMultitexture() { return gGLState.multitexture; }

bool qglHasFogCoord() { return gGLState.fogCoord; }

void qglSetCanonicalState() {
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glBlendFunc(GL_ONE, GL_ZERO);
  // Unit 1 is dealt with first and unit 0 selected again, so the texture calls after this block
  // act on unit 0 and the caller finds it active.
  if (qglHasMultitexture()) {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  glDisable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (qglHasFogCoord()) glDisableClientState(GL_FOG_COORDINATE_ARRAY_EXT);
}

// Expects unit 0 to be active on entry, since the texture queries answer for the active unit, and
// leaves it active.
bool qglIsInCanonicalState() {
  bool ok = !glIsEnabled(GL_BLEND) && !glIsEnabled(GL_CULL_FACE) && !glIsEnabled(GL_LIGHTING) &&
            !glIsEnabled(GL_TEXTURE_2D) && !glIsEnabled(GL_COLOR_ARRAY) && !glIsEnabled(GL_VERTEX_ARRAY) &&
            !glIsEnabled(GL_NORMAL_ARRAY) && !glIsEnabled(GL_TEXTURE_COORD_ARRAY);
  if (qglHasFogCoord()) ok = ok && !glIsEnabled(GL_FOG_COORDINATE_ARRAY_EXT);
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  ok = ok && mode == GL_REPLACE;
  if (qglHasMultitexture()) {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    ok = ok && !glIsEnabled(GL_TEXTURE_2D);
    // Cleared so that a query that writes nothing fails the check instead of repeating unit 0's
    // answer.
    mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    ok = ok && mode == GL_REPLACE;
    glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  return ok;
}

bool GLTransformState::operator==(const GLTransformState& o) const {
  for (S32 i = 0; i < 16; ++i)
    if (textureMatrix[i] != o.textureMatrix[i] || texture1Matrix[i] != o.texture1Matrix[i]) return false;
  return modelviewDepth == o.modelviewDepth && projectionDepth == o.projectionDepth &&
         textureDepth == o.textureDepth && texture1Depth == o.texture1Depth && viewport == o.viewport;
}

void qglGetTransformState(GLTransformState* state) {
  *state = GLTransformState();
  // The reset above gives the unit 1 fields their defaults when there is no second unit, so two
  // snapshots still agree on them. Modelview and projection are recorded by stack depth alone,
  // which shows an unbalanced push or pop.
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &state->modelviewDepth);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &state->projectionDepth);
  glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &state->textureDepth);
  glGetFloatv(GL_TEXTURE_MATRIX, state->textureMatrix);
  if (qglHasMultitexture()) {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &state->texture1Depth);
    glGetFloatv(GL_TEXTURE_MATRIX, state->texture1Matrix);
    glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  // Taken from what qglSetViewport stored, not queried from GL.
  state->viewport = gViewport;
}

bool qglCheckTransformState(const GLTransformState& state) {
  GLTransformState now;
  qglGetTransformState(&now);
  return now == state;
}
