/*
 * Provides word access to script texts, small 2D geometry helpers, name and value lookup for blend
 * factors, and the console type that stores a list of points. Word functions share one scanner:
 * skipSeparators finds a word and wordEnd its end, and the extracted word lands in a single static
 * buffer. A result of c2dGetStringElement therefore lasts only until the next successful
 * extraction. The point list type is written from text or separate arguments and read back as one
 * text.
 */
#include "C2D/utility/c2dUtility.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {

// A carriage return is not listed, so it stays part of a word.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Advances past separators; false at the end of the text.
bool skipSeparators(const char*& p) {
  while (*p && isSeparator(*p)) ++p;
  return *p != 0;
}

const char* wordEnd(const char* p) {
  while (*p && !isSeparator(*p)) ++p;
  return p;
}

// One buffer for every element result; it grows for long words so that a
// word always comes back whole.
std::string& elementBuffer() {
  static std::string buffer(4096, '\0');
  return buffer;
}

}  // namespace

U32 c2dGetStringElementCount(const char* text) {
  if (!text) return 0;
  U32 count = 0;
  const char* p = text;
  while (skipSeparators(p)) {
    ++count;
    p = wordEnd(p);
  }
  return count;
}

// Scans from the start on each call. A null text or an index past the last word gives a single
// space, which itself counts as zero words, and leaves the shared buffer untouched.
const char* c2dGetStringElement(const char* text, U32 index) {
  if (!text) return " ";
  const char* p = text;
  U32 count = 0;
  while (skipSeparators(p)) {
    const char* end = wordEnd(p);
    if (count == index) {
      // Copied first: the text may itself be the previous result.
      std::string word(p, size_t(end - p));
      std::string& buffer = elementBuffer();
      buffer = std::move(word);
      return buffer.c_str();
    }
    ++count;
    p = end;
  }
  return " ";
}

Point2F c2dGetStringElementVector(const char* text, U32 index) {
  // Both words must exist: "1 2 3" at index 2 has three words where four are needed, and gives (0,
  // 0) rather than (3, 0).
  if (c2dGetStringElementCount(text) < index + 2) return Point2F(0.0f, 0.0f);
  // x must become a number before the second call overwrites the shared buffer.
  const F32 x = Platform::atof(c2dGetStringElement(text, index));
  const F32 y = Platform::atof(c2dGetStringElement(text, index + 1));
  return Point2F(x, y);
}

Point2F c2dTransformPoint(const c2dMatrix& m, const Point2F& p, const Point2F& t) { return m * p + t; }

// The matrix is applied as given, not inverted here. This undoes c2dTransformPoint only when m is
// the inverse of the matrix used there.
Point2F c2dInverseTransformPoint(const c2dMatrix& m, const Point2F& p, const Point2F& t) { return m * (p - t); }

Point2F c2dRotatePointAround(const c2dMatrix& m, const Point2F& p, const Point2F& centre) {
  return m * (p - centre) + centre;
}

void c2dTransformRectangle(const c2dMatrix& m, const Point2F in[4], const Point2F& t, Point2F out[4]) {
  // Each corner depends only on its own input, so in and out may be the same array.
  for (int i = 0; i < 4; ++i) out[i] = c2dTransformPoint(m, in[i], t);
}

// The corners may come in any order, and points on the edges count as inside.
bool c2dPointInBox(const Point2F& p, const Point2F& c1, const Point2F& c2) {
  return p.x >= std::min(c1.x, c2.x) && p.x <= std::max(c1.x, c2.x) && p.y >= std::min(c1.y, c2.y) &&
         p.y <= std::max(c1.y, c2.y);
}

// Clips the segment against the box one axis at a time, keeping the fractions a to b of its length
// that lie inside so far. From (0, 0) to (10, 10) with a box from (2, 3) to (4, 5), x gives 0.2 to
// 0.4 and y 0.3 to 0.5, so the entry is 0.3. Each bmin coordinate must not exceed its bmax; entry
// may be null and is left unset on a miss.
bool c2dLineRectangleIntersect(const Point2F& s, const Point2F& e, const Point2F& bmin, const Point2F& bmax,
                               F32* entry) {
  F32 a = 0.0f;
  F32 b = 1.0f;
  const F32 starts[2] = {s.x, s.y};
  const F32 ends[2] = {e.x, e.y};
  const F32 mins[2] = {bmin.x, bmin.y};
  const F32 maxs[2] = {bmax.x, bmax.y};
  for (int axis = 0; axis < 2; ++axis) {
    const F32 s0 = starts[axis], e0 = ends[axis], lo = mins[axis], hi = maxs[axis];
    F32 f, g;
    // A division happens only where the segment moves on this axis.
    if (s0 < e0) {
      if (s0 > hi || e0 < lo) return false;
      f = s0 < lo ? (lo - s0) / (e0 - s0) : 0.0f;
      g = e0 <= hi ? 1.0f : (hi - s0) / (e0 - s0);
    } else {
      // A segment that does not move on this axis also comes here. Once past this test it lies
      // within lo and hi, so f is 0 and g is 1 without dividing.
      if (e0 > hi || s0 < lo) return false;
      f = s0 > hi ? (hi - s0) / (e0 - s0) : 0.0f;
      g = e0 >= lo ? 1.0f : (lo - s0) / (e0 - s0);
    }
    a = std::max(a, f);
    b = std::min(b, g);
    // The ranges of the two axes do not overlap, so the segment passes the box by a corner.
    if (a > b) return false;
  }
  if (entry) *entry = a;
  return true;
}

//-----------------------------------------------------------------------------
// Blend factors (values are the OpenGL constants), in search order.

namespace {
const EnumTable::Enums kSrcBlendFactors[] = {
    {0, "ZERO"},           {1, "ONE"},
    {774, "DST_COLOR"},    {775, "ONE_MINUS_DST_COLOR"},
    {770, "SRC_ALPHA"},    {771, "ONE_MINUS_SRC_ALPHA"},
    {772, "DST_ALPHA"},    {773, "ONE_MINUS_DST_ALPHA"},
    {776, "SRC_ALPHA_SATURATE"},
};
const EnumTable::Enums kDstBlendFactors[] = {
    {0, "ZERO"},        {1, "ONE"},
    {768, "SRC_COLOR"}, {769, "ONE_MINUS_SRC_COLOR"},
    {770, "SRC_ALPHA"}, {771, "ONE_MINUS_SRC_ALPHA"},
    {772, "DST_ALPHA"}, {773, "ONE_MINUS_DST_ALPHA"},
};

// Letter case is ignored. Failure is -1 because 0 is the valid value of ZERO.
S32 lookupValue(const EnumTable& table, const char* name) {
  for (S32 i = 0; i < table.size; ++i)
    if (Platform::strICmp(table.table[i].label, name) == 0) return table.table[i].index;
  return -1;
}

const char* lookupName(const EnumTable& table, S32 value) {
  for (S32 i = 0; i < table.size; ++i)
    if (table.table[i].index == value) return table.table[i].label;
  return StringTable->insert("");
}
}  // namespace

const EnumTable gSrcBlendFactorTable(kSrcBlendFactors);
const EnumTable gDstBlendFactorTable(kDstBlendFactors);

S32 c2dGetSrcBlendFactorEnum(const char* name) { return lookupValue(gSrcBlendFactorTable, name); }
S32 c2dGetDstBlendFactorEnum(const char* name) { return lookupValue(gDstBlendFactorTable, name); }
const char* c2dGetSrcBlendFactorDescription(S32 value) { return lookupName(gSrcBlendFactorTable, value); }
const char* c2dGetDstBlendFactorDescription(S32 value) { return lookupName(gDstBlendFactorTable, value); }

//-----------------------------------------------------------------------------
// TypePoint2FVector: "x y x y ..." in one text, or x and y as separate texts.

ConsoleType(TypePoint2FVector, sizeof(Vector<Point2F>), "point2FList")

ConsoleSetType(TypePoint2FVector) {
  Vector<Point2F>& points = *static_cast<Vector<Point2F>*>(dptr);
  // Cleared before parsing, so unusable input leaves an empty list instead of the old points.
  points.clear();
  if (argc == 1) {
    // Points are read pairwise; the position then moves past the next two
    // spaces, so points in the text are separated by single spaces.
    const char* p = argv[0] ? argv[0] : "";
    while (*p) {
      F32 x = 0.0f, y = 0.0f;
      const S32 got = Platform::sscanf(p, "%g %g", &x, &y);
      if (got < 1) break;
      // A missing last y repeats that of the previous point: "1 2 3" gives (1, 2) and (3, 2),
      // while "5" alone gives (5, 0).
      if (got == 1) y = points.empty() ? 0.0f : points.last().y;
      points.push_back(Point2F(x, y));
      const char* first = Platform::strChr(p, ' ');
      if (!first) break;
      const char* second = Platform::strChr(first + 1, ' ');
      if (!second) break;
      p = second + 1;
    }
  } else if (argc == 0) {
    Con::printf("Vector<Point2F> must be set as { a, b, c, ... } or \"a b c ...\"");
  } else {
    // Arguments are taken in pairs, and an unpaired last one adds no point.
    for (S32 i = 0; i + 1 < argc; i += 2)
      points.push_back(Point2F(Platform::atof(argv[i]), Platform::atof(argv[i + 1])));
  }
}

ConsoleGetType(TypePoint2FVector) {
  const Vector<Point2F>& points = *static_cast<const Vector<Point2F>*>(dptr);
  std::string text;
  char pair[128];
  for (const Point2F& p : points) {
    // Three decimals are kept, so 0.12345 reads back as 0.123.
    Platform::sprintf(pair, sizeof pair, "%.3f %.3f ", p.x, p.y);
    text += pair;
  }
  // Drops the space after the last pair; the test matters because pop_back on an empty string is
  // undefined.
  if (!text.empty()) text.pop_back();
  char* out = Con::getConversionBuffer(U32(text.size()) + 1);
  std::copy(text.begin(), text.end(), out);
  // std::copy moves only the characters, so the terminator goes into the extra byte requested
  // above.
  out[text.size()] = 0;
  return out;
}
