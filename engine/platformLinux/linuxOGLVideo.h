#pragma once
// The OpenGL display device over an SDL window and GL context.
#include <string>

#include "platform/platformVideo.h"

struct OpenGLCapabilities;

class OpenGLDevice : public WinDisplayDevice {
 public:
  OpenGLDevice();
  ~OpenGLDevice() override = default;

  // Detection: a new device when an accelerated GL context can be made
  // (Mesa's software renderer counts), else null.
  static DisplayDevice* create();

  void initDevice() override;
  bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) override;
  void shutdown() override;
  bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt = false,
                     bool repaint = true) override;
  void swapBuffers() override;
  const char* getDriverInfo() override;
  bool getGammaCorrection(F32& g) override;
  bool setGammaCorrection(F32 g) override;
  bool setVerticalSync(bool on) override;

 private:
  U16 mOriginalRamp[3 * 256] = {};
  std::string mDriverInfo;
};

namespace LinuxVideo {

// Desktop modes of at least 320 x 320 at 16 or 32 bits, without repeats.
void enumerateDesktopModes(Vector<Resolution>& out);
void addDesktopMode(Vector<Resolution>& list, const Resolution& mode);

// The full-screen mode taken for a request: the first equal entry, else the
// nearest by |dh| + |dw| + (1 when the depth differs), the earliest on ties;
// the request itself for an empty list.
Resolution chooseMode(const Vector<Resolution>& list, U32 width, U32 height, U32 bpp);

// Card profiling scores and the performance script they pick.
S32 gpuScore(const OpenGLCapabilities& caps);
S32 processorScore(U32 mhz);
const char* profileScriptForScore(S32 total);

// Gamma ramps: 3 x 256 entries, red, green, blue.
void buildGammaRamp(F32 gamma, U16 ramp[3 * 256]);
// False when no red entry is usable (all 0 or 65535).
bool estimateGamma(const U16 ramp[3 * 256], F32& gamma);

// Runs the card-profile scripts for a vendor and renderer text and sets the
// rendering preferences.
void profileCard(const char* vendor, const char* renderer);

// A profile script from the current folder, handed to "eval"; a missing file
// is skipped.
void execProfileScript(const char* fileName);

// Forgets the one-time profiling attempt (tests).
void resetProfilingAttempt();

}  // namespace LinuxVideo
