// The video layer: display devices, the current mode, gamma and the switch
// between windowed and full screen.
#include "platform/platformVideo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gameInterface.h"
#include "platform/logSink.h"
#include "platform/platformWindow.h"

namespace {

// Holds one process-wide record of the installed display devices, the current device, the mode
// last reported and the gamma state, and passes requests on to the current device. setDevice
// chooses the device and brings it up; the calls that need a device do nothing or report failure
// while none is current. The recorded mode is not updated from the requests made here: it changes
// through setCurrentResolution, setFullScreenFlag and resetState. A mode-change flag is held
// around device calls that may change the mode, and deactivate and reactivate return at once while
// it is set.
struct VideoState {
  Vector<DisplayDevice*> devices;
  DisplayDevice* current = nullptr;
  Resolution resolution;
  bool fullScreen = false;
  bool modeChanging = false;
  // Set when textures are dropped for a device switch and cleared only once an activation
  // succeeds, so a failed attempt leaves the reload pending for the next one.
  bool needResurrect = false;
  // -1 means the device's own gamma has not been read yet.
  F32 gammaBase = -1.f;
  F32 gammaOffset = 0.f;
  // Backs the text returned by both resolutionListText and getDeviceListText, so a pointer from
  // either holds only until the next call of either.
  std::string listText;
};

// Built on first use, so it is ready even for a call made while other globals are being
// constructed.
VideoState& videoState() {
  static VideoState s;
  return s;
}

// Sets the mode-change flag for the life of the scope, restoring the old value.
struct ModeChange {
  // Guards can nest; putting back the old value keeps an inner guard from clearing the flag while
  // an outer one is still active.
  bool saved;
  ModeChange() : saved(videoState().modeChanging) { videoState().modeChanging = true; }
  ~ModeChange() { videoState().modeChanging = saved; }
};

void printBanner(const char* title) {
  Log::printf("%s", std::string(81, '-').c_str());
  Log::printf("%s", title);
}

}  // namespace

// Keeps the recorded windowed or full-screen state and changes only the size and depth.
bool DisplayDevice::setResolution(U32 width, U32 height, U32 bpp) {
  return setScreenMode(width, height, bpp, videoState().fullScreen, false, true);
}

bool DisplayDevice::toggleFullScreen() {
  const Resolution& r = videoState().resolution;
  return setScreenMode(r.w, r.h, r.bpp, !videoState().fullScreen, false, true);
}

namespace Video {

// Deletes whatever was installed before, so devices must be installed after this call.
void init() {
  printBanner("Video initialization:");
  destroy();
}

// The current device is shut down before it is deleted, with the flag set. The recorded mode and
// gamma state are left as they were.
void destroy() {
  VideoState& s = videoState();
  if (s.current) {
    ModeChange guard;
    s.current->shutdown();
  }
  s.current = nullptr;
  for (DisplayDevice* d : s.devices) delete d;
  s.devices.clear();
}

// The layer takes ownership: destroy deletes each entry, so the same pointer must not be installed
// twice.
bool installDevice(DisplayDevice* dev) {
  if (!dev) return false;
  videoState().devices.push_back(dev);
  return true;
}

DisplayDevice* getCurrentDevice() { return videoState().current; }

DisplayDevice* getDevice(const char* name) {
  if (!name) return nullptr;
  for (DisplayDevice* d : videoState().devices)
    if (d && d->getDeviceName() && std::strcmp(d->getDeviceName(), name) == 0) return d;
  return nullptr;
}

bool setDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen) {
  VideoState& s = videoState();
  if (!name) name = "";
  S32 chosen = -1;
  for (S32 i = 0; i < S32(s.devices.size()); ++i) {
    DisplayDevice* d = s.devices[i];
    const char* devName = d ? d->getDeviceName() : nullptr;
    // The loop runs on after a match, so of two devices with the same name the last installed is
    // chosen, while getDevice returns the first.
    if (devName && std::strcmp(devName, name) == 0) chosen = i;
  }
  if (chosen < 0) {
    Log::warnf("\"%s\" display device not found!", name);
    return false;
  }
  DisplayDevice* dev = s.devices[chosen];
  if (!dev) return false;

  // Activating the device that is already current skips this step, so its textures are kept. For a
  // real switch they are dropped while the old device is still up.
  if (s.current && s.current != dev) {
    Log::printf("Deactivating the previous display device...");
    if (Game) Game->textureKill();
    s.needResurrect = true;
    ModeChange guard;
    s.current->shutdown();
  }
  markPrefsApplied();

  Log::printf("Activating the %s display device...", name);
  // Made current before activation and left so if that fails; a later setDevice for another device
  // then shuts this one down as the previous one.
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
    }
    bool haveBase = true;
    // The base is read once and kept across device switches until resetGammaState. With a base of
    // 1.0 and a script value of 0.75 the offset is -0.25, so the device is given 0.75. A device
    // that cannot report its gamma while the base is unknown gets none set.
    if (s.gammaBase == -1.f) {
      F32 base;
      haveBase = dev->getGammaCorrection(base);
      if (haveBase) s.gammaBase = base;
    }
    if (haveBase) dev->setGammaCorrection(s.gammaBase + s.gammaOffset);
    resetScriptCanvas();
  }

  S32 maxTexture = Platform::getMaxTextureSize();
  if (maxTexture > 0)
    Log::printf("Max Texture Size reported as: %d", maxTexture);
  else
    Log::warnf("Max Texture Size reported as: %d !", maxTexture);
  return ok;
}

// Zero stands for a default: 0, 0, 0 asks the device for 320 by 320 at 16 bits.
bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen) {
  DisplayDevice* dev = videoState().current;
  if (!dev) return false;
  ModeChange guard;
  return dev->setScreenMode(width ? width : 320, height ? height : 320, bpp ? bpp : 16, fullScreen, false, true);
}

// Only a zero depth is replaced, by the recorded one; width and height go to the device unchanged.
bool setResolution(U32 width, U32 height, U32 bpp) {
  DisplayDevice* dev = videoState().current;
  if (!dev) return false;
  ModeChange guard;
  return dev->setResolution(width, height, bpp ? bpp : videoState().resolution.bpp);
}

bool toggleFullScreen() {
  DisplayDevice* dev = videoState().current;
  if (!dev) return false;
  ModeChange guard;
  return dev->toggleFullScreen();
}

namespace {

// Relies on the list running from small to large. With 640x480, 800x600 and 1024x768 at one depth
// and 800x600 current, the forward search checks the first two entries, finds no match and falls
// back to the last, 1024x768. Entries of the current height are passed over by the search.
bool stepResolution(bool next) {
  VideoState& s = videoState();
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
  // The fallback entry may have another depth; the step is then refused, so stepping never changes
  // the depth.
  if (taken.bpp != cur.bpp) return false;
  ModeChange guard;
  return dev->setResolution(taken.w, taken.h, taken.bpp);
}

}  // namespace

bool prevRes() { return stepResolution(false); }
bool nextRes() { return stepResolution(true); }

Resolution getResolution() { return videoState().resolution; }
bool isFullScreen() { return videoState().fullScreen; }

void swapBuffers() {
  if (videoState().current) videoState().current->swapBuffers();
}

const char* resolutionListText(DisplayDevice* dev) {
  if (!dev) return "";
  Vector<Resolution>& list = dev->getResolutionList();
  // Both filters change the device's own list for good.
  bool clipHigh = false, only16 = false;
  readListFilters(clipHigh, only16);
  // Walking from the end keeps the indexes still to be visited valid, since erase moves only later
  // entries.
  if (clipHigh)
    for (S32 i = S32(list.size()) - 1; i >= 0; --i)
      if (list[i].w > 1152 || list[i].h > 864) list.erase(U32(i));
  if (only16)
    for (S32 i = S32(list.size()) - 1; i >= 0; --i)
      if (list[i].bpp == 32) list.erase(U32(i));
  std::string& text = videoState().listText;
  text.clear();
  for (const Resolution& r : list) {
    // "1920 1080 32" with its tab takes 13 characters, 14 bytes with the terminator.
    char entry[15];
    std::snprintf(entry, sizeof entry, "%d %d %d\t", S32(r.w), S32(r.h), S32(r.bpp));
    text += entry;
  }
  if (!text.empty()) text.pop_back();
  return text.c_str();
}

const char* getResolutionList() {
  if (!videoState().current) return nullptr;
  const char* text = resolutionListText(videoState().current);
  return *text ? text : nullptr;
}

const char* getDriverInfo() { return videoState().current ? videoState().current->getDriverInfo() : nullptr; }

bool getGamma(F32& g) { return videoState().current && videoState().current->getGammaCorrection(g); }
bool setGamma(F32 g) { return videoState().current && videoState().current->setGammaCorrection(g); }
bool setVerticalSync(bool on) { return videoState().current && videoState().current->setVerticalSync(on); }

// A windowed device stays up unless force is set; only the game is told. Otherwise textures are
// dropped before the device that holds them shuts down.
void deactivate(bool force) {
  VideoState& s = videoState();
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

// A windowed device shut down by deactivate(true) needs reactivate(true), because without force
// only a full-screen one is activated again. The game is told in both cases.
void reactivate(bool force) {
  VideoState& s = videoState();
  if (s.modeChanging) return;
  if (s.current && (force || s.fullScreen)) {
    ModeChange guard;
    s.current->activate(s.resolution.w, s.resolution.h, s.resolution.bpp, s.fullScreen);
    if (Game) Game->textureResurrect();
    if (s.gammaBase != -1.f) s.current->setGammaCorrection(s.gammaBase + s.gammaOffset);
  }
  if (Game) Game->gameReactivate();
}

// Forgets the recorded mode without touching the device.
void resetState() {
  videoState().resolution = Resolution(0, 0, 0);
  videoState().fullScreen = false;
}

void minimize() { Platform::minimizeWindow(); }
void restore() { Platform::restoreWindow(); }

void setGammaCorrection(const char* value) {
  VideoState& s = videoState();
  F32 v = F32(std::atof(value ? value : ""));
  // Written as a negated test so that a NaN, which atof can return, also becomes 0.
  if (!(v > 0.f)) v = 0.f;
  if (v > 1.f) v = 1.f;
  // 0.5 gives no offset, 0 gives +0.5 and 1 gives -0.5.
  F32 offset = 0.5f - v;
  if (offset == s.gammaOffset) return;
  if (s.gammaBase == -1.f) {
    F32 base;
    if (s.current && s.current->getGammaCorrection(base)) s.gammaBase = base;
    // The base is applied together with the offset on the next activation.
    s.gammaOffset = offset;
    return;
  }
  // Without a device the offset is still stored, and setDevice applies it later.
  if (s.current) s.current->setGammaCorrection(s.gammaBase + offset);
  s.gammaOffset = offset;
}

void setCurrentResolution(const Resolution& res) { videoState().resolution = res; }
void setFullScreenFlag(bool fullScreen) { videoState().fullScreen = fullScreen; }
bool isResurrectSet() { return videoState().needResurrect; }

const char* getDeviceListText() {
  std::string& text = videoState().listText;
  text.clear();
  for (DisplayDevice* d : videoState().devices) {
    if (!d || !d->getDeviceName()) continue;
    if (!text.empty()) text += '\t';
    text += d->getDeviceName();
  }
  return text.c_str();
}

F32 getGammaBase() { return videoState().gammaBase; }
F32 getGammaOffset() { return videoState().gammaOffset; }
// Makes the next setDevice that succeeds read the base from the device again.
void resetGammaState() {
  videoState().gammaBase = -1.f;
  videoState().gammaOffset = 0.f;
}

}  // namespace Video
