#pragma once
// The video layer: the display devices, the current one, the screen mode and
// gamma correction, offered to the engine and to scripts.
#include "core/tVector.h"
#include "platform/types.h"

// The smallest width and height of a screen mode, windowed or full-screen.
constexpr U32 kMinScreenSide = 320;

struct Resolution {
  U32 w = 0;
  U32 h = 0;
  U32 bpp = 0;

  Resolution() = default;
  Resolution(U32 width, U32 height, U32 depth) : w(width), h(height), bpp(depth) {}
  bool operator==(const Resolution& o) const { return w == o.w && h == o.h && bpp == o.bpp; }
  bool operator!=(const Resolution& o) const { return !(*this == o); }
};

class DisplayDevice {
 public:
  DisplayDevice() = default;
  virtual ~DisplayDevice() = default;
  DisplayDevice(const DisplayDevice&) = delete;
  DisplayDevice& operator=(const DisplayDevice&) = delete;

  virtual void initDevice() = 0;
  virtual bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) = 0;
  virtual void shutdown() = 0;
  virtual bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt = false,
                             bool repaint = true) = 0;
  virtual bool setResolution(U32 width, U32 height, U32 bpp);
  virtual bool toggleFullScreen();
  virtual void swapBuffers() = 0;
  virtual const char* getDriverInfo() = 0;
  virtual bool getGammaCorrection(F32& g) = 0;
  virtual bool setGammaCorrection(F32 g) = 0;
  virtual bool setVerticalSync(bool on) = 0;

  const char* getDeviceName() const { return mDeviceName; }
  bool isFullScreenOnly() const { return mFullScreenOnly; }
  void setFullScreenOnly(bool only) { mFullScreenOnly = only; }
  Vector<Resolution>& getResolutionList() { return mResolutionList; }

 protected:
  const char* mDeviceName = nullptr;
  Vector<Resolution> mResolutionList;
  bool mFullScreenOnly = false;
};

// A device whose modes come from the desktop's display modes.
class WinDisplayDevice : public DisplayDevice {
 public:
  void initDevice() override;

 protected:
  bool mRestoreGamma = false;
};

namespace Video {

// Banner, then destroy.
void init();
// Shuts the current device down and deletes every installed device.
void destroy();
bool installDevice(DisplayDevice* dev);
bool setDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen);
bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen);
bool setResolution(U32 width, U32 height, U32 bpp);
bool toggleFullScreen();
bool prevRes();
bool nextRes();
Resolution getResolution();
bool isFullScreen();
void swapBuffers();
// Null when the list is empty or there is no device.
const char* getResolutionList();
const char* getDriverInfo();
bool getGamma(F32& g);
bool setGamma(F32 g);
bool setVerticalSync(bool on);
DisplayDevice* getDevice(const char* name);
DisplayDevice* getCurrentDevice();
void deactivate(bool force);
void reactivate(bool force);
void resetState();
void minimize();
void restore();
// Applies a script gamma value (clamped to 0..1; the offset is 0.5 - v).
void setGammaCorrection(const char* value);
// The mode from the preferences, then the named device (or "OpenGL").
bool setModeFromPrefs();

// What devices report back to the layer.
void setCurrentResolution(const Resolution& res);
void setFullScreenFlag(bool fullScreen);
bool isResurrectSet();
// The installed device names, tab-separated.
const char* getDeviceListText();

// The filtered list of a device as text: applies the clipHigh and only16
// preferences to the device's own list first. Empty string for no entries.
const char* resolutionListText(DisplayDevice* dev);

// The script side (platformVideoScript.cpp): sets $pref::Video::appliedPref,
// runs the scripts' resetCanvas() after a device comes up, and reads the
// $pref::Video::clipHigh and only16 filters of the resolution list.
void markPrefsApplied();
void resetScriptCanvas();
void readListFilters(bool& clipHigh, bool& only16);

// Test access to the gamma state.
F32 getGammaBase();
F32 getGammaOffset();
void resetGammaState();

}  // namespace Video

namespace Platform {
// Desktop mode as the window layer reads it (24-bit desktops count as 32).
Resolution getDesktopResolution();
// The usable area of the desktop (without panels).
void getDesktopWorkArea(S32& width, S32& height);
// Opens the window: video banner, display devices, mode from preferences.
void initWindow(S32 width, S32 height, const char* title);
// The largest texture side the current GL context takes; 0 without one.
S32 getMaxTextureSize();
}  // namespace Platform
