// A small GL window under X showing a patch of the world, for drawing tests
// that read pixels back from the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "draw/glWindowUnderX.h"
#include "qgl/glBinding.h"

namespace corvex::test {

// 64 x 48 pixels show the world from (0, 0) to (16, 12), y down: 4 pixels a
// unit; no blending, cleared to black.
class WorldViewUnderX : public ::testing::Test {
 protected:
  static constexpr S32 kViewW = 64, kViewH = 48;
  static constexpr F32 kViewScale = 4;

  explicit WorldViewUnderX(const char* windowTitle) : mTitle(windowTitle) {}

  // Derived fixtures stop when this skipped or failed.
  void SetUp() override {
    mGL.open(kViewW, kViewH, mTitle);
    if (IsSkipped() || HasFatalFailure()) return;
    glViewport(0, 0, kViewW, kViewH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kViewW / kViewScale, kViewH / kViewScale, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override { mGL.close(); }

  // The red, green and blue of the pixel under world point (x, y).
  std::vector<int> worldPixel(F32 x, F32 y) {
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(S32(x * kViewScale), kViewH - 1 - S32(y * kViewScale), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }

  GLWindowUnderX mGL;

 private:
  const char* mTitle;
};

}  // namespace corvex::test
