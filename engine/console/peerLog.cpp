#include "console/peerLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "console/console.h"
#include "platform/platform.h"

namespace PeerLog {
namespace {
struct PeerWindow {
  U32 start = 0;
  U32 shown = 0;
  U32 held = 0;
};

// Peers remembered at once; past it the ones whose second is over are
// forgotten, and if that is not enough every held count moves to the
// departed pool (told with the next summary).
constexpr size_t MaxPeerWindows = 1024;

struct PeerLogState {
  std::map<std::string, PeerWindow> peers;
  U32 totalStart = 0;
  U32 totalShown = 0;
  bool totalStarted = false;
  // Lines held from peers no longer in the table, and how many peers.
  U64 departedLines = 0;
  U32 departedPeers = 0;
  std::string departedPeer;  // the one peer, when departedPeers == 1
  // The oldest held line not yet told, and the last summary.
  bool anyHeld = false;
  U32 firstHeldAt = 0;
  bool anySummary = false;
  U32 lastSummary = 0;
};

PeerLogState& peerLogState() {
  static PeerLogState s;
  return s;
}

void printPeerPiece(Level level, const char* line) {
  switch (level) {
    case Info: Con::printf("%s", line); break;
    case Warning: Con::warnf("%s", line); break;
    case Error: Con::errorf("%s", line); break;
  }
}

// Line by line, so that no line of a long text is cut by the console's
// buffer.
void printPeerLine(Level level, const char* text) {
  for (const char* nl; (nl = strchr(text, '\n')); text = nl + 1) printPeerPiece(level, std::string(text, nl).c_str());
  printPeerPiece(level, text);
}

void rollTotal(PeerLogState& s, U32 now) {
  if (!s.totalStarted || now - s.totalStart >= IntervalMs) {
    s.totalStarted = true;
    s.totalStart = now;
    s.totalShown = 0;
  }
}

void moveToDeparted(PeerLogState& s, const std::string& peer, PeerWindow& w) {
  if (!w.held) return;
  s.departedLines += w.held;
  if (s.departedPeers++ == 0) s.departedPeer = peer;
  w.held = 0;
}

// One line for every line held back so far, counted in the total budget.
void tellAllHeld(PeerLogState& s, U32 now) {
  U64 lines = s.departedLines;
  U32 peers = s.departedPeers;
  const std::string* one = peers ? &s.departedPeer : nullptr;
  for (auto& [peer, w] : s.peers) {
    if (!w.held) continue;
    lines += w.held;
    if (peers++ == 0) one = &peer;
    w.held = 0;
  }
  if (lines) {
    if (peers == 1)
      Con::warnf("(%llu more lines from %s not shown)", (unsigned long long)lines, escape(*one, 128).c_str());
    else
      Con::warnf("(%llu more lines from %u peers not shown)", (unsigned long long)lines, peers);
    rollTotal(s, now);
    ++s.totalShown;
    s.anySummary = true;
    s.lastSummary = now;
  }
  s.departedLines = 0;
  s.departedPeers = 0;
  s.departedPeer.clear();
  s.anyHeld = false;
}

bool summaryDue(const PeerLogState& s, U32 now) {
  return !s.anySummary || now - s.lastSummary >= IntervalMs;
}

void makeRoom(PeerLogState& s, U32 now) {
  for (auto it = s.peers.begin(); it != s.peers.end();) {
    if (!it->second.held && now - it->second.start >= IntervalMs)
      it = s.peers.erase(it);
    else
      ++it;
  }
  if (s.peers.size() < MaxPeerWindows) return;
  for (auto& [peer, w] : s.peers) moveToDeparted(s, peer, w);
  s.peers.clear();
}

}  // namespace

size_t utf8SequenceLength(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char c = p[0];
  auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return p[1] >= lo && p[1] <= hi && cont(p[2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= lo && p[1] <= hi && cont(p[2]) && cont(p[3]) ? 4 : 0;
  }
  return 0;
}

std::string escape(const char* text, size_t maxBytes) {
  if (!text) return std::string();
  size_t len = strnlen(text, maxBytes + 1);
  const bool cut = len > maxBytes;
  if (cut) {
    // Cut before a character that would not fit whole.
    len = maxBytes;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    for (size_t back = 1; back <= 3 && back <= len; ++back) {
      const size_t start = len - back;
      if ((t[start] & 0xC0) == 0x80) continue;
      const size_t whole = utf8SequenceLength(text + start);
      if (whole > back) len = start;
      break;
    }
  }
  std::string piece(text, len);
  std::vector<char> out(piece.size() * 4 + 4);
  expandEscape(out.data(), piece.c_str());
  std::string escaped(out.data());
  if (cut) escaped += "...";
  return escaped;
}

void printLineAt(U32 now, const char* peer, Level level, const char* line) {
  PeerLogState& s = peerLogState();
  std::string key = peer ? peer : "";
  if (s.anyHeld && summaryDue(s, now) && now - s.firstHeldAt >= IntervalMs) tellAllHeld(s, now);
  if (s.peers.size() >= MaxPeerWindows && !s.peers.count(key)) makeRoom(s, now);
  PeerWindow& w = s.peers[key];
  if (now - w.start >= IntervalMs) {
    w.start = now;
    w.shown = 0;
  }
  rollTotal(s, now);
  // The last line of everyone's share is kept for the summary.
  if (w.shown >= LinesPerSecond || s.totalShown + 1 >= TotalLinesPerSecond) {
    if (w.held < 0xFFFFFFFFu) ++w.held;
    if (!s.anyHeld) {
      s.anyHeld = true;
      s.firstHeldAt = now;
    }
    return;
  }
  ++w.shown;
  ++s.totalShown;
  printPeerLine(level, line ? line : "");
}

void flushAt(U32 now) {
  PeerLogState& s = peerLogState();
  if (s.anyHeld && summaryDue(s, now) && now - s.firstHeldAt >= IntervalMs) tellAllHeld(s, now);
  if (s.peers.size() >= MaxPeerWindows / 2) makeRoom(s, now);
}

void forgetAt(U32 now, const char* peer) {
  PeerLogState& s = peerLogState();
  const std::string key = peer ? peer : "";
  bool found = false;
  U64 held = 0;
  auto it = s.peers.find(key);
  if (it != s.peers.end()) {
    found = true;
    held += it->second.held;
    s.peers.erase(it);
  }
  const std::string sharePrefix = key + " ";
  for (it = s.peers.lower_bound(sharePrefix);
       it != s.peers.end() && it->first.compare(0, sharePrefix.size(), sharePrefix) == 0;) {
    found = true;
    held += it->second.held;
    it = s.peers.erase(it);
  }
  if (!found) return;
  if (held) {
    s.departedLines += held;
    if (s.departedPeers++ == 0) s.departedPeer = key;
  }
  if (s.departedLines && summaryDue(s, now)) tellAllHeld(s, now);
}

void printf(const char* peer, Level level, const char* fmt, ...) {
  char line[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  printLineAt(Platform::getRealMilliseconds(), peer, level, line);
}

void print(const char* peer, Level level, const std::string& text) {
  printLineAt(Platform::getRealMilliseconds(), peer, level, text.c_str());
}

void flush() { flushAt(Platform::getRealMilliseconds()); }

void forget(const char* peer) { forgetAt(Platform::getRealMilliseconds(), peer); }

void finish() {
  PeerLogState& s = peerLogState();
  if (s.anyHeld || s.departedLines) tellAllHeld(s, Platform::getRealMilliseconds());
  reset();
}

void reset() { peerLogState() = PeerLogState(); }
}  // namespace PeerLog
