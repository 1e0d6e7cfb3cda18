// Script path expansion and the path expando table.
#include "console/scriptPath.h"

#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"

namespace Con {

namespace {

StringTableEntry currentBlockName() { return CodeBlock::getCurrentCodeBlockName(); }

// The terminator needs room too: a text of 4 bytes wants a size of 5. On failure out is left empty
// rather than cut short.
bool copyBounded(char* out, U32 size, const char* text) {
  size_t len = strlen(text);
  if (size <= len) {
    Con::errorf("Buffer overflow attempting to expand filename: %s", text);
    if (size) out[0] = 0;
    return false;
  }
  memcpy(out, text, len + 1);
  return true;
}

struct Expando {
  StringTableEntry path;
  bool toolsOnly;
};

// Keyed by the lower-cased name, so names differing only in case share an
// entry and distinct names never do.
std::map<std::string, Expando>& expandos() {
  static std::map<std::string, Expando> table;
  return table;
}

std::string lowered(const char* s, size_t n) {
  std::string out(s, n);
  for (char& c : out) c = char(tolower(U8(c)));
  return out;
}

const Expando* findExpando(const char* name, size_t n) {
  auto it = expandos().find(lowered(name, n));
  return it == expandos().end() ? nullptr : &it->second;
}

// Whether the full path names a file directly in the game folder.
bool isInGameFolder(const char* full) {
  const char* main = Platform::getMainDirectory();
  const size_t len = main ? strlen(main) : 0;
  // The byte after the folder must be a slash, so "/game" does not claim "/gamedata/a.cs".
  if (!len || strncasecmp(full, main, len) != 0 || full[len] != '/') return false;
  return strchr(full + len + 1, '/') == nullptr;
}

}  // namespace

// In a block named "mod/ui/main.cs", "~/a.cs" becomes "mod/a.cs" and "./a.cs" becomes
// "mod/ui/a.cs". Other paths, and all paths when no block is running, are copied unchanged.
bool expandScriptPath(char* out, U32 size, const char* path) {
  if (!out || !size) return false;
  if (!path) path = "";
  StringTableEntry block = currentBlockName();
  bool tilde = path[0] == '~' && path[1] == '/';
  bool dot = path[0] == '.' && path[1] == '/';
  if (!block || (!tilde && !dot)) return copyBounded(out, size, path);

  // A block loaded by full path is taken relative to the main folder, so its
  // first folder is still the mod folder.
  const char* name = block;
  if (Platform::isFullPath(name)) name = Platform::stripBasePath(name);
  // The first slash ends the mod folder, the last one the script's own folder.
  const char* slash = tilde ? strchr(name, '/') : strrchr(name, '/');
  // A script in the game folder itself: that folder is both its own and its
  // mod folder, so the path is taken from there.
  if (!slash) return copyBounded(out, size, path + 2);
  // A leading slash means that the name has no first folder to stand for "~".
  if (tilde && slash == name) {
    Con::errorf("Illegal CodeBlock path detected (no mod directory): %s", block);
    out[0] = 0;
    return false;
  }
  size_t prefix = size_t(slash - name);
  size_t len = strlen(path);
  // len still counts the dropped "~" or ".", which makes up for the terminator: "mod" and "~/a.cs"
  // need 3 + 6 = 9 bytes, just what "mod/a.cs" takes with its NUL.
  if (size < prefix + len) {
    Con::errorf("Buffer overflow attempting to expand filename: %s", path);
    out[0] = 0;
    return false;
  }
  memmove(out, name, prefix);
  memcpy(out + prefix, path + 1, len);  // keeps the '/' and the terminator
  return true;
}

// Each branch picks a base folder and strips its marker from the path; makeFullPath at the end
// joins the two. An unknown expando or a failed "~" is reported but still returns true, with the
// marker left in the path.
bool expandScriptFilename(char* out, U32 size, const char* path) {
  if (!out || !size) return false;
  if (!path) path = "";
  std::string base;
  bool haveBase = false;

  if (path[0] == '.') {
    StringTableEntry full = CodeBlock::getCurrentCodeBlockFullPath();
    if (currentBlockName() && full) {
      const char* slash = strrchr(full, '/');
      base.assign(full, slash ? size_t(slash - full) : 0);
      // For a script directly under the root nothing is left before the slash, so the root is put
      // back.
      if (base.empty()) base.push_back('/');
      haveBase = true;
      // Only "./" and a lone "." are stripped. "../a.cs" keeps its dots and is resolved against
      // the base.
      if (path[1] == '/') path += 2;
      else if (path[1] == 0) path += 1;
    }
  } else if (path[0] == '^') {
    // A "^name" without a slash is no expando reference and passes on as it is, without a message.
    const char* slash = strchr(path, '/');
    if (slash) {
      std::string name(path + 1, size_t(slash - path - 1));
      if (const Expando* e = findExpando(name.data(), name.size())) {
        if (e->toolsOnly) {
          Con::errorf("expandScriptFilename - attempting to use tools only expando \"%s\" from outside of tools",
                      name.c_str());
          out[0] = 0;
          return false;
        }
        base = e->path;
        haveBase = true;
        path = slash + 1;
      } else {
        Con::errorf("expandScriptFilename - Ignoring invalid path expando \"%s\"", name.c_str());
      }
    }
  } else if (path[0] == '~') {
    StringTableEntry mod = CodeBlock::getCurrentCodeBlockModName();
    StringTableEntry full = CodeBlock::getCurrentCodeBlockFullPath();
    if (currentBlockName() && mod && full) {
      char buf[1024];
      Platform::makeFullPath(mod, buf, sizeof buf);
      base = buf;
      haveBase = true;
    } else if (currentBlockName() && full && isInGameFolder(full)) {
      // A script in the game folder itself has no mod folder: "~" is the
      // game folder, as for its readers (never a folder named "~").
      base = Platform::getMainDirectory();
      haveBase = true;
    } else if (const Expando* e = findExpando("project", 7)) {
      base = e->path;
      haveBase = true;
    } else {
      Con::errorf("expandScriptFilename - ~ expansion failed for mod and ^game when processing '%s'", path);
    }
    // Drops "~/" or a bare "~", but only once a base was found.
    if (haveBase) path += path[1] == '/' ? 2 : 1;
  }

  Platform::makeFullPath(path, out, size, haveBase ? base.c_str() : nullptr);
  return true;
}

// The first base that the path begins with, ignoring case, decides the result. A result that does
// not fit is cut to size - 1 bytes, still with true returned.
bool collapseScriptFilename(char* out, U32 size, const char* path) {
  if (!out || !size) return false;
  if (!path) path = "";
  struct Candidate {
    const char* base;
    const char* prefix;
  };
  const Expando* project = findExpando("project", 7);
  const Expando* tools = findExpando("tools", 5);
  // The order is the priority: a path below both the project and the tools folder is written
  // relative to the project, without "^tools".
  const Candidate candidates[] = {
      {project ? project->path : nullptr, ""},
      {tools ? tools->path : nullptr, "^tools"},
      {Platform::getCurrentDirectory(), ""},
      {Platform::getMainDirectory(), ""},
  };
  for (const Candidate& c : candidates) {
    if (!c.base || !*c.base) continue;
    if (strncasecmp(path, c.base, strlen(c.base)) != 0) continue;
    std::string result = c.prefix;
    if (!result.empty()) result += '/';
    result += Platform::makeRelativePathName(path, c.base);
    size_t n = std::min(result.size(), size_t(size - 1));
    memcpy(out, result.data(), n);
    out[n] = 0;
    return true;
  }
  size_t n = std::min(strlen(path), size_t(size - 1));
  // memmove allows out and path to be the same buffer. The branch above allows it too, since it
  // builds its result apart before writing.
  memmove(out, path, n);
  out[n] = 0;
  return true;
}

void addPathExpando(const char* name, const char* path, bool toolsOnly) {
  if (!name || !path) return;
  // Adding a name again, in whatever case, replaces both its path and its flag.
  expandos()[lowered(name, strlen(name))] = Expando{StringTable->insert(path), toolsOnly};
}

void removePathExpando(const char* name) {
  if (name) expandos().erase(lowered(name, strlen(name)));
}

bool isPathExpando(const char* name) { return name && findExpando(name, strlen(name)) != nullptr; }

StringTableEntry getExpandoPrefixed(const char* path, const char* expandoPath) {
  if (!path || !expandoPath) return nullptr;
  size_t n = strlen(expandoPath);
  // Compares the beginning without regard to case; the string returned is spelled as in
  // expandoPath, not as in path.
  if (strncasecmp(path, expandoPath, n) != 0) return nullptr;
  return StringTable->insert(expandoPath);
}

void backslashToSlash(char* path) {
  for (; path && *path; ++path)
    if (*path == '\\') *path = '/';
}

}  // namespace Con
