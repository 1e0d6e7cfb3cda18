// A scene window in the real program under the test's own X server
// (tests/C2D/Tests.cmake runs each case on a fresh Xvfb): the scene's debug
// boxes where the camera puts them, and xdotool moves and clicks turned into
// window and object callbacks with world points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

namespace c2dSceneProgramTest {

using namespace corvex::test;

// A script tree with main.cs; removed with the object.
class SceneTree {
 public:
  explicit SceneTree(const std::string& mainCs) : mDir(makeTempDir("scenex")) { writeFile(mDir + "/main.cs", mainCs); }
  ~SceneTree() { removeTree(mDir); }
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;
  const std::string& dir() const { return mDir; }

 private:
  std::string mDir;
};

// A 640 x 480 window over the world (-32, -24)..(32, 24): ten pixels a unit,
// the world's origin at pixel (320, 240). A and B are 8 x 8 boxes left and
// right of the origin; over B lie Deaf (no mouse events) and Watcher, which
// is mouse-locked where the script method to lock it exists. Positions are
// offset by half a pixel so that the boxes' edges run through pixel centres.
const char* const kSceneMain = R"(
$pref::Video::fullScreen = 0;
$pref::Video::windowedRes = "640 480 32";
createCanvas("Scene X Test");
new GuiControlProfile(GuiDefaultProfile) { fillColor = "0 0 0 255"; modal = true; };
new c2dSceneGraph(Scene);
new c2dSceneWindow(Win) { extent = "640 480"; useObjectMouseEvents = true; };
Canvas.setContent(Win);
Win.setSceneGraph(Scene);
Win.setCurrentCameraPosition(0, 0, 64, 48);
Scene.setDebugOn(1);
new c2dSceneObject(A) { scenegraph = Scene; UseMouseEvents = true; Position = "-9.95 0.05"; Size = "8 8"; };
new c2dSceneObject(B) { scenegraph = Scene; UseMouseEvents = true; Position = "10.05 0.05"; Size = "8 8"; };
new c2dSceneObject(Deaf) { scenegraph = Scene; Position = "10.05 0.05"; Size = "4 4"; };
new c2dSceneObject(Watcher) { scenegraph = Scene; UseMouseEvents = true; Position = "10.05 0.05"; Size = "2 2"; };
if (Watcher.isMethod("setMouseLocked")) {
  Watcher.setMouseLocked(true);
  echo("Watcher is locked.");
}
function Win::onTouchDown(%this, %modifier, %point, %clicks) { echo("Win onTouchDown " @ %point @ " " @ %clicks); }
function Win::onTouchUp(%this, %modifier, %point, %clicks) { echo("Win onTouchUp " @ %point); }
function report(%object, %what, %point) { echo(%object.getName() SPC %what SPC %point); }
function A::onMouseEnter(%this, %id, %point) { report(%this, "onMouseEnter", %point); }
function A::onMouseLeave(%this, %id, %point) { report(%this, "onMouseLeave", %point); }
function A::onTouchMoved(%this, %id, %point) { report(%this, "onTouchMoved", %point); }
function A::onTouchDown(%this, %id, %point) { report(%this, "onTouchDown", %point); }
function A::onTouchUp(%this, %id, %point) { report(%this, "onTouchUp", %point); }
function B::onMouseEnter(%this, %id, %point) { report(%this, "onMouseEnter", %point); }
function B::onMouseLeave(%this, %id, %point) { report(%this, "onMouseLeave", %point); }
function B::onTouchMoved(%this, %id, %point) { report(%this, "onTouchMoved", %point); }
function B::onTouchDown(%this, %id, %point) { report(%this, "onTouchDown", %point); }
function B::onTouchUp(%this, %id, %point) { report(%this, "onTouchUp", %point); quit(); }
function Deaf::onTouchDown(%this, %id, %point) { report(%this, "onTouchDown", %point); }
function Deaf::onMouseEnter(%this, %id, %point) { report(%this, "onMouseEnter", %point); }
function Watcher::onTouchDown(%this, %id, %point) { report(%this, "onTouchDown", %point); }
function Watcher::onTouchUp(%this, %id, %point) { report(%this, "onTouchUp", %point); }
echo("The scene is up.");
)";

// The lines of the output that start with one of the words, in order,
// without trailing blanks.
std::vector<std::string> linesOf(const std::string& out, const std::vector<std::string>& words) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    for (const std::string& w : words)
      if (line.rfind(w + " ", 0) == 0) {
        lines.push_back(line);
        break;
      }
    start = end + 1;
  }
  return lines;
}

size_t countOf(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

TEST(C2DSceneProgram, DebugBoxesAndMouseCallbacksInTheRealWindow) {
  CANVAS_NEEDS_DISPLAY();
  SceneTree tree(kSceneMain);
  SkidlarkUnderX game(tree.dir());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("The scene is up.")) << game.output();
  ASSERT_NE(game.findWindow("Scene X Test"), "") << game.output();

  // The area boxes (their colour saturates to cyan, like the corner loops
  // under them) where the camera puts them; inside, the canvas's black.
  const struct {
    int x, y;
    const char* colour;
  } pixels[] = {
      {180, 240, "#00FFFF"},  // A's left side, world x -13.95
      {220, 200, "#00FFFF"},  // A's top, world y -3.95
      {260, 279, "#00FFFF"},  // A's right side
      {220, 240, "#000000"},  // inside A
      {380, 240, "#00FFFF"},  // B's left side
      {400, 240, "#00FFFF"},  // Deaf's left side
      {300, 240, "#000000"},  // between them
  };
  for (const auto& p : pixels)
    EXPECT_TRUE(game.waitForPixel(p.x, p.y, p.colour)) << p.x << ", " << p.y << ": " << game.pixel(p.x, p.y);

  ASSERT_TRUE(game.focus());
  // Onto A and click; then onto B and click (B's "onTouchUp" quits).
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 220 240"));
  ASSERT_TRUE(game.waitFor("A onTouchMoved")) << game.output();
  ASSERT_TRUE(game.xdo("click 1"));
  ASSERT_TRUE(game.waitFor("A onTouchUp")) << game.output();
  ASSERT_TRUE(game.xdo("mousemove --window " + game.window() + " 420 240"));
  ASSERT_TRUE(game.waitFor("B onTouchMoved")) << game.output();
  ASSERT_TRUE(game.xdo("click 1"));
  EXPECT_EQ(game.waitForExit(), 0) << game.output();

  const std::string out = game.output();
  const bool locked = out.find("Watcher is locked.") != std::string::npos;
  const std::vector<std::string> lines = linesOf(out, {"Win", "A", "B", "Deaf", "Watcher"});
  auto index = [&](const std::string& line, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i] == line) return i;
    return std::string::npos;
  };
  std::string all;
  for (const std::string& l : lines) all += l + "\n";

  // The first click: the window first, with the world point and click count.
  const size_t down1 = index("Win onTouchDown -10.000000 0.000000 1");
  ASSERT_NE(down1, std::string::npos) << all;
  const size_t aDown = index("A onTouchDown -10.000000 0.000000", down1);
  ASSERT_NE(aDown, std::string::npos) << all;
  EXPECT_LT(index("A onMouseEnter -10.000000 0.000000"), down1) << all;
  EXPECT_NE(index("A onTouchUp -10.000000 0.000000", aDown), std::string::npos) << all;

  // The move onto B: A leaves, B enters, then B hears the move itself.
  const size_t aLeave = index("A onMouseLeave 10.000000 0.000000");
  ASSERT_NE(aLeave, std::string::npos) << all;
  const size_t bEnter = index("B onMouseEnter 10.000000 0.000000", aLeave);
  ASSERT_NE(bEnter, std::string::npos) << all;
  const size_t bMoved = index("B onTouchMoved 10.000000 0.000000", bEnter);
  ASSERT_NE(bMoved, std::string::npos) << all;
  EXPECT_EQ(index("B onMouseEnter 10.000000 0.000000"), bEnter) << "B entered once";

  // The second click: the window, then B.
  const size_t down2 = index("Win onTouchDown 10.000000 0.000000 1", bMoved);
  ASSERT_NE(down2, std::string::npos) << all;
  EXPECT_NE(index("B onTouchDown 10.000000 0.000000", down2), std::string::npos) << all;
  EXPECT_EQ(countOf(lines, "Win onTouchDown"), 2u) << all;
  EXPECT_EQ(countOf(lines, "B onTouchDown"), 1u) << all;

  // An object without mouse events hears nothing even under the mouse.
  EXPECT_EQ(countOf(lines, "Deaf"), 0u) << all;
  // Watcher hears each event once: both clicks when locked, else only the
  // one over it.
  EXPECT_EQ(countOf(lines, "Watcher onTouchDown"), locked ? 2u : 1u) << all;
  EXPECT_EQ(countOf(lines, "Watcher onTouchUp"), locked ? 2u : 1u) << all;
  if (locked) {
    EXPECT_EQ(index("Watcher onTouchDown -10.000000 0.000000", down1), down1 + 1) << "before the pick";
  }
}

}  // namespace c2dSceneProgramTest
