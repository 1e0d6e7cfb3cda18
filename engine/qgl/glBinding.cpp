// The parts of the GL table that are the same on every platform: the
// capability record and the two diagnostic modes that reroute draw calls.
#include "qgl/glBinding.h"

#include <strings.h>

#include <cstdlib>

#include "console/console.h"
#include "console/consoleTypes.h"

OpenGLCapabilities gGLState = {};
bool gOutlineEnabled = false;
bool gMetricsEnabled = false;

// ---- outline mode: filled primitives drawn as their edges

namespace {

// Emits each edge as a separate GL_LINES pair through glArrayElement, so the vertices come from
// the client arrays the caller has enabled. at turns a position in the draw call into an array
// index, which lets the array and element forms share this code. An unhandled mode leaves an empty
// glBegin/glEnd pair.
template <class IndexAt>
void outlineLines(GLenum mode, GLsizei count, IndexAt at) {
  auto line = [&](GLint a, GLint b) {
    glArrayElement(at(a));
    glArrayElement(at(b));
  };
  glBegin(GL_LINES);
  switch (mode) {
    case GL_TRIANGLES:
      // Vertices after the last whole triangle are ignored: 7 vertices give 2 triangles.
      if (count >= 3)
        for (GLint k = 0; k < count / 3; ++k) {
          GLint b = 3 * k;
          line(b, b + 1);
          line(b + 1, b + 2);
          line(b, b + 2);
        }
      break;
    case GL_TRIANGLE_STRIP:
      if (count >= 2)
        for (GLint i = 0; i <= count - 2; ++i) {
          // Each vertex joins the next one and the one after it. For 4 vertices: 0-1, 0-2, 1-2,
          // 1-3, 2-3, so a shared edge is drawn once.
          line(i, i + 1);
          if (i + 2 != count) line(i, i + 2);
        }
      break;
    case GL_TRIANGLE_FAN:
      if (count >= 2)
        for (GLint i = 1; i <= count - 1; ++i) {
          // For 4 vertices: 0-1, 1-2, 0-2, 2-3, 0-3. The last vertex has no rim edge to a
          // following one.
          line(0, i);
          if (i + 1 != count) line(i, i + 1);
        }
      break;
    case GL_QUADS:
      if (count >= 4)
        for (GLint k = 0; k < count / 4; ++k) {
          GLint b = 4 * k;
          line(b, b + 1);
          line(b + 1, b + 2);
          line(b + 2, b + 3);
          line(b, b + 3);
        }
      break;
    case GL_QUAD_STRIP:
      if (count >= 4) {
        line(0, 1);
        // Edge 0-1 is drawn already; each further vertex pair adds two sides and a closing edge. 6
        // vertices give 2 quads and 7 lines, and an odd last vertex is dropped.
        for (GLint j = 0; j < (count - 2) / 2; ++j) {
          GLint b = 2 * j;
          line(b, b + 2);
          line(b + 1, b + 3);
          line(b + 2, b + 3);
        }
      }
      break;
    default:
      break;
  }
  glEnd();
}

bool passesThrough(GLenum mode) {
  return mode == GL_POINTS || mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP;
}

void outlineDrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (passesThrough(mode)) return dllglDrawArrays(mode, first, count);
  // A polygon's outline is its vertices joined in a ring, which a line loop draws directly.
  if (mode == GL_POLYGON) return dllglDrawArrays(GL_LINE_LOOP, first, count);
  outlineLines(mode, count, [first](GLint i) { return first + i; });
}

void outlineDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
  if (passesThrough(mode)) return dllglDrawElements(mode, count, type, indices);
  if (mode == GL_POLYGON) return dllglDrawElements(GL_LINE_LOOP, count, type, indices);
  // The indices are read here by the program itself, so indices must be a real pointer into
  // memory.
  outlineLines(mode, count, [type, indices](GLint i) -> GLint {
    if (type == GL_UNSIGNED_BYTE) return static_cast<const GLubyte*>(indices)[i];
    if (type == GL_UNSIGNED_SHORT) return static_cast<const GLushort*>(indices)[i];
    return GLint(static_cast<const GLuint*>(indices)[i]);
  });
}

GLboolean outlineSwapBuffers(GLWindowHandle window) {
  // The clear comes after the swap: lines cover few pixels, so older content of the buffer would
  // show between them.
  GLboolean swapped = dllwglSwapBuffers(window);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return swapped;
}

// ---- metrics mode: draw calls and triangles counted per counter class

void countDraw(GLenum mode, GLsizei count) {
  // The mask keeps the index inside the four-entry counters.
  U32 cls = gGLState.counterClass & 3;
  gGLState.primitiveCount[cls] += 1;
  // A strip or fan of n vertices holds n - 2 triangles. Other modes, quads included, count only as
  // a draw call.
  if (mode == GL_TRIANGLES)
    gGLState.triangleCount[cls] += U32(count / 3);
  else if ((mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN) && count >= 2)
    gGLState.triangleCount[cls] += U32(count - 2);
}

void metricsDrawArrays(GLenum mode, GLint first, GLsizei count) {
  countDraw(mode, count);
  dllglDrawArrays(mode, first, count);
}

void metricsDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
  countDraw(mode, count);
  dllglDrawElements(mode, count, type, indices);
}

// True for "true" in upper or lower case and for a number other than zero; "yes" parses as 0 and
// gives false.
bool scriptBool(const char* text) {
  if (!text) return false;
  if (strcasecmp(text, "true") == 0) return true;
  return std::atof(text) != 0.0;
}

}  // namespace

// The two modes exclude each other, because each replaces the same draw pointers. Enabling one
// while the other is on is ignored silently. Switching off copies the library pointers back into
// the active ones.
void setOutlineMode(bool enable) {
  if (enable == gOutlineEnabled) return;
  if (enable && gMetricsEnabled) return;
  gOutlineEnabled = enable;
  if (enable) {
    glDrawElements = outlineDrawElements;
    glDrawArrays = outlineDrawArrays;
    wglSwapBuffers = outlineSwapBuffers;
  } else {
    glDrawElements = dllglDrawElements;
    glDrawArrays = dllglDrawArrays;
    wglSwapBuffers = dllwglSwapBuffers;
  }
}

void setMetricsMode(bool enable) {
  // This also keeps a needless switch-off from resetting the pointers while outline mode owns
  // them.
  if (enable == gMetricsEnabled) return;
  if (enable && gOutlineEnabled) return;
  gMetricsEnabled = enable;
  if (enable) {
    glDrawArrays = metricsDrawArrays;
    glDrawElements = metricsDrawElements;
  } else {
    glDrawArrays = dllglDrawArrays;
    glDrawElements = dllglDrawElements;
  }
}

ConsoleFunction(GLEnableOutline, void, 1, 1, "(bool) Draws filled primitives as their outlines.") {
  setOutlineMode(scriptBool(argv[1]));
}

ConsoleFunction(GLEnableMetrics, void, 1, 1, "(bool) Counts draw calls and triangles.") {
  // Bound on each call so a restarted console still sees the counters.
  static const char* const triNames[4] = {"OpenGL::triCount0", "OpenGL::triCount1", "OpenGL::triCount2",
                                          "OpenGL::triCount3"};
  static const char* const primNames[4] = {"OpenGL::primCount0", "OpenGL::primCount1", "OpenGL::primCount2",
                                           "OpenGL::primCount3"};
  for (int i = 0; i < 4; ++i) {
    Con::addVariable(triNames[i], TypeS32, &gGLState.triangleCount[i]);
    Con::addVariable(primNames[i], TypeS32, &gGLState.primitiveCount[i]);
  }
  setMetricsMode(scriptBool(argv[1]));
}
