#pragma once
// Loading shared libraries by name at run time. The names the engine asks for
// ("opengl32", "glu32", "OpenAl32.dll") map to the Linux libraries; any other
// name (or a path) is handed to the loader as it is, so tests can name a
// library of their own.
namespace Platform {

typedef void* LibraryHandle;

// The file the loader is asked for when `name` is requested.
const char* mapLibraryName(const char* name);
// Makes requests for `name` load `file` instead (null file removes it).
void setLibraryOverride(const char* name, const char* file);

// Null when the library cannot be loaded.
LibraryHandle loadLibrary(const char* name);
// Null when the handle is null or the library has no such symbol.
void* getLibraryProc(LibraryHandle lib, const char* symbol);
// Libraries stay resident after freeing: unloading a GL driver for real can
// crash at exit.
void freeLibrary(LibraryHandle lib);
// Keeps the GL libraries and drivers that SDL or the GL library loaded for
// themselves resident as well: they unload them when the last window or
// display goes, and the same holds for them as for ours.
void keepGraphicsDriversResident();

}  // namespace Platform

// A symbol's address as the function pointer type it has.
template <class F>
F asFunction(void* p) {
  return reinterpret_cast<F>(p);
}
