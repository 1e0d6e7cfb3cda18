#pragma once
// The private folder under /tmp where a target keeps the files its world
// needs (pictures, a font cache): made on first use, removed when the
// process ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/fileStream.h"
#include "platform/platformFile.h"
#include "qgl/gBitmap.h"

namespace corvex::fuzz {

inline const char* scratchFolder() {
  static char folder[] = "/tmp/corvex-fuzz-XXXXXX";
  static const bool made = [] {
    if (!mkdtemp(folder)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)made;
  return folder;
}

// A blank picture of the given size, written by the engine's own PNG writer
// as <scratch folder>/<name>.png. Gives the path without the extension, as
// data blocks and markup name pictures.
inline std::string writeScratchPicture(const char* name, U32 width, U32 height) {
  const std::string path = std::string(scratchFolder()) + "/" + name;
  GBitmap picture(width, height);
  FileStream out;
  if (!out.open((path + ".png").c_str(), File::Write) || !picture.writePNG(out)) std::abort();
  return path;
}

}  // namespace corvex::fuzz
