// The canvas in a real window on the test's own X server (tests/gui/canvas/
// Tests.cmake runs each case on a fresh Xvfb): "createCanvas", colours read
// back from the back buffer, xdotool clicks, keys and resizes through the
// real event pump and the application object, and the example game run by
// the real skidlark. Without a display the cases skip.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "canvasTestUtil.h"
#include "game/gameSteps.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformVideo.h"
#include "platform/testClock.h"
#include "platformLinux/fontTestUtil.h"
#include "platformLinux/linuxEvents.h"
#include "platformLinux/linuxInput.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/glBinding.h"
#include "skidlarkUnderX.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "canvasUnderX.h"
#include <SDL2/SDL_syswm.h>

using namespace corvex::test;

namespace {

TEST_F(CanvasUnderX, CreateCanvasOpensTheWindowWithItsTitle) {
  std::string name;
  ASSERT_EQ(runCommand("xdotool getwindowname " + xid, &name), 0);
  EXPECT_EQ(name, "Canvas X Test\n");
  EXPECT_EQ(Sim::findObject("Canvas"), canvas);
  EXPECT_TRUE(canvas->isAwake());
  S32 w = 0, h = 0;
  Platform::getWindowSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);

  // One canvas only.
  capture.clear();
  EXPECT_EQ(callGlobal("createCanvas", "Second"), "0");
  EXPECT_EQ(linesWith("canvas has already been instantiated").size(), 1u);
  EXPECT_EQ(Canvas, canvas);

  eval("setCanvasTitle(\"Renamed Canvas\");");
  pumpFor(100);
  name.clear();
  ASSERT_EQ(runCommand("xdotool getwindowname " + xid, &name), 0);
  EXPECT_EQ(name, "Renamed Canvas\n");
}

TEST_F(CanvasUnderX, FillColoursReadBackWhereEachIsDrawn) {
  // Without a profile the canvas clears to opaque black.
  EXPECT_EQ(pixel(5, 5), (RGB{0, 0, 0}));

  eval("new GuiControlProfile(CanvasFill) { fillColor = \"200 40 40 255\"; };"
       "new GuiControlProfile(Clear) { modal = false; };"
       "new GuiControlProfile(Panel) { border = 5; fillColor = \"30 200 60 255\"; borderColor = \"30 200 60 255\"; };"
       "new GuiControlProfile(DialogPanel) { border = 5; fillColor = \"40 60 220 255\"; borderColor = \"40 60 220 255\"; };"
       "Canvas.setProfile(CanvasFill);"
       "new GuiControl(Screen) { profile = Clear; extent = \"640 480\";"
       "  new GuiControl(ScreenPanel) { profile = Panel; position = \"100 100\"; extent = \"200 100\"; }; };"
       "new GuiControl(Dialog) { profile = Clear; extent = \"640 480\";"
       "  new GuiControl(DialogBox) { profile = DialogPanel; position = \"250 150\"; extent = \"100 100\"; }; };"
       "Canvas.setContent(Screen);"
       "Canvas.setCursorPos(600, 400);");
  // The content draws nothing itself: the canvas's colour shows around its
  // panel.
  EXPECT_EQ(pixel(5, 5), (RGB{200, 40, 40}));
  EXPECT_EQ(pixel(150, 150), (RGB{30, 200, 60}));
  // No cursor anywhere: a red 2 x 2 square marks the cursor.
  EXPECT_EQ(pixel(600, 400, false), (RGB{255, 0, 0}));
  EXPECT_EQ(pixel(601, 401, false), (RGB{255, 0, 0}));
  EXPECT_EQ(pixel(602, 400, false), (RGB{200, 40, 40}));

  // A dialog pushed above the content draws above it.
  eval("Canvas.pushDialog(Dialog, 1);");
  EXPECT_EQ(pixel(275, 175), (RGB{40, 60, 220}));
  EXPECT_EQ(pixel(150, 150, false), (RGB{30, 200, 60}));
  EXPECT_EQ(pixel(320, 220, false), (RGB{40, 60, 220}));
  eval("Canvas.popDialog(Dialog);");
  EXPECT_EQ(pixel(275, 175), (RGB{30, 200, 60}));

  // A content control with a fill covers the canvas's colour.
  eval("new GuiControlProfile(ScreenFill) { border = 5; fillColor = \"220 200 30 255\"; borderColor = \"220 200 30 255\"; };"
       "Screen.setProfile(ScreenFill);");
  EXPECT_EQ(pixel(5, 5), (RGB{220, 200, 30}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CanvasUnderX, TooltipsWaitTheHoverTimeUnlessOneJustVanished) {
  PinnedFonts fonts;
  ScopedTestClock clock;
  clock.clock.advanceMs(100000);
  eval("new GuiControlProfile(Tip) { modal = true; fontType = \"DejaVu Sans\"; fontSize = 14;"
       "  fillColor = \"250 250 0 255\"; borderColor = \"0 0 250 255\"; fontColor = \"0 0 0\"; };"
       "new GuiControl(Screen) { profile = Tip; extent = \"640 480\";"
       "  new GuiControl(Alpha) { profile = Tip; position = \"0 0\"; extent = \"100 100\";"
       "    tooltip = \"Alpha\"; hovertime = 500; };"
       "  new GuiControl(Beta) { profile = Tip; position = \"100 0\"; extent = \"100 100\";"
       "    tooltip = \"Beta\"; hovertime = 500; }; };"
       "Canvas.setContent(Screen);");
  const RGB yellow{250, 250, 0};
  MouseMoveEvent move;
  move.xPos = 50;
  move.yPos = 50;
  canvas->processMouseMoveEvent(move);
  // The box would sit 22 pixels below the cursor.
  EXPECT_NE(pixel(51, 73), yellow);
  clock.clock.advanceMs(499);
  EXPECT_NE(pixel(51, 73), yellow);
  clock.clock.advanceMs(1);
  EXPECT_EQ(pixel(51, 73), yellow);
  EXPECT_TRUE(canvas->isTooltipShowing());

  // Onto the next control: the tooltip that just vanished lets the next one
  // show at once.
  move.xPos = 150;
  canvas->processMouseMoveEvent(move);
  clock.clock.advanceMs(16);
  EXPECT_NE(pixel(51, 73), yellow);
  clock.clock.advanceMs(16);
  EXPECT_EQ(pixel(151, 73), yellow);
}

TEST_F(CanvasUnderX, ClicksAndKeysReachTheirControls) {
  GuiControlProfile* modal = profile("ModalProfile", true);
  GuiControlProfile* field = profile("FieldProfile", true, true, true);
  GuiControl* form = screen("Form", profile("ClearProfile", false));
  ProbeCtrl* one = probe("one", field, RectI(20, 20, 100, 40), form);
  ProbeCtrl* two = probe("two", field, RectI(20, 100, 100, 40), form);
  probe("pad", modal, RectI(300, 200, 100, 100), form);
  one->takenKeys = "a";
  eval("new GuiControl(Saver) { profile = ModalProfile; position = \"500 400\"; extent = \"20 20\";"
       "  accelerator = \"ctrl o\"; command = \"$savedByKey++;\"; };"
       "Form.add(Saver); Saver.setActive(true);"
       "new ActionMap(CanvasTestMap);"
       "CanvasTestMap.bindCmd(keyboard, \"x\", \"$xFromMap++;\", \"\");"
       "CanvasTestMap.push();");
  canvas->setContentControl(form);
  ASSERT_TRUE(focus());
  probeLog().clear();

  // A double click on the control under the cursor.
  ASSERT_TRUE(xdo("mousemove --window " + xid + " 350 250 click --repeat 2 --delay 50 1"));
  EXPECT_TRUE(pumpUntil([&] { return logHas("pad down 2 350,250") && logHas("pad up 350,250"); }))
      << testing::PrintToString(probeLog());
  EXPECT_TRUE(logHas("pad down 1 350,250"));
  EXPECT_EQ(canvas->getMouseControl(), Sim::findObject("pad"));

  // Keys go to the focused control; Tab moves the focus.
  one->setFirstResponder();
  ASSERT_EQ(canvas->getFirstResponder(), one);
  probeLog().clear();
  ASSERT_TRUE(xdo("key --window " + xid + " --delay 30 a Tab"));
  EXPECT_TRUE(pumpUntil([&] { return canvas->getFirstResponder() == two; }));
  EXPECT_TRUE(logHas("one key a"));

  // A key nobody in the GUI takes reaches the action map's binding, after
  // passing the focused control.
  ASSERT_TRUE(xdo("key --window " + xid + " x"));
  EXPECT_TRUE(pumpUntil([] { return Con::getIntVariable("$xFromMap") == 1; }));
  EXPECT_TRUE(logHas("two key x"));

  // An accelerator runs its control's command instead.
  ASSERT_TRUE(xdo("key --window " + xid + " ctrl+o"));
  EXPECT_TRUE(pumpUntil([] { return Con::getIntVariable("$savedByKey") == 1; }));
  EXPECT_EQ(Con::getIntVariable("$xFromMap"), 1);

  // Shift+Tab goes back, and the control it leaves hears that it lost the
  // focus twice: once from the switch, once more from the backward step.
  ASSERT_EQ(canvas->getFirstResponder(), two);
  probeLog().clear();
  ASSERT_TRUE(xdo("key --window " + xid + " shift+Tab"));
  EXPECT_TRUE(pumpUntil([&] { return canvas->getFirstResponder() == one; }));
  const std::vector<std::string>& log = probeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "two lose"), 2) << testing::PrintToString(log);
  EXPECT_EQ(std::count(log.begin(), log.end(), "one lose"), 0) << testing::PrintToString(log);
}

TEST_F(CanvasUnderX, ResizedWindowResizesTheContentBySizingRules) {
  eval("new GuiControlProfile(Clear) { modal = false; };"
       "new GuiControlProfile(Panel) { border = 5; fillColor = \"30 200 60 255\"; borderColor = \"30 200 60 255\"; };"
       "new GuiControl(Screen) { profile = Clear; extent = \"640 480\";"
       "  new GuiControl(Banner) { profile = Panel; horizSizing = \"width\"; position = \"10 10\"; extent = \"620 40\"; };"
       "  new GuiControl(Middle) { profile = Panel; horizSizing = \"center\"; vertSizing = \"center\";"
       "    position = \"270 190\"; extent = \"100 100\"; };"
       "  new GuiControl(Footer) { profile = Panel; horizSizing = \"relative\"; vertSizing = \"top\";"
       "    position = \"320 440\"; extent = \"320 40\"; }; };"
       "Canvas.setContent(Screen);"
       // The pointer rests on the window's middle, where the cursor would hide the panel.
       "Canvas.hideCursor();");
  EXPECT_EQ(pixel(320, 240), (RGB{30, 200, 60}));

  ASSERT_TRUE(xdo("windowsize --sync " + xid + " 800 600"));
  ASSERT_TRUE(pumpUntil([] {
    S32 w = 0, h = 0;
    Platform::getWindowSize(w, h);
    return w == 800 && h == 600;
  }));
  // The next frame fits the canvas and its content to the window.
  EXPECT_EQ(pixel(400, 300), (RGB{30, 200, 60}));
  EXPECT_EQ(pixel(330, 240, false), (RGB{0, 0, 0}));  // the old centre's edge
  auto bounds = [](const char* name) {
    return static_cast<GuiControl*>(Sim::findObject(name))->getBounds();
  };
  EXPECT_EQ(canvas->getBounds(), RectI(0, 0, 800, 600));
  EXPECT_EQ(bounds("Screen"), RectI(0, 0, 800, 600));
  EXPECT_EQ(bounds("Banner"), RectI(10, 10, 780, 40));
  EXPECT_EQ(bounds("Middle"), RectI(350, 250, 100, 100));
  EXPECT_EQ(bounds("Footer"), RectI(400, 560, 400, 40));
}

// The example game, run by the real program on its own script tree.
TEST(CanvasProgram, ExampleGameShowsItsScreenAndQuitsOnEscape) {
  CANVAS_NEEDS_DISPLAY();
  SkidlarkUnderX game(CORVEX_SOURCE_DIR "/demo");
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("The first screen is up.")) << game.output();
  ASSERT_NE(game.findWindow("Skidlark HD"), "") << game.output();
  // The background (the canvas's colour) and the menu panel in the middle.
  EXPECT_TRUE(game.waitForPixel(5, 5, "#182858")) << game.pixel(5, 5);
  EXPECT_TRUE(game.waitForPixel(400, 215, "#2C4896")) << game.pixel(400, 215);
  // The scene strip: the kart's body over the road, whose kerb scrolls by
  // in red and white.
  EXPECT_TRUE(game.waitForPixel(400, 480, "#DC3232")) << game.pixel(400, 480);
  EXPECT_TRUE(game.waitForPixel(5, 500, "#464A52")) << game.pixel(5, 500);
  EXPECT_TRUE(game.waitForPixel(50, 425, "#C82828")) << game.pixel(50, 425);
  EXPECT_TRUE(game.waitForPixel(50, 425, "#F0F0F0")) << game.pixel(50, 425);

  // The panel stays in the middle of a larger window (one that still fits
  // the 1024 x 768 screen, so that all of it can be grabbed).
  ASSERT_TRUE(game.xdo("windowsize --sync " + game.window() + " 900 650"));
  EXPECT_TRUE(game.waitForPixel(600, 415, "#2C4896")) << game.pixel(600, 415);
  EXPECT_TRUE(game.waitForPixel(240, 215, "#182858")) << game.pixel(240, 215);
  EXPECT_TRUE(game.waitForPixel(895, 645, "#182858")) << game.pixel(895, 645);

  ASSERT_TRUE(game.focus());
  ASSERT_TRUE(game.xdo("key --window " + game.window() + " Escape"));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();
  EXPECT_NE(game.output().find("Goodbye."), std::string::npos) << game.output();
}

// A chain of 100,000 nested controls set as content: waking it, drawing it
// and Tab searches through it neither exhaust the stack nor stall; the walks
// that stay recursive stop at their depth limit with a console line, and Tab
// still moves the focus to the controls around the chain.
TEST(CanvasProgram, DeepTreeTakesContentAndTab) {
  CANVAS_NEEDS_DISPLAY();
  SkidlarkUnderX game(CORVEX_SOURCE_DIR "/tests/fixtures/deepGui");
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("The deep screen is up.", 120000)) << game.output();
  EXPECT_NE(game.output().find("deep control awake: 1"), std::string::npos) << game.output();
  EXPECT_NE(game.output().find("GuiControl::renderChildControls - controls nested deeper than 1000 levels"),
            std::string::npos);
  ASSERT_NE(game.findWindow("Deep Tree"), "") << game.output();
  ASSERT_TRUE(game.focus());
  ASSERT_TRUE(game.xdo("key --window " + game.window() + " Tab"));
  ASSERT_TRUE(game.waitFor("FirstStop has the focus")) << game.output();
  ASSERT_TRUE(game.xdo("key --window " + game.window() + " Tab"));
  EXPECT_EQ(game.waitForExit(60000), 0) << game.output();
  EXPECT_NE(game.output().find("LastStop has the focus"), std::string::npos) << game.output();
  EXPECT_NE(game.output().find("GuiControl::findNextTabable - controls nested deeper than 1000 levels"),
            std::string::npos);
  EXPECT_NE(game.output().find("Goodbye."), std::string::npos);
}

}  // namespace
