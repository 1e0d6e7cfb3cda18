// Script functions of the font cache: filling caches ahead of time, writing
// them, reports, and the picture-strip export and import.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/scriptPath.h"
#include "core/fileStream.h"
#include "core/safeFile.h"
#include "core/findMatch.h"
#include "core/unicode.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "qgl/gFont.h"

namespace {

constexpr U32 kMaxFontFiles = 4096;

const char* cacheDirectory() { return Con::getVariable("$GUI::fontCacheDirectory"); }

Resource<GFont> openFont(const char* face, const char* size) {
  return GFont::create(face, U32(std::max(Platform::atoi(size), 0)), cacheDirectory(), CharsetAnsi);
}

// Every ".uft" file the resource manager knows, by full name.
std::vector<std::string> cachedFontFiles() {
  std::vector<std::string> names;
  if (!ResourceManager) return names;
  WildcardMatchList list("*.uft", kMaxFontFiles);
  ResourceManager->findMatches(&list);
  for (const char* n : list.getMatches()) names.emplace_back(n);
  return names;
}

// A code argument clamped to the 16-bit range; end may be one past it.
U32 codeArg(const char* text) { return U32(std::clamp(Platform::atoi(text), 0, 65536)); }

void populateString(GFont& font, const char* text) {
  std::vector<UTF16> units(strlen(text) + 1);
  U32 n = convertUTF8toUTF16(text, units.data(), U32(units.size()));
  for (U32 i = 0; i < n; ++i) font.getCharInfo(units[i]);
}

void populateRange(GFont& font, U32 first, U32 end, const char* caller) {
  for (U32 code = first; code < end; ++code) {
    if (!font.isValidChar(UTF16(code))) {
      Con::warnf("%s - skipping invalid char 0x%x", caller, code);
      continue;
    }
    font.getCharInfo(UTF16(code));
  }
}

// A cache file goes only where scripts may write.
bool writeFontFile(GFont& font, const char* path, const char* caller) {
  SafeFile out;
  if (!path || !strchr(path, '/') || !ConsoleLib::isValidWriteFileName(path) || !out.open(path, caller)) {
    Con::errorf("      o Could not open '%s' for write!", path ? path : "");
    return false;
  }
  return out.commit(font.write(out.stream()));
}

// A script's file name for writing, made full; null (console error) when
// scripts may not write there.
bool scriptWritePath(const char* caller, const char* name, char* out, U32 size) {
  char expanded[1024];
  if (!Con::expandScriptFilename(expanded, sizeof expanded, name)) return false;
  Platform::makeFullPath(expanded, out, size);
  if (!ConsoleLib::isValidWriteFileName(out)) {
    Con::errorf("%s - not allowed to write %s", caller, out);
    return false;
  }
  return true;
}

// Loads each cached font that can make more characters and hands it on;
// the others are reported under the calling function's name.
template <class F>
void forEachCachedFont(const std::vector<std::string>& files, const char* fn, F&& use) {
  for (const std::string& name : files) {
    Resource<GFont> font(name.c_str());
    if (!font) {
      Con::errorf(" o Couldn't load font : %s", name.c_str());
      continue;
    }
    if (!font->hasPlatformFont()) {
      Con::errorf("%s - font '%s' has no platform font! Cannot generate more characters.", fn, name.c_str());
      continue;
    }
    use(*font, name);
  }
}

}  // namespace

// (face, size, text) Rasterises every character of the text into the font's cache.
ConsoleFunction(populateFontCacheString, void, 3, 3, "") {
  Resource<GFont> font = openFont(argv[1], argv[2]);
  if (!font) {
    Con::errorf("populateFontCacheString - could not load font '%s %d'!", argv[1], Platform::atoi(argv[2]));
    return;
  }
  if (!font->hasPlatformFont()) {
    Con::errorf("populateFontCacheString - font '%s %d' has no platform font! Cannot generate more characters.",
                argv[1], Platform::atoi(argv[2]));
    return;
  }
  populateString(*font, argv[3]);
}

// (face, size, first, end) Rasterises the codes from first up to, not including, end.
ConsoleFunction(populateFontCacheRange, void, 4, 4, "") {
  U32 first = codeArg(argv[3]), end = codeArg(argv[4]);
  if (first > end) {
    Con::errorf("populateFontCacheRange - range start is after end!");
    return;
  }
  Resource<GFont> font = openFont(argv[1], argv[2]);
  if (!font) {
    Con::errorf("populateFontCacheRange - could not load font '%s %d'!", argv[1], Platform::atoi(argv[2]));
    return;
  }
  if (!font->hasPlatformFont()) {
    Con::errorf("populateFontCacheRange - font '%s %d' has no platform font! Cannot generate more characters.",
                argv[1], Platform::atoi(argv[2]));
    return;
  }
  populateRange(*font, first, end, "populateFontCacheRange");
}

// (text) Rasterises the text into every cached font.
ConsoleFunction(populateAllFontCacheString, void, 1, 1, "") {
  std::vector<std::string> files = cachedFontFiles();
  Con::printf("Populating font cache with string '%s' (%d fonts found)", argv[1], S32(files.size()));
  forEachCachedFont(files, "populateAllFontCacheString", [&](GFont& font, const std::string&) {
    populateString(font, argv[1]);
  });
}

// (first, end) Rasterises the range into every cached font.
ConsoleFunction(populateAllFontCacheRange, void, 2, 2, "") {
  U32 first = codeArg(argv[1]), end = codeArg(argv[2]);
  if (end < first) {
    Con::errorf("populateAllFontCacheRange - range start is after end!");
    return;
  }
  std::vector<std::string> files = cachedFontFiles();
  Con::printf("Populating font cache with range 0x%x to 0x%x (%d fonts found)", first, end, S32(files.size()));
  forEachCachedFont(files, "populateAllFontCacheRange", [&](GFont& font, const std::string& name) {
    Con::printf("   o Populating font '%s'", name.c_str());
    populateRange(font, first, end, "populateAllFontCacheRange");
  });
}

// () A report on every cached font.
ConsoleFunction(dumpFontCacheStatus, void, 0, 0, "") {
  std::vector<std::string> files = cachedFontFiles();
  Con::printf("--------------------------------------------------------------------------");
  Con::printf("   Font Cache Usage Report (%d fonts found)", S32(files.size()));
  for (const std::string& name : files) {
    Resource<GFont> font(name.c_str());
    if (!font) {
      Con::errorf(" o Couldn't load font : %s", name.c_str());
      continue;
    }
    font->dumpInfo();
  }
}

// () Writes every cached font back to its file.
ConsoleFunction(writeFontCache, void, 0, 0, "") {
  std::vector<std::string> files = cachedFontFiles();
  Con::printf("--------------------------------------------------------------------------");
  Con::printf("   Writing font cache to disk (%d fonts found)", S32(files.size()));
  for (const std::string& name : files) {
    Resource<GFont> font(name.c_str());
    if (!font) {
      Con::errorf(" o Couldn't find font : %s", name.c_str());
      continue;
    }
    // A font kept in memory alone (no user data folder) has nowhere to go.
    const char* path = font->getFileName();
    if (!path) {
      Con::errorf("      o Could not open '%s' for write!", name.c_str());
      continue;
    }
    Con::printf("      o Writing '%s' to disk...", path);
    writeFontFile(*font, path, "writeFontCache");
  }
}

// (old face, size, new face) Writes the font's cache under another face name.
ConsoleFunction(duplicateCachedFont, void, 3, 3, "") {
  Resource<GFont> font = openFont(argv[1], argv[2]);
  if (!font) {
    Con::errorf(" o Couldn't find font : %s", argv[1]);
    return;
  }
  char path[256];
  U32 size = U32(std::max(Platform::atoi(argv[2]), 0));
  if (!GFont::getCacheFileName(path, sizeof path, cacheDirectory(), argv[3], size, CharsetAnsi)) return;
  char full[1024];
  const char* target = nullptr;
  if (ResourceManager->find(path))
    target = Platform::makeFullPath(path, full, sizeof full);
  else
    target = getPrefsPath(path);
  Con::printf("      o Writing duplicate font '%s' to disk...", target ? target : path);
  writeFontFile(*font, target, "duplicateCachedFont");
}

// (face, size, file, padding, kerning) Writes the font's glyphs side by side as a picture.
ConsoleFunction(exportCachedFont, void, 5, 5, "") {
  Resource<GFont> font = openFont(argv[1], argv[2]);
  if (!font) {
    Con::errorf("populateFontCacheString - could not load font '%s %d'!", argv[1], Platform::atoi(argv[2]));
    return;
  }
  // A bare file name goes to the export as it is, where the resource manager
  // refuses it; made full it would name a file in the current folder.
  char full[1024];
  const char* target = argv[3];
  if (strchr(argv[3], '/')) {
    if (!scriptWritePath("exportCachedFont", argv[3], full, sizeof full)) return;
    target = full;
  }
  font->exportStrip(target, U32(std::max(Platform::atoi(argv[4]), 0)), U32(std::max(Platform::atoi(argv[5]), 0)));
}

// (face, size, file, padding, kerning) Reads an edited picture strip back into the font.
ConsoleFunction(importCachedFont, void, 5, 5, "") {
  Resource<GFont> font = openFont(argv[1], argv[2]);
  if (!font) {
    Con::errorf("populateFontCacheString - could not load font '%s %d'!", argv[1], Platform::atoi(argv[2]));
    return;
  }
  char expanded[1024];
  if (!Con::expandScriptFilename(expanded, sizeof expanded, argv[3])) return;
  font->importStrip(expanded, U32(std::max(Platform::atoi(argv[4]), 0)), U32(std::max(Platform::atoi(argv[5]), 0)));
}
