#pragma once
// A GUI window test whose GL calls go to the recording table: the flat fills
// and the bitmap quads that controls draw, read back as text and corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"

namespace corvex::test {
using Lines = std::vector<std::string>;

// Bitmap quads wait in a batch; after a flush, the corners read from the
// vertex array as the driver would.
inline std::vector<TextVertex> gVerts;
inline const TextVertex* gArray = nullptr;

class ControlsDraw : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    rec = std::make_unique<GLRecorder>();
    gVerts.clear();
    glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { gArray = static_cast<const TextVertex*>(p); };
    glDrawElements = [](GLenum, GLsizei count, GLenum, const void* indices) {
      for (GLsizei i = 0; i < count; ++i) gVerts.push_back(gArray[static_cast<const GLushort*>(indices)[i]]);
    };
  }
  void TearDown() override {
    rec.reset();
    GuiWindowTest::TearDown();
  }
  // The flat fills since the last clear, as "r,g,b: x1,y1-x2,y2".
  Lines fills() {
    Lines out;
    std::string color;
    for (const std::string& c : rec->calls()) {
      int r, g, b, a, x1, y1, x2, y2;
      if (sscanf(c.c_str(), "glColor4ub(%d, %d, %d, %d)", &r, &g, &b, &a) == 4)
        color = std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
      else if (sscanf(c.c_str(), "glRecti(%d, %d, %d, %d)", &x1, &y1, &x2, &y2) == 4)
        out.push_back(color + ": " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
                      std::to_string(y2));
    }
    rec->clear();
    return out;
  }
  // The bitmap quads since the last call, as their top-left corners.
  std::vector<Point2I> quads() {
    qglFlushBitmaps();
    std::vector<Point2I> out;
    for (size_t i = 0; i + 5 < gVerts.size(); i += 6) {
      float x = gVerts[i].x, y = gVerts[i].y;
      for (size_t k = 1; k < 6; k++) {
        x = std::min(x, gVerts[i + k].x);
        y = std::min(y, gVerts[i + k].y);
      }
      out.push_back(Point2I(S32(x), S32(y)));
    }
    gVerts.clear();
    return out;
  }
  std::unique_ptr<GLRecorder> rec;
};

}  // namespace corvex::test
