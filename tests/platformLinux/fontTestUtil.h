#pragma once
// Pins the fonts a test sees: fontconfig reads the project's file (only the
// DejaVu faces of fonts-dejavu-core) while the object lives.
#include <cstdlib>
#include <string>

#include "platform/platformFont.h"

namespace corvex::test {

class PinnedFonts {
 public:
  explicit PinnedFonts(const char* configFile = CORVEX_TEST_FIXTURES "/fonts/fonts.conf") {
    const char* old = getenv("FONTCONFIG_FILE");
    mHadOld = old != nullptr;
    if (old) mOld = old;
    setenv("FONTCONFIG_FILE", configFile, 1);
    Platform::shutdownFontRasterizer();
    Platform::initFontRasterizer();
  }
  ~PinnedFonts() {
    if (mHadOld)
      setenv("FONTCONFIG_FILE", mOld.c_str(), 1);
    else
      unsetenv("FONTCONFIG_FILE");
    Platform::shutdownFontRasterizer();
  }
  PinnedFonts(const PinnedFonts&) = delete;
  PinnedFonts& operator=(const PinnedFonts&) = delete;

 private:
  bool mHadOld = false;
  std::string mOld;
};

}  // namespace corvex::test
