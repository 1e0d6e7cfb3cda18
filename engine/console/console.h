#pragma once
// Console output. (Placeholder interface: the console core fills it in.)
#include <cstdarg>

#include "platform/types.h"

namespace Con {
void printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warnf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void errorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
}  // namespace Con
