#pragma once
// Plain console output to standard output, and the console window: the
// terminal as an interactive console that shows every console line and
// posts typed lines as console events.
#include "platform/types.h"

namespace Platform {
// Prints the line followed by " \n"; silent while the console window shows
// the lines itself.
void outputToStdout(const char* line);
}  // namespace Platform

class ConsoleWindow {
 public:
  enum { LineSize = 512, HistorySize = 10 };

  static void create();
  static void destroy();
  static bool isEnabled();
  // On only when standard input is a terminal; off restores the terminal.
  static void enable(bool enabled);
  // Reads waiting keys (once per main-loop pass).
  static void process();

  // Feeds keys as read from the terminal (escape sequences included);
  // process() uses it, tests call it directly.
  static void processInput(const char* bytes, U32 count);
  // The typed line not yet entered.
  static const char* typedInput();
};
