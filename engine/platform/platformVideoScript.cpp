// The video layer's script side: its script functions, the preferences it
// reads and what it tells the scripts.
#include "platform/platformVideo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/platformWindow.h"

namespace {

// Offers the video layer to scripts as console functions and gives the layer its way to script
// variables and script code. Arguments arrive as text with the first one in argv[1], are converted
// here and passed to the Video functions, which do the work. Text built in local buffers or in the
// layer's shared list string is copied into a console conversion buffer before it is returned,
// because the source may be gone or overwritten by the time the script uses it.
const char* copyToReturnBuffer(const std::string& text) {
  char* buf = Con::getConversionBuffer(U32(text.size()) + 1);
  std::memcpy(buf, text.c_str(), text.size() + 1);
  return buf;
}

// Decimal integer as scripts give them: leading number, 0 for text.
U32 argInt(const char* text) { return U32(std::atoi(text ? text : "")); }

}  // namespace

namespace Video {

// setDevice calls this before it activates the device, so the variable is set even if activation
// then fails.
void markPrefsApplied() { Con::setVariable("$pref::Video::appliedPref", "1"); }

void resetScriptCanvas() { Con::evaluate("resetCanvas();"); }

// Both results are written on every call; false is the default passed for each preference.
void readListFilters(bool& clipHigh, bool& only16) {
  clipHigh = Con::getBoolVariable("$pref::Video::clipHigh", false);
  only16 = Con::getBoolVariable("$pref::Video::only16", false);
}

// Clears the recorded mode first, so the old size and depth cannot be taken for the new ones.
// Windowed and full-screen modes have separate preferences, and the fullScreen one decides which
// is read.
bool setModeFromPrefs() {
  resetState();
  bool fullScreen = Con::getBoolVariable("$pref::Video::fullScreen", false);
  const char* text = Con::getVariable(fullScreen ? "$pref::Video::resolution" : "$pref::Video::windowedRes");
  S32 w, h, b;
  Platform::parseVideoMode(text, w, h, b);
  const char* device = Con::getVariable("$pref::Video::displayDevice");
  // The parser yields no negative numbers, so the casts keep the values. If the preferred device
  // is not installed or fails to activate, "OpenGL" is tried with the same mode.
  if (setDevice(device, U32(w), U32(h), U32(b), fullScreen)) return true;
  return setDevice("OpenGL", U32(w), U32(h), U32(b), fullScreen);
}

}  // namespace Video

// ---- script functions

ConsoleFunction(getDisplayDeviceList, const char*, 0, 0, "() The display device names, tab-separated.") {
  return copyToReturnBuffer(Video::getDeviceListText());
}

// argc counts the function name, so argc > 2 means a width was given. With a name, 800 and 600,
// argc is 4 and the depth and full-screen state come from the recorded mode.
ConsoleFunction(setDisplayDevice, bool, 1, 5, "(deviceName, [width], [height], [bpp], [fullScreen])") {
  Resolution r = Video::getResolution();
  U32 w = argc > 2 ? argInt(argv[2]) : r.w;
  U32 h = argc > 3 ? argInt(argv[3]) : r.h;
  U32 b = argc > 4 ? argInt(argv[4]) : r.bpp;
  bool fs = argc > 5 ? consoleTextToBool(argv[5]) : Video::isFullScreen();
  return Video::setDevice(argv[1], w, h, b, fs);
}

// An argument without a leading number converts to 0, which Video::setScreenMode replaces with its
// default.
ConsoleFunction(setScreenMode, bool, 4, 4, "(width, height, bpp, fullScreen)") {
  return Video::setScreenMode(argInt(argv[1]), argInt(argv[2]), argInt(argv[3]), consoleTextToBool(argv[4]));
}

ConsoleFunction(toggleFullScreen, bool, 0, 0, "()") { return Video::toggleFullScreen(); }

ConsoleFunction(isFullScreen, bool, 0, 0, "()") { return Video::isFullScreen(); }

ConsoleFunction(switchBitDepth, bool, 0, 0, "() Switches between 16 and 32 bits in full-screen mode.") {
  if (!Video::isFullScreen()) {
    Con::warnf("Can only switch bit depth in full-screen mode!");
    return false;
  }
  Resolution r = Video::getResolution();
  // 16 becomes 32, and any other depth becomes 16.
  return Video::setResolution(r.w, r.h, r.bpp == 16 ? 32 : 16);
}

ConsoleFunction(prevResolution, bool, 0, 0, "()") { return Video::prevRes(); }

ConsoleFunction(nextResolution, bool, 0, 0, "()") { return Video::nextRes(); }

ConsoleFunction(getRes, const char*, 0, 0, "() The current width, height and bpp.") {
  Resolution r = Video::getResolution();
  // Three 32-bit numbers of up to 11 characters, two spaces and the terminator need at most 36
  // bytes.
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d %d %d", S32(r.w), S32(r.h), S32(r.bpp));
  return copyToReturnBuffer(buf);
}

ConsoleFunction(setRes, bool, 2, 3, "(width, height, [bpp])") {
  U32 b = argc > 3 ? argInt(argv[3]) : 0;
  // A depth left out or not supported here, such as 24, falls back to the recorded one.
  if (b != 16 && b != 32) b = Video::getResolution().bpp;
  return Video::setResolution(argInt(argv[1]), argInt(argv[2]), b);
}

ConsoleFunction(getDesktopResolution, const char*, 0, 0, "() The desktop's width, height and bpp.") {
  Resolution r = Platform::getDesktopResolution();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d %d %d", S32(r.w), S32(r.h), S32(r.bpp));
  return copyToReturnBuffer(buf);
}

// Works for any installed device, current or not. The preference filters remove entries from the
// device's own list, so prevResolution and nextResolution no longer find them either.
ConsoleFunction(getResolutionList, const char*, 1, 1, "(deviceName)") {
  DisplayDevice* dev = Video::getDevice(argv[1]);
  if (!dev) {
    Con::warnf("\"%s\" display device not found!", argv[1]);
    return "";
  }
  return copyToReturnBuffer(Video::resolutionListText(dev));
}

ConsoleFunction(getVideoDriverInfo, const char*, 0, 0, "()") {
  const char* info = Video::getDriverInfo();
  // Without a current device the info is null, and the script gets an empty string.
  return copyToReturnBuffer(info ? info : "");
}

ConsoleFunction(isDeviceFullScreenOnly, bool, 1, 1, "(deviceName)") {
  DisplayDevice* dev = Video::getDevice(argv[1]);
  if (!dev) {
    Con::warnf("\"%s\" display device not found!", argv[1]);
    return false;
  }
  return dev->isFullScreenOnly();
}

ConsoleFunction(videoSetGammaCorrection, void, 1, 1, "(value) Gamma from 0 to 1; 0.5 is the desktop's.") {
  Video::setGammaCorrection(argv[1]);
}

ConsoleFunction(setVerticalSync, bool, 1, 1, "(enable)") { return Video::setVerticalSync(consoleTextToBool(argv[1])); }
