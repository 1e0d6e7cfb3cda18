// The GUI editor drawn in a real window on the test's own X server
// (tests/gui/editor/Tests.cmake runs each case on a fresh Xvfb), colours read
// back from the back buffer before the swap: the knob colours for one and for
// several selected controls and without keyboard focus, the add set's frame,
// and the grid dots while a move is under way. Without a display the cases
// skip.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "gui/editor/guiEditCtrl.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "../canvas/canvasUnderX.h"
#include <SDL2/SDL_syswm.h>

using namespace corvex::test;

namespace guiEditCtrlXvfbTest {

class EditorUnderX : public CanvasUnderX {
 protected:
  void SetUp() override {
    CanvasUnderX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    eval("new GuiControlProfile(Black) { fillColor = \"0 0 0 255\"; };"
         "new GuiControlProfile(Plain) { modal = true; };"
         "new GuiControlProfile(EditProfile) { modal = true; canKeyFocus = true; };"
         "Canvas.setProfile(Black);"
         "new GuiControl(Screen) { profile = Plain; extent = \"640 480\";"
         "  new GuiControl(Root) { profile = Plain; extent = \"640 480\";"
         "    new GuiControl(A) { profile = Plain; position = \"100 100\"; extent = \"40 30\"; };"
         "    new GuiControl(B) { profile = Plain; position = \"200 100\"; extent = \"40 30\"; };"
         "    new GuiControl(Holder) { profile = Plain; position = \"300 200\"; extent = \"200 200\"; };"
         "  };"
         "  new GuiEditCtrl(Editor) { profile = EditProfile; extent = \"640 480\"; };"
         "};"
         "Canvas.setContent(Screen);"
         "Canvas.setCursorPos(630, 470);"
         "Editor.setRoot(Root);");
    editor = dynamic_cast<GuiEditCtrl*>(Sim::findObject("Editor"));
    ASSERT_NE(editor, nullptr);
  }
  GuiControl* ctrl(const char* name) { return dynamic_cast<GuiControl*>(Sim::findObject(name)); }
  static bool near(const RGB& got, const RGB& want, int tolerance = 2) {
    for (int i = 0; i < 3; i++)
      if (std::abs(got[size_t(i)] - want[size_t(i)]) > tolerance) return false;
    return true;
  }
  // A colour blended over black at alpha a.
  static RGB overBlack(int r, int g, int b, int a) { return {r * a / 255, g * a / 255, b * a / 255}; }

  GuiEditCtrl* editor = nullptr;
};

// A's top-left knob: a 6 x 6 fill around (96, 96) in an 8 x 8 outline whose
// left column is x 92.
TEST_F(EditorUnderX, KnobsAreBlackForOneWhiteForSeveralGreyWithoutFocus) {
  editor->select(ctrl("A"));
  editor->setFirstResponder();
  ASSERT_TRUE(editor->isFirstResponder());
  EXPECT_EQ(pixel(96, 96), (RGB{0, 0, 0}));
  EXPECT_EQ(pixel(92, 96, false), (RGB{255, 255, 255}));
  EXPECT_EQ(pixel(96, 92, false), (RGB{255, 255, 255}));

  editor->addSelection(ctrl("B"));
  EXPECT_EQ(pixel(96, 96), (RGB{255, 255, 255}));
  EXPECT_EQ(pixel(92, 96, false), (RGB{0, 0, 0}));
  // B's knobs too, in the same colours.
  EXPECT_EQ(pixel(196, 96, false), (RGB{255, 255, 255}));

  editor->clearFirstResponder();
  ASSERT_FALSE(editor->isFirstResponder());
  EXPECT_EQ(pixel(96, 96), (RGB{128, 128, 128}));
  EXPECT_EQ(pixel(92, 96, false), (RGB{0, 0, 0}));
}

// The edited tree inside the editor, wholly covered by an opaque view (as a
// race screen is): the knobs and the rubber band show over it.
TEST_F(EditorUnderX, KnobsAndTheBandShowOverAViewCoveringTheScreen) {
  eval("new GuiControlProfile(Red) { opaque = true; border = 5; fillColor = \"255 0 0 255\"; borderColor = \"255 0 0 255\"; modal = true; };"
       "new GuiControl(Covered) { profile = Plain; position = \"16 16\"; extent = \"600 440\";"
       "  new GuiControl(Cover) { profile = Red; extent = \"600 440\"; };"
       "  new GuiControl(Text) { profile = Plain; position = \"100 100\"; extent = \"40 30\"; };"
       "};"
       "Editor.add(Covered); Editor.setRoot(Covered); Editor.select(Text);");
  editor->setFirstResponder();
  // Text's top-left knob is centred on (112, 112), its outline's left column x 108.
  EXPECT_EQ(pixel(112, 112), (RGB{0, 0, 0}));
  EXPECT_EQ(pixel(108, 112, false), (RGB{255, 255, 255}));
  EXPECT_EQ(pixel(300, 300, false), (RGB{255, 0, 0})) << "the cover itself";

  // A band from the margin: its right edge runs over the cover.
  GuiEvent at;
  at.mousePoint = Point2I(5, 5);
  editor->onMouseDown(at);
  ASSERT_EQ(editor->getMouseMode(), GuiEditCtrl::RubberBand);
  at.mousePoint = Point2I(300, 300);
  editor->onMouseDragged(at);
  EXPECT_EQ(pixel(300, 200), (RGB{255, 255, 255}));
  EXPECT_EQ(pixel(200, 300, false), (RGB{255, 255, 255}));
  editor->onMouseUp(at);
}

// Five outlines from 5 pixels outside the add set inwards, alpha 160 to 200.
TEST_F(EditorUnderX, TheAddSetFrameIsFiveBlendedOutlines) {
  editor->setCurrentAddSet(ctrl("Holder"));
  const int alphas[] = {160, 170, 180, 190, 200};
  pixel(0, 0);
  for (int i = 0; i < 5; i++) {
    const RGB got = pixel(295 + i, 300, false);
    EXPECT_TRUE(near(got, overBlack(50, 101, 152, alphas[i])))
        << "column " << 295 + i << ": " << got[0] << " " << got[1] << " " << got[2];
  }
  EXPECT_EQ(pixel(300, 300, false), (RGB{0, 0, 0})) << "nothing inside the frame";
}

// An add set whose global position saturates (130 levels each 2^24 pixels
// up and left, past the S32 range) still gets its frame, held inside the
// coordinate range as the knobs are: nothing of it lands on the screen and
// the sanitizer build sees no overflow.
TEST_F(EditorUnderX, TheAddSetFrameFarOutsideTheCoordinateRange) {
  GuiControl* parent = ctrl("Root");  // at 0 0 in a screen at 0 0
  for (int i = 0; i < 130; i++) {
    auto* level = new GuiControl;
    level->setControlProfile(parent->getControlProfile());
    ASSERT_TRUE(level->registerObject());
    parent->addObject(level);
    level->resize(Point2I(-16777216, -16777216), Point2I(40, 30));
    parent = level;
  }
  ASSERT_EQ(parent->localToGlobalCoord(Point2I(0, 0)), Point2I(INT_MIN, INT_MIN));
  editor->setCurrentAddSet(parent);
  ASSERT_EQ(editor->getCurrentAddSet(), parent);
  editor->select(parent);
  pixel(0, 0);
  for (S32 y : {0, 240, 479})
    for (S32 x : {0, 320, 639}) EXPECT_EQ(pixel(x, y, false), (RGB{0, 0, 0})) << x << "," << y;
}

// With a grid of 8, a press on the selected control starts a move: dots every
// 8 pixels over the add set until the release.
TEST_F(EditorUnderX, GridDotsShowWhileMoving) {
  editor->select(ctrl("A"));
  editor->setSnapToGrid(8);
  auto dotNear = [&](S32 x, S32 y) {
    for (S32 dy = -1; dy <= 1; dy++)
      for (S32 dx = -1; dx <= 1; dx++)
        if (near(pixel(x + dx, y + dy, false), overBlack(50, 50, 254, 200), 3)) return true;
    return false;
  };
  pixel(0, 0);
  EXPECT_FALSE(dotNear(40, 40)) << "no dots before the move";

  GuiEvent press;
  press.mousePoint = Point2I(110, 110);
  editor->onMouseDown(press);
  ASSERT_EQ(editor->getMouseMode(), GuiEditCtrl::Moving);
  pixel(0, 0);
  EXPECT_TRUE(dotNear(40, 40));
  EXPECT_TRUE(dotNear(400, 320));
  EXPECT_EQ(pixel(44, 44, false), (RGB{0, 0, 0})) << "between the dots";

  editor->onMouseUp(press);
  pixel(0, 0);
  EXPECT_FALSE(dotNear(40, 40)) << "no dots after the release";
}

}  // namespace guiEditCtrlXvfbTest
