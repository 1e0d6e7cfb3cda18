// The animation controller and animated sprites on a real GL context (image
// maps need one): a table of the controller's edge cases, its start rules,
// refused plays, sprites cloned and left without their data block, and one
// sprite run at 7, 16 and 50 ms per time event giving the same ticks. Each
// case runs on its own Xvfb server (tests/C2D/Tests.cmake); without a
// display they skip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "C2D/sprites/c2dAnimatedSprite.h"
#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/sprites/c2dAnimationDatablock.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "console/simManager.h"
#include "core/iTickable.h"
#include "core/resManager.h"
#include "game/gameFakes.h"
#include "game/gameSteps.h"
#include "gui/core/guiCanvas.h"
#include "platform/platformInput.h"
#include "platformLinux/linuxInput.h"
#include "math/mRandom.h"
#include "C2D/pictureWindowFixture.h"
#include "platform/platformFile.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

namespace c2dAnimationX11Test {

// ImageMagick's command for sheet.png in the folder: ten 16 x 16 cells in a
// row, cell n of red 20 + 20n.
std::string sheetCommand(const std::string& folder) {
  std::string cmd = "convert";
  for (int n = 0; n < 10; ++n) cmd += " -size 16x16 xc:'rgb(" + std::to_string(20 + 20 * n) + ",100,100)'";
  return cmd + " +append +repage -alpha set '" + folder + "/sheet.png'";
}

// A window, the resource and texture managers and a ten-frame image map
// "Sheet" (16 x 16 cells of their own colour) with "Four", its first four.
struct GLStage : corvex::test::PictureStage {
  ITickable::TickState tickState;
  ITickable::TickState* savedTicks = nullptr;

  bool open() {
    if (!std::getenv("DISPLAY")) return false;
    Sim::shutdown();
    Sim::init();
    savedTicks = ITickable::setTickState(&tickState);
    enterFolder("animationx11");
    startManagers();
    Platform::initWindow(640, 480, "Animation Test");
    if (corvex::test::runCommand(sheetCommand(root)) != 0) return false;
    ResourceManager->addPath(root.c_str());
    Con::evaluate(
        "datablock c2dImageMapDatablock(Sheet) { imageName = \"sheet\"; imageMode = CELL; cellWidth = 16; "
        "cellHeight = 16; };"
        "datablock c2dImageMapDatablock(Four : Sheet) { cellCountX = 4; };");
    return isGLContextCurrent();
  }

  void close() {
    if (root.empty()) return;
    Sim::shutdown();
    Sim::init();
    ITickable::setTickState(savedTicks);
    stopVideo();
    leaveFolder();
    root.clear();
  }
};

template <typename T>
T* find(const char* name) {
  T* object = nullptr;
  Sim::findObject(name, object);
  return object;
}

// Declares an animation data block over "Four" (or another map) with the fields given.
c2dAnimationDatablock* animation(const char* name, const std::string& fields, const char* map = "Four") {
  const std::string text = std::string("datablock c2dAnimationDatablock(") + name + ") { imageMap = " + map +
                           "; animationTime = 1; " + fields + " };";
  Con::evaluate(text.c_str());
  return find<c2dAnimationDatablock>(name);
}

struct C2DAnimationX11 : ::testing::Test {
  corvex::test::ConsoleCapture capture;
  GLStage stage;

  void SetUp() override {
    if (!stage.open()) {
      if (std::getenv("CORVEX_REQUIRE_DISPLAY")) FAIL() << "no X display and GL context";
      GTEST_SKIP() << "needs an X display";
    }
  }
  void TearDown() override { stage.close(); }

  size_t linesWith(const std::string& text) const {
    size_t n = 0;
    for (const std::string& l : capture.lines())
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
};

// The image-map frame a controller shows, told by its place on the page.
bool shows(const c2dAnimationController& c, const char* mapName, U32 frame) {
  const PixelArea& want = find<c2dImageMapDatablock>(mapName)->getFramePixelArea(frame);
  const PixelArea& got = c.getFramePixelArea();
  return want.x == got.x && want.y == got.y && want.width == got.width && want.height == got.height;
}

TEST_F(C2DAnimationX11, ControllerEdgeCases) {
  struct Case {
    const char* label;
    const char* fields;
    const char* map;
    std::vector<F32> steps;
    S32 index;           // frame-list index after the steps
    U32 frame;           // image-map frame shown
    F32 time;
    bool finished;
    bool forward;        // the data block's ping-pong direction afterwards
  };
  const F32 inf = std::numeric_limits<F32>::infinity();
  const F32 nan = std::numeric_limits<F32>::quiet_NaN();
  const std::vector<Case> cases = {
      {"cycling, 0.3 s", "", "Four", {0.3f}, 1, 1, 0.3f, false, true},
      {"cycling, 1.1 s", "", "Four", {0.3f, 0.8f}, 0, 0, 1.1f, false, true},
      {"cycling, many small steps", "", "Four", std::vector<F32>(44, 0.025f), 0, 0, 1.1f, false, true},
      {"not cycling, 1 s", "animationCycle = false;", "Four", {1.0f}, 3, 3, 0.875f, true, true},
      {"not cycling, in two halves", "animationCycle = false;", "Four", {0.5f, 0.5f}, 3, 3, 0.875f, true, true},
      {"not cycling, just short", "animationCycle = false;", "Four", {0.99f}, 3, 3, 0.99f, false, true},
      {"ping-pong climbing", "pingPong = true;", "Four", {0.3f, 0.3f}, 2, 2, 0.6f, false, true},
      {"ping-pong turning at the end", "pingPong = true;", "Four", {0.6f, 0.6f}, 3, 3, 1.0f, false, false},
      {"ping-pong coming back", "pingPong = true;", "Four", {0.6f, 0.6f, 0.3f}, 2, 2, 0.7f, false, false},
      {"ping-pong back through 0", "pingPong = true;", "Four", {1.0f, 0.9f, 0.2f}, 0, 0, 0.0f, false, true},
      {"ping-pong a frame and more below 0", "pingPong = true;", "Four", {0.7f, 0.7f, 0.7f, 0.7f}, 0, 0, 0.0f,
       false, true},
      {"ping-pong up again", "pingPong = true;", "Four", {0.7f, 0.7f, 0.7f, 0.7f, 0.3f}, 1, 1, 0.3f, false, true},
      {"frame list 0 5 99", "animationFrames = \"0 5 99\";", "Sheet", {0.6f}, 1, 5, 0.6f, false, true},
      {"frame list 3 3 3", "animationFrames = \"3 3 3\";", "Sheet", {0.7f}, 2, 3, 0.7f, false, true},
      {"an endless step is no step", "", "Four", {0.3f, inf}, 1, 1, 0.3f, false, true},
      {"an undefined step is no step", "", "Four", {0.3f, nan}, 1, 1, 0.3f, false, true},
      {"ping-pong with an endless step", "pingPong = true;", "Four", {0.3f, -inf}, 1, 1, 0.3f, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "Case" + std::to_string(n++);
    c2dAnimationDatablock* db = animation(name.c_str(), c.fields, c.map);
    ASSERT_NE(db, nullptr);
    c2dAnimationController controller;
    ASSERT_TRUE(controller.playAnimation(name.c_str(), false, -1, false));
    for (F32 step : c.steps) controller.updateAnimation(step);
    EXPECT_EQ(controller.getFrameIndex(), c.index);
    EXPECT_TRUE(shows(controller, c.map, c.frame));
    EXPECT_NEAR(controller.getTime(), c.time, 1e-4f);
    EXPECT_EQ(controller.getFinished(), c.finished);
    EXPECT_EQ(db->getPlayForward(), c.forward);
    EXPECT_FALSE(controller.getFrameTexture().isNull());
  }
  EXPECT_EQ(linesWith("Invalid Frame#"), 0u);
}

TEST_F(C2DAnimationX11, PauseHoldsOnlyAnimationsWithoutPingPong) {
  animation("Plain", "");
  animation("Bouncy", "pingPong = true;");
  c2dAnimationController plain, bouncy;
  ASSERT_TRUE(plain.playAnimation("Plain", false, -1, false));
  ASSERT_TRUE(bouncy.playAnimation("Bouncy", false, -1, false));
  plain.setPaused(true);
  bouncy.setPaused(true);
  EXPECT_FALSE(plain.updateAnimation(0.3f));
  EXPECT_TRUE(bouncy.updateAnimation(0.3f));
  EXPECT_EQ(plain.getTime(), 0.0f);
  EXPECT_NEAR(bouncy.getTime(), 0.3f, 1e-6f);
}

// A list rebuilt shorter under a playing controller shows its last entry;
// a failed recompile of the image map stops the controller until it compiles.
TEST_F(C2DAnimationX11, ListsAndMapsChangingUnderAPlay) {
  c2dAnimationDatablock* db = animation("Long", "", "Sheet");
  c2dAnimationController c;
  ASSERT_TRUE(c.playAnimation("Long", false, -1, false));
  c.setAnimationFrame(8);
  EXPECT_TRUE(shows(c, "Sheet", 8));
  Con::evaluate("Long.animationFrames = \"6 7\"; Long.calculateAnimation();");
  ASSERT_EQ(db->getFrameList().size(), 2u);
  c.updateAnimation(0.05f);
  EXPECT_EQ(c.getFrameIndex(), 8);
  EXPECT_TRUE(shows(c, "Sheet", 7));

  Con::evaluate("Sheet.imageName = \"missing\"; Sheet.compile();");
  EXPECT_FALSE(c.isValidForDrawing());
  const F32 before = c.getTime();
  EXPECT_FALSE(c.updateAnimation(0.5f));
  EXPECT_EQ(c.getTime(), before);
  Con::evaluate("Sheet.imageName = \"sheet\"; Sheet.compile();");
  EXPECT_TRUE(c.isValidForDrawing());
  c.updateAnimation(0.05f);
  EXPECT_GT(c.getTime(), before);
}

TEST_F(C2DAnimationX11, StartRulesAndRefusedPlays) {
  animation("First", "");
  animation("Second", "animationTime = 2; animationCycle = false;");
  animation("Late", "startFrame = 7;");
  animation("Shuffled", "randomStart = true;", "Sheet");
  // A pass of no time or of an endless one is refused with the data block.
  for (const char* time : {"0", "-1", "1e39"}) {
    const std::string fields = std::string("animationTime = ") + time + ";";
    EXPECT_EQ(animation("Timeless", fields), nullptr) << time;
  }
  EXPECT_EQ(linesWith("for animation (Timeless); it must be a number above zero!"), 3u);

  c2dAnimationController c;
  EXPECT_TRUE(c.getFinished());
  EXPECT_FALSE(c.isValidForDrawing());
  EXPECT_FALSE(c.updateAnimation(1.0f));

  // Merge time: half of First starts Second at half of its own 2 s; its end
  // plays First again by First's rules, within the same update.
  ASSERT_TRUE(c.playAnimation("First", false, -1, false));
  c.updateAnimation(0.5f);
  ASSERT_TRUE(c.playAnimation("Second", true, -1, true));
  EXPECT_NEAR(c.getTime(), 1.0f, 1e-6f);
  EXPECT_STREQ(c.getLastAnimationName(), "First");
  EXPECT_EQ(c.getFrameIndex(), 2);
  c.updateAnimation(1.0f);
  EXPECT_FALSE(c.getFinished());
  EXPECT_STREQ(c.getAnimationName(), "First");
  EXPECT_EQ(c.getTime(), 0.0f);
  EXPECT_EQ(c.getFrameIndex(), 0);

  // A refused play changes nothing.
  c.updateAnimation(0.6f);
  const S32 index = c.getFrameIndex();
  const F32 time = c.getTime();
  for (const char* bad : {"", "Nothing", "Sheet"}) EXPECT_FALSE(c.playAnimation(bad, true, 2, true));
  EXPECT_STREQ(c.getAnimationName(), "First");
  EXPECT_EQ(c.getFrameIndex(), index);
  EXPECT_EQ(c.getTime(), time);
  EXPECT_FALSE(c.getAutoRestore());
  EXPECT_EQ(linesWith("Invalid c2dAnimationDatablock datablock (Nothing)"), 1u);
  EXPECT_EQ(linesWith("Invalid c2dAnimationDatablock datablock (Sheet)"), 1u);

  // A given frame, then an invalid one.
  ASSERT_TRUE(c.playAnimation("First", false, 2, false));
  EXPECT_NEAR(c.getTime(), 0.5f, 1e-6f);
  ASSERT_TRUE(c.playAnimation("First", false, 4, false));
  EXPECT_EQ(c.getTime(), 0.0f);
  EXPECT_EQ(linesWith("Specified Start-Frame Invalid! (frame#4 of 3 in First)"), 1u);

  // An invalid start frame is reset on the data block, once.
  ASSERT_TRUE(c.playAnimation("Late", false, -1, false));
  EXPECT_EQ(find<c2dAnimationDatablock>("Late")->getStartFrame(), 0);
  ASSERT_TRUE(c.playAnimation("Late", false, -1, false));
  EXPECT_EQ(linesWith("Starting at frame#0! (frame#7 of 3 in Late)"), 1u);

  // setAnimationFrame: 4 of 3 is refused, 3 starts the last frame.
  c.setAnimationFrame(4);
  EXPECT_EQ(linesWith("Animation Frame-Index Invalid (frame#4 of 3 in Late)"), 1u);
  c.setAnimationFrame(3);
  EXPECT_NEAR(c.getTime(), 0.75f, 1e-6f);
  EXPECT_EQ(c.getFrameIndex(), 3);

  // The random start takes one draw of the 2D scene code's generator.
  MRandomLCG copy(MRandom::scene().getState());
  const F32 expected = copy.randF() * (0.999f * 1.0f);
  ASSERT_TRUE(c.playAnimation("Shuffled", false, -1, false));
  EXPECT_EQ(c.getTime(), expected);
  EXPECT_EQ(MRandom::scene().getState(), copy.getState());

  // A data block deleted under a play: the controller stops, then refuses.
  Con::evaluate("First.delete();");
  ASSERT_TRUE(c.playAnimation("Second", false, -1, false));
  Con::evaluate("Second.delete();");
  EXPECT_EQ(c.getDatablock(), nullptr);
  EXPECT_FALSE(c.updateAnimation(0.5f));
  c.setAnimationFrame(1);
  EXPECT_EQ(linesWith("Cannot set frame; animation is finished or is invalid!"), 1u);
}

TEST_F(C2DAnimationX11, ClonesStartTheirOwnAnimation) {
  animation("Walk", "");
  Con::evaluate("new c2dSceneGraph(Stage);"
                "function Copy::onAnimationStart(%this) { $started = $started + 1; %this.delete(); }"
                "new c2dAnimatedSprite(Original) { scenegraph = Stage; animationName = Walk; };");
  auto* original = find<c2dAnimatedSprite>("Original");
  ASSERT_NE(original, nullptr);
  original->setSpeedFactor(3.0f);
  original->setFrameChangeCallback(true);
  original->getController().updateAnimation(0.6f);
  Con::evaluate("Original.class = Copy;");
  Con::setIntVariable("$started", 0);
  c2dSceneObject* clone = original->cloneWithBehaviors();
  ASSERT_NE(clone, nullptr);
  auto* copy = dynamic_cast<c2dAnimatedSprite*>(clone);
  ASSERT_NE(copy, nullptr);
  // Its "onAnimationStart" ran and could not delete it under the copy.
  EXPECT_GE(Con::getIntVariable("$started"), 1);
  EXPECT_STREQ(copy->getController().getAnimationName(), "Walk");
  EXPECT_EQ(copy->getController().getTime(), 0.0f);
  EXPECT_EQ(copy->getSpeedFactor(), 1.0f);
  EXPECT_FALSE(copy->getFrameChangeCallback());
  copy->deleteObject();
}

//-----------------------------------------------------------------------------
// Frame-rate independence: one sprite driven through the application object's
// time events with the test clock.

struct C2DAnimationFrameRate : corvex::test::GameFixture {
  corvex::test::ConsoleCapture capture;
  GLStage stage;

  void SetUp() override {
    GameFixture::SetUp();
    if (!stage.open()) {
      if (std::getenv("CORVEX_REQUIRE_DISPLAY")) FAIL() << "no X display and GL context";
      GTEST_SKIP() << "needs an X display";
    }
    game->advanceTicks = nullptr;
  }
  void TearDown() override {
    stage.close();
    GameFixture::TearDown();
  }

  // Runs the sprite for `ticks` scene ticks at `ms` per time event; the log
  // holds each tick's frame, time and the callbacks raised in it.
  std::vector<std::string> run(U32 ms, S32 ticks) {
    Con::evaluate(
        "if (isObject(Stage)) Stage.delete();"
        "new c2dSceneGraph(Stage) { UseUpdateCallback = true; };"
        "$ticks = 0; $log = \"\";"
        "function Stage::onUpdateSceneTick(%this) { $ticks++;"
        "  $log = $log @ $ticks @ \":\" @ Runner.getAnimationFrame() @ \":\" @ Runner.getAnimationTime() @"
        "    \":\" @ Runner.getIsAnimationFinished() @ \":\" @ Spinner.getAnimationFrame() @ \":\" @"
        "    Spinner.getAnimationTime() @ \"\\n\"; }"
        "function Runner::onAnimationStart(%this) { $log = $log @ \"start \"; }"
        "function Runner::onFrameChange(%this, %f) { $log = $log @ \"change \" @ %f @ \" \"; }"
        "function Runner::onAnimationEnd(%this) { $log = $log @ \"end \"; }"
        "new c2dAnimatedSprite(Runner) { scenegraph = Stage; };"
        "Runner.setFrameChangeCallback(true); Runner.setAnimation(Once);"
        "new c2dAnimatedSprite(Spinner) { scenegraph = Stage; animationName = Spin; };"
        "Spinner.setSpeedFactor(1.5);");
    while (Con::getIntVariable("$ticks") < ticks) {
      postTime(ms);
      game->processEvents();
    }
    std::vector<std::string> lines;
    std::string log = Con::getVariable("$log");
    size_t at = 0;
    for (S32 i = 0; i < ticks; ++i) {
      const size_t end = log.find('\n', at);
      if (end == std::string::npos) break;
      lines.push_back(log.substr(at, end - at));
      at = end + 1;
    }
    Con::evaluate("Runner.delete(); Spinner.delete(); Stage.delete();");
    return lines;
  }
};

TEST_F(C2DAnimationFrameRate, SameTicksAt7And16And50Ms) {
  animation("Once", "animationCycle = false;");
  animation("Spin", "animationTime = 0.7;", "Sheet");
  const S32 ticks = 70;
  const std::vector<std::string> at16 = run(16, ticks);
  ASSERT_EQ(at16.size(), size_t(ticks));
  // The 1 s animation changes frame on ticks 16, 32 and 47, ends on 63 and
  // reports it on 64.
  EXPECT_EQ(at16[15].rfind("change 1 ", 0), 0u) << at16[15];
  EXPECT_EQ(at16[63].rfind("end ", 0), 0u) << at16[63];
  EXPECT_NE(at16[62].find(":3:0.875:1:"), std::string::npos) << at16[62];
  for (U32 ms : {7u, 50u}) {
    SCOPED_TRACE(ms);
    EXPECT_EQ(run(ms, ticks), at16);
  }
}

//-----------------------------------------------------------------------------
// On screen: a sprite filling a scene window that fills the canvas; each
// tick's frame is read back by its colour.

struct C2DAnimationOnScreen : ::testing::Test {
  corvex::test::ConsoleCapture capture;
  GLStage stage;
  bool ready = false;

  void SetUp() override {
    CANVAS_NEEDS_DISPLAY();
    Sim::shutdown();
    Sim::init();
    stage.savedTicks = ITickable::setTickState(&stage.tickState);
    GameSteps::resetDefaults();
    ASSERT_TRUE(GameSteps::getInit("textureManager")());
    ASSERT_TRUE(GameSteps::getInit("resourceManager")());
    Input::init();
    LinuxInput::loadKeyboardLayout("us");
    ready = true;
    stage.enterFolder("animationscreen");
    ResourceManager->addPath(stage.root.c_str());
    Con::setVariable("$GUI::fontCacheDirectory", "");
    Con::evaluate("function resetCanvas() {} $made = createCanvas(\"Animation On Screen\");");
    ASSERT_EQ(Con::getIntVariable("$made"), 1);
    ASSERT_NE(Canvas, nullptr);
  }
  void TearDown() override {
    if (!ready) return;
    Sim::shutdown();
    Sim::init();
    Canvas = nullptr;
    Video::destroy();
    Video::resetState();
    LinuxWindow::shutdownVideo();
    unloadOpenGLLibrary();
    Platform::setWindowCreated(false);
    Input::destroy();
    GameSteps::getShutdown("resourceManager")();
    GameSteps::getShutdown("textureManager")();
    ITickable::setTickState(stage.savedTicks);
    stage.leaveFolder();
  }

  // Draws one frame without swapping and reads the back buffer at a
  // fraction of the window's height from its top, half way across.
  std::vector<int> centre(F32 fromTop = 0.5f) {
    Canvas->renderFrame(false, false);
    S32 w = 0, h = 0;
    Platform::getWindowSize(w, h);
    GLubyte p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(w / 2, h - 1 - S32(F32(h) * fromTop), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
};

TEST_F(C2DAnimationOnScreen, EachFrameShowsOnItsTicks) {
  ASSERT_EQ(corvex::test::runCommand(sheetCommand(stage.root)), 0);
  // Ten frames of 4 ticks each (0.064 s), cycling.
  Con::evaluate(
      "datablock c2dImageMapDatablock(Sheet) { imageName = \"sheet\"; imageMode = CELL; cellWidth = 16; "
      "cellHeight = 16; };"
      "datablock c2dAnimationDatablock(Strip) { imageMap = Sheet; animationTime = 0.64; };"
      "new c2dSceneGraph(Stage);"
      "new c2dSceneWindow(View) { extent = \"640 480\"; };"
      "View.setSceneGraph(Stage); View.setCurrentCameraArea(\"-8 -8 8 8\");"
      "Canvas.setContent(View);"
      "new c2dAnimatedSprite(Flipbook) { scenegraph = Stage; Size = \"16 16\"; animationName = Strip; };");
  ASSERT_TRUE(find<c2dImageMapDatablock>("Sheet") && find<c2dImageMapDatablock>("Sheet")->getIsValid());
  ASSERT_NE(find<c2dAnimatedSprite>("Flipbook"), nullptr);
  EXPECT_EQ(centre(), (std::vector<int>{20, 100, 100}));
  // Mid-frame ticks 2, 6, 10, ... show frames 0, 1, 2, ...; the list wraps after ten.
  for (U32 tick = 1; tick <= 46; ++tick) {
    ITickable::advanceTime(ITickable::TickMs);
    if (tick % 4 != 2) continue;
    const int frame = int((tick - 2) / 4) % 10;
    SCOPED_TRACE(tick);
    EXPECT_EQ(centre(), (std::vector<int>{20 + 20 * frame, 100, 100}));
  }
  // Tilted for Mode7 the quad leans back about its position: the top edge
  // of a flat view loses it.
  const std::vector<int> shown{40, 100, 100};
  ASSERT_EQ(centre(), shown);
  EXPECT_EQ(centre(0.05f), shown);
  auto* sprite = find<c2dAnimatedSprite>("Flipbook");
  sprite->getMode7().mode7 = true;
  EXPECT_NE(centre(0.05f), shown);
  sprite->getMode7().mode7 = false;
  EXPECT_EQ(centre(0.05f), shown);
  // A sprite whose data block goes draws nothing: its last frame is gone.
  Con::evaluate("Strip.delete();");
  EXPECT_NE(centre(), (std::vector<int>{40, 100, 100}));
}

}  // namespace c2dAnimationX11Test
