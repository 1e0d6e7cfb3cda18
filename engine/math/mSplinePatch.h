#pragma once
// Spline patches: a list of control points and the curve through them.
#include "core/tVector.h"
#include "math/mPoint.h"

class SplCtrlPts {
 public:
  virtual ~SplCtrlPts() = default;
  U32 getNumPoints() const { return mPoints.size(); }
  const Point3F* getPoint(U32 i) const { return i < mPoints.size() ? &mPoints[i] : nullptr; }
  const Vector<Point3F>& getPoints() const { return mPoints; }
  void addPoint(const Point3F& p) { mPoints.push_back(p); }
  void setPoint(const Point3F& p, U32 i);
  // Replaces the list with `count` points.
  void submitPoints(const Point3F* points, U32 count);

 private:
  Vector<Point3F> mPoints;
};

class SplinePatch {
 public:
  virtual ~SplinePatch() = default;
  // Stores the point at that index of the list (growing it when needed).
  virtual void setControlPoint(const Point3F& point, S32 index);
  // Copies the whole list.
  virtual void submitControlPoints(const SplCtrlPts& points);
  // The curve at t from the given points, or from the stored ones.
  virtual void calc(const Point3F* points, F32 t, Point3F& result) = 0;
  virtual void calc(F32 t, Point3F& result) = 0;

  const SplCtrlPts& getControlPoints() const { return mControlPoints; }
  S32 getNumReqControlPoints() const { return mNumReqControlPoints; }

 protected:
  SplCtrlPts mControlPoints;
  S32 mNumReqControlPoints = 0;
};

// The parabola through three control points: a t^2 + b t + c with
// a = p2 - p1, b = p1 - p0, c = p0 (p0 at t = 0, p2 at t = 1).
class QuadPatch : public SplinePatch {
 public:
  QuadPatch() { mNumReqControlPoints = 3; }
  void setControlPoint(const Point3F& point, S32 index) override;
  void submitControlPoints(const SplCtrlPts& points) override;
  void calc(const Point3F* points, F32 t, Point3F& result) override;
  void calc(F32 t, Point3F& result) override;

 private:
  void calcABC(const Point3F* points);
  void calcABCFromStored();
  Point3F a, b, c;
};
