// The video layer and its script functions.
#include "platform/platformVideo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/gameInterface.h"
#include "platform/platformWindow.h"
#include "qgl/textureManager.h"

namespace {

struct VideoState {
  Vector<DisplayDevice*> devices;
  DisplayDevice* current = nullptr;
  Resolution resolution;
  bool fullScreen = false;
  bool modeChanging = false;
  bool needResurrect = false;
  F32 gammaBase = -1.f;
  F32 gammaOffset = 0.f;
  std::string listText;
};

VideoState& state() {
  static VideoState s;
  return s;
}

// Sets the mode-change flag for the life of the scope, restoring the old value.
struct ModeChange {
  bool saved;
  ModeChange() : saved(state().modeChanging) { state().modeChanging = true; }
  ~ModeChange() { state().modeChanging = saved; }
};

void printBanner(const char* title) {
  Con::printf("%s", std::string(81, '-').c_str());
  Con::printf("%s", title);
}

const char* copyToReturnBuffer(const std::string& text) {
  char* buf = Con::getConversionBuffer(U32(text.size()) + 1);
  std::memcpy(buf, text.c_str(), text.size() + 1);
  return buf;
}

// Decimal integer as scripts give them: leading number, 0 for text.
U32 argInt(const char* text) { return U32(std::atoi(text ? text : "")); }

}  // namespace

bool DisplayDevice::setResolution(U32 width, U32 height, U32 bpp) {
  return setScreenMode(width, height, bpp, state().fullScreen, false, true);
}

bool DisplayDevice::toggleFullScreen() {
  const Resolution& r = state().resolution;
  return setScreenMode(r.w, r.h, r.bpp, !state().fullScreen, false, true);
}

namespace Video {

void init() {
  printBanner("Video initialization:");
  destroy();
}

void destroy() {
  VideoState& s = state();
  if (s.current) {
    ModeChange guard;
    s.current->shutdown();
  }
  s.current = nullptr;
  for (DisplayDevice* d : s.devices) delete d;
  s.devices.clear();
}

bool installDevice(DisplayDevice* dev) {
  if (!dev) return false;
  state().devices.push_back(dev);
  return true;
}

DisplayDevice* getCurrentDevice() { return state().current; }

DisplayDevice* getDevice(const char* name) {
  if (!name) return nullptr;
  for (DisplayDevice* d : state().devices)
    if (d && d->getDeviceName() && std::strcmp(d->getDeviceName(), name) == 0) return d;
  return nullptr;
}

bool setDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen) {
  VideoState& s = state();
  if (!name) name = "";
  S32 chosen = -1;
  for (S32 i = 0; i < S32(s.devices.size()); ++i) {
    DisplayDevice* d = s.devices[i];
    const char* devName = d ? d->getDeviceName() : nullptr;
    if (devName && std::strcmp(devName, name) == 0) chosen = i;
  }
  if (chosen < 0) {
    Con::warnf("\"%s\" display device not found!", name);
    return false;
  }
  DisplayDevice* dev = s.devices[chosen];
  if (!dev) return false;

  // Textures made before any device existed (fonts and pictures loaded by
  // scripts that run before the window opens) have no GL names yet.
  const bool firstActivation = !s.current;
  if (s.current && s.current != dev) {
    Con::printf("Deactivating the previous display device...");
    if (Game) Game->textureKill();
    s.needResurrect = true;
    ModeChange guard;
    s.current->shutdown();
  }
  Con::setVariable("$pref::Video::appliedPref", "1");

  Con::printf("Activating the %s display device...", name);
  s.current = dev;
  bool ok;
  {
    ModeChange guard;
    ok = dev->activate(width, height, bpp, fullScreen);
  }
  if (ok) {
    if (s.needResurrect) {
      if (Game) Game->textureResurrect();
      s.needResurrect = false;
    } else if (firstActivation && TextureManager::isCreated()) {
      TextureManager::killTextures();
      TextureManager::resurrectTextures();
    }
    bool haveBase = true;
    if (s.gammaBase == -1.f) {
      F32 base;
      haveBase = dev->getGammaCorrection(base);
      if (haveBase) s.gammaBase = base;
    }
    if (haveBase) dev->setGammaCorrection(s.gammaBase + s.gammaOffset);
    Con::evaluate("resetCanvas();");
  }

  S32 maxTexture = Platform::getMaxTextureSize();
  if (maxTexture > 0)
    Con::printf("Max Texture Size reported as: %d", maxTexture);
  else
    Con::warnf("Max Texture Size reported as: %d !", maxTexture);
  return ok;
}

bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen) {
  DisplayDevice* dev = state().current;
  if (!dev) return false;
  ModeChange guard;
  return dev->setScreenMode(width ? width : 320, height ? height : 320, bpp ? bpp : 16, fullScreen, false, true);
}

bool setResolution(U32 width, U32 height, U32 bpp) {
  DisplayDevice* dev = state().current;
  if (!dev) return false;
  ModeChange guard;
  return dev->setResolution(width, height, bpp ? bpp : state().resolution.bpp);
}

bool toggleFullScreen() {
  DisplayDevice* dev = state().current;
  if (!dev) return false;
  ModeChange guard;
  return dev->toggleFullScreen();
}

namespace {

bool stepResolution(bool next) {
  VideoState& s = state();
  DisplayDevice* dev = s.current;
  if (!dev) return false;
  Vector<Resolution>& list = dev->getResolutionList();
  if (list.empty()) return false;
  const Resolution cur = s.resolution;
  S32 n = S32(list.size());
  S32 pick = -1;
  if (next) {
    for (S32 i = 0; i < n - 1 && pick < 0; ++i)
      if (list[i].bpp == cur.bpp && list[i].w >= cur.w && list[i].h != cur.h) pick = i;
    if (pick < 0) pick = n - 1;
  } else {
    for (S32 i = n - 1; i >= 1 && pick < 0; --i)
      if (list[i].bpp == cur.bpp && list[i].w <= cur.w && list[i].h != cur.h) pick = i;
    if (pick < 0) pick = 0;
  }
  const Resolution taken = list[pick];
  if (taken.bpp != cur.bpp) return false;
  ModeChange guard;
  return dev->setResolution(taken.w, taken.h, taken.bpp);
}

}  // namespace

bool prevRes() { return stepResolution(false); }
bool nextRes() { return stepResolution(true); }

Resolution getResolution() { return state().resolution; }
bool isFullScreen() { return state().fullScreen; }

void swapBuffers() {
  if (state().current) state().current->swapBuffers();
}

const char* resolutionListText(DisplayDevice* dev) {
  if (!dev) return "";
  Vector<Resolution>& list = dev->getResolutionList();
  // Both filters change the device's own list for good.
  if (Con::getBoolVariable("$pref::Video::clipHigh", false))
    for (S32 i = S32(list.size()) - 1; i >= 0; --i)
      if (list[i].w > 1152 || list[i].h > 864) list.erase(U32(i));
  if (Con::getBoolVariable("$pref::Video::only16", false))
    for (S32 i = S32(list.size()) - 1; i >= 0; --i)
      if (list[i].bpp == 32) list.erase(U32(i));
  std::string& text = state().listText;
  text.clear();
  for (const Resolution& r : list) {
    char entry[15];
    std::snprintf(entry, sizeof entry, "%d %d %d\t", S32(r.w), S32(r.h), S32(r.bpp));
    text += entry;
  }
  if (!text.empty()) text.pop_back();
  return text.c_str();
}

const char* getResolutionList() {
  if (!state().current) return nullptr;
  const char* text = resolutionListText(state().current);
  return *text ? text : nullptr;
}

const char* getDriverInfo() { return state().current ? state().current->getDriverInfo() : nullptr; }

bool getGamma(F32& g) { return state().current && state().current->getGammaCorrection(g); }
bool setGamma(F32 g) { return state().current && state().current->setGammaCorrection(g); }
bool setVerticalSync(bool on) { return state().current && state().current->setVerticalSync(on); }

void deactivate(bool force) {
  VideoState& s = state();
  if (s.modeChanging) return;
  ModeChange guard;
  bool hard = force || s.fullScreen;
  if (Game) Game->gameDeactivate(hard);
  if (s.current && hard) {
    if (Game) Game->textureKill();
    s.current->shutdown();
    Platform::minimizeWindow();
  }
}

void reactivate(bool force) {
  VideoState& s = state();
  if (s.modeChanging) return;
  if (s.current && (force || s.fullScreen)) {
    ModeChange guard;
    s.current->activate(s.resolution.w, s.resolution.h, s.resolution.bpp, s.fullScreen);
    if (Game) Game->textureResurrect();
    if (s.gammaBase != -1.f) s.current->setGammaCorrection(s.gammaBase + s.gammaOffset);
  }
  if (Game) Game->gameReactivate();
}

void resetState() {
  state().resolution = Resolution(0, 0, 0);
  state().fullScreen = false;
}

void minimize() { Platform::minimizeWindow(); }
void restore() { Platform::restoreWindow(); }

void setGammaCorrection(const char* value) {
  VideoState& s = state();
  F32 v = F32(std::atof(value ? value : ""));
  if (!(v > 0.f)) v = 0.f;
  if (v > 1.f) v = 1.f;
  F32 offset = 0.5f - v;
  if (offset == s.gammaOffset) return;
  if (s.gammaBase == -1.f) {
    F32 base;
    if (s.current && s.current->getGammaCorrection(base)) s.gammaBase = base;
    // The base is applied together with the offset on the next activation.
    s.gammaOffset = offset;
    return;
  }
  if (s.current) s.current->setGammaCorrection(s.gammaBase + offset);
  s.gammaOffset = offset;
}

bool setModeFromPrefs() {
  resetState();
  bool fullScreen = Con::getBoolVariable("$pref::Video::fullScreen", false);
  const char* text = Con::getVariable(fullScreen ? "$pref::Video::resolution" : "$pref::Video::windowedRes");
  S32 w, h, b;
  Platform::parseVideoMode(text, w, h, b);
  const char* device = Con::getVariable("$pref::Video::displayDevice");
  if (setDevice(device, U32(w), U32(h), U32(b), fullScreen)) return true;
  return setDevice("OpenGL", U32(w), U32(h), U32(b), fullScreen);
}

void setCurrentResolution(const Resolution& res) { state().resolution = res; }
void setFullScreenFlag(bool fullScreen) { state().fullScreen = fullScreen; }
bool isResurrectSet() { return state().needResurrect; }

const char* getDeviceListText() {
  std::string& text = state().listText;
  text.clear();
  for (DisplayDevice* d : state().devices) {
    if (!d || !d->getDeviceName()) continue;
    if (!text.empty()) text += '\t';
    text += d->getDeviceName();
  }
  return text.c_str();
}

F32 getGammaBase() { return state().gammaBase; }
F32 getGammaOffset() { return state().gammaOffset; }
void resetGammaState() {
  state().gammaBase = -1.f;
  state().gammaOffset = 0.f;
}

}  // namespace Video

// ---- script functions

ConsoleFunction(getDisplayDeviceList, const char*, 0, 0, "() The display device names, tab-separated.") {
  return copyToReturnBuffer(Video::getDeviceListText());
}

ConsoleFunction(setDisplayDevice, bool, 1, 5, "(deviceName, [width], [height], [bpp], [fullScreen])") {
  Resolution r = Video::getResolution();
  U32 w = argc > 2 ? argInt(argv[2]) : r.w;
  U32 h = argc > 3 ? argInt(argv[3]) : r.h;
  U32 b = argc > 4 ? argInt(argv[4]) : r.bpp;
  bool fs = argc > 5 ? consoleTextToBool(argv[5]) : Video::isFullScreen();
  return Video::setDevice(argv[1], w, h, b, fs);
}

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
  return Video::setResolution(r.w, r.h, r.bpp == 16 ? 32 : 16);
}

ConsoleFunction(prevResolution, bool, 0, 0, "()") { return Video::prevRes(); }

ConsoleFunction(nextResolution, bool, 0, 0, "()") { return Video::nextRes(); }

ConsoleFunction(getRes, const char*, 0, 0, "() The current width, height and bpp.") {
  Resolution r = Video::getResolution();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d %d %d", S32(r.w), S32(r.h), S32(r.bpp));
  return copyToReturnBuffer(buf);
}

ConsoleFunction(setRes, bool, 2, 3, "(width, height, [bpp])") {
  U32 b = argc > 3 ? argInt(argv[3]) : 0;
  if (b != 16 && b != 32) b = Video::getResolution().bpp;
  return Video::setResolution(argInt(argv[1]), argInt(argv[2]), b);
}

ConsoleFunction(getDesktopResolution, const char*, 0, 0, "() The desktop's width, height and bpp.") {
  Resolution r = Platform::getDesktopResolution();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d %d %d", S32(r.w), S32(r.h), S32(r.bpp));
  return copyToReturnBuffer(buf);
}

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
