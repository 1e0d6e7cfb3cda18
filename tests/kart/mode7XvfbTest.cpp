// A Mode7 view drawn by the real skidlark in a window on the test's own X
// server (tests/kart/Tests.cmake runs each case on a fresh Xvfb): a ticker, a
// camera sprite and parents in a track scene, the ground and the registered
// images in the view's scene, the window grabbed with ImageMagick. The key
// "n" moves a script on to its next stage. Pictures come from
// tests/scripts/files/sprites/make-pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/canvas/skidlarkUnderX.h"

namespace mode7XvfbTest {

using corvex::test::SkidlarkUnderX;
using corvex::test::WindowPicture;

// A 640 x 480 Mode7 window over the view scene with the camera area centred
// on the origin, 64 x 48; the camera sprite at the track's origin. The
// ground lies at the view's origin, at the back.
const char* const kMode7Prelude = R"(
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
createCanvas("Mode7 Under X");
new GuiControlProfile(BlackProfile) { opaque = true; fillColor = "0 0 0 255"; };
new c2dSceneGraph(TrackG);
new c2dSceneGraph(ViewG);
new c2dSceneWindow(Win) { profile = BlackProfile; position = "0 0"; extent = "640 480"; };
Win.setSceneGraph(ViewG);
Win.setCurrentCameraPosition(0, 0, 64, 48);
Win.setMode7Camera();
Canvas.setContent(Win);
datablock c2dImageMapDatablock(Halves32) { imageName = "halves32"; imageMode = FULL; filterMode = NONE; filterPad = false; };
datablock c2dImageMapDatablock(Quarters) { imageName = "quarters"; imageMode = FULL; filterMode = NONE; filterPad = false; };
datablock c2dImageMapDatablock(Cells) { imageName = "cells"; imageMode = CELL; cellWidth = 16; cellHeight = 16; filterMode = NONE; };
new c2dStaticSprite(Cam) { scenegraph = TrackG; Position = "0 0"; Size = "1 1"; };
mode7SetCamera(0, Cam);
// An image in the view of cell frame f, registered on view 0 with a parent
// at (x, y) in the track; upright when the flag is set.
function image(%name, %frame, %x, %y, %size, %upright) {
  %parent = new c2dStaticSprite(%name @ "Parent") { scenegraph = TrackG; Position = %x SPC %y; Size = "1 1"; };
  %image = new c2dStaticSprite(%name) { scenegraph = ViewG; Size = %size SPC %size; };
  %image.setImageMap(Cells, %frame);
  if (%upright) %image.setMode7(); else %image.resetMode7();
  echo(%name, " registered: ", %image.mode7AddObject(0, %parent));
  return %image;
}
new ActionMap(StageMap);
StageMap.bindCmd(keyboard, "n", "nextStage();", "");
StageMap.push();
$stage = 0;
function nextStage() {
  $stage++;
  stage($stage);
  whenShown("stage " @ $stage @ " ready");
}
// The marker (after the script's report, if any) once three ticks have run
// and two frames have been drawn after them, however loaded the machine.
ViewG.UseUpdateCallback = true;
function ViewG::onUpdateSceneTick(%this) { $ticks++; }
function ViewG::onUpdateScene(%this) { $frames++; }
function whenShown(%marker) {
  $waitTicks = $ticks + 3;
  $waitFrames = -1;
  $marker = %marker;
  schedule(50, 0, "pollShown");
}
function pollShown() {
  if ($waitFrames < 0 && $ticks >= $waitTicks) $waitFrames = $frames + 2;
  if ($waitFrames >= 0 && $frames >= $waitFrames) {
    if (isFunction("report")) report();
    echo($marker);
    return;
  }
  schedule(50, 0, "pollShown");
}
)";

const char* const kTitle = "Mode7 Under X";

class Mode7Run {
 public:
  // The body sets up the view; stage(n) runs on the n-th key "n".
  explicit Mode7Run(const std::string& body) {
    mTree = corvex::test::makeTempDir("mode7tree");
    corvex::test::runCommand("cp " CORVEX_SOURCE_DIR "/tests/scripts/files/sprites/*.png '" + mTree + "/'");
    std::ofstream(mTree + "/main.cs") << kMode7Prelude << body
                                      << "\nnew Mode7Ticker(Ticker);\nwhenShown(\"stage 0 ready\");\n";
    mGame = std::make_unique<SkidlarkUnderX>(mTree);
  }
  ~Mode7Run() { corvex::test::removeTree(mTree); }
  Mode7Run(const Mode7Run&) = delete;
  Mode7Run& operator=(const Mode7Run&) = delete;

  // Waits for stage n to be shown (asking for it past stage 0) and grabs
  // the window.
  bool grab(int stage, WindowPicture& picture) {
    if (!mGame->started()) return false;
    if (stage == 0) {
      if (!mGame->waitFor("stage 0 ready") || mGame->findWindow(kTitle).empty() || !mGame->focus()) return false;
      // The server draws the pointer into the picture: off the window with it.
      if (!mGame->xdo("mousemove 1000 760")) return false;
    } else if (!mGame->xdo("key --window " + mGame->window() + " n") ||
               !mGame->waitFor("stage " + std::to_string(stage) + " ready")) {
      return false;
    }
    // Two frames after the marker, so the grab sees a swapped picture.
    corvex::test::runCommand("sleep 0.3");
    return mGame->grab(picture);
  }
  std::string output() const { return mGame->output(); }

 private:
  std::string mTree;
  std::unique_ptr<SkidlarkUnderX> mGame;
};

const char* const kMagenta = "#FF00FF";
const char* const kCyan = "#00FFFF";
const char* const kRed = "#FF0000";
const char* const kGreen = "#00FF00";
const char* const kBlue = "#0000FF";
const char* const kYellow = "#FFFF00";
const char* const kWhite = "#FFFFFF";

bool isColour(const WindowPicture& p, int x, int y, const char* colour) {
  return SkidlarkUnderX::near(p.at(x, y), colour);
}

// Columns on a row where magenta meets cyan.
std::vector<int> stripeEdges(const WindowPicture& p, int row) {
  std::vector<int> edges;
  for (int x = 1; x < p.width; ++x) {
    const bool m0 = isColour(p, x - 1, row, kMagenta), c0 = isColour(p, x - 1, row, kCyan);
    const bool m1 = isColour(p, x, row, kMagenta), c1 = isColour(p, x, row, kCyan);
    if ((m0 && c1) || (c0 && m1)) edges.push_back(x);
  }
  return edges;
}

// The pixels of one colour: per row, the first and last column.
struct Shape {
  int top = -1, bottom = -1;
  std::vector<int> left, right;  // indexed by row - top
  int height() const { return top < 0 ? 0 : bottom - top + 1; }
  int width(int row) const { return right[size_t(row - top)] - left[size_t(row - top)] + 1; }
  double centreX() const {
    double sum = 0;
    for (size_t i = 0; i < left.size(); ++i) sum += (left[i] + right[i]) / 2.0;
    return left.empty() ? -1 : sum / double(left.size());
  }
  double centreY() const { return top < 0 ? -1 : (top + bottom) / 2.0; }
};

// The shape of one colour between columns x0 and x1 (the whole width by
// default).
Shape shapeOf(const WindowPicture& p, const char* colour, int x0 = 0, int x1 = 1 << 30) {
  Shape s;
  for (int y = 0; y < p.height; ++y) {
    int first = -1, last = -1;
    for (int x = x0; x < p.width && x < x1; ++x)
      if (isColour(p, x, y, colour)) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    if (s.top < 0) s.top = y;
    // Rows of the shape must follow one another.
    while (s.bottom >= 0 && s.bottom + 1 < y) {
      s.left.push_back(-1000);
      s.right.push_back(-1000);
      ++s.bottom;
    }
    s.bottom = y;
    s.left.push_back(first);
    s.right.push_back(last);
  }
  return s;
}

// Vertical stripes, 8 units each, on a 128 x 128 ground; two equal 6 x 6
// squares 12 units ahead of the camera, the left one upright.
TEST(Mode7Program, StripesConvergeUpwardAndAnUprightSquareStandsTallerThanItsFlatTwin) {
  CANVAS_NEEDS_DISPLAY();
  Mode7Run run(R"(
new c2dScroller(Ground) { scenegraph = ViewG; Position = "0 0"; Size = "128 128"; imageMap = Halves32;
  repeatX = 8; repeatY = 8; Layer = 31; };
mode7SetGround(0, Ground);
image(Up, 2, -8, -12, 6, true);
image(Flat, 3, 8, -12, 6, false);
)");
  WindowPicture p;
  ASSERT_TRUE(run.grab(0, p)) << run.output();
  ASSERT_NE(run.output().find("Up registered: 1"), std::string::npos) << run.output();

  // The ground's far edge, and black sky above it.
  int groundTop = -1;
  for (int y = 0; y < p.height && groundTop < 0; ++y)
    if (isColour(p, 330, y, kMagenta)) groundTop = y;
  ASSERT_GT(groundTop, 100) << "the ground reaches the top of the window";
  ASSERT_LT(groundTop, 300);
  EXPECT_TRUE(isColour(p, 330, groundTop - 3, "#000000")) << p.at(330, groundTop - 3);

  // On each row clear of the squares the stripes are of one width, one
  // edge on the centre line; they narrow upward, all edges running to one
  // vanishing point on the centre line above the ground's far edge.
  const int rows[] = {470, 440, 290, 240, 220};
  std::vector<double> widths;
  for (int row : rows) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::vector<int> edges = stripeEdges(p, row);
    ASSERT_GE(edges.size(), 4u);
    const double width = double(edges.back() - edges.front()) / double(edges.size() - 1);
    bool centred = false;
    for (size_t i = 0; i < edges.size(); ++i) {
      EXPECT_NEAR(edges[i], edges.front() + width * double(i), 2.0);
      centred = centred || std::abs(edges[i] - 320) <= 1;
    }
    EXPECT_TRUE(centred);
    if (!widths.empty()) {
      EXPECT_LT(width, widths.back() - 3.0);
    }
    widths.push_back(width);
  }
  // Width = k (row - vanishing row): a line through the nearest and farthest rows.
  const double k = (widths.front() - widths.back()) / double(rows[0] - rows[4]);
  const double vanishing = rows[0] - widths.front() / k;
  EXPECT_GT(vanishing, 0.0);
  EXPECT_LT(vanishing, groundTop - 20.0);
  for (size_t i = 1; i + 1 < widths.size(); ++i) EXPECT_NEAR(widths[i], k * (rows[i] - vanishing), 2.0) << rows[i];

  // The upright square keeps vertical sides; its flat twin narrows upward.
  const Shape up = shapeOf(p, kBlue), flat = shapeOf(p, kYellow);
  ASSERT_GT(up.height(), 10);
  ASSERT_GT(flat.height(), 10);
  for (size_t i = 0; i < up.left.size(); ++i) {
    EXPECT_NEAR(up.left[i], up.left.front(), 1.0) << "row " << up.top + int(i);
    EXPECT_NEAR(up.right[i], up.right.front(), 1.0) << "row " << up.top + int(i);
  }
  EXPECT_LT(flat.width(flat.top), flat.width(flat.bottom) - 8);
  // Both stand at the same depth: equally wide there, mirrored about the centre.
  EXPECT_GE(up.width(up.top), flat.width(flat.top));
  EXPECT_LE(up.width(up.top), flat.width(flat.bottom));
  EXPECT_NEAR(up.centreX() + flat.centreX(), 640.0, 4.0);
  EXPECT_NEAR(up.centreY(), flat.centreY(), 4.0);
  // Upright, the square is seen whole: well over the foreshortened twin.
  EXPECT_GT(up.height(), flat.height() * 3 / 2) << up.height() << " against " << flat.height();
}

// A ground of four colours (red and green ahead, blue and white behind)
// and a flat yellow marker on its green quarter; the camera turns 90
// degrees, then back by -90.
TEST(Mode7Program, TurningTheCameraTurnsTheGroundAndItsImages) {
  CANVAS_NEEDS_DISPLAY();
  Mode7Run run(R"(
new c2dScroller(Ground) { scenegraph = ViewG; Position = "0 0"; Size = "64 64"; imageMap = Quarters; Layer = 31; };
mode7SetGround(0, Ground);
image(Marker, 3, 8, -8, 2, false);
function stage(%n) { Cam.Rotation = %n == 1 ? 90 : -90; }
function report() { echo("camera ", Cam.Rotation, ": ground ", Ground.Rotation, ", marker at ", Marker.Position); }
)");
  struct Stage {
    const char* left;
    const char* right;
    const char* turn;
  } stages[] = {
      {kRed, kGreen, nullptr},
      // Turned right: the quarter that lay to the right comes ahead.
      {kGreen, kWhite, "camera 90: ground -90"},
      {kBlue, kRed, "camera -90: ground -270"},
  };
  double markerX[3] = {}, markerY[3] = {};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE("stage " + std::to_string(s));
    WindowPicture p;
    ASSERT_TRUE(run.grab(s, p)) << run.output();
    if (stages[s].turn) {
      EXPECT_NE(run.output().find(stages[s].turn), std::string::npos) << run.output();
    }
    // The ground near the camera, left and right of the centre line.
    EXPECT_TRUE(isColour(p, 200, 460, stages[s].left)) << p.at(200, 460);
    EXPECT_TRUE(isColour(p, 440, 460, stages[s].right)) << p.at(440, 460);
    const Shape marker = shapeOf(p, kYellow);
    if (s == 2) {
      // The marker is behind the camera now.
      EXPECT_EQ(marker.height(), 0);
      continue;
    }
    ASSERT_GT(marker.height(), 2);
    markerX[s] = marker.centreX();
    markerY[s] = marker.centreY();
    // It stays on the green quarter.
    EXPECT_TRUE(isColour(p, int(markerX[s]), marker.top - 4, kGreen)) << p.at(int(markerX[s]), marker.top - 4);
    EXPECT_TRUE(isColour(p, int(markerX[s]), marker.bottom + 4, kGreen)) << p.at(int(markerX[s]), marker.bottom + 4);
  }
  // Ahead right, then ahead left, as far ahead.
  EXPECT_GT(markerX[0], 330.0);
  EXPECT_NEAR(markerX[0] + markerX[1], 640.0, 3.0);
  EXPECT_NEAR(markerY[0], markerY[1], 2.0);
}

// An upright rotate3D image with four direction frames over 180 degrees
// (red, green, blue, yellow), its parent turned 45 degrees at each stage,
// then to 270 (seen from the other side: frame 8 - 6, flipped).
// The camera sits at the track's origin, so the viewing angle is the
// parent's rotation.
TEST(Mode7Program, ARotate3DImageChangesFrameAsItsParentTurns) {
  CANVAS_NEEDS_DISPLAY();
  Mode7Run run(R"(
new c2dScroller(Ground) { scenegraph = ViewG; Position = "0 0"; Size = "128 128"; imageMap = Halves32;
  repeatX = 8; repeatY = 8; Layer = 31; };
mode7SetGround(0, Ground);
image(Turning, 0, 0, -12, 6, true);
Turning.setRotate3D(true);
Turning.mode7AddSetAnimationParameters(1, 4, 0, false);
function stage(%n) { TurningParent.Rotation = %n == 4 ? 270 : 45 * %n; }
function report() {
  echo("parent at ", TurningParent.Rotation, ": frame ", Turning.getFrame(), " flipped ", Turning.FlipX);
}
)");
  const char* const colours[] = {kRed, kGreen, kBlue, kYellow, kBlue};
  double centreX = 0, centreY = 0;
  for (int s = 0; s < 5; ++s) {
    SCOPED_TRACE("stage " + std::to_string(s));
    WindowPicture p;
    ASSERT_TRUE(run.grab(s, p)) << run.output();
    // Columns 200 to 440 only: Xvfb may leave a trace of the pointer at the
    // screen's middle, (512, 384).
    const Shape shown = shapeOf(p, colours[s], 200, 440);
    ASSERT_GT(shown.height(), 20) << run.output();
    // The same place and size at every turn; only the frame changes.
    if (s == 0) {
      centreX = shown.centreX();
      centreY = shown.centreY();
      EXPECT_NEAR(centreX, 320.0, 2.0);
    }
    EXPECT_NEAR(shown.centreX(), centreX, 1.0);
    EXPECT_NEAR(shown.centreY(), centreY, 1.0);
    for (int other = 0; other < 4; ++other) {
      if (colours[other] != colours[s]) {
        EXPECT_EQ(shapeOf(p, colours[other], 200, 440).height(), 0) << colours[other];
      }
    }
  }
  const std::string out = run.output();
  EXPECT_NE(out.find("parent at 0: frame 0 flipped 0"), std::string::npos) << out;
  EXPECT_NE(out.find("parent at 45: frame 1 flipped 0"), std::string::npos) << out;
  EXPECT_NE(out.find("parent at 135: frame 3 flipped 0"), std::string::npos) << out;
  EXPECT_NE(out.find("parent at 270: frame 2 flipped 1"), std::string::npos) << out;
}

}  // namespace mode7XvfbTest
