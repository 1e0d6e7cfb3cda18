#include "console/console.h"

#include <cstdio>

// Minimal output until the console core lands: every line to standard output.
namespace {
void emit(const char* fmt, va_list ap) {
  vfprintf(stdout, fmt, ap);
  fputc('\n', stdout);
  fflush(stdout);
}
}  // namespace

namespace Con {
void printf(const char* fmt, ...) { va_list ap; va_start(ap, fmt); emit(fmt, ap); va_end(ap); }
void warnf(const char* fmt, ...) { va_list ap; va_start(ap, fmt); emit(fmt, ap); va_end(ap); }
void errorf(const char* fmt, ...) { va_list ap; va_start(ap, fmt); emit(fmt, ap); va_end(ap); }
}  // namespace Con
