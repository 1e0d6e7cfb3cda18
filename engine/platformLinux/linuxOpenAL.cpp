// Loading and binding of the OpenAL entry points declared in audio/openAL.h:
// the library comes through the platform's loader, each pointer starts on a
// default that answers as an absent library would.
#include <cstring>

#include "audio/openAL.h"
#include "console/console.h"
#include "platformLinux/linuxLibrary.h"

namespace {

Platform::LibraryHandle gALLibrary = nullptr;

// ---- defaults: one per entry point, answering what the row says

#define AL_FUNCTION(ret, name, params, args, unbound) \
  ret default_##name params { return (ret)(unbound); }
#define AL_EXT_FUNCTION AL_FUNCTION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "audio/alFunctions.h"
#pragma GCC diagnostic pop
#undef AL_EXT_FUNCTION
#undef AL_FUNCTION

}  // namespace

// ---- the pointers, all on their defaults at start

#define AL_FUNCTION(ret, name, params, args, unbound) name##_t name = default_##name;
#define AL_EXT_FUNCTION AL_FUNCTION
#include "audio/alFunctions.h"
#undef AL_EXT_FUNCTION
#undef AL_FUNCTION

namespace {

// A pointer that finds no name keeps what it held.
template <class F>
bool bindCore(const char* name, F& ptr) {
  void* p = Platform::getLibraryProc(gALLibrary, name);
  if (!p) {
    Con::errorf(" Missing OpenAL function '%s'", name);
    return false;
  }
  ptr = asFunction<F>(p);
  return true;
}

template <class F>
bool bindExtension(const char* name, F& ptr) {
  void* p = alGetProcAddress(name);
  if (!p) {
    Con::printf(" Missing OpenAL Extension function '%s'", name);
    return false;
  }
  ptr = asFunction<F>(p);
  return true;
}

}  // namespace

void OpenALResetDefaults() {
#define AL_FUNCTION(ret, name, params, args, unbound) name = default_##name;
#define AL_EXT_FUNCTION AL_FUNCTION
#include "audio/alFunctions.h"
#undef AL_EXT_FUNCTION
#undef AL_FUNCTION
}

bool OpenALBindFunction(const char* name) {
  if (!name) return false;
#define AL_FUNCTION(ret, fn, params, args, unbound) \
  if (strcmp(name, #fn) == 0) return bindCore(#fn, fn);
#define AL_EXT_FUNCTION(ret, fn, params, args, unbound)
#include "audio/alFunctions.h"
#undef AL_EXT_FUNCTION
#undef AL_FUNCTION
  Con::errorf(" Missing OpenAL function '%s'", name);
  return false;
}

bool OpenALBindExtensionFunction(const char* name) {
  if (!name) return false;
#define AL_FUNCTION(ret, fn, params, args, unbound)
#define AL_EXT_FUNCTION(ret, fn, params, args, unbound) \
  if (strcmp(name, #fn) == 0) return bindExtension(#fn, fn);
#include "audio/alFunctions.h"
#undef AL_EXT_FUNCTION
#undef AL_FUNCTION
  Con::printf(" Missing OpenAL Extension function '%s'", name);
  return false;
}

void OpenALUnload() {
  if (gALLibrary) Platform::freeLibrary(gALLibrary);
  gALLibrary = nullptr;
  OpenALResetDefaults();
}

bool OpenALLoad() {
  OpenALUnload();
  gALLibrary = Platform::loadLibrary("OpenAl32.dll");
  if (!gALLibrary) return false;

  bool complete = true;
#define AL_FUNCTION(ret, fn, params, args, unbound) complete &= bindCore(#fn, fn);
#define AL_EXT_FUNCTION(ret, fn, params, args, unbound)
#include "audio/alFunctions.h"
#undef AL_EXT_FUNCTION
#undef AL_FUNCTION
  if (!complete) {
    OpenALUnload();
    return false;
  }
#define AL_FUNCTION(ret, fn, params, args, unbound)
#define AL_EXT_FUNCTION(ret, fn, params, args, unbound) bindExtension(#fn, fn);
#include "audio/alFunctions.h"
#undef AL_EXT_FUNCTION
#undef AL_FUNCTION
  return true;
}
