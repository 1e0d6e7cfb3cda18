/*
 * Limits console lines per peer and over all peers in one-second windows, and escapes text for
 * them. Each call finds the peer's window by key, restarts windows that have run out, then prints
 * the line or counts it as held. Held counts are told when the peer's window restarts, on a flush,
 * or when the full peer map is cleared.
 */
#include "sim/peerLog.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "console/console.h"
#include "platform/platform.h"

namespace PeerLog {
namespace {
struct Window {
  U32 start = 0;
  U32 shown = 0;
  U32 held = 0;
};

constexpr U32 WindowMs = 1000;
// Peers remembered at once; past it the quiet ones are forgotten and, if
// that is not enough, everyone's held lines are told at once.
constexpr size_t MaxPeers = 1024;

struct State {
  std::map<std::string, Window> peers;
  Window total;
};

State& state() {
  static State s;
  return s;
}

void print(Level level, const char* line) {
  // The finished line goes through "%s", so percent signs in it are not read as formats.
  switch (level) {
    case Info: Con::printf("%s", line); break;
    case Warning: Con::warnf("%s", line); break;
    case Error: Con::errorf("%s", line); break;
  }
}

void tellHeld(const std::string& peer, Window& w) {
  if (!w.held) return;
  Con::warnf("(%u more lines from %s not shown)", w.held, peer.c_str());
  w.held = 0;
}

// Tells and forgets every peer whose second is over.
void forgetPast(State& s, U32 now) {
  for (auto it = s.peers.begin(); it != s.peers.end();) {
    // Unsigned subtraction stays right when the clock wraps: start 0xFFFFFF00 and now 0x100 are
    // 512 ms apart.
    if (now - it->second.start >= WindowMs) {
      tellHeld(it->first, it->second);
      it = s.peers.erase(it);
    } else {
      ++it;
    }
  }
}

void forgetQuiet(State& s, U32 now) {
  forgetPast(s, now);
  if (s.peers.size() < MaxPeers) return;
  for (auto& [peer, w] : s.peers) tellHeld(peer, w);
  s.peers.clear();
}
}  // namespace

std::string escape(const char* text, size_t maxBytes) {
  std::string out;
  if (!text) return out;
  // Declared outside the loop so that the end can tell whether text was cut: "abc" with maxBytes 2
  // gives "ab...".
  size_t i = 0;
  for (; text[i] && i < maxBytes; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      char hex[5];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  if (text[i]) out += "...";
  return out;
}

void printf(const char* peer, Level level, const char* fmt, ...) {
  State& s = state();
  U32 now = Platform::getRealMilliseconds();
  std::string key = peer ? peer : "";
  // Only an unknown peer needs room. This comes before the reference below is taken, since
  // clearing the map would leave it dangling.
  if (s.peers.size() >= MaxPeers && !s.peers.count(key)) forgetQuiet(s, now);
  Window& w = s.peers[key];
  if (now - w.start >= WindowMs) {
    tellHeld(key, w);
    w.start = now;
    w.shown = 0;
  }
  if (now - s.total.start >= WindowMs) {
    s.total.start = now;
    s.total.shown = 0;
  }
  // Of 7 lines in one second the peer's first 5 print and 2 are held. Lines stopped by the shared
  // limit count as the peer's held lines too.
  if (w.shown >= LinesPerSecond || s.total.shown >= TotalLinesPerSecond) {
    ++w.held;
    return;
  }
  ++w.shown;
  ++s.total.shown;
  char line[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  print(level, line);
}

void flush() { forgetPast(state(), Platform::getRealMilliseconds()); }

void reset() {
  // Held counts are dropped here without being told.
  state().peers.clear();
  state().total = Window();
}
}  // namespace PeerLog
