/*
 * Turns requested library names into files for the dynamic loader, with overrides that can change
 * at run time. A request goes through the name mapping first, where an override wins over the
 * built-in table, and the result is passed to dlopen. The override map is shared state guarded by
 * one mutex. Graphics drivers that are already loaded are pinned separately, by walking the
 * loader's list of objects.
 */
#include "platformLinux/linuxLibrary.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {
namespace {

struct NameMap {
  const char* name;
  const char* file;
};
const NameMap kKnownLibraries[] = {
    {"opengl32", "libGL.so.1"},        {"opengl32.dll", "libGL.so.1"}, {"glu32", "libGLU.so.1"},
    {"glu32.dll", "libGLU.so.1"},      {"openal32", "libopenal.so.1"}, {"openal32.dll", "libopenal.so.1"},
};

struct Overrides {
  std::mutex lock;
  std::map<std::string, std::string> files;  // keyed by lower-case name
};
Overrides& overrides() {
  static Overrides o;
  return o;
}

std::string lower(const char* s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace

// Tries the overrides, then the table, then hands the name back: "OpenGL32.DLL" gives libGL.so.1,
// while "./my.so" comes back unchanged.
const char* mapLibraryName(const char* name) {
  if (!name) return nullptr;
  {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> g(o.lock);
    auto it = o.files.find(lower(name));
    if (it != o.files.end()) return it->second.c_str();
  }
  for (const NameMap& m : kKnownLibraries)
    if (strcasecmp(m.name, name) == 0) return m.file;
  return name;
}

void setLibraryOverride(const char* name, const char* file) {
  if (!name) return;
  Overrides& o = overrides();
  std::lock_guard<std::mutex> g(o.lock);
  if (file)
    o.files[lower(name)] = file;
  else
    o.files.erase(lower(name));
}

LibraryHandle loadLibrary(const char* name) {
  const char* file = mapLibraryName(name);
  // dlopen takes a null name as the main program, so a missing name stops here. An override with
  // an empty file makes a library count as unavailable.
  if (!file || !*file) return nullptr;
  return dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void* getLibraryProc(LibraryHandle lib, const char* symbol) {
  if (!lib || !symbol) return nullptr;
  return dlsym(lib, symbol);
}

void freeLibrary(LibraryHandle lib) {
  if (lib) dlclose(lib);
}

namespace {
bool isGraphicsDriver(const char* path) {
  const char* base = strrchr(path, '/');
  base = base ? base + 1 : path;
  // The ".so" keeps libGLU.so.1 out: its first eight characters are "libGLU.s".
  return strstr(path, "/dri/") || strncmp(base, "libGL.so", 8) == 0 || strncmp(base, "libGLX", 6) == 0 ||
         strncmp(base, "libEGL", 6) == 0 || strncmp(base, "libGLdispatch", 13) == 0;
}
}  // namespace

void keepGraphicsDriversResident() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name && isGraphicsDriver(info->dlpi_name))
          static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        // Zero continues the walk; any other value would end it.
        return 0;
      },
      &paths);
  // A loaded library opened again with RTLD_NODELETE stays until exit; the
  // handle is never closed.
  for (const std::string& p : paths) dlopen(p.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace Platform
