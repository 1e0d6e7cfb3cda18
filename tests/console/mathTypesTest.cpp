// Console types of the math values: text to value to text, short texts,
// wrong argument counts and bad numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mRect.h"
#include "console/mathTypes.h"

namespace {
// Lines the console prints while a test runs. The vector is file-wide because the consumer is a
// plain function with no state of its own.
std::vector<std::string> gMathLines;
void mathCapture(S32, const char* text) { gMathLines.push_back(text); }

// The types are set up once for the suite, while the line capture is attached for each test and
// taken off again, so gMathLines holds only what the current test printed.
class MathTypes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Con::init();
    ConsoleBaseType::initialize();
  }
  void SetUp() override {
    gMathLines.clear();
    Con::addConsumer(mathCapture);
  }
  void TearDown() override { Con::removeConsumer(mathCapture); }

  // The number of texts matters as much as their content: {"3 4"} passes one text holding two
  // numbers, {"3", "4"} passes two texts, and {} passes a count of 0.
  static void set(S32 type, void* slot, std::vector<const char*> args) {
    Con::setData(type, slot, 0, S32(args.size()), args.data());
  }
};

// These are compared whole with the printed line, so a change of wording in a type must be
// repeated here.
const char* kPoint2IMsg = "Point2I must be set as { x, y } or \"x y\"";
const char* kPoint2FMsg = "Point2F must be set as { x, y } or \"x y\"";
const char* kPoint3FMsg = "Point3F must be set as { x, y, z } or \"x y z\"";
const char* kPoint4FMsg = "Point4F must be set as { x, y, z, w } or \"x y z w\"";
const char* kRectIMsg = "RectI must be set as { x, y, w, h } or \"x y w h\"";
const char* kRectFMsg = "RectF must be set as { x, y, w, h } or \"x y w h\"";
const char* kBoxMsg = "Box3F must be set as \"xMin yMin zMin xMax yMax zMax\"";
const char* kPosMsg = "Matrix position must be set as { x, y, z, w } or \"x y z w\"";
const char* kRotMsg = "Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\"";

// One row: the value is first set from initial, then args are applied over it, and the text read
// back must match expect.
struct MathTypesCase {
  const char* what;
  const S32* type;
  const char* initial;  // one text set first, or null
  std::vector<const char*> args;
  const char* expect;
  const char* line;  // the one line printed, or null
};

TEST_F(MathTypes, RoundTripTable) {
  // Most types keep the parts a short text leaves out: "1 2" set with "7" gives "7 2". A single
  // text is scanned until something does not fit, so "3.9 4" sets x to 3 and keeps y, while
  // separate texts are converted one by one: "3.9", "4" give "3 4" and "a", "b" give zeros.
  // MatrixPosition resets on a single text, giving "7 0 0", and leaves out w when it is 1. A
  // refused count keeps the old value, except in MatrixRotation, which falls back to identity,
  // read as "1 0 0 0".
  const MathTypesCase cases[] = {
      {"Point2I text", &TypePoint2I, nullptr, {"3 4"}, "3 4", nullptr},
      {"Point2I two texts truncate", &TypePoint2I, nullptr, {"3.9", "4"}, "3 4", nullptr},
      {"Point2I short text keeps y", &TypePoint2I, "1 2", {"7"}, "7 2", nullptr},
      {"Point2I stops at a fraction", &TypePoint2I, "1 2", {"3.9 4"}, "3 2", nullptr},
      {"Point2I not a number", &TypePoint2I, "1 2", {"x y"}, "1 2", nullptr},
      {"Point2I three texts", &TypePoint2I, "1 2", {"5", "6", "7"}, "1 2", kPoint2IMsg},
      {"Point2I no text", &TypePoint2I, "1 2", {}, "1 2", kPoint2IMsg},
      {"Point2I non-number arguments", &TypePoint2I, "1 2", {"a", "b"}, "0 0", nullptr},
      {"Point2F three decimals", &TypePoint2F, nullptr, {"0.12345 -2"}, "0.123 -2.000", nullptr},
      {"Point2F two texts", &TypePoint2F, nullptr, {"1.5", "2.25"}, "1.500 2.250", nullptr},
      {"Point2F one number", &TypePoint2F, "1 2", {"9"}, "9.000 2.000", nullptr},
      {"Point2F wrong count", &TypePoint2F, "1 2", {"1", "2", "3"}, "1.000 2.000", kPoint2FMsg},
      {"Point3F text", &TypePoint3F, nullptr, {"1 2.5 -3"}, "1 2.5 -3", nullptr},
      {"Point3F short text", &TypePoint3F, "1 2 3", {"4 5"}, "4 5 3", nullptr},
      {"Point3F three texts", &TypePoint3F, nullptr, {"1", "2", "3"}, "1 2 3", nullptr},
      {"Point3F two texts", &TypePoint3F, "1 2 3", {"1", "2"}, "1 2 3", kPoint3FMsg},
      {"Point3F nan and inf", &TypePoint3F, nullptr, {"nan inf -1e999"}, "nan inf -inf", nullptr},
      {"Point4F text", &TypePoint4F, nullptr, {"1 2 3 4"}, "1 2 3 4", nullptr},
      {"Point4F short text", &TypePoint4F, "1 2 3 4", {"9"}, "9 2 3 4", nullptr},
      {"Point4F wrong count", &TypePoint4F, "1 2 3 4", {"1", "2", "3"}, "1 2 3 4", kPoint4FMsg},
      {"RectI text", &TypeRectI, nullptr, {"10 20 30 40"}, "10 20 30 40", nullptr},
      {"RectI short text", &TypeRectI, "1 2 3 4", {"5 6"}, "5 6 3 4", nullptr},
      {"RectI four texts", &TypeRectI, nullptr, {"1", "2", "3.7", "-4"}, "1 2 3 -4", nullptr},
      {"RectI wrong count", &TypeRectI, "1 2 3 4", {"1", "2"}, "1 2 3 4", kRectIMsg},
      {"RectF text", &TypeRectF, nullptr, {"0.5 1 2 3"}, "0.5 1 2 3", nullptr},
      {"RectF wrong count", &TypeRectF, "1 2 3 4", {"1", "2", "3"}, "1 2 3 4", kRectFMsg},
      {"Box3F text", &TypeBox3F, nullptr, {"-1 -2 -3 1 2 3"}, "-1 -2 -3 1 2 3", nullptr},
      {"Box3F short text", &TypeBox3F, "0 0 0 1 1 1", {"-5 -5"}, "-5 -5 0 1 1 1", nullptr},
      {"Box3F separate texts refused", &TypeBox3F, "0 0 0 1 1 1", {"1", "2", "3", "4", "5", "6"},
       "0 0 0 1 1 1", kBoxMsg},
      {"MatrixPosition text", &TypeMatrixPosition, nullptr, {"1 2 3"}, "1 2 3", nullptr},
      {"MatrixPosition with w", &TypeMatrixPosition, nullptr, {"1 2 3 2"}, "1 2 3 2", nullptr},
      {"MatrixPosition text resets", &TypeMatrixPosition, "1 2 3 2", {"7"}, "7 0 0", nullptr},
      {"MatrixPosition two texts", &TypeMatrixPosition, "1 2 3", {"1.5", "2.5"}, "1.5 2.5 3", nullptr},
      {"MatrixPosition five texts", &TypeMatrixPosition, "1 2 3", {"1", "2", "3", "4", "5"}, "1 2 3", kPosMsg},
      {"MatrixPosition no text", &TypeMatrixPosition, "1 2 3", {}, "1 2 3", nullptr},
      {"MatrixRotation about z", &TypeMatrixRotation, nullptr, {"0 0 1 90"}, "0 0 1 90", nullptr},
      {"MatrixRotation four texts", &TypeMatrixRotation, nullptr, {"1", "0", "0", "45"}, "1 0 0 45", nullptr},
      {"MatrixRotation missing angle is none", &TypeMatrixRotation, "0 0 1 90", {"0 1 0"}, "1 0 0 0", nullptr},
      {"MatrixRotation wrong count is identity", &TypeMatrixRotation, "0 0 1 90", {"1", "2"}, "1 0 0 0", kRotMsg},
  };
  for (const MathTypesCase& c : cases) {
    SCOPED_TRACE(c.what);
    alignas(16) F32 storage[16];
    Matrix4F& m = *reinterpret_cast<Matrix4F*>(storage);
    // Each row starts from an identity matrix, so a MatrixPosition row without an initial text
    // begins with w at 1. Smaller types use the front of the same 64 bytes.
    m.identity();
    if (c.initial) set(*c.type, storage, {c.initial});
    // Drops anything the initial text printed, leaving only lines from the tested call.
    gMathLines.clear();
    set(*c.type, storage, c.args);
    const char* text = Con::getData(*c.type, storage, 0);
    // Rotations come back through float rounding; compare them as numbers.
    if (*c.type == TypeMatrixRotation) {
      F32 got[4] = {}, want[4] = {};
      ASSERT_EQ(mScanFloats(text, got, 4), 4) << text;
      mScanFloats(c.expect, want, 4);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << text;
    } else {
      EXPECT_STREQ(text, c.expect);
    }
    if (c.line) {
      ASSERT_EQ(gMathLines.size(), 1u);
      EXPECT_EQ(gMathLines[0], c.line);
    } else {
      // The streamed gMathLines[0] is evaluated only when the check fails, which is when a line
      // exists.
      EXPECT_TRUE(gMathLines.empty()) << gMathLines[0];
    }
  }
}

TEST_F(MathTypes, MatrixFieldsTouchOnlyTheirPart) {
  Matrix4F m;
  // The elements run from 1 to 16, so each has its own value and a stray write shows up.
  for (int i = 0; i < 16; ++i) m.m[i] = F32(i + 1);
  set(TypeMatrixPosition, &m, {"-1", "-2", "-3"});
  EXPECT_EQ(m.m[3], -1.0f);
  EXPECT_EQ(m.m[7], -2.0f);
  EXPECT_EQ(m.m[11], -3.0f);
  // Three texts leave w alone: element 15 keeps its 16, and because that is not 1 the text below
  // has a fourth number.
  EXPECT_EQ(m.m[15], 16.0f);
  EXPECT_EQ(m.m[0], 1.0f);
  EXPECT_STREQ(Con::getData(TypeMatrixPosition, &m, 0), "-1 -2 -3 16");

  set(TypeMatrixRotation, &m, {"0 0 1 180"});
  EXPECT_EQ(m.m[3], -1.0f);
  // Element 12 is in the bottom row, which a rotation must leave alone, like the position in
  // element 3.
  EXPECT_EQ(m.m[12], 13.0f);
  // A half turn about z has cosine -1, which puts -1, -1 and 1 on the diagonal.
  EXPECT_NEAR(m.m[0], -1.0f, 1e-6);
  EXPECT_NEAR(m.m[5], -1.0f, 1e-6);
  EXPECT_NEAR(m.m[10], 1.0f, 1e-6);
}

// Not-a-number and infinite texts go in and come out as text; nothing traps.
TEST_F(MathTypes, NonFiniteTexts) {
  const S32* types[] = {&TypePoint2I, &TypePoint2F, &TypePoint3F, &TypePoint4F, &TypeRectI,
                        &TypeRectF,   &TypeBox3F,   &TypeMatrixPosition, &TypeMatrixRotation};
  // Each type gets every text as a single argument, then four separate ones. Four fit Point4F, the
  // rects and the matrix types; the others take their wrong-count path.
  for (const S32* type : types)
    for (const char* text : {"nan nan nan nan nan nan", "inf -inf 1e999 -1e999 inf inf", "0 0 nan 90"}) {
      Matrix4F m(true);
      set(*type, &m, {text});
      EXPECT_NE(Con::getData(*type, &m, 0), nullptr);
      set(*type, &m, {"nan", "inf", "-inf", "nan"});
      EXPECT_NE(Con::getData(*type, &m, 0), nullptr);
    }
  Point3F p;
  set(TypePoint3F, &p, {"nan inf -1e999"});
  EXPECT_TRUE(std::isnan(p.x));
  EXPECT_EQ(p.y, HUGE_VALF);
  EXPECT_EQ(p.z, -HUGE_VALF);
}

TEST_F(MathTypes, ClassNamesAndSizes) {
  // Both matrix types report 64 bytes, sixteen floats, because each works on a whole Matrix4F even
  // though it sets only a part of it.
  const struct {
    const S32* type;
    const char* name;
    S32 size;
  } types[] = {{&TypePoint2I, "Point2I", sizeof(Point2I)},   {&TypePoint2F, "Point2F", sizeof(Point2F)},
               {&TypePoint3F, "Point3F", sizeof(Point3F)},   {&TypePoint4F, "Point4F", sizeof(Point4F)},
               {&TypeRectI, "RectI", sizeof(RectI)},         {&TypeRectF, "RectF", sizeof(RectF)},
               {&TypeMatrixPosition, "MatrixPosition", 64}, {&TypeMatrixRotation, "MatrixRotation", 64},
               {&TypeBox3F, "Box3F", sizeof(Box3F)}};
  for (const auto& t : types) {
    ConsoleBaseType* type = ConsoleBaseType::getType(*t.type);
    ASSERT_NE(type, nullptr) << t.name;
    EXPECT_STREQ(type->getTypeClassName(), t.name);
    EXPECT_EQ(type->getTypeSize(), t.size);
  }
}

}  // namespace
