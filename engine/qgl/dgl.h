#pragma once
// Immediate-mode drawing for the GUI, the canvas and the scene windows, on
// top of the bound GL entry points. GUI coordinates are window pixels with y
// growing downwards (qglSetClipRect sets that projection); rectangles handed
// to GL window coordinates are flipped against the window height, and
// row-major matrices are transposed on their way into and out of GL.
#include "core/color.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "math/mRect.h"
#include "platform/types.h"

class GFont;
struct TextureObject;

// Flip bits of the bitmap draws.
enum GFlip : U32 {
  GFlip_None = 0,
  GFlip_X = 1,
  GFlip_Y = 2,
};

// One element of the text vertex array, interleaved for the vertex, texture
// coordinate and colour pointers.
struct TextVertex {
  F32 x = 0.0f, y = 0.0f;
  F32 u = 0.0f, v = 0.0f;
  ColorI color{0, 0, 0, 255};
};
static_assert(sizeof(TextVertex) == 20, "the text arrays use a stride of 20");

// Colour -------------------------------------------------------------------
// Clamped to 0..1 and rounded to bytes; sets the modulation and anchor colours.
void qglSetModulationColor(const ColorF& color);
// Same conversion; sets only the colour text code 15 goes back to.
void qglSetTextAnchorColor(const ColorF& color);
void qglGetModulationColorI(ColorI* color);
void qglGetModulationColorF(ColorF* color);
void qglClearModulationColor();

// Bitmaps ------------------------------------------------------------------
// The texture is a texture object; null draws nothing. Spin is in degrees;
// silhouette draws the shape in the modulation colour.
void qglDrawBitmap(TextureObject* texture, const Point2I& at, U32 flip = GFlip_None);
void qglDrawBitmapSubRect(TextureObject* texture, const Point2I& at, const RectI& source, U32 flip = GFlip_None);
void qglDrawBitmapStretch(TextureObject* texture, const RectI& dest, U32 flip = GFlip_None, F32 spin = 0.0f,
                          bool silhouette = false);
// Texels one to one from the texture origin.
void qglDrawBitmapRect(TextureObject* texture, const RectI& dest, U32 flip = GFlip_None, F32 spin = 0.0f,
                       bool silhouette = false);
void qglDrawBitmapStretchSubRect(TextureObject* texture, const RectI& dest, const RectI& source,
                                 U32 flip = GFlip_None, F32 spin = 0.0f, bool silhouette = false);
// Bitmaps are batched: consecutive quads on one texture wait and are drawn
// together, with the same state and pixels, just before the next GL call of
// any kind (the swap included). Only code that reaches GL around the entry-
// point table, or a test reading what was recorded, needs to flush by hand.
void qglFlushBitmaps();

// Scene frame quads join the same batching: one GL_QUADS quad over the four
// corners with (s0, t0), (s1, t0), (s1, t1), (s0, t1), drawn as glBegin/glEnd
// would draw it between glEnable(GL_TEXTURE_2D), glBindTexture, GL_MODULATE,
// the blend state and colour below, and glDisable(GL_TEXTURE_2D).
struct QglQuadBlend {
  bool enabled = false;  // off: GL_BLEND disabled and the factors unused
  U32 srcFactor = 0, dstFactor = 0;
  F32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // the current colour for the quad
};
void qglQueueFrameQuad(U32 texture, const QglQuadBlend& blend, const Point2F corners[4], F32 s0, F32 t0, F32 s1,
                       F32 t1);
// True while queued quads wait to be drawn: no GL call has been made since
// they were queued, so the context they were queued on is still current.
// Asking GL itself would draw them.
bool qglQuadsWaiting();
// Draws quadCount quads of four corners each (position and texture
// coordinate of each corner; the colour is unused) with the current texture,
// colour and blend state: the pixels GL_QUADS gives, through one indexed
// triangle draw per 4,096 quads. The current texture coordinate is left as
// the last corner's, as immediate drawing leaves it.
void qglDrawQuadArray(const TextVertex* verts, U32 quadCount);

// Text ---------------------------------------------------------------------
// Point is the upper-left corner of the line box; the colour table (or null)
// is indexed by the colour codes up to maxColorIndex; spin is in degrees.
// Each returns the advance in pixels from the point to the final pen.
U32 qglDrawTextN(GFont* font, const Point2I& point, const UTF16* text, U32 n, const ColorI* colorTable = nullptr,
                 U32 maxColorIndex = 9, F32 spin = 0.0f);
U32 qglDrawTextUTF16(GFont* font, const Point2I& point, const UTF16* text, const ColorI* colorTable = nullptr,
                     U32 maxColorIndex = 9, F32 spin = 0.0f);
// n counts bytes of the UTF-8 text; the characters they hold are drawn.
U32 qglDrawTextNUTF8(GFont* font, const Point2I& point, const UTF8* text, U32 n, const ColorI* colorTable = nullptr,
                     U32 maxColorIndex = 9, F32 spin = 0.0f);
U32 qglDrawText(GFont* font, const Point2I& point, const UTF8* text, const ColorI* colorTable = nullptr,
                U32 maxColorIndex = 9, F32 spin = 0.0f);

// Lines and rectangles (blending on, texturing off) -------------------------
void qglDrawLine(S32 x1, S32 y1, S32 x2, S32 y2, const ColorI& color);
void qglDrawLinePoints(const Point2I& a, const Point2I& b, const ColorI& color);
void qglDrawRectCorners(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
void qglDrawRect(const RectI& rect, const ColorI& color);
void qglDrawRectFillCorners(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
void qglDrawRectFill(const RectI& rect, const ColorI& color);

// Squares and cubes (the caller binds the texture and sets blending) --------
// Spin in radians.
void qglDraw2DSquare(const Point2F& centre, F32 size, F32 spin = 0.0f);
void qglDrawBillboard(const Point3F& centre, F32 size, F32 spin = 0.0f);
void qglWireCube(const Point3F& halfExtent, const Point3F& centre);
void qglSolidCube(const Point3F& halfExtent, const Point3F& centre);

// Clip rectangle, viewport and frustum --------------------------------------
void qglSetClipRect(const RectI& rect);
const RectI& qglGetClipRect();
void qglSetViewport(const RectI& rect);
void qglGetViewport(RectI* rect);
void qglSetFrustum(F64 left, F64 right, F64 bottom, F64 top, F64 nearPlane, F64 farPlane, bool ortho = false);
void qglGetFrustum(F64* left, F64* right, F64* bottom, F64* top, F64* nearPlane, F64* farPlane);
bool qglIsOrtho();
F32 qglGetWorldToScreenScale();
// Screen y grows downwards; false when the projection fails.
bool qglPointToScreen(const Point3F& world, Point3F* screen);

// Matrices and state ----------------------------------------------------------
void qglLoadMatrix(const Matrix4F* m);
void qglMultMatrix(const Matrix4F* m);
void qglGetModelview(Matrix4F* m);
void qglGetProjection(Matrix4F* m);
bool qglHasMultitexture();
bool qglHasFogCoord();
void qglSetCanonicalState();
bool qglIsInCanonicalState();

// A snapshot of the matrix stacks, for checking that drawing code left them
// as it found them.
struct GLTransformState {
  S32 modelviewDepth = 0;
  S32 projectionDepth = 0;
  S32 textureDepth = 0;
  F32 textureMatrix[16] = {};
  S32 texture1Depth = 0;
  F32 texture1Matrix[16] = {};
  RectI viewport;
  bool operator==(const GLTransformState& o) const;
};
void qglGetTransformState(GLTransformState* state);
bool qglCheckTransformState(const GLTransformState& state);
