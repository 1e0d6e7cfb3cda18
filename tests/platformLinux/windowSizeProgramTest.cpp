// The real skidlark under its own X server (1024 x 768) opening its window at
// a stored size: one below the smallest mode, or no size at all, opens at the
// smallest (320 x 320), and one as large as the desktop opens without the
// larger-than-desktop warning, which only a larger one gets.
#include <gtest/gtest.h>

#include <string>

#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace windowSizeProgramTest {

// The window's size as xdotool sees it: "WxH", "" when unknown.
std::string windowGeometry(const std::string& window) {
  std::string out;
  runCommand("xdotool getwindowgeometry " + window + " 2>/dev/null", &out);
  const size_t at = out.find("Geometry: ");
  if (at == std::string::npos) return "";
  const size_t end = out.find('\n', at);
  return out.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10);
}

TEST(WindowSizeProgram, StoredSizesOpenWithinTheAllowedRange) {
  CANVAS_NEEDS_DISPLAY();
  const struct {
    const char* stored;
    const char* res;
    bool raised;  // below the smallest mode: the activation says so
  } cases[] = {
      {"1 1 32", "320 320 32", true},
      {"0 0 0", "320 320 32", true},
      {"nan inf 32", "320 320 32", true},
      {"999999999999999999999 5", "320 320 32", true},
      {"1024 768 32", "1024 768 32", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string tree = makeTempDir("windowsize");
    writeFile(tree + "/main.cs", std::string(R"(
function onExit() {}
function resetCanvas() {}
$pref::Video::fullScreen = false;
$pref::Video::displayDevice = "OpenGL";
$pref::Video::windowedRes = ")") + c.stored + R"(";
echo("createCanvas: ", createCanvas("Window Size"));
echo("res: ", getRes(), ", stored: ", $pref::Video::windowedRes);
echo("setRes(1025, 768): ", setRes(1025, 768));
echo("setRes(1, 1): ", setRes(1, 1));
echo("ready");
)");
    SkidlarkUnderX game(tree);
    removeTree(tree);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("ready")) << game.output();
    std::string out = game.output();
    // Console lines may end in a blank.
    for (size_t at; (at = out.find(" \n")) != std::string::npos;) out.erase(at, 1);
    const std::string res(c.res);
    EXPECT_NE(out.find("createCanvas: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("res: " + res + ", stored: " + res + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Max Texture Size reported as: 0 !"), std::string::npos) << out;
    EXPECT_EQ(out.find("can't go smaller than 320x320; opening at least that large.") != std::string::npos, c.raised)
        << out;
    // Only the larger size asked for afterwards warns and is refused.
    const std::string larger = "can't switch to resolution larger than desktop in windowed mode!\nsetRes(1025, 768): 0";
    EXPECT_NE(out.find(larger), std::string::npos) << out;
    EXPECT_EQ(out.find("larger than desktop"), out.find(larger) + larger.find("larger than desktop")) << out;
    // Below the smallest mode when asked for: refused, naming it.
    EXPECT_NE(out.find("OpenGLDevice::setScreenMode -- can't go smaller than 320x320!\nsetRes(1, 1): 0"),
              std::string::npos)
        << out;
    ASSERT_NE(game.findWindow("Window Size"), "") << out;
    EXPECT_EQ(windowGeometry(game.window()), res.substr(0, res.find(' ')) + "x" +
                                                 res.substr(res.find(' ') + 1, res.rfind(' ') - res.find(' ') - 1));
  }
}

}  // namespace windowSizeProgramTest
