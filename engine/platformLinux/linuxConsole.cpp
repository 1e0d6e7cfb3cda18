// The console window on Linux is the terminal the program runs in: raw
// keyboard input without echo, non-blocking reads, restored on exit.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/console.h"
#include "platform/platformString.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platformConsole.h"
#include "platformLinux/linuxConsole.h"

namespace {

struct ConsoleWindowState {
  bool created = false;
  bool enabled = false;
  bool termSaved = false;
  struct termios savedTerm;
  char input[ConsoleWindow::LineSize] = {};
  U32 cursor = 0;
  char history[ConsoleWindow::HistorySize][ConsoleWindow::LineSize] = {};
  S32 historyPos = 0;
  // Escape sequence in progress (arrow keys arrive as ESC [ A and so on).
  std::string pendingEscape;
  // The terminal hung up: nothing more to wait for.
  bool inputEnded = false;
};

ConsoleWindowState gWin;

void writeOut(const char* bytes, size_t len) {
  while (len > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    len -= size_t(n);
  }
}

// Console lines reach the terminal with tabs shown as '^' and without colour
// or control bytes.
void printText(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t') c = '^';
  Con::stripColorCodes(out.data());
  writeOut(out.c_str(), strlen(out.c_str()));
}

void restoreTerminal() {
  if (!gWin.termSaved) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &gWin.savedTerm);
  gWin.termSaved = false;
}

void consumer(S32 level, const char* line) {
  (void)level;
  if (!gWin.enabled) return;
  gWin.input[gWin.cursor] = 0;
  std::string text = "\r\033[K";
  text += line;
  text += "\n";
  text += Con::getPrompt();
  text += gWin.input;
  printText(text);
}

// A typed line becomes a console event for the application, which runs it
// as script on the main thread.
void postLine(const char* line) {
  if (Con::postConsoleLine(line) || !Game) return;
  ConsoleEvent event;
  size_t len = strnlen(line, sizeof event.data - 1);
  memcpy(event.data, line, len);
  event.data[len] = 0;
  event.size = U16(len + 5);
  Game->postEvent(event);
}

void eraseTyped(std::string& echo) {
  for (U32 i = 0; i < gWin.cursor; ++i) echo += "\b \b";
}

void replaceTyped(std::string& echo, const char* text) {
  eraseTyped(echo);
  snprintf(gWin.input, sizeof gWin.input, "%s", text);
  gWin.cursor = U32(strlen(gWin.input));
  echo += gWin.input;
}

void historyUp(std::string& echo) {
  S32 old = gWin.historyPos;
  gWin.historyPos = gWin.historyPos == 0 ? ConsoleWindow::HistorySize - 1 : gWin.historyPos - 1;
  if (!gWin.history[gWin.historyPos][0]) {
    gWin.historyPos = old;
    return;
  }
  replaceTyped(echo, gWin.history[gWin.historyPos]);
}

void historyDown(std::string& echo) {
  S32 pos = gWin.historyPos % ConsoleWindow::HistorySize;
  if (gWin.history[pos][0]) gWin.historyPos = pos == ConsoleWindow::HistorySize - 1 ? 0 : pos + 1;
  replaceTyped(echo, gWin.history[gWin.historyPos % ConsoleWindow::HistorySize]);
}

void complete(std::string& echo, bool forward) {
  eraseTyped(echo);
  gWin.input[gWin.cursor] = 0;
  gWin.cursor = Con::tabComplete(gWin.input, gWin.cursor, ConsoleWindow::LineSize - 1, forward);
  gWin.input[gWin.cursor] = 0;
  echo += gWin.input;
}

void enter(std::string& echo) {
  echo += "\r\n";
  printText(echo);
  echo.clear();
  gWin.input[gWin.cursor] = 0;
  postLine(gWin.input);
  if (gWin.historyPos >= ConsoleWindow::HistorySize) gWin.historyPos %= ConsoleWindow::HistorySize;
  snprintf(gWin.history[gWin.historyPos], ConsoleWindow::LineSize, "%s", gWin.input);
  gWin.historyPos = (gWin.historyPos + 1) % ConsoleWindow::HistorySize;
  printText(Con::getPrompt());
  gWin.cursor = 0;
  gWin.input[0] = 0;
}

// Handles a finished escape sequence; false while more bytes are needed.
bool escapeSequence(std::string& echo) {
  const std::string& seq = gWin.pendingEscape;
  if (seq.size() < 2) return false;
  if (seq[1] != '[' && seq[1] != 'O') return true;  // a lone escape: ignore it
  if (seq.size() < 3) return false;
  char last = seq.back();
  if (!(last >= 0x40 && last <= 0x7e)) return seq.size() > 16;  // parameters continue
  if (last == 'A') historyUp(echo);
  else if (last == 'B') historyDown(echo);
  else if (last == 'Z') complete(echo, false);  // shift-tab
  return true;
}

}  // namespace

namespace Platform {
void outputToStdout(const char* line) {
  if (gWin.enabled) return;
  fputs(line, stdout);
  fputs(" \n", stdout);
  fflush(stdout);
}
}  // namespace Platform

void ConsoleWindow::create() {
  if (gWin.created) return;
  gWin.created = true;
  Con::addConsumer(consumer);
}

void ConsoleWindow::destroy() {
  if (!gWin.created) return;
  enable(false);
  Con::removeConsumer(consumer);
  gWin.created = false;
}

bool ConsoleWindow::isEnabled() { return gWin.enabled; }

void ConsoleWindow::enable(bool enabled) {
  if (!enabled) {
    gWin.enabled = false;
    restoreTerminal();
    return;
  }
  if (gWin.enabled || !isatty(STDIN_FILENO)) return;
  // A background job touching the terminal's settings would be stopped.
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  if (tcgetattr(STDIN_FILENO, &gWin.savedTerm) != 0) return;
  gWin.termSaved = true;
  static bool atExitSet = false;
  if (!atExitSet) {
    atexit(restoreTerminal);
    atExitSet = true;
  }
  struct termios raw = gWin.savedTerm;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_iflag &= ~(ICRNL | IXON);
  // Reads return at once, with or without keys. O_NONBLOCK is not used: the
  // terminal's standard input and output usually share one open file, and
  // non-blocking writes would drop console output.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  gWin.enabled = true;
  gWin.inputEnded = false;

  const char* title = Con::getWindowTitle();
  if (title && *title) {
    std::string t = "\033]0;";
    t.append(title, strnlen(title, 1024));
    t += "\007";
    writeOut(t.c_str(), t.size());
  }
  printText(Con::getPrompt());
}

void ConsoleWindow::process() {
  if (!gWin.enabled) return;
  char bytes[64];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      processInput(bytes, U32(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // nothing waiting, or end of input
  }
  // Reads return nothing both when no key waits and when the terminal is
  // gone; only the latter keeps it readable for ever.
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL))) gWin.inputEnded = true;
}

void LinuxConsole::addWaitDescriptors(std::vector<pollfd>& fds) {
  if (gWin.enabled && !gWin.inputEnded) fds.push_back(pollfd{STDIN_FILENO, POLLIN, 0});
}

void ConsoleWindow::processInput(const char* bytes, U32 count) {
  std::string echo;
  for (U32 i = 0; i < count; ++i) {
    char c = bytes[i];
    if (!gWin.pendingEscape.empty() || c == '\033') {
      gWin.pendingEscape += c;
      if (escapeSequence(echo)) gWin.pendingEscape.clear();
      continue;
    }
    switch (c) {
      case '\b':
      case 0x7f:
        if (gWin.cursor > 0) {
          echo += "\b \b";
          gWin.input[--gWin.cursor] = 0;
        }
        break;
      case '\t':
        complete(echo, true);
        break;
      case '\r':
      case '\n':
        enter(echo);
        break;
      default:
        // A typed line holds at most LineSize - 1 bytes; further keys are ignored.
        if (static_cast<unsigned char>(c) >= 32 && gWin.cursor < LineSize - 1) {
          gWin.input[gWin.cursor++] = c;
          gWin.input[gWin.cursor] = 0;
          echo += c;
        }
        break;
    }
  }
  if (!echo.empty()) printText(echo);
}

const char* ConsoleWindow::typedInput() {
  gWin.input[gWin.cursor] = 0;
  return gWin.input;
}

ConsoleFunction(enableWinConsole, void, 1, 1, "(bool enable)") {
  ConsoleWindow::enable(Platform::atob(argv[1]));
}
