#pragma once
// The Linux side of the GL binding: the window-system functions of ours that
// stand behind the table's window-system names.
#include "qgl/glBinding.h"

// Linux window-system layer (linuxWGL.cpp).
namespace GLWindowSystem {
// The function of ours behind a window-system name ("wglMakeCurrent",
// "wglSwapIntervalEXT", ...), or null.
GLProc findFunction(const char* name);
// Whether the current context accepts a swap interval; replaceable by tests.
typedef bool (*SwapControlProbe)();
extern SwapControlProbe gSwapControlProbe;
bool probeSwapControl();
// Address of a GL name in the current context (or the loaded GL library).
GLProc getProcAddress(const char* name);
// The GL library handle the binding loaded (null when unloaded).
void* glLibrary();
}  // namespace GLWindowSystem
