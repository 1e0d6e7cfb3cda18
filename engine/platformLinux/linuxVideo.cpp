// Desktop display modes, the desktop's size and the display adapter's ids,
// read through SDL and sysfs.
#include <SDL2/SDL.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "console/console.h"
#include "platform/platformVideo.h"
#include "platformLinux/linuxOGLVideo.h"

namespace {

// Screen modes report 24 bits for what is a 32-bit frame buffer.
U32 modeDepth(Uint32 format) {
  // A 24-bit format such as RGB888 comes out as 32, while a 16-bit one such as RGB565 keeps its
  // 16.
  U32 bits = SDL_BITSPERPIXEL(format);
  return bits == 24 ? 32 : bits;
}

bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

namespace LinuxVideo {

// Modes are taken from display 0 only. Nothing is appended while video is down, and an SDL error
// gives a negative count, so the loop does not run.
void enumerateDesktopModes(Vector<Resolution>& out) {
  if (!videoUp()) return;
  S32 count = SDL_GetNumDisplayModes(0);
  for (S32 i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) break;
    addDesktopMode(out, Resolution(U32(m.w), U32(m.h), modeDepth(m.format)));
  }
}

// SDL lists one size once per refresh rate, and Resolution is built without the rate, so 1920x1080
// at 60 and at 144 Hz arrive as equal entries and the second is dropped.
void addDesktopMode(Vector<Resolution>& list, const Resolution& mode) {
  // Both sides must reach 320: 640x480 stays, 320x240 goes because of its height.
  if (mode.w < 320 || mode.h < 320) return;
  if (mode.bpp != 16 && mode.bpp != 32) return;
  for (const Resolution& r : list)
    if (r == mode) return;
  list.push_back(mode);
}

}  // namespace LinuxVideo

// The list is appended to, not cleared. A second call adds no repeats because addDesktopMode skips
// modes already there.
void WinDisplayDevice::initDevice() { LinuxVideo::enumerateDesktopModes(mResolutionList); }

namespace Platform {

// A result of 0x0x0 means that the size is unknown; getDesktopWorkArea passes those zeros on.
Resolution getDesktopResolution() {
  SDL_DisplayMode m;
  if (!videoUp() || SDL_GetDesktopDisplayMode(0, &m) != 0) return Resolution(0, 0, 0);
  return Resolution(U32(m.w), U32(m.h), modeDepth(m.format));
}

// Usable bounds leave out panels and docks. Without them the whole desktop size is the answer.
void getDesktopWorkArea(S32& width, S32& height) {
  SDL_Rect r;
  if (videoUp() && SDL_GetDisplayUsableBounds(0, &r) == 0) {
    width = r.w;
    height = r.h;
    return;
  }
  Resolution d = getDesktopResolution();
  width = S32(d.w);
  height = S32(d.h);
}

}  // namespace Platform

// ---- adapter ids from sysfs: the boot display adapter, else the first card

namespace {

// A missing, unreadable or empty file gives an empty string, which the callers take as "not
// there".
std::string readFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  return line;
}

// "0x10de" -> "VEN_10DE"; "VEN_0000" style fallback when unreadable.
std::string pciId(const char* prefix, const std::string& raw) {
  std::string hex = raw;
  if (hex.rfind("0x", 0) == 0) hex = hex.substr(2);
  if (hex.size() != 4) hex = "0000";
  // The cast keeps a negative char out of toupper, where it would be undefined.
  for (char& c : hex) c = char(std::toupper(static_cast<unsigned char>(c)));
  return std::string(prefix) + hex;
}

}  // namespace

ConsoleFunction(initDisplayDeviceInfo, void, 0, 0, "() Reads the primary display adapter's PCI ids.") {
  Con::printf("Reading Display Device information...");
  std::string dir;
  for (S32 i = 0; i < 16; ++i) {
    std::string card = "/sys/class/drm/card" + std::to_string(i) + "/device/";
    // Card numbers can have gaps, so a missing card does not end the search.
    if (readFirstLine(card + "vendor").empty()) continue;
    // The first card is only provisional. With card0 plain and card1 holding boot_vga "1", dir
    // ends as card1.
    if (dir.empty()) dir = card;
    if (readFirstLine(card + "boot_vga") == "1") {
      dir = card;
      break;
    }
  }
  Con::printf("   Primary Display Device Found:");
  std::string ven = pciId("VEN_", dir.empty() ? "" : readFirstLine(dir + "vendor"));
  std::string dev = pciId("DEV_", dir.empty() ? "" : readFirstLine(dir + "device"));
  Con::printf("      Vendor Id: %s", ven.c_str());
  Con::printf("      Device Id: %s", dev.c_str());
  Con::setVariable("$PCI_VEN", ven.c_str());
  Con::setVariable("$PCI_DEV", dev.c_str());
}
