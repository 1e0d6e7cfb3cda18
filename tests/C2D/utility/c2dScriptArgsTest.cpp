// The argument readers the 2D bindings share: which call shapes each one
// takes, what it reads from them and where the rest of the call starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C2D/utility/c2dScriptArgs.h"
#include "console/consoleTestUtil.h"

namespace c2dScriptArgsTest {

// argv as a binding sees it: the object and method names, then the arguments.
struct Call {
  // The two leading names put the first real argument at index 2, the start index the readers are
  // given below. The pointers are borrowed, so the strings must outlive the call; the tables here
  // hold literals.
  explicit Call(std::vector<const char*> args) : argv{"obj", "method"} {
    argv.insert(argv.end(), args.begin(), args.end());
  }
  S32 argc() const { return S32(argv.size()); }
  const char** data() { return argv.data(); }
  std::vector<const char*> argv;
};

TEST(C2DScriptArgs, PointsAndCellsTakeOneTwoWordArgumentOrTwoArguments) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    F32 x, y;
    // A point in one argument moves this from 2 to 3, a point in two arguments to 4. For "1 2",
    // "flag" it is 3 while argc is 4, which tells the caller that one argument is left.
    S32 next;  // argv index after the point
  } cases[] = {
      {{"1.5 -2"}, true, 1.5f, -2.0f, 3},
      {{"1.5", "-2"}, true, 1.5f, -2.0f, 4},
      {{"1 2", "flag"}, true, 1.0f, 2.0f, 3},
      {{"3", "4", "5"}, true, 3.0f, 4.0f, 4},
      {{"7"}, false, 0, 0, 0},        // one word and nothing after it
      {{""}, false, 0, 0, 0},         // no words
      {{"1 2 3"}, false, 0, 0, 0},    // three words
      {{"nan", "inf"}, true, 0, 0, 4},  // the engine's number reading: neither is a number
  };
  for (Case& c : cases) {
    Call call(c.args);
    // Starting from -9 shows that both numbers are really written: "nan", "inf" must come back as
    // 0, 0 and not as the old value.
    Point2F p(-9.0f, -9.0f);
    S32 next = 0;
    const bool ok = c2dScriptArgs::readPoint(call.argc(), call.data(), 2, p, next);
    ASSERT_EQ(ok, c.ok) << call.argc();
    if (!ok) continue;
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_EQ(next, c.next);
    // The strict reader takes a point just when nothing follows it: "1.5", "-2" ends at 4 of 4 and
    // passes, "3", "4", "5" stops at 4 of 5 and is refused.
    EXPECT_EQ(c2dScriptArgs::readStrictPoint(call.argc(), call.data(), 2, p), next == call.argc());

    // A cell reads the same shapes as whole numbers.
    S32 x = 0, y = 0, cellNext = 0;
    ASSERT_TRUE(c2dScriptArgs::readCell(call.argc(), call.data(), 2, x, y, cellNext));
    // The cast cuts toward zero, so "1.5 -2" has to read as cell (1, -2).
    EXPECT_EQ(x, S32(c.x));
    EXPECT_EQ(y, S32(c.y));
    EXPECT_EQ(cellNext, next);
  }
  // Beyond the last argument there is no point.
  Call empty({});
  Point2F p;
  S32 next = 0;
  // With no arguments argc is 2, so start index 2 is already past the end and must be refused
  // without reading argv there.
  EXPECT_FALSE(c2dScriptArgs::readPoint(empty.argc(), empty.data(), 2, p, next));
}

TEST(C2DScriptArgs, SquaresAndTrailingFlags) {
  struct Case {
    std::vector<const char*> args;
    bool square;  // readPointOrSquare's verdict
    // This reader needs both coordinates, so a lone "4" fails here although it is a square above.
    // After the point it takes at most one more argument; a missing flag reads as false.
    bool flagged;  // readPointAndFlag's verdict
    F32 x, y;
    bool flag;
  } cases[] = {
      {{"2 3"}, true, true, 2, 3, false},
      {{"2", "3"}, true, true, 2, 3, false},
      {{"4"}, true, false, 4, 4, false},
      {{"2 3", "1"}, false, true, 2, 3, true},
      {{"2", "3", "true"}, false, true, 2, 3, true},
      {{"2", "3", "0", "x"}, false, false, 0, 0, false},
      {{"2 3", "1", "x"}, false, false, 0, 0, false},
      {{"1 2 3"}, false, false, 0, 0, false},
  };
  for (Case& c : cases) {
    Call call(c.args);
    Point2F p;
    ASSERT_EQ(c2dScriptArgs::readPointOrSquare(call.argc(), call.data(), p), c.square) << call.argc();
    if (c.square) {
      const bool square = c.args.size() == 1 && std::string(c.args[0]).find(' ') == std::string::npos;
      EXPECT_FLOAT_EQ(p.x, c.x);
      EXPECT_FLOAT_EQ(p.y, square ? c.x : c.y);
    }
    // Starts as the opposite of the expected value, so a reader that left the flag alone when none
    // was given would fail.
    bool flag = !c.flag;
    ASSERT_EQ(c2dScriptArgs::readPointAndFlag(call.argc(), call.data(), p, flag), c.flagged) << call.argc();
    if (!c.flagged) continue;
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_EQ(flag, c.flag);
  }
}

TEST(C2DScriptArgs, CustomPolygonsInEachFormAndEachRefusal) {
  corvex::test::ConsoleCapture console;
  const std::vector<Point2F> triangle = {{0, 0}, {1, 0}, {0, 1}};
  const std::vector<std::vector<const char*>> forms = {
      {"3", "0", "0", "1", "0", "0", "1"},
      {"3", "0 0", "1 0", "0 1"},
      {"3", "0 0 1 0 0 1"},
  };
  for (const auto& form : forms) {
    Call call(form);
    std::vector<Point2F> points;
    // Index 2 holds the vertex count and 64 is the largest count allowed. The same triangle comes
    // as six numbers, as three pairs or as one text.
    ASSERT_TRUE(c2dScriptArgs::readCustomPolygon(call.argc(), call.data(), 2, 64, points)) << form.size();
    ASSERT_EQ(points.size(), triangle.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_FLOAT_EQ(points[i].x, triangle[i].x);
      EXPECT_FLOAT_EQ(points[i].y, triangle[i].y);
    }
  }
  EXPECT_TRUE(console.lines().empty());

  const char* const prefix = "1 c2dSceneObject::setCollisionPolyCustom() - ";
  struct Refusal {
    std::vector<const char*> args;
    // The item count is checked against twice the vertex count, so five numbers for 3 vertices
    // miss 6. Vertices are numbered from 0, so a bad third pair is vertex '2'. A count with no
    // coordinates after it is reported as '0', not as the 3 that was passed.
    const char* warning;
  } refusals[] = {
      {{"65", "0 0"}, "Cannot generate a 65 edged collision polygon.  Maximum is 64!"},
      {{"-1", "0 0"}, "Cannot generate a -1 edged collision polygon.  Maximum is 64!"},
      {{"0", "0 0"}, "Invalid Polygon Edge Count '0' (>0)."},
      {{"3"}, "Invalid Polygon Edge Count '0' (>0)."},
      {{"3", ""}, "Invalid Polygon Edge Count '0' (>0)."},
      {{"3", "0", "0", "1", "0", "0"}, "Invalid Custom Polygon Items '5'; expected '6'!"},
      {{"3", "0 0", "1 0"}, "Invalid Custom Polygon '2'; expected '3'!"},
      {{"3", "0 0", "1 0", "0"}, "Invalid vertex found at vertex '2'"},
      {{"3", "0 0 1 0 0"}, "Invalid Custom Polygon Items '5'; expected '6'!"},
  };
  for (const Refusal& r : refusals) {
    console.clear();
    Call call(r.args);
    std::vector<Point2F> points;
    EXPECT_FALSE(c2dScriptArgs::readCustomPolygon(call.argc(), call.data(), 2, 64, points));
    // Comparing the whole list means a refusal must print exactly one line; a second warning fails
    // as well as a missing one.
    EXPECT_EQ(console.lines(), std::vector<std::string>{std::string(prefix) + r.warning});
  }
}

}  // namespace c2dScriptArgsTest
