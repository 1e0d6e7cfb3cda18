/*
 * Lays out a regular grid of points with a displaced copy and draws it as quad strips, positions
 * taken from the regular grid and texture coordinates from the displaced one. allocate sets the
 * size and builds the one index list that all strips share, generateField then fills the point
 * arrays, and the drawing calls read them. Arrays in memory run row by row, with point (x, y) at x
 * + y * width, while files run column by column. Files carry the displaced points alone, so a
 * loaded field draws nothing until generateField has run.
 */
#include "qgl/vectorField.h"

#include <cstring>
#include <limits>

#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/safeFile.h"
#include "qgl/glBinding.h"

#ifndef GL_POLYGON_MODE
#define GL_POLYGON_MODE 0x0B40
#endif

namespace {

// Why a grid of that size cannot be made, or null when it can.
const char* badDimensions(S32 width, S32 height) {
  if (width < 2 || height < 2) return "a grid needs at least 2 points along each axis";
  // Strip indices reach 2 * width - 1, which for 32768 points is 65535, the largest U16.
  if (width > VectorField::MaxWidth) return "too many points in a row";
  // The product is taken in 64 bits so it cannot overflow before the test. With 8-byte points the
  // limit is 268,435,455, so 32768 x 8191 passes and 32768 x 8192 does not.
  if (S64(width) * height > S64(std::numeric_limits<S32>::max() / S32(sizeof(Point2F))))
    return "too many points";
  return nullptr;
}

}  // namespace

VectorField::VectorField(const Point2I& dimensions, F32 extentX, F32 extentY, U32 flags,
                         VectorFieldFunction function) {
  if (allocate(dimensions)) generateField(extentX, extentY, flags, function);
}

VectorField::VectorField(const char* fileName) { loadField(fileName); }

VectorField::~VectorField() = default;

void VectorField::release() {
  mVectors.reset();
  mBaseVectors.reset();
  mStripIndices.reset();
  mGeneratedVectors.reset();
  mWidth = mHeight = 0;
}

bool VectorField::allocate(const Point2I& dimensions) {
  // Released before the check, so a refused size also loses the grid held until now.
  release();
  if (const char* why = badDimensions(dimensions.x, dimensions.y)) {
    Con::errorf("VectorField::allocate - %s (%d x %d)", why, dimensions.x, dimensions.y);
    return false;
  }
  mWidth = dimensions.x;
  mHeight = dimensions.y;
  const size_t n = size_t(mWidth) * size_t(mHeight);
  mVectors = std::make_unique<Point2F[]>(n);
  mGeneratedVectors = std::make_unique<Point2F[]>(n);
  // Rows r and r + 1 alternately, column by column.
  mStripIndices = std::make_unique<U16[]>(size_t(2 * mWidth));
  // For a width of 3 this gives 0, 3, 1, 4, 2, 5.
  for (S32 k = 0; k < 2 * mWidth; ++k) mStripIndices[k] = U16((k % 2) * mWidth + k / 2);
  return true;
}

bool VectorField::generateField(F32 extentX, F32 extentY, U32 flags, VectorFieldFunction function) {
  if (isEmpty()) {
    Con::errorf("VectorField::generateField - the field has no grid");
    return false;
  }
  mExtentX = extentX;
  mExtentY = extentY;
  const size_t n = size_t(mWidth) * size_t(mHeight);
  mBaseVectors = std::make_unique<Point2F[]>(n);
  for (S32 x = 0; x < mWidth; ++x) {
    for (S32 y = 0; y < mHeight; ++y) {
      const size_t k = size_t(x) + size_t(y) * size_t(mWidth);
      // Dividing by width - 1 puts the last column on the extent: with 5 columns over 100, the x
      // values are 0, 25, 50, 75 and 100.
      const Point2F p(F32(x) / F32(mWidth - 1) * extentX, F32(y) / F32(mHeight - 1) * extentY);
      mBaseVectors[k] = p;
      // Set before the call, so a function may adjust the regular position, and without a function
      // the point stays undisplaced.
      mVectors[k] = p;
      if (function) function(x, y, this, extentX, extentY, &mVectors[k]);
    }
  }
  // Copied before any reversal, so renderVectors shows the function's own displacement.
  std::memcpy(mGeneratedVectors.get(), mVectors.get(), n * sizeof(Point2F));

  if (flags & (ReverseX | ReverseY)) {
    // Reversal reads from an untouched copy; in place, the second half would read values the first
    // half had already overwritten.
    FrameTemp<Point2F> copy{U32(n)};
    const Point2F* from = copy.address();
    std::memcpy(copy.address(), mVectors.get(), n * sizeof(Point2F));
    for (size_t k = 0; k < n; ++k) {
      // Point k takes the component of point n - 1 - k. In a 3 x 2 grid, point 0 at (0, 0) takes
      // its x from point 5 at (2, 1).
      if (flags & ReverseX) mVectors[k].x = from[n - 1 - k].x;
      if (flags & ReverseY) mVectors[k].y = from[n - 1 - k].y;
    }
  }
  return true;
}

void VectorField::identityVectorFunction(S32 x, S32 y, VectorField* field, F32 extentX, F32 extentY,
                                         Point2F* vec) {
  vec->set(F32(x) / F32(field->getWidth() - 1) * extentX, F32(y) / F32(field->getHeight() - 1) * extentY);
}

// --- drawing ------------------------------------------------------------------------

void VectorField::drawStrips(const Point2F* vertices, const Point2F* texCoords) const {
  for (S32 r = 0; r + 1 < mHeight; ++r) {
    // The indices cover rows 0 and 1; moving the array start by r rows lets the same list serve
    // rows r and r + 1.
    if (texCoords) glTexCoordPointer(2, GL_FLOAT, 0, texCoords + r * mWidth);
    glVertexPointer(2, GL_FLOAT, 0, vertices + r * mWidth);
    glDrawElements(GL_QUAD_STRIP, 2 * mWidth, GL_UNSIGNED_SHORT, mStripIndices.get());
  }
}

namespace {

void pushProjection(F32 extentX, F32 extentY) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluOrtho2D(0.0, extentX, 0.0, extentY);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void popProjection() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

void VectorField::renderField(bool useTexCoords) {
  // Loaded but never generated: there is no grid to place the quads on.
  if (isEmpty() || !mBaseVectors) return;
  pushProjection(mExtentX, mExtentY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Without this the texture coordinate pointer set in drawStrips is ignored and GL applies its
  // current texture coordinate to all vertices.
  if (useTexCoords) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4f(1, 1, 1, 1);
  drawStrips(mBaseVectors.get(), mVectors.get());
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_BLEND);
  popProjection();
}

void VectorField::renderVectors(F32 alpha) {
  if (isEmpty() || !mBaseVectors) return;
  pushProjection(mExtentX, mExtentY);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  // GL reports the front and back modes separately, so both are kept and put back one by one.
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor4f(1, 1, 1, alpha);
  glEnableClientState(GL_VERTEX_ARRAY);
  drawStrips(mBaseVectors.get(), nullptr);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPolygonMode(GL_FRONT, GLenum(polygonMode[0]));
  glPolygonMode(GL_BACK, GLenum(polygonMode[1]));

  const size_t n = size_t(mWidth) * size_t(mHeight);
  glBegin(GL_LINES);
  glColor4f(0, 1, 0, 1);
  for (size_t k = 0; k < n; ++k) {
    glVertex2f(mBaseVectors[k].x, mBaseVectors[k].y);
    glVertex2f(mGeneratedVectors[k].x, mGeneratedVectors[k].y);
  }
  glEnd();

  glPointSize(3);
  glEnable(GL_POINT_SMOOTH);
  glBegin(GL_POINTS);
  glColor4f(1, 0, 0, alpha);
  for (size_t k = 0; k < n; ++k) glVertex2f(mBaseVectors[k].x, mBaseVectors[k].y);
  glEnd();
  glDisable(GL_POINT_SMOOTH);
  glPointSize(1);
  glDisable(GL_BLEND);
  popProjection();
}

// --- files --------------------------------------------------------------------------

bool VectorField::writeField(Stream& stream) const {
  // A file that no reader would take is not written.
  if (isEmpty()) {
    Con::errorf("VectorField::writeField - the field has no grid");
    return false;
  }
  if (!stream.write(mWidth) || !stream.write(mHeight)) return false;
  // A 3 x 2 grid is written in the memory order 0, 3, 1, 4, 2, 5; readField must use the same
  // loops.
  for (S32 x = 0; x < mWidth; ++x) {
    for (S32 y = 0; y < mHeight; ++y) {
      const Point2F& p = *getVector(x, y);
      if (!stream.write(p.x) || !stream.write(p.y)) return false;
    }
  }
  return true;
}

bool VectorField::readField(Stream& stream) {
  S32 width = 0, height = 0;
  if (!stream.read(&width) || !stream.read(&height)) {
    Con::errorf("VectorField::readField - the file ends inside its header");
    return false;
  }
  if (const char* why = badDimensions(width, height)) {
    Con::errorf("VectorField::readField - %s (%d x %d)", why, width, height);
    return false;
  }
  // The size must be backed by the data that follows, before anything is
  // allocated for it.
  const U64 needed = U64(width) * U64(height) * 8;
  // The position is capped at the stream size so the unsigned subtraction cannot wrap.
  const U64 left = U64(stream.getStreamSize()) - std::min<U64>(stream.getPosition(), stream.getStreamSize());
  if (needed > left) {
    Con::errorf("VectorField::readField - a %d x %d grid needs %llu bytes of points, the file holds %llu", width,
                height, (unsigned long long)needed, (unsigned long long)left);
    return false;
  }
  const size_t n = size_t(width) * size_t(height);
  // Filled apart from the field, so data that ends early leaves the present grid untouched.
  std::unique_ptr<Point2F[]> points = std::make_unique<Point2F[]>(n);
  for (S32 x = 0; x < width; ++x) {
    for (S32 y = 0; y < height; ++y) {
      Point2F& p = points[size_t(x) + size_t(y) * size_t(width)];
      if (!stream.read(&p.x) || !stream.read(&p.y)) {
        Con::errorf("VectorField::readField - the file ends inside its points");
        return false;
      }
    }
  }
  // The size has already passed badDimensions, so the result needs no check. This must run before
  // the move below, as it replaces mVectors.
  allocate(Point2I(width, height));
  mVectors = std::move(points);
  return true;
}

bool VectorField::loadField(const char* fileName) {
  FileStream stream;
  if (!fileName || !stream.open(fileName, File::Read)) return false;
  return readField(stream);
}

bool VectorField::saveField(const char* fileName) const {
  SafeFile file;
  if (!fileName || !file.open(fileName, "VectorField::saveField")) return false;
  return file.commit(writeField(file.stream()));
}
