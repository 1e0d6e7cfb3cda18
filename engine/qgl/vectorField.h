#pragma once
// A regular grid of points and a displaced copy of it, used to draw a picture
// warped: the quads sit on the regular grid while their texture coordinates
// come from the displaced points. A per-point function fills in the
// displacement when the field is generated. Fields save to a small file of
// raw numbers: S32 width, S32 height, then the displaced points column by
// column (x outer, y inner), each as two F32, all little-endian.
//
// A grid needs at least two points along each axis (the spacing divides by
// width - 1 and height - 1); smaller sizes are refused with a console error
// and leave the field empty, and an empty field draws nothing.
#include <memory>

#include "math/mPoint.h"
#include "platform/types.h"

class Stream;
class VectorField;

// Overwrites *vec, the displaced point at column x, row y.
typedef void (*VectorFieldFunction)(S32 x, S32 y, VectorField* field, F32 extentX, F32 extentY, Point2F* vec);

class VectorField {
 public:
  // Generation flags: reverse the x or y components over the whole array.
  enum : U32 {
    ReverseX = 1,
    ReverseY = 2,
  };
  // The strip index list is 16-bit, so a row holds at most this many points.
  static constexpr S32 MaxWidth = 32768;

  VectorField(const Point2I& dimensions, F32 extentX, F32 extentY, U32 flags, VectorFieldFunction function);
  explicit VectorField(const char* fileName);
  ~VectorField();
  VectorField(const VectorField&) = delete;
  VectorField& operator=(const VectorField&) = delete;

  // Drops every array and makes room for a grid of that size; false (with a
  // console error, the field left empty) when the size cannot make a grid.
  bool allocate(const Point2I& dimensions);
  // Lays out the regular grid over the extent and runs the function (or
  // none) on each point; false when the field is empty.
  bool generateField(F32 extentX, F32 extentY, U32 flags, VectorFieldFunction function);

  // Quad strips over the extent, in a y-up orthographic projection of its own.
  // The caller binds and sets up the texture.
  void renderField(bool useTexCoords);
  // Debug view: the grid as lines, a line from each point to its displaced
  // position, and the points.
  void renderVectors(F32 alpha);

  Point2F* getVector(S32 x, S32 y) { return &mVectors[x + y * mWidth]; }
  const Point2F* getVector(S32 x, S32 y) const { return &mVectors[x + y * mWidth]; }

  // The body of the file format. A read that fails (bad size, short data)
  // reports on the console and leaves the field as it was.
  bool writeField(Stream& stream) const;
  bool readField(Stream& stream);
  bool loadField(const char* fileName);
  bool saveField(const char* fileName) const;

  S32 getWidth() const { return mWidth; }
  S32 getHeight() const { return mHeight; }
  bool isEmpty() const { return !mVectors; }
  F32 getExtentX() const { return mExtentX; }
  F32 getExtentY() const { return mExtentY; }
  const Point2F* getVectors() const { return mVectors.get(); }
  // Null until the field has been generated.
  const Point2F* getBaseVectors() const { return mBaseVectors.get(); }
  const Point2F* getGeneratedVectors() const { return mGeneratedVectors.get(); }
  const U16* getStripIndices() const { return mStripIndices.get(); }

  // Writes the undisplaced position.
  static void identityVectorFunction(S32 x, S32 y, VectorField* field, F32 extentX, F32 extentY, Point2F* vec);

 private:
  void release();
  void drawStrips(const Point2F* vertices, const Point2F* texCoords) const;

  S32 mWidth = 0;
  S32 mHeight = 0;
  std::unique_ptr<Point2F[]> mVectors;
  std::unique_ptr<Point2F[]> mBaseVectors;
  std::unique_ptr<U16[]> mStripIndices;
  F32 mExtentX = 0.0f;
  F32 mExtentY = 0.0f;
  std::unique_ptr<Point2F[]> mGeneratedVectors;
};
