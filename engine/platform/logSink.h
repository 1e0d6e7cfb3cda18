#pragma once
// Where the lower layers (platform, core, math) send their messages. The
// console installs itself as the sink at start-up, so a line printed here
// reaches the console's consumers, standard output and the log file exactly
// as a console print would; until then lines go to standard output.
#include <cstdarg>

#include "platform/types.h"

namespace Log {

// The same values as the console log's levels and kinds.
enum Level : U32 { Normal = 0, Warning, Error };
enum Type : U32 { General = 0, Assert, Script, GUI, Network };

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(Level level, Type type, const char* fmt, va_list ap) = 0;
  // The sink takes lines now (the console is up and not inside a print).
  virtual bool isActive() const = 0;
};

// Null puts standard output back.
void setSink(Sink* sink);

void printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warnf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void errorf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warnfTyped(Type type, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void errorfTyped(Type type, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void printfv(Level level, Type type, const char* fmt, va_list ap);

bool isActive();

}  // namespace Log
