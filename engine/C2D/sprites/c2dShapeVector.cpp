// The shape vector: an untextured polygon scaled to the object.
#include "C2D/sprites/c2dShapeVector.h"

#include <cmath>
#include <cstdio>

#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/stringStack.h"
#include "platform/platformString.h"
#include "qgl/glBinding.h"

// Draws a polygon as an outline, with an optional fill. The shape is kept in mLocalPoly in units
// of the object's half size, and generateWorldPoly derives mWorldPoly from it with size, scale and
// flip applied. Whatever changes one of those inputs must call generateWorldPoly again, because
// drawing uses only the derived list. Position and rotation are left to the GL matrix at drawing
// time, so moving the object needs no rebuild.
IMPLEMENT_CONOBJECT(c2dShapeVector);

c2dShapeVector::c2dShapeVector() = default;
c2dShapeVector::~c2dShapeVector() = default;

void c2dShapeVector::generateWorldPoly() {
  if (mLocalPoly.empty()) return;
  const Point2F& half = mPhysics.getHalfSize();
  const F32 fx = mFlipX ? -1.0f : 1.0f, fy = mFlipY ? -1.0f : 1.0f;
  mWorldPoly.setSize(mLocalPoly.size());
  for (U32 i = 0; i < mLocalPoly.size(); ++i)
    mWorldPoly[i] = Point2F(mPolyScale.x * half.x * mLocalPoly[i].x * fx, mPolyScale.y * half.y * mLocalPoly[i].y * fy);
}

// One vertex gives the centre point, four give the full square, and other counts are spaced evenly
// on a circle of radius 1. A count below 1 is refused before the old polygon is cleared.
void c2dShapeVector::setPolyPrimitive(S64 count) {
  if (count < 1) {
    Con::warnf("c2dShapeVector::setPolyPrimitive() - Vertex count must be greater than zero!");
    return;
  }
  mLocalPoly.clear();
  if (count == 1) {
    mLocalPoly.push_back(Point2F(0.0f, 0.0f));
  } else if (count == 4) {
    // The circle formula would put these corners at about 0.707, so the square is written out to
    // reach the object's edges.
    mLocalPoly.push_back(Point2F(-1.0f, -1.0f));
    mLocalPoly.push_back(Point2F(1.0f, -1.0f));
    mLocalPoly.push_back(Point2F(1.0f, 1.0f));
    mLocalPoly.push_back(Point2F(-1.0f, 1.0f));
  } else {
    const F32 pi = 3.1415927f;
    const F32 step = 2.0f * pi / F32(count);
    F32 a = pi / F32(count);
    for (S64 i = 0; i < count; ++i) {
      // The angle is advanced before use, so the first vertex lies at three times pi / count: for
      // a triangle the vertices come at 180, 300 and 60 degrees.
      a += step;
      mLocalPoly.push_back(Point2F(F32(std::cos(F64(a))), F32(std::sin(F64(a)))));
    }
  }
  generateWorldPoly();
}

// All or nothing: the vertices are gathered in a separate list and replace the polygon only once
// every pair has passed.
void c2dShapeVector::setPolyCustom(S64 count, const char* text) {
  if (count < 1) {
    Con::warnf("c2dShapeVector::setPolyCustom() - Vertex count must be greater than zero!");
    return;
  }
  if (!text) text = "";
  const S64 words = c2dGetStringElementCount(text);
  // Three vertices need exactly six words; extra words are refused just like missing ones.
  if (words != 2 * count) {
    Con::warnf("c2dShapeVector::setPolyCustom() - Invalid Custom Polygon Items '%lld'; expected '%lld'!",
               static_cast<long long>(words), static_cast<long long>(2 * count));
    return;
  }
  Vector<Point2F> points;
  for (U32 i = 0; i < U32(count); ++i) {
    const F32 x = Platform::atof(c2dGetStringElement(text, 2 * i));
    const F32 y = Platform::atof(c2dGetStringElement(text, 2 * i + 1));
    // The range keeps the shape within the object's size, since 1 stands for the half size.
    if (x < -1.0f || x > 1.0f || y < -1.0f || y > 1.0f) {
      Con::warnf("c2dShapeVector::setPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! '(%f,%f)'", x,
                 y);
      return;
    }
    points.push_back(Point2F(x, y));
  }
  mLocalPoly = points;
  generateWorldPoly();
}

// Each axis must be above 0 and at most 1, so the scale can shrink the polygon but never enlarge
// it. One bad axis refuses both.
void c2dShapeVector::setPolyScale(const Point2F& scale) {
  if (scale.x <= 0.0f || scale.y <= 0.0f) {
    Con::warnf("c2dShapeVector::setPolyScale() - Polygon Scales must be greater than zero! '%f,%f'.", scale.x,
               scale.y);
    return;
  }
  if (scale.x > 1.0f || scale.y > 1.0f) {
    Con::warnf("c2dShapeVector::setPolyScale() - Polygon Scales cannot be greater than one! '%f,%f'.", scale.x,
               scale.y);
    return;
  }
  mPolyScale = scale;
  generateWorldPoly();
}

namespace {

// Needs at least three words and touches the colour only then, so a failed call keeps the old one.
// "1 0 0" gives opaque red, a fourth word sets alpha, and further words are ignored.
bool colourFromText(const char* text, ColorF& colour) {
  if (!text) text = "";
  const U32 words = c2dGetStringElementCount(text);
  if (words < 3) return false;
  colour.red = Platform::atof(c2dGetStringElement(text, 0));
  colour.green = Platform::atof(c2dGetStringElement(text, 1));
  colour.blue = Platform::atof(c2dGetStringElement(text, 2));
  colour.alpha = words >= 4 ? Platform::atof(c2dGetStringElement(text, 3)) : 1.0f;
  return true;
}

}  // namespace

void c2dShapeVector::setLineColourString(const char* text) {
  if (!colourFromText(text, mLineColour))
    Con::warnf("c2dShapeVector::setLineColourString() - Invalid Number of Elements! (%s)", text ? text : "");
}

void c2dShapeVector::setFillColourString(const char* text) {
  if (!colourFromText(text, mFillColour))
    Con::warnf("c2dShapeVector::setFillColourString() - Invalid Number of Elements! (%s)", text ? text : "");
}

// Returns the vertices as "x y" pairs with five decimals, the form setPolyCustom reads, in a
// buffer provided by the console.
const char* c2dShapeVector::getPoly() {
  if (mLocalPoly.empty()) return "";
  // The longest value in range, "-1.00000", takes eight characters plus a space, so a pair needs
  // 18; the last byte is for the terminator. Four vertices need 73 bytes.
  const U64 size = 18ull * mLocalPoly.size() + 1;
  char* buffer = size <= 0x7FFFFFFFull ? Con::getReturnBuffer(U32(size)) : nullptr;
  if (!buffer) {
    Con::printf("c2dShapeVector::getPoly() - Unable to allocate buffer!");
    return "";
  }
  buffer[0] = 0;
  U64 used = 0;
  for (U32 i = 0; i < mLocalPoly.size(); ++i) {
    const U64 room = size - used;
    const int n = std::snprintf(buffer + used, size_t(room), "%0.5f %0.5f ", mLocalPoly[i].x, mLocalPoly[i].y);
    // snprintf returns the length it wanted to write, so a result equal to the room already means
    // the pair was cut. Loaded vertices can lie outside -1..1 and be longer than the estimate.
    if (n < 0 || U64(n) >= room) {
      // Keep only whole pairs.
      buffer[used] = 0;
      Con::warnf("c2dShapeVector::getPoly() - Error writing to buffer!");
      return buffer;
    }
    used += U64(n);
  }
  return buffer;
}

// The flip is built into the derived vertices, and the parent has to store it before they are
// rebuilt.
void c2dShapeVector::setFlip(bool flipX, bool flipY) {
  Parent::setFlip(flipX, flipY);
  generateWorldPoly();
}

// The parent goes first because the rebuild reads the new half size.
void c2dShapeVector::setSize(const Point2F& size) {
  Parent::setSize(size);
  generateWorldPoly();
}

void c2dShapeVector::copyTo(SimObject* object) {
  Parent::copyTo(object);
  auto* dest = dynamic_cast<c2dShapeVector*>(object);
  if (!dest) return;
  dest->mFillMode = mFillMode;
  dest->mFillColour = mFillColour;
  dest->mLineColour = mLineColour;
  // The polygon travels as text, so the copy is rounded to five decimals and checked for range
  // again. An empty polygon here leaves the destination's own in place.
  if (!mLocalPoly.empty()) dest->setPolyCustom(S64(mLocalPoly.size()), getPoly());
}

void c2dShapeVector::renderObject(const RectF& viewArea, const RectF& clipRect) {
  // With no vertices or no GL context the parent's drawing is skipped too.
  if (mWorldPoly.empty() || !isGLContextCurrent()) return;
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const Point2F& at = mPhysics.getRenderTickPosition();
  glTranslatef(at.x, at.y, 0.0f);
  // GL applies the last transform first, so vertices turn about the object's centre and are then
  // moved into place. Swapping the two calls would swing the shape around the world origin.
  glRotatef(mPhysics.getRenderTickRotation(), 0.0f, 0.0f, 1.0f);
  setBlendOptions();
  if (mFillMode) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const GLfloat fill[4] = {mFillColour.red, mFillColour.green, mFillColour.blue, mFillColour.alpha};
    glColor4fv(fill);
    // GL_POLYGON expects a convex shape with its vertices in order around the edge; the outline
    // below has no such need.
    glBegin(GL_POLYGON);
    for (const Point2F& p : mWorldPoly) glVertex2f(p.x, p.y);
    glEnd();
  }
  const GLfloat line[4] = {mLineColour.red, mLineColour.green, mLineColour.blue, mLineColour.alpha};
  glColor4fv(line);
  glBegin(GL_LINES);
  const U32 n = mWorldPoly.size();
  for (U32 i = 1; i <= n; ++i) {
    const Point2F& a = mWorldPoly[i - 1];
    // The remainder closes the outline: with four vertices the last line runs from 3 back to 0.
    const Point2F& b = mWorldPoly[i % n];
    glVertex2f(a.x, a.y);
    glVertex2f(b.x, b.y);
  }
  glEnd();
  // White again, because textured drawing that modulates would otherwise be tinted with the line
  // colour.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glPopMatrix();
  // Texturing back on for whoever draws next.
  glEnable(GL_TEXTURE_2D);
  Parent::renderObject(viewArea, clipRect);
}

// ---- the record ---------------------------------------------------------------------

namespace {

const c2dRecordVersion<c2dShapeVector> kShapeVersions[] = {
    {1, false, &c2dShapeVector::readRecordV1, &c2dShapeVector::writeRecordV1}};
const c2dRecordFormat<c2dShapeVector> kShapeRecord{"c2dShapeVector", "2DSV", kShapeVersions};

}  // namespace

bool c2dShapeVector::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  // The parent's saving is handed over as a function, so c2dSaveChildRecord decides when it runs.
  return c2dSaveChildRecord(*this, kShapeRecord, mShapeRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dShapeVector::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects,
                                bool copy) {
  // The parent's part is read first, and a failure there stops before the polygon's record.
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy)) return false;
  return c2dReadRecord(*this, kShapeRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

// Writes the count, scale, fill flag and both colours, then two floats for each vertex. The local
// polygon is saved, not the derived one, which is rebuilt on loading.
bool c2dShapeVector::writeRecordV1(Stream& stream, U32) {
  if (!stream.write(U32(mLocalPoly.size())) || !stream.write(mPolyScale.x) || !stream.write(mPolyScale.y) ||
      !stream.write(U8(mFillMode ? 1 : 0)) || !stream.write(mFillColour) || !stream.write(mLineColour))
    return false;
  for (const Point2F& p : mLocalPoly)
    if (!stream.write(p.x) || !stream.write(p.y)) return false;
  return true;
}

// Members are replaced only after the whole record has been read and checked, so a failed read
// keeps the old shape. Each vertex takes 8 bytes, so three need 24 left in the stream; the product
// is formed in 64 bits because a count of 0x20000000 would wrap to zero in 32.
bool c2dShapeVector::readRecordV1(Stream& stream, const c2dRecordLoad&) {
  U32 count = 0;
  Point2F scale;
  U8 fill = 0;
  ColorF fillColour, lineColour;
  if (!stream.read(&count) || !stream.read(&scale.x) || !stream.read(&scale.y) || !stream.read(&fill) ||
      !stream.read(&fillColour) || !stream.read(&lineColour))
    return false;
  // The count is the file's word: the vertices must be there before any is kept.
  if (!c2dRecord::bytesLeft(stream, U64(count) * 8)) return false;
  Vector<Point2F> points;
  bool finite = std::isfinite(scale.x) && std::isfinite(scale.y);
  for (U32 i = 0; i < count; ++i) {
    Point2F p;
    if (!stream.read(&p.x) || !stream.read(&p.y)) return false;
    finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    points.push_back(p);
  }
  if (!finite) {
    Con::warnf("c2dShapeVector::loadStream() - Damaged record: polygon values must be finite!");
    return false;
  }
  mLocalPoly = points;
  mPolyScale = scale;
  mFillMode = fill != 0;
  mFillColour = fillColour;
  mLineColour = lineColour;
  // Runs once at the end, when vertices and scale are both in place.
  generateWorldPoly();
  return true;
}

// ---- fields ------------------------------------------------------------------------------

struct c2dShapeVectorFields {
  static c2dShapeVector* of(ConsoleObject* o) { return static_cast<c2dShapeVector*>(o); }
  static bool polyList(ConsoleObject* o, const char* d) {
    // The count is taken from the text itself. Seven words give a count of 3, which expects six,
    // so setPolyCustom refuses an odd list; fewer than two words give 0 and are refused as well.
    of(o)->setPolyCustom(S64(c2dGetStringElementCount(d ? d : "") / 2), d);
    return false;
  }
  // Returning false keeps the console from storing the text itself, so a colour with too few parts
  // leaves the old one standing.
  static bool lineColour(ConsoleObject* o, const char* d) {
    of(o)->setLineColourString(d);
    return false;
  }
  static bool fillColour(ConsoleObject* o, const char* d) {
    of(o)->setFillColourString(d);
    return false;
  }
  static bool fillMode(ConsoleObject* o, const char* d) {
    of(o)->setFillMode(Platform::atob(d ? d : ""));
    return false;
  }
};

void c2dShapeVector::initPersistFields() {
  Parent::initPersistFields();
  typedef c2dShapeVectorFields F;
  typedef c2dShapeVector O;
  // Writing goes through setPolyCustom so that the drawn vertices are rebuilt; a plain store into
  // mLocalPoly would leave mWorldPoly out of date.
  addProtectedField("PolyList", TypePoint2FVector, Offset(mLocalPoly, O), &F::polyList, &defaultProtectedGetFn);
  addProtectedField("LineColor", TypeColorF, Offset(mLineColour, O), &F::lineColour, &defaultProtectedGetFn);
  addProtectedField("FillColor", TypeColorF, Offset(mFillColour, O), &F::fillColour, &defaultProtectedGetFn);
  addProtectedField("FillMode", TypeBool, Offset(mFillMode, O), &F::fillMode, &defaultProtectedGetFn);
}
