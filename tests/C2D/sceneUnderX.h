// What the tests of scenes drawn by the real skidlark under X share: the
// script that opens the window on the scene, a script hold for grabs, the
// program run on a temporary tree, and colour checks on the grab.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "gui/canvas/skidlarkUnderX.h"

// A namespace of its own: the colour checks must not meet the test files'
// own through the picture type in a unity build.
namespace sceneUnderX {

using corvex::test::makeTempDir;
using corvex::test::removeTree;
using corvex::test::runCommand;
using corvex::test::SkidlarkUnderX;
using corvex::test::WindowPicture;

// A 640 x 480 canvas titled `title` showing scene graph World through scene
// window Win on black, its camera on (0, 0) to (640, 480): one unit a pixel.
inline std::string sceneWindowScript(const std::string& title) {
  return R"(
function onExit() {}
$pref::Video::windowedRes = "640 480 32";
$pref::Video::displayDevice = "OpenGL";
function resetCanvas() { if (isObject(Canvas)) Canvas.repaint(); }
createCanvas(")" + title + R"(");
new GuiControlProfile(BlackProfile) { opaque = true; fillColor = "0 0 0 255"; };
new c2dSceneGraph(World);
new c2dSceneWindow(Win) { profile = BlackProfile; position = "0 0"; extent = "640 480"; };
Win.setSceneGraph(World);
Win.setCurrentCameraArea("0 0 640 480");
Canvas.setContent(Win);
)";
}

// Under $timeAdvance scheduled time runs as fast as frames: a hold for a
// grab counts real time. It lets the window draw the held scene for 0.5 s,
// says %marker, and calls %then once the window has been grabbed (the grab
// makes the folder grabbed/<the line said>), however long that takes on a
// loaded machine; after a minute without a grab it goes on all the same.
inline constexpr const char* kHoldScript = R"(function hold(%marker, %then) {
  $holdStart = getRealTime();
  $holdMarker = %marker;
  $holdGrabbed = "";
  $holdThen = %then;
  schedule(16, 0, "holdCheck");
}
function holdCheck() {
  %held = getRealTime() - $holdStart;
  if ($holdMarker !$= "" && %held >= 500) {
    echo($holdMarker);
    $holdGrabbed = "grabbed/" @ $holdMarker;
    $holdMarker = "";
  }
  if (%held < 60000 && ($holdGrabbed $= "" || !isDirectory($holdGrabbed))) schedule(16, 0, "holdCheck");
  else if ($holdThen !$= "") call($holdThen);
}
)";

// skidlark on a temporary tree: the user fills tree() and calls start() with
// main.cs; the tree goes when the run does.
class SceneRunUnderX {
 public:
  SceneRunUnderX(const char* tag, const char* windowTitle) : mTree(makeTempDir(tag)), mTitle(windowTitle) {}
  ~SceneRunUnderX() { removeTree(mTree); }
  SceneRunUnderX(const SceneRunUnderX&) = delete;
  SceneRunUnderX& operator=(const SceneRunUnderX&) = delete;

  const std::string& tree() const { return mTree; }
  void start(const std::string& mainScript) {
    std::ofstream(mTree + "/main.cs") << mainScript;
    mGame = std::make_unique<SkidlarkUnderX>(mTree);
  }

  // Waits for the marker and grabs the whole window a few frames later, so
  // the grab sees a swapped picture; then lets a hold on the marker go on.
  bool grab(WindowPicture& picture, const std::string& marker = "picture ready") {
    if (!mGame->started() || !mGame->waitFor(marker)) return false;
    if (mGame->window().empty() && mGame->findWindow(mTitle).empty()) return false;
    runCommand("sleep 0.3");
    const bool grabbed = mGame->grab(picture);
    release(marker);
    return grabbed;
  }
  bool waitFor(const std::string& text) { return mGame->started() && mGame->waitFor(text); }
  std::string output() const { return mGame->output(); }

 private:
  // Makes grabbed/<line> for the output line that holds the marker: the
  // whole line, since a hold may say more than the test waits for.
  void release(const std::string& marker) {
    const std::string out = mGame->output();
    const size_t at = out.find(marker);
    if (at == std::string::npos) return;
    const size_t newline = out.rfind('\n', at);
    const size_t from = newline == std::string::npos ? 0 : newline + 1;
    std::string line = out.substr(from, out.find('\n', at) - from);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    std::error_code ignored;
    std::filesystem::create_directories(mGame->dir() + "/grabbed/" + line, ignored);
  }

  std::string mTree, mTitle;
  std::unique_ptr<SkidlarkUnderX> mGame;
};

// The picture near `colour` at (x, y).
struct ColourAt {
  int x, y;
  const char* colour;
};

// Full colours as grabs give them.
namespace fullColours {
inline constexpr const char* kRed = "#FF0000";
inline constexpr const char* kGreen = "#00FF00";
inline constexpr const char* kBlue = "#0000FF";
inline constexpr const char* kYellow = "#FFFF00";
inline constexpr const char* kWhite = "#FFFFFF";
inline constexpr const char* kBlack = "#000000";
inline constexpr const char* kMagenta = "#FF00FF";
inline constexpr const char* kCyan = "#00FFFF";
}  // namespace fullColours

inline void expectColours(const WindowPicture& picture, const std::vector<ColourAt>& table, int tolerance = 3) {
  for (const ColourAt& e : table)
    EXPECT_TRUE(SkidlarkUnderX::near(picture.at(e.x, e.y), e.colour, tolerance))
        << "at " << e.x << "," << e.y << ": " << picture.at(e.x, e.y) << ", expected " << e.colour;
}

}  // namespace sceneUnderX
