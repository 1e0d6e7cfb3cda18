/*
 * Drives a scene window through its C++ methods and its script methods, and checks the camera,
 * point conversions, mouse routing, GL projection and attached controls that result. Tests create
 * a window named Win, change its camera or scene, advance whole ticks where motion is involved,
 * and then read the state back. Warnings and script echoes are read from the captured console log,
 * so tests that count messages clear it before the step they measure. Most numbers rest on the
 * default 100 x 75 window over a 100 x 75 camera area centred on the world origin, where one pixel
 * is one world unit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/iTickable.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiLimits.h"
#include "qgl/glRecorder.h"
#include "C2D/sceneSimTest.h"

namespace c2dSceneWindowTest {

using corvex::test::SceneSimTest;

class C2DSceneWindow : public SceneSimTest {
 protected:
  // The control is named Win because the scripts in these tests address it by that name. A second
  // window made in the same test would share the name, so a test that needs a fresh one deletes
  // the old one first.
  c2dSceneWindow* window(S32 width = 100, S32 height = 75) {
    auto* w = own<c2dSceneWindow>("Win");
    w->resize(Point2I(0, 0), Point2I(width, height));
    return w;
  }
};

// Expected weight of a sigmoid move at time t of a one-second move. It maps t from 0..1 to s in
// -1..1, clamped, and feeds s to a logistic curve of steepness 15. At t = 0.496, s is -0.008 and
// the weight is 1 / (e^0.12 + 1), about 0.470.
F32 sigmoidWeight(F32 t) {
  const F32 s = std::fmin(1.0f, std::fmax(-1.0f, 2.0f * (t - 0.5f)));
  return 1.0f / (std::pow(2.7182819843292236f, -15.0f * s) + 1.0f);
}

TEST_F(C2DSceneWindow, NewWindowViewZoomAndLimit) {
  c2dSceneWindow* w = window();
  c2dCameraView cam = w->getCurrentCamera();
  EXPECT_FLOAT_EQ(cam.area.point.x, -50.0f);
  EXPECT_FLOAT_EQ(cam.area.point.y, -37.5f);
  // Fills in the view fields of the camera it is given; viewMin, viewMax and scale are read from
  // that struct afterwards, not from the window.
  w->computeCameraView(cam);
  EXPECT_FLOAT_EQ(cam.viewMax.x, 50.0f);
  EXPECT_FLOAT_EQ(cam.viewMax.y, 37.5f);
  EXPECT_FLOAT_EQ(cam.scale.x, 1.0f);

  // Zoom divides the width of the view: 100 / 2 = 50, running from -25. Zero and negative zooms
  // must not divide; they give a view of width 1.
  struct Case {
    F32 zoom;
    F32 minX, width;
  } cases[] = {{2.0f, -25.0f, 50.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f}, {1.0f, -50.0f, 100.0f}};
  for (const Case& c : cases) {
    c2dCameraView v = w->getCurrentCamera();
    v.zoom = c.zoom;
    w->computeCameraView(v);
    EXPECT_FLOAT_EQ(v.view.extent.x, c.width) << c.zoom;
    // The minX of the rows with zoom 0 and -1 is a filler and is not compared.
    if (c.zoom > 0.0f) {
      EXPECT_FLOAT_EQ(v.viewMin.x, c.minX) << c.zoom;
    }
  }

  // A limit narrower than the view centres it; a wider one shifts it inside.
  w->setViewLimitOn(Point2F(0.0f, 0.0f), Point2F(40.0f, 200.0f));
  // The cases above changed copies, so the window's own camera still has zoom 1 and a 100 x 75
  // view.
  c2dCameraView v = w->getCurrentCamera();
  w->computeCameraView(v);
  // The limit is 40 wide, less than the view's 100, so the view is centred on x = 20 and starts at
  // 20 - 50 = -30. It is 200 high, more than 75, so the view -37.5..37.5 is pushed down by 37.5 to
  // 0..75.
  EXPECT_FLOAT_EQ(v.viewMin.x, -30.0f);
  EXPECT_FLOAT_EQ(v.viewMin.y, 0.0f);
  EXPECT_FLOAT_EQ(v.viewMax.y, 75.0f);
}

TEST_F(C2DSceneWindow, MovesFollowTheirCurveTickByTick) {
  for (auto mode : {c2dSceneWindow::LINEAR, c2dSceneWindow::SIGMOID}) {
    c2dSceneWindow* w = window();
    w->setCameraInterpolationMode(mode);
    // Start and target have the same size and y, and x runs from 0 to 100, so the x read back is
    // the curve's weight in percent.
    w->setCurrentCameraArea(RectF(0.0f, 0.0f, 10.0f, 10.0f));
    w->setTargetCameraArea(RectF(100.0f, 0.0f, 10.0f, 10.0f));
    w->startCameraMove(1.0f);
    ASSERT_TRUE(w->getIsCameraMoving());
    // A tick is 16 ms, so 40 ticks reach 0.64 s and stay inside the one-second move. That covers
    // both sides of the sigmoid's midpoint.
    for (U32 n = 1; n <= 40; ++n) {
      ticks(1);
      // After whole ticks the render time is the current tick time.
      const F32 t = F32(n) * ITickable::TickSec;
      // Tick 31 is t = 0.496: the linear move stands at 49.6, the sigmoid one at about 47.0.
      const F32 weight = mode == c2dSceneWindow::LINEAR ? t : sigmoidWeight(t);
      EXPECT_NEAR(w->getCurrentCamera().area.point.x, 100.0f * weight, 1e-3f) << mode << " tick " << n;
    }
    // 70 ticks in all make 1.12 s, past the end of the move; the camera must then rest on the
    // target itself.
    ticks(30);
    EXPECT_FALSE(w->getIsCameraMoving());
    EXPECT_FLOAT_EQ(w->getCurrentCamera().area.point.x, 100.0f);
    // Frees the name Win for the window of the next mode.
    w->deleteObject();
  }
  // Checks the helper itself: halfway, s is 0 and the curve gives exactly one half.
  EXPECT_FLOAT_EQ(sigmoidWeight(0.5f), 0.5f);
}

TEST_F(C2DSceneWindow, UndoHistoryKeepsTheNewest64) {
  c2dSceneWindow* w = window();
  // Each move saves the camera it starts from, so 65 moves save the initial camera and the results
  // of moves 1 to 64. With room for 64, the initial camera falls out.
  for (S32 i = 1; i <= 65; ++i) {
    w->setTargetCameraPosition(F32(i), 0.0f, 10.0f, 10.0f);
    // A move time of 0 finishes inside the call, so the new position can be read without a tick.
    w->startCameraMove(0.0f);
    EXPECT_FALSE(w->getIsCameraMoving());
    EXPECT_FLOAT_EQ(w->getCurrentCameraPosition().x, F32(i));
  }
  EXPECT_EQ(w->getCameraHistorySize(), 64u);
  // The newest entry is the camera that move 65 started from, the result of move 64.
  w->undoCameraMove(0.0f);
  EXPECT_FLOAT_EQ(w->getCurrentCameraPosition().x, 64.0f);
  for (S32 i = 0; i < 63; ++i) w->undoCameraMove(0.0f);
  // The camera before the first move was dropped: the oldest kept is move 1's result.
  EXPECT_FLOAT_EQ(w->getCurrentCameraPosition().x, 1.0f);
  // 64 undos emptied 64 entries, so an undo takes an entry out without saving the camera it
  // leaves.
  EXPECT_EQ(w->getCameraHistorySize(), 0u);
  // With nothing left to undo, the camera stays where it is.
  w->undoCameraMove(0.0f);
  EXPECT_FLOAT_EQ(w->getCurrentCameraPosition().x, 1.0f);
}

// A duration below zero must not leave the camera moving forever. The test fixes the outcome after
// 40 ticks, 0.64 s, and not how long the move takes.
TEST_F(C2DSceneWindow, NegativeMoveTimeStillEnds) {
  c2dSceneWindow* w = window();
  w->setTargetCameraPosition(50.0f, 0.0f, 10.0f, 10.0f);
  w->startCameraMove(-0.5f);
  ticks(40);
  EXPECT_FALSE(w->getIsCameraMoving());
  EXPECT_FLOAT_EQ(w->getCurrentCameraPosition().x, 50.0f);
}

TEST_F(C2DSceneWindow, ShakeFadesAndStops) {
  c2dSceneWindow* w = window();
  // Magnitude 4 over 2 seconds fades by 2 per second: after 62 ticks, 0.992 s, it is 4 - 1.984 =
  // 2.016.
  w->startCameraShake(4.0f, 2.0f);
  ticks(62);
  EXPECT_TRUE(w->getIsCameraShaking());
  EXPECT_NEAR(w->getCameraShakeMagnitude(), 4.0f - 2.0f * 62 * ITickable::TickSec, 1e-3f);
  // Now 126 ticks, 2.016 s, have passed, just over the duration.
  ticks(64);
  EXPECT_FALSE(w->getIsCameraShaking());
  // A zero magnitude with a zero time must not start a shake.
  w->startCameraShake(0.0f, 0.0f);
  EXPECT_FALSE(w->getIsCameraShaking());
}

TEST_F(C2DSceneWindow, MountedCameraRefusesPlacingAndFollows) {
  auto* scene = own<c2dSceneGraph>("Scene");
  auto* object = own<c2dSceneObject>("Kart");
  scene->addToScene(object, false);
  object->setPosition(Point2F(20.0f, 10.0f));
  c2dSceneWindow* w = window();
  w->setSceneGraph(scene);
  // Left in place, so the target area still equals the current one.
  w->mount(object, Point2F(0.0f, 0.0f), 0.0f, false);
  ASSERT_TRUE(w->getIsCameraMounted());
  // The link runs both ways: the object knows the window that follows it, as well as the window
  // knowing its mount.
  EXPECT_EQ(object->getMountedCameraWindow(), w);
  const RectF before = w->getCurrentCamera().area;

  capture.clear();
  w->setCurrentCameraArea(RectF(0.0f, 0.0f, 1.0f, 1.0f));
  w->setCurrentCameraPosition(0.0f, 0.0f, 1.0f, 1.0f);
  w->setTargetCameraArea(RectF(0.0f, 0.0f, 1.0f, 1.0f));
  w->setTargetCameraPosition(0.0f, 0.0f, 1.0f, 1.0f);
  w->undoCameraMove(0.0f);
  // One warning for each of the five calls above; the unchanged area below shows that they were
  // refused and not merely reported.
  EXPECT_EQ(linesWith("Cannot use this command when camera is mounted!").size(), 5u);
  EXPECT_FLOAT_EQ(w->getCurrentCamera().area.point.x, before.point.x);
  // A zoom-only move runs while mounted.
  w->setTargetCameraZoom(2.0f);
  w->startCameraMove(0.0f);
  EXPECT_FLOAT_EQ(w->getCurrentCamera().zoom, 2.0f);

  // Force 0 snaps the camera onto the node every tick.
  object->setPosition(Point2F(60.0f, 10.0f));
  ticks(2);
  EXPECT_NEAR(w->getCurrentCameraPosition().x, 60.0f, 1e-3f);

  // The object going away lets the camera go.
  object->deleteObject();
  EXPECT_FALSE(w->getIsCameraMounted());
  w->setCurrentCameraPosition(1.0f, 2.0f, 10.0f, 10.0f);
  EXPECT_FLOAT_EQ(w->getCurrentCameraPosition().x, 1.0f);
}

// The mount must be released on deletion even though no scene holds the object. dismount() then
// runs on a camera that has already lost its mount.
TEST_F(C2DSceneWindow, MountedObjectOutsideASceneDeletedLeavesNoDanglingMount) {
  auto* object = own<c2dSceneObject>("Loose");
  c2dSceneWindow* w = window();
  w->mount(object, Point2F(0.0f, 0.0f), 0.0f, false);
  object->deleteObject();
  w->dismount();
  EXPECT_FALSE(w->getIsCameraMounted());
  // No expectation follows: the ticks pass if the camera update does not reach for the deleted
  // object.
  ticks(2);
}

TEST_F(C2DSceneWindow, ZeroSizeWindowHasNeutralConversions) {
  // Built from script instead of window(), with minExtent lowered to zero along with the extent so
  // that the control can really have no size.
  Con::evaluate("new c2dSceneWindow(Win) { minExtent = \"0 0\"; extent = \"0 0\"; };");
  auto* w = dynamic_cast<c2dSceneWindow*>(Sim::findObject("Win"));
  ASSERT_NE(w, nullptr);
  Sim::getRootGroup()->addObject(w);
  // Without a width of 0 the checks below would test an ordinary window.
  ASSERT_EQ(w->getWidth(), 0);
  c2dCameraView cam = w->getCurrentCamera();
  w->computeCameraView(cam);
  // The scale is a ratio of view size to window size, so an unguarded division by the zero width
  // would give infinity or NaN here.
  EXPECT_TRUE(std::isfinite(cam.scale.x));
  EXPECT_EQ(call(w, "getMousePosition"), "0.000000 0.000000");
  EXPECT_EQ(call(w, "getWindowPoint", "10 10"), "0.000000 0.000000");
  EXPECT_EQ(call(w, "getIsWindowPoint", "10 10"), "0");
  // Shaking has to cope with the zero-size view too; the ticks run it without a further check.
  w->startCameraShake(3.0f, 1.0f);
  ticks(3);
}

TEST_F(C2DSceneWindow, LastSceneWindowClearsOnDelete) {
  c2dSceneWindow* w = window();
  EXPECT_EQ(c2dSceneWindow::getLastSceneWindow(), w);
  w->deleteObject();
  // The static pointer outlives the window, so it would dangle if deletion did not clear it.
  EXPECT_EQ(c2dSceneWindow::getLastSceneWindow(), nullptr);
}

TEST_F(C2DSceneWindow, SceneGoingAwayResetsItsWindows) {
  auto* scene = own<c2dSceneGraph>("Scene");
  c2dSceneWindow* w = window();
  EXPECT_EQ(call(w, "getSceneGraph"), "");
  call(w, "setSceneGraph", "Scene");
  EXPECT_EQ(call(w, "getSceneGraph"), std::to_string(scene->getId()));
  // Win exists but is a window, not a scene: the wrong kind of object gets the same warning as an
  // unknown name.
  call(w, "setSceneGraph", "Win");
  EXPECT_EQ(linesWith("c2dSceneWindow::setSceneGraph() - Couldn't find object 'Win'.").size(), 1u);
  scene->deleteObject();
  EXPECT_EQ(w->getSceneGraph(), nullptr);
}

TEST_F(C2DSceneWindow, ScriptMethodShapes) {
  c2dSceneWindow* w = window();
  // Rows run in order on one window and their state carries over. Layers 0 and 2 give mask 1 + 4 =
  // 5, with 40 skipped; groups 1 and 3 give 2 + 8 = 10; setRenderMasks with one argument then
  // replaces the layer mask and leaves 10. Corners may come in either order, and a camera position
  // is the centre: (1, 2) sized 8 x 8 spans -3..5 and -2..6.
  struct Case {
    const char* script;
    const char* expect;  // $r afterwards
  } cases[] = {
      {"Win.setCurrentCameraArea(\"0 0 10 20\"); $r = Win.getCurrentCameraArea();",
       "0.000000 0.000000 10.000000 20.000000"},
      {"Win.setCurrentCameraArea(\"10 10\", \"0 0\"); $r = Win.getCurrentCameraArea();",
       "0.000000 0.000000 10.000000 10.000000"},
      {"Win.setCurrentCameraArea(0, 0, 4, 6); $r = Win.getCurrentCameraSize();", "4.000000 6.000000"},
      {"Win.setTargetCameraArea(\"0 0\", \"10 10\"); Win.startCameraMove(0); $r = Win.getCurrentCameraSize();",
       "11.000000 11.000000"},
      {"Win.setCurrentCameraPosition(\"5 5\"); $r = Win.getCurrentCameraPosition();", "5.000000 5.000000"},
      {"Win.setCurrentCameraPosition(1, 2, 8, 8); $r = Win.getCurrentCameraArea();",
       "-3.000000 -2.000000 5.000000 6.000000"},
      {"Win.setCurrentCameraZoom(2); $r = Win.getCurrentCameraZoom();", "2"},
      {"Win.setRenderLayers(\"0 40 2\"); $r = Win.getRenderLayerMask();", "5"},
      {"Win.setRenderGroups(1, 3); $r = Win.getRenderGroupMask();", "10"},
      {"Win.setRenderMasks(7); $r = Win.getRenderLayerMask() SPC Win.getRenderGroupMask();", "7 10"},
      {"Win.setUseObjectMouseEvents(true); $r = Win.getUseObjectMouseEvents() @ Win.useObjectMouseEvents;", "11"},
      {"Win.setLockMouse(1); $r = Win.getLockMouse();", "1"},
      {"Win.setCameraInterpolationMode(linear); $r = Win.getIsCameraMoving();", "0"},
      {"$r = Win.getWindowExtents();", "0 0 100 75"},
      {"$r = Win.getDontRenderObject();", "0"},
      {"$r = $EventModifier::CTRL SPC $EventModifier::ALT SPC $EventModifier::SHIFT;", "12 48 3"},
  };
  for (const Case& c : cases) {
    Con::evaluate(c.script);
    EXPECT_EQ(std::string(Con::getVariable("$r")), c.expect) << c.script;
  }
  // The linear row above shows no result of its own in $r, so the mode it set is checked here.
  EXPECT_EQ(w->getCameraInterpolationMode(), c2dSceneWindow::LINEAR);
  EXPECT_EQ(linesWith("c2dSceneWindow::setRenderLayers() - Invalid layer specified (40); skipped!").size(), 1u);

  capture.clear();
  const char* bad[] = {
      "Win.setCurrentCameraArea(1, 2, 3);",
      "Win.setCurrentCameraArea(\"1 2\");",
      "Win.setTargetCameraArea(\"1 2 3\");",
      "Win.setCurrentCameraPosition(\"1 2 3\");",
      "Win.setViewLimitOn(1, 2, 3);",
      "Win.setMousePosition(\"1\");",
      "$r = Win.getWorldPoint(\"1\");",
      "Win.getWindowPoint(\"1 2 3\");",
      "Win.getCanvasPoint(\"1 2 3\");",
      "Win.getIsWindowPoint(\"\");",
      "Win.setRenderLayers(\"\");",
      "Win.setObjectMouseEventGroupFilter(\"\");",
      "Win.setObjectMouseEventLayerFilter(\"\");",
      "Win.setRenderGroups(\"\");",
      "Win.mount(Nothing);",
  };
  // 14 of the 15 calls fail on their argument count; the last has a valid count but names an
  // object that does not exist.
  for (const char* b : bad) Con::evaluate(b);
  EXPECT_EQ(linesWith("Invalid number of parameters!").size(), 14u);
  EXPECT_EQ(linesWith("c2dSceneWindow::mount() - Couldn't find/Invalid object 'Nothing'.").size(), 1u);
  // $r still held the last row of the table before these calls, so an empty value shows that the
  // bad getWorldPoint call returned an empty string.
  EXPECT_STREQ(Con::getVariable("$r"), "");
  // The mask is still 7 from the table: the empty layer list was rejected before the old mask was
  // cleared.
  EXPECT_EQ(w->getRenderLayerMask(), 7u);
}

TEST_F(C2DSceneWindow, WindowAndWorldPoints) {
  // 200 x 150 pixels over 100 x 75 units, so two pixels make one unit and window point (20, 10) is
  // world point (10, 5).
  c2dSceneWindow* w = window(200, 150);
  call(w, "setCurrentCameraArea", "0 0 100 75");
  // The view is computed with each conversion's caller; force it like a render does.
  EXPECT_EQ(call(w, "getMousePosition"), "0.000000 0.000000");
  EXPECT_EQ(call(w, "getWorldPoint", "20", "10"), "10.000000 5.000000");
  EXPECT_EQ(call(w, "getWindowPoint", "10 5"), "20.000000 10.000000");
  EXPECT_EQ(call(w, "getIsWindowPoint", "0 0"), "1");
  // World x = 100 lands on pixel 200, one past the last column 199: the right edge does not belong
  // to the window.
  EXPECT_EQ(call(w, "getIsWindowPoint", "100 0"), "0");
  // Converting a float beyond the integer range is undefined in C++, so huge coordinates are
  // clamped to the 32-bit limits first.
  EXPECT_EQ(call(w, "getCanvasPoint", "1e30 -1e30"), "2147483647 -2147483648");
}

TEST_F(C2DSceneWindow, DebugBannerShapes) {
  c2dSceneWindow* w = window();
  call(w, "setDebugBanner", "NoSuchFace/..", "12");
  EXPECT_EQ(linesWith("c2dSceneWindow::setDebugFont() - Invalid font selected!").size(), 1u);
  // Colours can be given as one string each, text first and banner second, with alpha as the
  // fourth element.
  call(w, "setDebugBanner", "Lucida Console", "12", "1 0 0", "0 1 0 0.5");
  EXPECT_FLOAT_EQ(w->getDebugTextColour().red, 1.0f);
  EXPECT_FLOAT_EQ(w->getDebugBannerColour().alpha, 0.5f);
  // The same two colours as eight separate numbers: the first four are the text, the last four the
  // banner.
  call(w, "setDebugBanner", "Lucida Console", "12", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8");
  EXPECT_FLOAT_EQ(w->getDebugTextColour().alpha, 0.4f);
  EXPECT_FLOAT_EQ(w->getDebugBannerColour().red, 0.5f);
  EXPECT_FLOAT_EQ(w->getDebugBannerColour().alpha, 0.8f);
  capture.clear();
  call(w, "setDebugBanner", "Lucida Console", "12", "1 0 0");
  EXPECT_EQ(linesWith("Invalid debug banner colour specified; Must be at least three elements! (1 0 0)").size(), 1u);
  call(w, "setDebugBanner", "Lucida Console", "12", "1", "0");
  EXPECT_EQ(linesWith("Invalid debug text colour specified; Must be at least three elements! (1)").size(), 1u);
  // The banner alpha is still 0.8 from the eight-number call, so the failed calls left it alone.
  EXPECT_FLOAT_EQ(w->getDebugBannerColour().alpha, 0.8f);
}

// Builds a mouse event at a window pixel. The modifier 4 and click count 2 are there to be
// recognised in the echoes, as in "Win moved 4 ... 2".
GuiEvent at(S32 x, S32 y) {
  GuiEvent event;
  event.mousePoint.set(x, y);
  event.modifier = 4;
  event.mouseClickCount = 2;
  return event;
}

// Window 100 x 75 over the world (-50, -37.5)..(50, 37.5): one pixel, one unit.
TEST_F(C2DSceneWindow, MouseRoutingEnterLeaveAndLockedObjects) {
  // A covers world x -5..5 and B 15..25. Deaf lies exactly where B does but without
  // UseMouseEvents, so a "Deaf moved" in the log would mean that the flag was ignored.
  Con::evaluate(
      "new c2dSceneGraph(Scene);"
      "new c2dSceneObject(A) { scenegraph = Scene; UseMouseEvents = true; Size = \"10 10\"; Position = \"0 0\"; };"
      "new c2dSceneObject(B) { scenegraph = Scene; UseMouseEvents = true; Size = \"10 10\"; Position = \"20 0\"; };"
      "new c2dSceneObject(Deaf) { scenegraph = Scene; Size = \"10 10\"; Position = \"20 0\"; };"
      "function Win::onTouchMoved(%w, %m, %p, %c) { echo(\"Win moved \" @ %m @ \" \" @ %p @ \" \" @ %c); }"
      "function Win::onTouchDown(%w, %m, %p, %c) { echo(\"Win down \" @ %p); }"
      "function Win::onMouseEnter(%w, %m, %p, %c) { echo(\"Win enter\"); }"
      "function A::onTouchMoved(%o, %t, %p, %c) { echo(\"A moved \" @ %p @ \" \" @ %c); }"
      "function A::onTouchDown(%o, %t, %p, %c) { echo(\"A down\"); }"
      "function A::onMouseEnter(%o) { echo(\"A enter\"); }"
      "function A::onMouseLeave(%o) { echo(\"A leave\"); }"
      "function B::onTouchMoved(%o) { echo(\"B moved\"); }"
      "function B::onTouchDown(%o) { echo(\"B down\"); }"
      "function B::onMouseEnter(%o) { echo(\"B enter\"); }"
      "function B::onMouseLeave(%o) { echo(\"B leave\"); }"
      "function Deaf::onTouchMoved(%o) { echo(\"Deaf moved\"); }");
  c2dSceneWindow* w = window();
  Sim::getRootGroup()->addObject(Sim::findObject("Scene"));
  w->setSceneGraph(dynamic_cast<c2dSceneGraph*>(Sim::findObject("Scene")));
  w->mUseObjectMouseEvents = true;
  // Runs one step and returns what it echoed, in order and joined by "|", so that a comparison
  // checks the sequence of callbacks as well as their number.
  auto run = [&](auto&& step) {
    capture.clear();
    step();
    std::string out;
    // Lines read "<level> <text>".
    for (const std::string& l : capture.lines()) out += l.substr(l.find(' ') + 1) + "|";
    return out;
  };
  // Pixel (50, 37) is world (0, -0.5), inside A. The window hears first, then the object gets its
  // enter before the move itself.
  EXPECT_EQ(run([&] { w->onMouseMove(at(50, 37)); }),
            "Win moved 4 0.000000 -0.500000 2|A enter|A moved 0.000000 -0.500000 2|");
  // Pixel 70 is world x = 20: A is left before B is entered.
  EXPECT_EQ(run([&] { w->onMouseMove(at(70, 37)); }), "Win moved 4 20.000000 -0.500000 2|A leave|B enter|B moved|");
  EXPECT_EQ(w->getMouseOverObjects().size(), 1u);
  // Entering the window is reported to the window alone. B stays in the list of objects under the
  // mouse, which is why its leave appears in a later step.
  EXPECT_EQ(run([&] { w->onMouseEnter(at(0, 0)); }), "Win enter|");
  w->mUseWindowMouseEvents = false;
  EXPECT_EQ(run([&] { w->onMouseEnter(at(0, 0)); }), "Win enter|");
  w->mUseWindowMouseEvents = true;

  dynamic_cast<c2dSceneObject*>(Sim::findObject("A"))->setMouseLocked(true);
  // With A locked the order changes: A gets the event first, and the leave and enter callbacks
  // follow it.
  EXPECT_EQ(run([&] { w->onMouseDown(at(50, 37)); }), "Win down 0.000000 -0.500000|A down|B leave|A enter|");
  // World (-45, -32.5) is far outside A, yet the lock still brings it the move; it then gets its
  // leave, and nothing remains under the mouse.
  EXPECT_EQ(run([&] { w->onMouseMove(at(5, 5)); }), "Win moved 4 -45.000000 -32.500000 2|A moved -45.000000 -32.500000 2|A leave|");
  EXPECT_EQ(w->getMouseOverObjects().size(), 0u);

  // A callback deleting the window ends the routing.
  Con::evaluate("function B::onMouseEnter(%o) { echo(\"B enter, deleting\"); Win.delete(); }");
  // Becomes null when the window is deleted, while w is left pointing at freed memory and must not
  // be used after the next step.
  SimObjectPtr<c2dSceneWindow> alive(w);
  // A is still locked and hears the move without being under the mouse. B's enter deletes the
  // window, so no "B moved" may follow.
  EXPECT_EQ(run([&] { w->onMouseMove(at(70, 37)); }),
            "Win moved 4 20.000000 -0.500000 2|A moved 20.000000 -0.500000 2|B enter, deleting|");
  EXPECT_TRUE(alive.isNull());
}

// The render's projection steps as recorded GL calls.
TEST_F(C2DSceneWindow, RenderLoadsTheViewProjection) {
  auto* scene = own<c2dSceneGraph>("Scene");
  c2dSceneWindow* w = window();
  {
    corvex::test::GLRecorder rec;
    // Without a scene the render issues no GL calls at all.
    w->onRender(Point2I(0, 0), RectI(0, 0, 100, 75));
    EXPECT_TRUE(rec.calls().empty());
  }
  w->setSceneGraph(scene);
  // Keeps the matrix and projection calls, with their arguments and in order, so that other
  // drawing calls do not disturb the comparison.
  auto names = [](const std::vector<std::string>& calls) {
    std::string out;
    for (const std::string& c : calls) {
      const std::string name = c.substr(0, c.find('('));
      if (name == "glMatrixMode" || name == "glPushMatrix" || name == "glPopMatrix" || name == "glLoadIdentity" ||
          name == "glOrtho" || name == "glFrustum" || name == "glTranslatef" || name == "glRotatef")
        out += c + " ";
    }
    return out;
  };
  {
    corvex::test::GLRecorder rec;
    w->onRender(Point2I(0, 0), RectI(0, 0, 100, 75));
    // The bottom is 37.5 and the top -37.5: world y grows downwards, like window pixels.
    EXPECT_EQ(rec.callsTo("glOrtho"), std::vector<std::string>{"glOrtho(-50, 50, 37.5, -37.5, 0, 32)"});
    // Half the window from a 10-pixel offset shows the matching half of the view.
    rec.clear();
    w->onRender(Point2I(10, 0), RectI(10, 0, 50, 75));
    EXPECT_EQ(rec.callsTo("glOrtho"), std::vector<std::string>{"glOrtho(-50, 0, 37.5, -37.5, 0, 32)"});
  }
  {
    w->setMode7Camera(true);
    corvex::test::GLRecorder rec;
    w->onRender(Point2I(0, 0), RectI(0, 0, 100, 75));
    const std::string seq = names(rec.calls());
    // The comparison stops at glFrustum, so its arguments are not fixed here; further down its
    // calls are counted instead.
    EXPECT_EQ(seq.substr(0, seq.find("glFrustum")),
              "glMatrixMode(5889) glPushMatrix() glLoadIdentity() glMatrixMode(5889) glLoadIdentity() "
              "glTranslatef(0, -1.05, 0) ")
        << seq;
    // The flat projection and the 45 degree tilt must be multiplied in before the matrix mode
    // changes, or they would land on the other matrix.
    EXPECT_NE(seq.find("glOrtho(-50, 50, 37.5, -37.5, 0, 32) glRotatef(-45, 1, 0, 0) glMatrixMode(5888)"),
              std::string::npos)
        << seq;
    EXPECT_EQ(rec.callsTo("glFrustum").size(), 1u);
  }
}

TEST_F(C2DSceneWindow, AttachedGuiFollowsItsObject) {
  Con::evaluate(
      "new c2dSceneGraph(Scene);"
      "new c2dSceneObject(Pin) { scenegraph = Scene; Size = \"10 10\"; Position = \"0 0\"; };"
      "new GuiControl(Label) { extent = \"20 10\"; };");
  Sim::getRootGroup()->addObject(Sim::findObject("Scene"));
  c2dSceneWindow* w = window();
  call(w, "setSceneGraph", "Scene");
  call(w, "getMousePosition");  // computes the view
  auto* label = dynamic_cast<GuiControl*>(Sim::findObject("Label"));
  ASSERT_NE(label, nullptr);

  // Both calls fail on one bad name, the control in the first and the window in the second, and
  // the label must stay without a parent.
  Con::evaluate("Pin.attachGui(Nothing, Win); Pin.attachGui(Label, Scene);");
  EXPECT_EQ(linesWith("c2dSceneObject::attachGui() - Couldn't find GuiControl Nothing!").size(), 1u);
  EXPECT_EQ(linesWith("c2dSceneObject::attachGui() - Couldn't find c2dSceneWindow Scene!").size(), 1u);
  EXPECT_EQ(label->getParent(), nullptr);

  Con::evaluate("Pin.attachGui(Label, Win);");
  EXPECT_EQ(label->getParent(), w);
  ticks(1);
  // Pin's centre is at pixel (50, 37.5). Half of the 20 x 10 label is taken off, which gives (40,
  // 32.5), and the fraction is dropped.
  EXPECT_EQ(label->getPosition(), Point2I(40, 32));
  EXPECT_EQ(label->getExtent(), Point2I(20, 10));
  Con::evaluate("Pin.attachGui(Label, Win, true);");
  ticks(1);
  // With the last argument true the label takes Pin's 10 x 10 size, so its left edge moves to 50 -
  // 5 = 45.
  EXPECT_EQ(label->getPosition(), Point2I(45, 32));
  EXPECT_EQ(label->getExtent(), Point2I(10, 10));

  // Far away, the placement clamps to the controls' coordinate range instead
  // of overflowing.
  Con::evaluate("Pin.attachGui(Label, Win, false); Pin.Position = \"1e12 -1e12\";");
  ticks(1);
  EXPECT_EQ(label->getPosition(), Point2I(kGuiMaxCoord, -kGuiMaxCoord));

  // A window showing another scene drops the attachment with a warning.
  capture.clear();
  call(w, "setSceneGraph");
  ticks(2);
  // Two ticks but one warning: the first tick drops the attachment, so the second has nothing to
  // complain about.
  EXPECT_EQ(linesWith("c2dSceneObject::updateAttachedGui() - c2dSceneWindow is not attached to my c2dSceneGraph!")
                .size(),
            1u);
  // Called after the attachment has already been dropped, so detaching must accept having nothing
  // to detach.
  dynamic_cast<c2dSceneObject*>(Sim::findObject("Pin"))->detachGui();
}

}  // namespace c2dSceneWindowTest
