#pragma once
// The run-time OpenAL binding. The program never links OpenAL: every entry
// point is a process-wide function pointer that holds a do-nothing default
// until the library is loaded by name (OpenALLoad), and holds it again after
// OpenALUnload. Callers use the pointers as they would the functions.
#include "audio/alTypes.h"

// Never exported: a pointer named like an AL function must not stand in for
// that function inside the loaded library.
#define AL_POINTER_LINKAGE __attribute__((visibility("hidden")))

#define AL_FUNCTION(ret, name, params, args, unbound) \
  typedef ret(*name##_t) params;                      \
  extern AL_POINTER_LINKAGE name##_t name;
#define AL_EXT_FUNCTION AL_FUNCTION
#include "audio/alFunctions.h"
#undef AL_EXT_FUNCTION
#undef AL_FUNCTION

// Loads "OpenAl32.dll" and binds every entry point. False (everything back
// on the defaults) when the library is missing or lacks a core name; each
// missing name is printed. A missing EAX name is printed and ignored.
bool OpenALLoad();
// Frees the library when loaded and puts every pointer back on its default.
void OpenALUnload();
// Every pointer on its default.
void OpenALResetDefaults();
// Binds one core name from the loaded library; false (printed) when absent.
bool OpenALBindFunction(const char* name);
// Binds one extension name through alGetProcAddress; false (printed) when absent.
bool OpenALBindExtensionFunction(const char* name);
