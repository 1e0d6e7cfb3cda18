#pragma once
// An untextured polygon in the object's unit square: an outline in the line
// colour over an optional fill. Markers and debug shapes (the path grid's
// arrows among them) are made of it.
#include "C2D/scene/c2dSceneObject.h"

class c2dShapeVector : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  c2dShapeVector();
  ~c2dShapeVector() override;
  DECLARE_CONOBJECT(c2dShapeVector);
  static void initPersistFields();

  void copyTo(SimObject* object) override;
  void setFlip(bool flipX, bool flipY) override;
  void setSize(const Point2F& size) override;
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV1(Stream& stream, U32 saveKey);

  // Counts are signed so that a script's negative count is refused, not
  // read as a huge one.
  void setPolyPrimitive(S64 count);
  void setPolyCustom(S64 count, const char* text);
  void setPolyScale(const Point2F& scale);
  void setLineColour(const ColorF& colour) { mLineColour = colour; }
  void setLineAlpha(F32 alpha) { mLineColour.alpha = alpha; }
  void setFillColour(const ColorF& colour) { mFillColour = colour; }
  void setFillAlpha(F32 alpha) { mFillColour.alpha = alpha; }
  void setFillMode(bool fill) { mFillMode = fill; }
  void setLineColourString(const char* text);
  void setFillColourString(const char* text);
  // The local polygon as "x y " pairs with five decimals.
  const char* getPoly();
  void generateWorldPoly();

  const ColorF& getLineColour() const { return mLineColour; }
  const ColorF& getFillColour() const { return mFillColour; }
  bool getFillMode() const { return mFillMode; }
  const Point2F& getPolyScale() const { return mPolyScale; }
  const Vector<Point2F>& getLocalPoly() const { return mLocalPoly; }
  const Vector<Point2F>& getWorldPoly() const { return mWorldPoly; }

 private:
  friend struct c2dShapeVectorFields;
  ColorF mLineColour{1.0f, 1.0f, 1.0f, 1.0f};
  ColorF mFillColour{0.5f, 0.5f, 0.5f, 1.0f};
  bool mFillMode = false;
  Point2F mPolyScale{1.0f, 1.0f};
  Vector<Point2F> mLocalPoly;
  Vector<Point2F> mWorldPoly;
  c2dRecordKey mShapeRecordKey;
};
