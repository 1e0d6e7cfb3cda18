#include "platformLinux/linuxLibrary.h"

#include <dlfcn.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <string>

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

}  // namespace Platform
