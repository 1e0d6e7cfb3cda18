// The OpenGL display device: detection, activation, screen modes, card
// profiling, buffer swaps, gamma and vertical sync, on an SDL window with a
// compatibility-profile GL context (immediate mode is used throughout).
#include "platformLinux/linuxOGLVideo.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/fileStream.h"
#include "core/wholeFile.h"
#include "platform/gameInterface.h"
#include "platform/platformCPU.h"
#include "platform/platformMsgBox.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxGL.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/textureManager.h"

namespace {

// The rendering context and whether the window's surface is held; the
// window itself belongs to the window layer.
GLContextHandle gContext = nullptr;
// No handle stands behind this flag. It turns true in setScreenMode and false in releaseWindow and
// shutdown, and the change from false to true is what makes setScreenMode apply vertical sync
// again.
bool gHaveSurface = false;
bool gProfilingAttempted = false;
// The largest window side the driver can draw into and read back (the
// smaller of its viewport and texture limits); 0 until a context told us.
U32 gGLSideLimit = 0;

// Needs a current context. A driver that reports nothing usable leaves the earlier limit in place,
// so the value survives a rebuild of the context.
void readGLSideLimit() {
  GLint tex = 0;
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  GLint side = tex;
  // Zero counts as "not reported" and is skipped. With a texture limit of 16384 and viewport
  // limits of 8192 by 16384, side goes from 16384 to 8192 and stays there.
  if (viewport[0] > 0 && (side <= 0 || viewport[0] < side)) side = viewport[0];
  if (viewport[1] > 0 && (side <= 0 || viewport[1] < side)) side = viewport[1];
  if (side > 0) gGLSideLimit = U32(side);
}

// Has to run while the old context is still current, before releaseContext. Whoever calls it must
// remember to call resurrectTextures once a new context is current.
void killTextures() {
  Con::printf("Killing the texture manager...");
  if (Game) Game->textureKill();
}

void resurrectTextures() {
  Con::printf("Resurrecting the texture manager...");
  if (Game) Game->textureResurrect();
}

// SDL takes the pixel format from attributes set before the window exists.
void requestPixelFormat(U32 colorBits, U8 depthBits, U8 stencilBits) {
  GLPixelFormat f;
  f.colorBits = U8(colorBits);
  // Depths up to 16 ask for 5-6-5, which adds up to 16 bits; above that it is 8 bits per channel
  // with no alpha, so a 32-bit request still names 24 bits of colour.
  if (colorBits <= 16) {
    f.redBits = 5;
    f.greenBits = 6;
    f.blueBits = 5;
  } else {
    f.redBits = f.greenBits = f.blueBits = 8;
  }
  f.alphaBits = 0;
  f.depthBits = depthBits;
  f.stencilBits = stencilBits;
  f.doubleBuffer = true;
  wglChoosePixelFormat(nullptr, &f);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// Gives an empty string rather than null, both without a context and when the driver returns null,
// so callers can build a std::string from the result directly.
const char* glText(GLenum name) {
  if (!gContext) return "";
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

bool deleteContextPref() { return Con::getBoolVariable("$pref::Video::deleteContext", true); }

// Drops the rendering context (the full rebuild of a mode change and the
// start of activation); null deletingLine keeps the driver's context alive.
bool releaseContext(const char* deletingLine) {
  if (!gContext) return true;
  Con::printf("Making the rendering context not current...");
  // On failure gContext is still set, so the caller must stop here instead of destroying the
  // window under a live context.
  if (!wglMakeCurrent(LinuxWindow::getWindow(), nullptr)) return false;
  GLContextHandle ctx = gContext;
  // Cleared before the delete, so even a failed delete leaves no stale handle behind, and the next
  // setScreenMode creates a new context.
  gContext = nullptr;
  if (!deletingLine) return true;
  Con::printf("%s", deletingLine);
  return wglDeleteContext(ctx) == GL_TRUE;
}

// Call it after releaseContext: the context was made current on this window, and the next
// setScreenMode creates a new window because getWindow then returns null.
void releaseWindow() {
  if (gHaveSurface) {
    Con::printf("Releasing the device context...");
    gHaveSurface = false;
  }
  if (LinuxWindow::getWindow()) {
    Con::printf("Destroying the window...");
    LinuxWindow::destroy();
  }
}

// Switches the window to a full-screen display mode; the SDL error on failure.
bool enterFullScreen(SDL_Window* win, const Resolution& mode) {
  // Pixel format and refresh rate stay zero, which lets SDL choose them. The colour depth in mode
  // is not passed on; it takes effect through requestPixelFormat when the window is created.
  SDL_DisplayMode want{};
  want.w = S32(mode.w);
  want.h = S32(mode.h);
  SDL_DisplayMode got{};
  if (!SDL_GetClosestDisplayMode(0, &want, &got)) return false;
  if (SDL_SetWindowDisplayMode(win, &got) != 0) return false;
  return SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN) == 0;
}

}  // namespace

// ---- pure helpers

namespace LinuxVideo {

// Returns an exact match if there is one, otherwise the entry with the smallest sum of width and
// height differences. An empty list gives the request back unchanged, so the result need not be a
// listed mode.
Resolution chooseMode(const Vector<Resolution>& list, U32 width, U32 height, U32 bpp) {
  Resolution want(width, height, bpp);
  if (list.empty()) return want;
  for (const Resolution& r : list)
    if (r == want) return r;
  S32 best = 0;
  S64 bestDist = -1;
  for (S32 i = 0; i < S32(list.size()); ++i) {
    const Resolution& r = list[i];
    // The signed 64-bit casts keep the unsigned subtractions from wrapping. A wrong depth weighs
    // as much as one pixel: for 1000x700x32, 800x600x32 scores 100+200=300 and 1024x768x16 scores
    // 68+24+1=93, so the latter wins. On a tie the earlier entry stays.
    S64 dist = std::llabs(S64(height) - S64(r.h)) + std::llabs(S64(width) - S64(r.w)) + (r.bpp != bpp ? 1 : 0);
    if (bestDist < 0 || dist < bestDist) {
      bestDist = dist;
      best = i;
    }
  }
  return list[best];
}

// With flags of 0 or 1 the result runs from 25, for a card with none of these features, to
// 50+15+10+25=100. Multitexture plus compiled vertex arrays alone gives 50+15=65.
S32 gpuScore(const OpenGLCapabilities& c) {
  return 25 * (S32(c.multitexture) + 1) + 15 * S32(c.compiledVertexArrays) + 10 * S32(c.vertexArrayRange) +
         5 * (S32(c.fxt1) + S32(c.s3tc) + S32(c.textureCompression) + S32(c.packedPixels) +
              S32(c.textureEnvCombine));
}

// The bounds are exclusive, so 400 already scores 5 and 800 scores 15. A speed of 0 lands in the
// lowest class.
S32 processorScore(U32 mhz) {
  if (mhz < 400) return 0;
  if (mhz < 600) return 5;
  if (mhz < 800) return 10;
  return 15;
}

// Takes gpuScore plus processorScore, with inclusive bounds. A card score of 65 is Medium with a
// processor score of 0, but with 5 it makes 70 and becomes High.
const char* profileScriptForScore(S32 total) {
  if (total <= 33) return "LowProfile.cs";
  if (total <= 66) return "MediumProfile.cs";
  return "HighProfile.cs";
}

// Fills three identical channels of 256 entries, laid out one after another as red, green and blue
// for the SDL calls.
void buildGammaRamp(F32 gamma, U16 ramp[3 * 256]) {
  for (S32 i = 0; i < 256; ++i) {
    // The index is divided by 256, not 255, so the top entry falls just short of full scale: gamma
    // 1 gives 65279 at i=255. At i=128 gamma 2 gives 0.25*65535, cut to 16383. estimateGamma must
    // keep the same divisor.
    F64 v = std::pow(F64(i) / 256.0, F64(gamma)) * 65535.0;
    if (v < 0) v = 0;
    if (v > 65535.0) v = 65535.0;
    ramp[i] = ramp[256 + i] = ramp[512 + i] = U16(v);
  }
}

// Inverts buildGammaRamp entry by entry and averages the exponents, reading the first channel
// alone. When no entry is usable it returns false and leaves gamma untouched.
bool estimateGamma(const U16 ramp[3 * 256], F32& gamma) {
  F64 sum = 0;
  S32 count = 0;
  for (S32 i = 1; i < 256; ++i) {
    U16 v = ramp[i];
    // A zero has no finite logarithm, and a saturated entry would add an exponent of 0 and pull
    // the average down. Index 0 is left out by the loop for the first reason. For i=128 and
    // v=16383 the term is log(0.25)/log(0.5), about 2.
    if (v == 0 || v == 65535) continue;
    sum += std::log(F64(v) / 65535.0) / std::log(F64(i) / 256.0);
    ++count;
  }
  if (count == 0) return false;
  gamma = F32(sum / count);
  return true;
}

// Runs the file's text through the script function eval, and the script has finished when this
// returns; profileCard depends on that to find the card tables filled. A file that cannot be read
// is passed over without an error to the caller.
void execProfileScript(const char* fileName) {
  WholeFile::Text text;
  bool refused = false;
  if (!WholeFile::readFile(fileName, text, "execProfileScript", refused, WholeFile::ScriptFile)) return;
  Con::executefGlobal(2, "eval", text.c_str());
}

}  // namespace LinuxVideo

// ---- card profiles

namespace {

// One row from addCardProfile. The flags are in the order of its arguments after the renderer,
// which is also the order of kFlagPrefs and kInverted in profileCard; changing one means changing
// them all.
struct CardProfile {
  std::string vendor;
  std::string renderer;
  bool flags[12];
  std::string profileName;  // empty: none
};

// One row from addOSCardProfile, consulted after the default scripts have run to decide whether
// OpenGL is allowed and preferred on this card.
struct OSCardProfile {
  std::string vendor;
  std::string renderer;
  bool allowOpenGL;
  bool preferOpenGL;
};

// A function-local static, built on first use, so script calls and profileCard share one table
// whatever the order of static initialisation.
std::vector<CardProfile>& cardProfiles() {
  static std::vector<CardProfile> v;
  return v;
}

std::vector<OSCardProfile>& osCardProfiles() {
  static std::vector<OSCardProfile> v;
  return v;
}

// The profile's texts need only occur somewhere in the driver's strings, with case respected. The
// "*" wildcard works for the renderer alone; an empty vendor text matches any vendor.
bool driverMatches(const std::string& vendor, const std::string& renderer, const char* v, const char* r) {
  return std::strstr(v, vendor.c_str()) && (renderer == "*" || std::strstr(r, renderer.c_str()));
}

void setBool(const char* name, bool v) { Con::setVariable(name, v ? "1" : "0"); }

}  // namespace

namespace LinuxVideo {

void resetProfilingAttempt() { gProfilingAttempted = false; }

// Loads the card tables by script, turns the matching row or a set of defaults into preferences,
// then runs a quality script if this card has not had one. The score comes from gGLState, so the
// extensions must be initialised first.
void profileCard(const char* vendor, const char* renderer) {
  execProfileScript("CardProfiles.cs");
  // The processor-and-system script only exists for other systems' versions.

  const CardProfile* match = nullptr;
  // The first match wins, so a row with renderer "*" hides later rows for the same vendor;
  // specific rows have to be added before it.
  for (const CardProfile& p : cardProfiles())
    if (driverMatches(p.vendor, p.renderer, vendor, renderer)) {
      match = &p;
      break;
    }

  static const char* const kFlagPrefs[12] = {
      "$pref::Video::safeModeOn",      "$pref::OpenGL::disableEXTCompiledVertexArray",
      "$pref::OpenGL::disableSubImage", "$pref::TS::fogTexture",
      "$pref::OpenGL::noEnvColor",      "$pref::Video::clipHigh",
      "$pref::Video::deleteContext",    "$pref::OpenGL::disableARBTextureCompression",
      "$pref::Interior::lockArrays",    "$pref::TS::skipFirstFog",
      "$pref::Video::only16",           "$pref::OpenGL::noDrawArraysAlpha"};
  // Which flags are stored inverted (the profile says what the card can do,
  // the preference what to disable).
  static const bool kInverted[12] = {false, true, true, false, false, false, false, true, false, false, false, false};
  if (match) {
    for (S32 i = 0; i < 12; ++i) {
      bool v = match->flags[i];
      // Contexts are always safe to delete here.
      if (i == 6) v = true;
      // For example, lockArray true in the row says the card can lock arrays, so the inverted
      // disableEXTCompiledVertexArray becomes "0".
      setBool(kFlagPrefs[i], kInverted[i] ? !v : v);
    }
  }
  S32 gpu = 0;
  // A matched row without a profile name comes here too: its flags are replaced by the defaults,
  // and the card is rated by score. With a profile name, gpu stays 0 and is not used.
  if (!match || match->profileName.empty()) {
    gpu = gpuScore(gGLState);
    static const bool kDefaults[12] = {true, false, false, false, false, false, true, false, true, false, false, false};
    for (S32 i = 0; i < 12; ++i) setBool(kFlagPrefs[i], kDefaults[i]);
  }
  // activate compares these two with the driver's strings and skips profiling while they agree.
  Con::setVariable("$pref::Video::profiledVendor", vendor);
  Con::setVariable("$pref::Video::profiledRenderer", renderer);

  if (!Con::getBoolVariable("$DisableSystemProfiling", false)) {
    // A second pair of names, apart from the profiled ones, records which card the quality script
    // last ran for. Profiling the same card again therefore does not overwrite quality settings
    // changed since.
    bool sameDefaults = std::strcmp(vendor, Con::getVariable("$pref::Video::defaultsVendor")) == 0 &&
                        std::strcmp(renderer, Con::getVariable("$pref::Video::defaultsRenderer")) == 0;
    if (!sameDefaults) {
      if (match && !match->profileName.empty()) {
        char name[64];
        std::snprintf(name, sizeof name, "%s.cs", match->profileName.c_str());
        execProfileScript(name);
      } else {
        S32 total = gpu + processorScore(Platform::SystemInfo.processor.mhz);
        execProfileScript(profileScriptForScore(total));
      }
      const OSCardProfile* os = nullptr;
      for (const OSCardProfile& p : osCardProfiles())
        if (driverMatches(p.vendor, p.renderer, vendor, renderer)) {
          os = &p;
          break;
        }
      // A card without a row is both allowed and preferred.
      setBool("$pref::Video::allowOpenGL", os ? os->allowOpenGL : true);
      setBool("$pref::Video::preferOpenGL", os ? os->preferOpenGL : true);
      Con::setVariable("$pref::Video::defaultsVendor", vendor);
      Con::setVariable("$pref::Video::defaultsRenderer", renderer);
    }
  }
  // The next call runs CardProfiles.cs again, and rows left here would pile up as duplicates. The
  // match pointer points into this table and must not be used past this point.
  cardProfiles().clear();
  osCardProfiles().clear();
}

}  // namespace LinuxVideo

// Called from CardProfiles.cs while profileCard runs it; the row lives until the end of that
// profileCard call.
ConsoleFunction(addCardProfile, void, 15, 15,
                "(vendor, renderer, safeMode, lockArray, subImage, fogTexture, noEnvColor, clipHigh, deleteContext, "
                "texCompress, interiorLock, skipFirstFog, only16, noArraysAlpha, proFile)") {
  CardProfile p;
  p.vendor = argv[1];
  p.renderer = argv[2];
  // Arguments 3 to 14 become flags 0 to 11, so deleteContext, argument 9, lands at index 6, which
  // profileCard treats specially.
  for (S32 i = 0; i < 12; ++i) p.flags[i] = consoleTextToBool(argv[3 + i]);
  p.profileName = argv[15];
  cardProfiles().push_back(std::move(p));
}

// The fourth argument is accepted but not read, which is why preferOpenGL comes from argv[5].
ConsoleFunction(addOSCardProfile, void, 5, 5, "(vendor, renderer, allowOpenGL, unused, preferOpenGL)") {
  osCardProfiles().push_back({argv[1], argv[2], consoleTextToBool(argv[3]), consoleTextToBool(argv[5])});
}

// ---- the device

OpenGLDevice::OpenGLDevice() { initDevice(); }

// The list is emptied before the base class initialisation, so modes from an earlier call do not
// linger.
void OpenGLDevice::initDevice() {
  mDeviceName = "OpenGL";
  mResolutionList.clear();
  WinDisplayDevice::initDevice();
}

// Proves that a GL context can be made, using a hidden throwaway window, before offering the
// device. The library is unloaded again afterwards; activate loads it for real use. Returns null
// without a display, a library or a context.
DisplayDevice* OpenGLDevice::create() {
  if (!LinuxWindow::hasDisplay()) return nullptr;
  if (isOpenGLLibraryLoaded()) unloadOpenGLLibrary();
  if (!loadOpenGLLibrary("opengl32", "glu32")) return nullptr;

  bool accelerated = false;
  requestPixelFormat(16, 16, 8);
  SDL_Window* test = SDL_CreateWindow("OGLTest", 0, 0, 320, 320, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (test) {
    if (GLContextHandle ctx = wglCreateContext(test)) {
      accelerated = true;
      // The context is made not current before it is deleted, and deleted before its window is
      // destroyed.
      wglMakeCurrent(test, nullptr);
      wglDeleteContext(ctx);
    }
    SDL_DestroyWindow(test);
  }
  unloadOpenGLLibrary();
  if (!accelerated) return nullptr;
  return new OpenGLDevice();
}

// Tears down any earlier context and window, reloads the library, fits the requested size to the
// limits and has setScreenMode build everything anew. After that come gamma, extensions and, for
// an unfamiliar card, profiling with a second mode change. False means no usable mode was set.
bool OpenGLDevice::activate(U32 width, U32 height, U32 bpp, bool fullScreen) {
  Con::printf("Activating the OpenGL display device...");
  bool killed = false;
  // The textures are killed here, while their context is current. setScreenMode then finds no
  // context and does not resurrect them, so that falls to this method once the mode is set.
  if (gContext) {
    killTextures();
    killed = true;
    if (!releaseContext("Deleting the rendering context ...")) return false;
  }
  releaseWindow();

  if (isOpenGLLibraryLoaded()) unloadOpenGLLibrary();
  if (!loadOpenGLLibrary("opengl32", "glu32")) {
    Con::errorf("OpenGLDevice::activate - could not load the OpenGL library.");
    return false;
  }
  // The first-run profiling at a small window only applies to one Windows
  // version; the attempt still counts.
  gProfilingAttempted = true;

  // A stored window size the desktop or the driver cannot hold opens at the
  // largest one they can, instead of failing the start-up.
  if (!fullScreen && !mFullScreenOnly) {
    // setScreenMode refuses windows beyond the work area, so the size is cut first: a stored width
    // of 2560 on a 1920 wide area becomes 1920. An area smaller than the minimum side is ignored
    // as unusable.
    S32 areaW, areaH;
    Platform::getDesktopWorkArea(areaW, areaH);
    if (areaW >= S32(kMinScreenSide) && width > U32(areaW)) width = U32(areaW);
    if (areaH >= S32(kMinScreenSide) && height > U32(areaH)) height = U32(areaH);
  }
  // Has no effect until some earlier context has reported a limit, since gGLSideLimit starts at 0.
  if (gGLSideLimit >= kMinScreenSide) {
    if (width > gGLSideLimit) width = gGLSideLimit;
    if (height > gGLSideLimit) height = gGLSideLimit;
  }
  // Likewise one below the smallest mode opens at the smallest.
  if (width < kMinScreenSide || height < kMinScreenSide) {
    Con::warnf("OpenGLDevice::activate -- can't go smaller than %ux%u; opening at least that large.", kMinScreenSide,
               kMinScreenSide);
    width = std::max(width, kMinScreenSide);
    height = std::max(height, kMinScreenSide);
  }

  // forceIt is set because the window is gone: the recorded resolution may equal the requested
  // one, and the early exit would then leave nothing open.
  if (!setScreenMode(width, height, bpp, fullScreen || mFullScreenOnly, true, false)) return false;

  SDL_Window* win = LinuxWindow::getWindow();
  // Keeps the desktop's ramp before the game changes it. shutdown writes it back only if this read
  // succeeded.
  mRestoreGamma = win && SDL_GetWindowGammaRamp(win, mOriginalRamp, mOriginalRamp + 256, mOriginalRamp + 512) == 0;

  std::string vendor = glText(GL_VENDOR);
  std::string renderer = glText(GL_RENDERER);
  std::string version = glText(GL_VERSION);
  Con::printf("OpenGL driver information:");
  if (!vendor.empty()) Con::printf("  Vendor: %s", vendor.c_str());
  if (!renderer.empty()) Con::printf("  Renderer: %s", renderer.c_str());
  if (!version.empty()) Con::printf("  Version: %s", version.c_str());

  if (killed) resurrectTextures();

  // Comes before profileCard and the vertical sync call below, as both read gGLState.
  initOpenGLExtensions();
  Con::setVariable("$pref::Video::displayDevice", mDeviceName);

  bool sameCard = vendor == Con::getVariable("$pref::Video::profiledVendor") &&
                  renderer == Con::getVariable("$pref::Video::profiledRenderer");
  if (!Con::getBoolVariable("$DisableSystemProfiling", false) && !sameCard) {
    LinuxVideo::profileCard(vendor.c_str(), renderer.c_str());
    // Runs backwards so that erasing an entry does not shift those still to be visited. With
    // clipHigh on, 1280x720 goes because of its width alone, while 1152x864 stays.
    for (S32 i = S32(mResolutionList.size()) - 1; i >= 0; --i) {
      const Resolution& r = mResolutionList[i];
      bool clip = Con::getBoolVariable("$pref::Video::clipHigh", false) && (r.w > 1152 || r.h > 864);
      bool deep = Con::getBoolVariable("$pref::Video::only16", false) && r.bpp == 32;
      if (clip || deep) mResolutionList.erase(U32(i));
    }
    // Read after profiling, because the scripts just run may have changed the preferences. The
    // stored mode of the matching kind is then applied without force, so an identical mode costs
    // nothing.
    bool fs = Con::getBoolVariable("$pref::Video::fullScreen", true) || fullScreen;
    const char* text = Con::getVariable(fs ? "$pref::Video::resolution" : "$pref::Video::windowedRes");
    S32 w, h, b;
    // A preference without three numbers keeps the mode just set.
    if (std::sscanf(text, "%d %d %d", &w, &h, &b) == 3 && w > 0 && h > 0 && b > 0)
      setScreenMode(U32(w), U32(h), U32(b), fs, false, false);
  }

  if (gGLState.swapInterval) setVerticalSync(!Con::getBoolVariable("$pref::Video::disableVerticalSync", false));
  Con::setVariable("$pref::OpenGL::allowTexGen", "1");
  // Textures made before any context existed (fonts and pictures loaded by
  // scripts that run before the window opens) get their GL names now.
  if (!killed && TextureManager::isCreated()) {
    TextureManager::killTextures();
    TextureManager::resurrectTextures();
  }
  return true;
}

// The gamma ramp goes back first, while the window is still there to carry it. The window itself
// is not destroyed here, and with the deleteContext preference off the context is merely
// forgotten.
void OpenGLDevice::shutdown() {
  Con::printf("Shutting down the OpenGL display device...");
  SDL_Window* win = LinuxWindow::getWindow();
  if (gContext) {
    if (mRestoreGamma && win)
      SDL_SetWindowGammaRamp(win, mOriginalRamp, mOriginalRamp + 256, mOriginalRamp + 512);
    Con::printf("Making the GL rendering context not current...");
    wglMakeCurrent(win, nullptr);
    if (deleteContextPref()) {
      Con::printf("Deleting the GL rendering context...");
      wglDeleteContext(gContext);
    }
    gContext = nullptr;
  }
  if (gHaveSurface) {
    Con::printf("Releasing the device context...");
    gHaveSurface = false;
  }
  if (Video::isFullScreen()) {
    Resolution d = Platform::getDesktopResolution();
    Con::printf("Restoring the desktop display settings (%dx%dx%d)...", S32(d.w), S32(d.h), S32(d.bpp));
    if (win) SDL_SetWindowFullscreen(win, 0);
  }
}

// Checks the request, rebuilds window and context if the change needs it, applies the mode and
// records it last. A refusal before the rebuild leaves the running mode untouched; a failure after
// it can leave the device without a window or context. forceIt skips the no-change exit, and
// repaint has the script redraw the canvas.
bool OpenGLDevice::setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt, bool repaint) {
  const bool safeMode = Con::getBoolVariable("$pref::Video::safeModeOn", false);
  // Keeps what the caller asked for, since fullScreen may be forced on below. The preference
  // written at the end follows the request, not the forced value.
  const bool askedFullScreen = fullScreen;
  if (!fullScreen) {
    if (mFullScreenOnly) {
      Con::warnf("OpenGLDevice::setScreenMode - device or desktop color depth does not allow windowed mode!");
      fullScreen = true;
    } else {
      S32 areaW, areaH;
      Platform::getDesktopWorkArea(areaW, areaH);
      // As large as the work area opens; beyond it is refused, as the window
      // system and the driver cannot be trusted with it.
      if (areaW > 0 && areaH > 0 && (S64(width) > areaW || S64(height) > areaH)) {
        Con::warnf("OpenGLDevice::setScreenMode -- can't switch to resolution larger than desktop in windowed mode!");
        return false;
      }
    }
  }
  if (width < kMinScreenSide || height < kMinScreenSide) {
    Con::warnf("OpenGLDevice::setScreenMode -- can't go smaller than %ux%u!", kMinScreenSide, kMinScreenSide);
    return false;
  }

  Resolution mode;
  if (fullScreen) {
    mode = LinuxVideo::chooseMode(mResolutionList, width, height, mFullScreenOnly ? 16 : bpp);
  } else {
    // A window takes the desktop's depth and ignores bpp; 32 stands in when the desktop reports
    // none.
    U32 desktopDepth = Platform::getDesktopResolution().bpp;
    mode = Resolution(width, height, desktopDepth ? desktopDepth : 32);
  }

  // Tests the chosen mode, not the request, because chooseMode may return something larger than
  // asked for.
  if (gGLSideLimit && (mode.w > gGLSideLimit || mode.h > gGLSideLimit)) {
    Con::warnf("OpenGLDevice::setScreenMode -- can't switch to %ux%u, the driver draws at most %ux%u!", mode.w, mode.h,
               gGLSideLimit, gGLSideLimit);
    return false;
  }

  const Resolution current = Video::getResolution();
  const bool wasFullScreen = Video::isFullScreen();
  if (!forceIt && mode == current && fullScreen == wasFullScreen) return true;

  Con::printf("Setting screen mode to %dx%dx%d (%s)...", S32(mode.w), S32(mode.h), S32(mode.bpp),
              fullScreen ? "fs" : "w");

  bool killed = false;
  // The pixel format is fixed when the window is created, so a new depth needs a new window. Safe
  // mode also rebuilds for any full-screen target and on leaving full screen. Going from a 32-bit
  // window to 32-bit full screen without safe mode keeps both window and context.
  const bool rebuild = mode.bpp != current.bpp || (safeMode && (fullScreen != wasFullScreen || fullScreen));
  if (rebuild) {
    if (gContext) {
      // When the resurrect flag is set the textures are left alone, and killed stays false so that
      // they are not resurrected below either.
      if (!Video::isResurrectSet()) {
        killTextures();
        killed = true;
      }
      if (!releaseContext(deleteContextPref() ? "Deleting the rendering context..." : nullptr)) return false;
    }
    releaseWindow();
  } else if (fullScreen != wasFullScreen) {
    Con::printf("Changing the window style...");
  }

  SDL_Window* win = LinuxWindow::getWindow();
  bool created = false;
  if (!win) {
    Con::printf("Creating a new %swindow...", askedFullScreen ? "full-screen " : "");
    requestPixelFormat(mode.bpp, 24, 8);
    win = LinuxWindow::create(S32(mode.w), S32(mode.h), false);
    if (!win) return false;
    created = true;
  }

  if (fullScreen) {
    Con::printf("Changing the display settings to %dx%dx%d...", S32(mode.w), S32(mode.h), S32(mode.bpp));
    if (!enterFullScreen(win, mode)) {
      Con::errorf("OpenGLDevice::setScreenMode - %s", SDL_GetError());
      Video::setFullScreenFlag(false);
      Con::setVariable("$pref::Video::fullScreen", "0");
      // Full screen is left before the alert opens, and the flag and preference already say
      // windowed by then.
      SDL_SetWindowFullscreen(win, 0);
      Con::errorf("OpenGLDevice::setScreenMode - ChangeDisplaySettings failed.");
      Platform::AlertOK("Display Change Failed", "The specified mode is not supported by this device.");
      return false;
    }
    Video::setFullScreenFlag(true);
  } else {
    SDL_ShowWindow(win);
    if (wasFullScreen) {
      Resolution d = Platform::getDesktopResolution();
      Con::printf("Changing to the desktop display settings (%dx%dx%d)...", S32(d.w), S32(d.h), S32(d.bpp));
      SDL_SetWindowFullscreen(win, 0);
      Video::setFullScreenFlag(false);
    }
  }
  Con::setVariable("$pref::Video::fullScreen", Video::isFullScreen() ? "1" : "0");

  if (!fullScreen) {
    S32 areaW, areaH;
    Platform::getDesktopWorkArea(areaW, areaH);
    // Centres the window: 1280 wide on a 1920 area gives x=(1920-1280)/2=320. A window as large as
    // the area, or larger, starts at 0 instead of a negative position.
    S32 x = S32(mode.w) < areaW ? (areaW - S32(mode.w)) / 2 : 0;
    S32 y = S32(mode.h) < areaH ? (areaH - S32(mode.h)) / 2 : 0;
    SDL_SetWindowSize(win, S32(mode.w), S32(mode.h));
    SDL_SetWindowPosition(win, x, y);
  }

  bool acquired = false;
  if (!gHaveSurface) {
    Con::printf("Acquiring a new device context...");
    gHaveSurface = true;
    acquired = true;
  }

  // Skipped when no rebuild took place; the kept context still holds its textures.
  if (!gContext) {
    Con::printf("Creating a new rendering context...");
    gContext = wglCreateContext(win);
    if (!gContext) {
      Con::errorf("OpenGLDevice::setScreenMode - could not create the rendering context: %s", SDL_GetError());
      return false;
    }
    Con::printf("Making the new rendering context current...");
    if (!wglMakeCurrent(win, gContext)) return false;
    if (created) {
      GLPixelFormat f;
      wglDescribePixelFormat(win, 1, sizeof f, &f);
      Con::printf("Pixel format set:");
      Con::printf("  %d color bits, %d depth bits, %d stencil bits", f.colorBits, f.depthBits, f.stencilBits);
    }
    // Set before the textures are resurrected, because their rows are uploaded without padding.
    // GL's default alignment of 4 would read a 5 pixel RGB row of 15 bytes as 16 and skew the
    // picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    readGLSideLimit();
    if (killed) resurrectTextures();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  // A kept window and context keep their swap interval, so this is needed just after a new
  // surface.
  if (acquired && gGLState.swapInterval)
    setVerticalSync(!Con::getBoolVariable("$pref::Video::disableVerticalSync", false));

  // Recorded once nothing more can fail, as the next call compares its mode with this one to
  // decide on the early exit and the rebuild.
  Video::setCurrentResolution(mode);
  Platform::setWindowSize(S32(mode.w), S32(mode.h));
  char text[48];
  std::snprintf(text, sizeof text, "%d %d %d", S32(mode.w), S32(mode.h), S32(mode.bpp));
  Con::setVariable(askedFullScreen ? "$pref::Video::resolution" : "$pref::Video::windowedRes", text);

  SDL_ShowWindow(win);
  SDL_RaiseWindow(win);

  glClearColor(0.f, 0.f, 0.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (repaint) Con::evaluate("resetCanvas();");
  return true;
}

void OpenGLDevice::swapBuffers() {
  if (SDL_Window* win = LinuxWindow::getWindow()) wglSwapBuffers(win);
}

// Joins vendor, renderer, version and extensions with tabs; without a context the fields are empty
// but the tabs remain. The pointer refers to mDriverInfo and is good until the next call or the
// device's end.
const char* OpenGLDevice::getDriverInfo() {
  mDriverInfo = std::string(glText(GL_VENDOR)) + "\t" + glText(GL_RENDERER) + "\t" + glText(GL_VERSION) + "\t" +
                glText(GL_EXTENSIONS);
  return mDriverInfo.c_str();
}

// Returns an estimate from the window's current ramp, not a stored setting; g is unchanged when
// there is no window, SDL fails or the ramp has no usable entry.
bool OpenGLDevice::getGammaCorrection(F32& g) {
  SDL_Window* win = LinuxWindow::getWindow();
  U16 ramp[3 * 256];
  if (!win || SDL_GetWindowGammaRamp(win, ramp, ramp + 256, ramp + 512) != 0) return false;
  return LinuxVideo::estimateGamma(ramp, g);
}

bool OpenGLDevice::setGammaCorrection(F32 g) {
  SDL_Window* win = LinuxWindow::getWindow();
  if (!win) return false;
  U16 ramp[3 * 256];
  LinuxVideo::buildGammaRamp(g, ramp);
  return SDL_SetWindowGammaRamp(win, ramp, ramp + 256, ramp + 512) == 0;
}

// Needs both the detected extension and its entry point. An interval of 1 waits for one vertical
// retrace per swap, 0 swaps at once; false means the setting was not applied.
bool OpenGLDevice::setVerticalSync(bool on) {
  if (!gGLState.swapInterval || !wglSwapIntervalEXT) return false;
  return wglSwapIntervalEXT(on ? 1 : 0) == GL_TRUE;
}
