// The outline and metrics modes, checked through the recording GL table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;
using corvex::test::GLRecorder;

namespace {

// "0-1 1-2" -> glBegin(GL_LINES), one glArrayElement per line end, glEnd.
Lines linesAsCalls(const char* pairs, int base) {
  // With base 10, "0-1" becomes glArrayElement(10) and glArrayElement(11). An empty list leaves
  // just glBegin(1) and glEnd(), which is what a draw with too few vertices must give.
  Lines out{"glBegin(1)"};
  std::istringstream in(pairs);
  std::string pair;
  while (in >> pair) {
    size_t dash = pair.find('-');
    out.push_back("glArrayElement(" + std::to_string(base + std::stoi(pair.substr(0, dash))) + ")");
    out.push_back("glArrayElement(" + std::to_string(base + std::stoi(pair.substr(dash + 1))) + ")");
  }
  out.push_back("glEnd()");
  return out;
}

// pairs holds vertex numbers relative to the start of the draw. An empty string differs from null:
// the outline mode handles the call, but there is no edge to draw.
struct OutlineCase {
  GLenum mode;
  GLsizei count;
  const char* pairs;  // null: the call goes to the library as `passed`
  const char* passed;
};
// Leftover vertices are dropped: 7 as GL_TRIANGLES give two triangles, and vertex 6 is ignored. In
// a triangle strip each new vertex joins the two before it, so shared edges are drawn once: vertex
// 3 adds 1-3 and 2-3.
const OutlineCase kOutlineCases[] = {
    {GL_TRIANGLES, 3, "0-1 1-2 0-2", nullptr},
    {GL_TRIANGLES, 7, "0-1 1-2 0-2 3-4 4-5 3-5", nullptr},
    {GL_TRIANGLES, 2, "", nullptr},
    {GL_TRIANGLE_STRIP, 4, "0-1 0-2 1-2 1-3 2-3", nullptr},
    {GL_TRIANGLE_STRIP, 1, "", nullptr},
    {GL_TRIANGLE_FAN, 4, "0-1 1-2 0-2 2-3 0-3", nullptr},
    {GL_QUADS, 4, "0-1 1-2 2-3 0-3", nullptr},
    {GL_QUADS, 3, "", nullptr},
    {GL_QUAD_STRIP, 6, "0-1 0-2 1-3 2-3 2-4 3-5 4-5", nullptr},
    {GL_QUAD_STRIP, 3, "", nullptr},
    {GL_LINES, 2, nullptr, "glDrawArrays(1, 10, 2)"},
    {GL_LINE_STRIP, 3, nullptr, "glDrawArrays(3, 10, 3)"},
    {GL_POINTS, 3, nullptr, "glDrawArrays(0, 10, 3)"},
    {GL_POLYGON, 5, nullptr, "glDrawArrays(2, 10, 5)"},
};

TEST(GLOutline, ArraysAreDrawnAsTheirEdges) {
  GLRecorder rec;
  // Outline goes on after the recorder is in place, because the recorder's constructor overwrites
  // the table and clears the flag.
  setOutlineMode(true);
  for (const OutlineCase& c : kOutlineCases) {
    rec.clear();
    glDrawArrays(c.mode, 10, c.count);
    Lines expected = c.pairs ? linesAsCalls(c.pairs, 10) : Lines{c.passed};
    EXPECT_EQ(rec.calls(), expected) << "mode " << c.mode << " count " << c.count;
  }
  setOutlineMode(false);
  rec.clear();
  glDrawArrays(GL_TRIANGLES, 0, 3);
  EXPECT_EQ(rec.calls(), (Lines{"glDrawArrays(4, 0, 3)"}));
}

TEST(GLOutline, ElementsReadTheIndexArrayInItsType) {
  // Each set of values is too large for the type before it, 700 for a byte and 70000 for a short,
  // so reading an array in the wrong type cannot give the expected numbers.
  const GLubyte bytes[] = {7, 8, 9};
  const GLushort shorts[] = {700, 800, 900};
  const GLuint ints[] = {70000, 80000, 90000};
  GLRecorder rec;
  setOutlineMode(true);
  glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, bytes);
  glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, shorts);
  glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, ints);
  Lines expected;
  for (const char* v : {"7", "8", "8", "9", "7", "9", "700", "800", "800", "900", "700", "900", "70000", "80000",
                        "80000", "90000", "70000", "90000"})
    expected.push_back(std::string("glArrayElement(") + v + ")");
  EXPECT_EQ(rec.callsTo("glArrayElement"), expected);
  rec.clear();
  // Polygons are not turned into edges; the call reaches the library whole, with 5121,
  // GL_UNSIGNED_BYTE, as its type.
  glDrawElements(GL_POLYGON, 3, GL_UNSIGNED_BYTE, bytes);
  EXPECT_EQ(rec.calls(), (Lines{"glDrawElements(2, 3, 5121, ptr)"}));
  setOutlineMode(false);
}

TEST(GLOutline, SwapClearsAfterSwappingAndModesExcludeEachOther) {
  GLRecorder rec;
  ConsoleCapture cap;
  Con::executefGlobal(2, "GLEnableOutline", "TRUE");
  EXPECT_TRUE(gOutlineEnabled);
  wglSwapBuffers(nullptr);
  // 16640 is 16384 + 256, the colour and depth buffer bits. The clear must follow the swap, or it
  // would wipe the frame before it is shown.
  EXPECT_EQ(rec.calls(), (Lines{"wglSwapBuffers(null)", "glClear(16640)"}));

  Con::executefGlobal(2, "GLEnableMetrics", "1");
  EXPECT_FALSE(gMetricsEnabled) << "metrics may not take over from outline";
  Con::executefGlobal(2, "GLEnableOutline", "0");
  EXPECT_FALSE(gOutlineEnabled);
  EXPECT_EQ(glDrawArrays, dllglDrawArrays);
  EXPECT_EQ(wglSwapBuffers, dllwglSwapBuffers);

  Con::executefGlobal(2, "GLEnableMetrics", "true");
  EXPECT_TRUE(gMetricsEnabled);
  Con::executefGlobal(2, "GLEnableOutline", "true");
  EXPECT_FALSE(gOutlineEnabled);
  Con::executefGlobal(2, "GLEnableOutline", "false");
  Con::executefGlobal(2, "GLEnableMetrics", "false");
  EXPECT_FALSE(gMetricsEnabled);
  // front() runs only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
}

TEST(GLOutline, ScriptBooleanText) {
  // Text counts as true when it is the word true in any case, or a nonzero number. "0.5" must not
  // be cut to 0, and another word such as "yes" is false.
  const std::pair<const char*, bool> cases[] = {{"TRUE", true}, {"tRuE", true}, {"1", true},   {"0.5", true}, {"-2", true},
                                                {"false", false}, {"0", false},   {"yes", false}, {"", false}};
  GLRecorder rec;
  ConsoleCapture cap;
  for (auto& [arg, on] : cases) {
    Con::executefGlobal(2, "GLEnableOutline", arg);
    EXPECT_EQ(gOutlineEnabled, on) << arg;
    setOutlineMode(false);
  }
}

TEST(GLMetrics, CountsDrawCallsAndTrianglesAndStillDraws) {
  struct Case {
    GLenum mode;
    GLsizei count;
    U32 triangles;
  };
  // A strip or fan of n vertices has n - 2 triangles, a list n / 3 rounded down. One vertex must
  // give 0, not wrap below zero in the unsigned counter.
  const Case cases[] = {{GL_TRIANGLE_STRIP, 10, 8}, {GL_TRIANGLE_FAN, 5, 3}, {GL_TRIANGLES, 7, 2},
                        {GL_QUADS, 8, 0},           {GL_LINES, 6, 0},       {GL_TRIANGLE_STRIP, 1, 0}};
  GLRecorder rec;
  ConsoleCapture cap;
  gGLState.triangleCount[0] = gGLState.primitiveCount[0] = 0;
  Con::executefGlobal(2, "GLEnableMetrics", "1");
  const GLushort indices[16] = {};
  for (const Case& c : cases) {
    // The counters add up over the cases, so each case is judged by the difference: one arrays and
    // one elements call, hence twice the triangles.
    U32 tri = gGLState.triangleCount[0], prim = gGLState.primitiveCount[0];
    glDrawArrays(c.mode, 0, c.count);
    glDrawElements(c.mode, c.count, GL_UNSIGNED_SHORT, indices);
    EXPECT_EQ(gGLState.triangleCount[0] - tri, 2 * c.triangles) << c.mode << " " << c.count;
    EXPECT_EQ(gGLState.primitiveCount[0] - prim, 2u);
  }
  EXPECT_EQ(rec.callsTo("glDrawArrays").front(), "glDrawArrays(5, 0, 10)");
  EXPECT_EQ(rec.callsTo("glDrawElements").size(), std::size(cases));
  EXPECT_EQ(gGLState.triangleCount[1] + gGLState.primitiveCount[3], 0u);

  // Six cases with two calls each make 12. The script variable is tied to the counter, so setting
  // it from script resets the count.
  EXPECT_STREQ(Con::getVariable("$OpenGL::primCount0"), "12");
  Con::setVariable("$OpenGL::triCount0", "0");
  EXPECT_EQ(gGLState.triangleCount[0], 0u);
  Con::executefGlobal(2, "GLEnableMetrics", "0");
  EXPECT_EQ(glDrawElements, dllglDrawElements);
}

TEST(GLRecording, RecordsArgumentsAndRestoresTheTable) {
  glVertex2f_t before = glVertex2f;
  {
    GLRecorder rec;
    glVertex2f(1.0f, 2.5f);
    glColor4ub(255, 0, 128, 1);
    GLuint names[2] = {};
    glGenTextures(2, names);
    EXPECT_EQ(names[1], 2u);
    EXPECT_EQ(rec.calls(), (Lines{"glVertex2f(1, 2.5)", "glColor4ub(255, 0, 128, 1)", "glGenTextures(2, ptr)"}));
  }
  EXPECT_EQ(glVertex2f, before);
}

}  // namespace
