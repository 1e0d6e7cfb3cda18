#pragma once
// A small polygon toolkit for outlines spread over tile cells. Polygons are
// closed implicitly: the last point connects to the first.
#include "core/tVector.h"
#include "math/mPoint.h"

// Even-odd rule, half-open in y: an edge owns its smaller y, not its larger.
bool c2dPointInPolygon(F32 x, F32 y, const Vector<Point2F>& polygon);
// Appends where the segment a-b crosses each edge, in edge order; the result
// is the number of crossings minus the number of edges collinear with it.
S32 c2dSegmentPolygonIntersect(const Point2F& a, const Point2F& b, const Vector<Point2F>& polygon,
                               Vector<Point2F>& out);
// The part of the polygon inside the rectangle as a convex point list in
// out; no point twice, no point on a straight line between its neighbours,
// and nothing when fewer than three points remain. The point count.
U32 c2dClipPolygonToRect(F32 left, F32 top, F32 width, F32 height, const Vector<Point2F>& polygon,
                         Vector<Point2F>& out);
