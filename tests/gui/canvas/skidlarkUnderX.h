#pragma once
// The real skidlark on a script tree under the test's own X server: started
// in a copy of the tree, watched through its console output, driven with
// xdotool and looked at with ImageMagick's window grab.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testUtil.h"

extern char** environ;

namespace corvex::test {

// Skips the test without a display (or fails when one is required).
#define CANVAS_NEEDS_DISPLAY()                                      \
  do {                                                              \
    if (!std::getenv("DISPLAY")) {                                  \
      if (std::getenv("CORVEX_REQUIRE_DISPLAY")) FAIL() << "no X display"; \
      GTEST_SKIP() << "needs an X display";                         \
    }                                                               \
  } while (0)

// A grabbed window, 8 bits a channel, rows top down.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // "#RRGGBB" at (x, y); "" outside the picture.
  std::string at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return "";
    const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", p[0], p[1], p[2]);
    return text;
  }
};

class SkidlarkUnderX {
 public:
  // Copies `tree` (a folder with main.cs) and starts skidlark in the copy.
  explicit SkidlarkUnderX(const std::string& tree, const std::vector<std::string>& args = {}) {
    mDir = makeTempDir("canvasrun");
    runCommand("cp -R '" + tree + "/.' '" + mDir + "'");
    mLog = mDir + "/skidlark-output.txt";
    std::string cmd = "cd '" + mDir + "' && exec env SDL_VIDEODRIVER=x11 CORVEX_BATCH=1 FONTCONFIG_FILE='" +
                      CORVEX_SOURCE_DIR "/tests/fixtures/fonts/fonts.conf' '" CORVEX_SKIDLARK "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " </dev/null >'" + mLog + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    if (posix_spawn(&mPid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) mPid = -1;
  }
  ~SkidlarkUnderX() {
    if (mPid > 0 && !mExited) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    removeTree(mDir);
  }
  SkidlarkUnderX(const SkidlarkUnderX&) = delete;
  SkidlarkUnderX& operator=(const SkidlarkUnderX&) = delete;

  bool started() const { return mPid > 0; }
  std::string output() const { return readFile(mLog); }
  const std::string& dir() const { return mDir; }

  // Waits until the output holds `text` (or the program ends). The limit
  // is for a loaded machine, where a start under the sanitizers is slow.
  bool waitFor(const std::string& text, int ms = 60000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (output().find(text) != std::string::npos) return true;
      if (hasExited()) return output().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The window with this exact title; its X id as text, "" when none.
  std::string findWindow(const std::string& title) {
    std::string out;
    runCommand("timeout 60 xdotool search --sync --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n1", &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    mWindow = out;
    return out;
  }
  const std::string& window() const { return mWindow; }

  // Runs xdotool with the arguments; true on success.
  bool xdo(const std::string& args) { return runCommand("xdotool " + args + " >/dev/null 2>&1") == 0; }
  bool focus() { return xdo("windowfocus --sync " + mWindow); }

  // The colour of a window pixel as "#RRGGBB", "" when it cannot be read.
  std::string pixel(int x, int y) {
    std::string out;
    runCommand("import -window " + mWindow + " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                   " -depth 8 txt:- 2>/dev/null",
               &out);
    // "0,0: (r,g,b)  #RRGGBB  ..." under a header line that starts with '#'.
    size_t line = out.find("\n0,0:");
    size_t hash = line == std::string::npos ? line : out.find('#', line);
    return hash == std::string::npos ? "" : out.substr(hash, 7);
  }
  // The whole window found last, grabbed with ImageMagick; false when it
  // cannot be read.
  bool grab(WindowPicture& picture) {
    if (mWindow.empty()) return false;
    const std::string file = mDir + "/grab.ppm";
    if (runCommand("import -window " + mWindow + " -depth 8 ppm:'" + file + "' 2>/dev/null") != 0) return false;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || picture.width <= 0 || picture.height <= 0) return false;
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    return bool(in);
  }

  // True when two "#RRGGBB" colours differ by at most `tolerance` in each
  // channel: a grab of the screen may pass through the server's gamma ramp.
  static bool near(const std::string& a, const std::string& b, int tolerance = 3) {
    if (a.size() != 7 || b.size() != 7) return false;
    for (int i = 1; i < 7; i += 2) {
      int ca = std::stoi(a.substr(i, 2), nullptr, 16), cb = std::stoi(b.substr(i, 2), nullptr, 16);
      if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
  }
  // Polls until the pixel has (nearly) the colour.
  bool waitForPixel(int x, int y, const std::string& colour, int ms = 60000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (near(pixel(x, y), colour)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return near(pixel(x, y), colour);
  }

  bool hasExited() {
    if (mExited) return true;
    int status = 0;
    if (mPid > 0 && waitpid(mPid, &status, WNOHANG) == mPid) {
      mExited = true;
      mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return mExited;
  }
  // Exit code once the program ended within the time, else -1.
  int waitForExit(int ms = 60000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (hasExited()) return mStatus;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  std::string mDir;
  std::string mLog;
  std::string mWindow;
  pid_t mPid = -1;
  bool mExited = false;
  int mStatus = -1;
};

}  // namespace corvex::test
