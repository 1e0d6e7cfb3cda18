/*
 * Sends printf-style messages to the installed sink or, without one, formats them and prints them
 * to standard output. The wrappers only choose a level and type and collect their arguments;
 * printfv alone decides where a line goes.
 */
#include "platform/logSink.h"

#include <cstdio>

#include "platform/platformConsole.h"

namespace {

// Null until the console installs itself: lines then go to standard output.
Log::Sink* gSink = nullptr;

}  // namespace

namespace Log {

void setSink(Sink* sink) { gSink = sink; }

void printfv(Level level, Type type, const char* fmt, va_list ap) {
  if (gSink) {
    gSink->write(level, type, fmt, ap);
    return;
  }
  // Only this path formats here, cutting text at 4095 characters; a sink receives the format and
  // the argument list as they are.
  char buffer[4096];
  vsnprintf(buffer, sizeof buffer, fmt, ap);
  Platform::outputToStdout(buffer);
}

#define LOG_PRINT_BODY(level, type, fmt) \
  va_list ap;                            \
  va_start(ap, fmt);                     \
  printfv(level, type, fmt, ap);         \
  va_end(ap)

void printf(const char* fmt, ...) { LOG_PRINT_BODY(Normal, General, fmt); }
void warnf(const char* fmt, ...) { LOG_PRINT_BODY(Warning, General, fmt); }
void errorf(const char* fmt, ...) { LOG_PRINT_BODY(Error, General, fmt); }
void warnfTyped(Type type, const char* fmt, ...) { LOG_PRINT_BODY(Warning, type, fmt); }
void errorfTyped(Type type, const char* fmt, ...) { LOG_PRINT_BODY(Error, type, fmt); }

#undef LOG_PRINT_BODY

bool isActive() { return gSink && gSink->isActive(); }

}  // namespace Log
