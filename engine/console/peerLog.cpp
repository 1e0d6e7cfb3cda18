#include "console/peerLog.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "console/console.h"
#include "core/unicode.h"
#include "platform/platform.h"

namespace PeerLog {
namespace {
struct PeerWindow {
  U32 start = 0;
  U32 shown = 0;
  U32 held = 0;
};

// All lines of one address, its shares included, each fading over
// FloodMemoryMs: whether it floods.
struct AddressCount {
  U32 last = 0;
  F32 recent = 0.0f;
};

// Keys remembered at once (enough for a flood from a few thousand
// addresses to stay known as one); past it the idle ones are forgotten,
// and if that is not enough every held count moves to the departed pool
// (told with the next summary).
constexpr size_t MaxPeerWindows = 8192;
// Departed addresses remembered for the count of distinct peers; past it
// each further one counts as a new peer.
constexpr size_t MaxDepartedAddresses = 4 * MaxPeerWindows;

struct PeerLogState {
  std::map<std::string, PeerWindow> peers;
  std::map<std::string, AddressCount> addresses;
  U32 totalStart = 0;
  U32 totalShown = 0;
  bool totalStarted = false;
  // Lines held from keys whose count was moved out of the table.
  U64 departedLines = 0;
  std::map<std::string, std::string> departedAddresses;  // distinct form, as shown
  U32 departedOverflow = 0;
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

// The address a key belongs to: the key up to its share's name.
std::string addressOf(const std::string& key) { return key.substr(0, key.find(' ')); }

// Addresses counted as one peer whatever their form ("IP:1.2.3.4" from the
// datagram side, "1.2.3.4" from the stream side).
std::string distinctAddress(const std::string& key) {
  std::string a = addressOf(key);
  return a.compare(0, 3, "IP:") == 0 ? a.substr(3) : a;
}

void printPeerPiece(Level level, const char* line) {
  switch (level) {
    case Info: Con::printf("%s", line); break;
    case Warning: Con::warnf("%s", line); break;
    case Error: Con::errorf("%s", line); break;
  }
}

void rollTotal(PeerLogState& s, U32 now) {
  if (!s.totalStarted || now - s.totalStart >= IntervalMs) {
    s.totalStarted = true;
    s.totalStart = now;
    s.totalShown = 0;
  }
}

void moveToDeparted(PeerLogState& s, const std::string& key, PeerWindow& w) {
  if (!w.held) return;
  s.departedLines += w.held;
  w.held = 0;
  const std::string distinct = distinctAddress(key);
  if (s.departedAddresses.size() < MaxDepartedAddresses)
    s.departedAddresses.emplace(distinct, addressOf(key));
  else if (!s.departedAddresses.count(distinct))
    ++s.departedOverflow;
}

// One line for every line held back so far, counted in the total budget.
void tellAllHeld(PeerLogState& s, U32 now) {
  for (auto& [key, w] : s.peers) moveToDeparted(s, key, w);
  const U64 lines = s.departedLines;
  const size_t peers = s.departedAddresses.size() + s.departedOverflow;
  if (lines) {
    if (peers == 1)
      Con::warnf("(%llu more lines from %s not shown)", (unsigned long long)lines,
                 escape(s.departedAddresses.begin()->second, 128).c_str());
    else
      Con::warnf("(%llu more lines from %zu peers not shown)", (unsigned long long)lines, peers);
    rollTotal(s, now);
    ++s.totalShown;
    s.anySummary = true;
    s.lastSummary = now;
  }
  s.departedLines = 0;
  s.departedAddresses.clear();
  s.departedOverflow = 0;
  s.anyHeld = false;
}

bool summaryDue(const PeerLogState& s, U32 now) { return !s.anySummary || now - s.lastSummary >= IntervalMs; }

void eraseIdle(PeerLogState& s, U32 now, U32 idleMs) {
  for (auto it = s.peers.begin(); it != s.peers.end();)
    it = !it->second.held && now - it->second.start >= idleMs ? s.peers.erase(it) : std::next(it);
}

void makeRoom(PeerLogState& s, U32 now) {
  eraseIdle(s, now, IntervalMs);
  if (s.peers.size() >= MaxPeerWindows) {
    for (auto& [key, w] : s.peers) moveToDeparted(s, key, w);
    s.peers.clear();
  }
  // Addresses long quiet say nothing more about flooding; past the room,
  // those of the last few seconds go too.
  for (U32 idle : {3 * FloodMemoryMs, 2 * IntervalMs}) {
    if (s.addresses.size() < MaxPeerWindows / 2) break;
    for (auto it = s.addresses.begin(); it != s.addresses.end();)
      it = now - it->second.last >= idle ? s.addresses.erase(it) : std::next(it);
  }
  if (s.addresses.size() >= MaxPeerWindows) s.addresses.clear();
}

// Counts the line for the key's address; true when the address floods.
bool countAddressLine(PeerLogState& s, const std::string& key, U32 now) {
  auto [it, added] = s.addresses.try_emplace(distinctAddress(key));
  AddressCount& a = it->second;
  if (!added) a.recent *= expf(-F32(now - a.last) / F32(FloodMemoryMs));
  a.last = now;
  a.recent += 1.0f;
  return a.recent > F32(FloodLines);
}

// Whether the key may print a line now; counts it either way.
bool admit(U32 now, const char* peer) {
  PeerLogState& s = peerLogState();
  const std::string key = keyOf(peer);
  if (s.anyHeld && summaryDue(s, now) && now - s.firstHeldAt >= IntervalMs) tellAllHeld(s, now);
  if ((s.peers.size() >= MaxPeerWindows && !s.peers.count(key)) ||
      (s.addresses.size() >= MaxPeerWindows && !s.addresses.count(distinctAddress(key))))
    makeRoom(s, now);
  auto [it, added] = s.peers.try_emplace(key);
  PeerWindow& w = it->second;
  if (added || now - w.start >= IntervalMs) {
    w.start = now;
    w.shown = 0;
  }
  const bool flooding = countAddressLine(s, key, now);
  rollTotal(s, now);
  // The last line of everyone's share is kept for the summary.
  const U32 budget = flooding ? FloodLinesPerSecond : TotalLinesPerSecond;
  if (w.shown >= LinesPerSecond || s.totalShown + 1 >= budget) {
    if (w.held < 0xFFFFFFFFu) ++w.held;
    if (!s.anyHeld) {
      s.anyHeld = true;
      s.firstHeldAt = now;
    }
    return false;
  }
  ++w.shown;
  ++s.totalShown;
  return true;
}

// A line as escape() writes it, with its quotes left as they are: they
// steer nothing, and the engine's own lines quote names.
std::string escapeLine(const char* text) {
  const std::string escaped = escape(text, MaxLineBytes);
  if (escaped.find('\\') == std::string::npos) return escaped;
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '\\' && i + 1 < escaped.size() && (escaped[i + 1] == '"' || escaped[i + 1] == '\'')) {
      out += escaped[++i];
      continue;
    }
    out += escaped[i];
    // Any other escape is copied whole, so "\\" stays one pair.
    if (escaped[i] == '\\' && i + 1 < escaped.size()) out += escaped[++i];
  }
  return out;
}

}  // namespace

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

std::string keyOf(const char* peer) {
  std::string key = peer ? peer : "";
  if (key.compare(0, 3, "IP:") != 0) return key;
  const size_t end = std::min(key.find(' '), key.size());
  const size_t colon = key.rfind(':', end - 1);
  if (colon <= 2 || colon + 1 >= end) return key;
  for (size_t i = colon + 1; i < end; ++i)
    if (key[i] < '0' || key[i] > '9') return key;
  return key.erase(colon, end - colon);
}

void printLineAt(U32 now, const char* peer, Level level, const char* line) {
  if (admit(now, peer)) printPeerPiece(level, escapeLine(line ? line : "").c_str());
}

void printLinesAt(U32 now, const char* peer, Level level, const std::vector<std::string>& lines) {
  if (!admit(now, peer)) return;
  for (const std::string& line : lines) printPeerPiece(level, escapeLine(line.c_str()).c_str());
}

void flushAt(U32 now) {
  PeerLogState& s = peerLogState();
  if (s.anyHeld && summaryDue(s, now) && now - s.firstHeldAt >= IntervalMs) tellAllHeld(s, now);
  if (s.peers.size() >= MaxPeerWindows / 2 || s.addresses.size() >= MaxPeerWindows / 2) makeRoom(s, now);
}

void forgetAt(U32 now, const char* peer) {
  PeerLogState& s = peerLogState();
  const std::string key = keyOf(peer);
  const std::string sharePrefix = key + " ";
  bool found = false;
  auto it = s.peers.find(key);
  if (it != s.peers.end()) {
    found = true;
    moveToDeparted(s, it->first, it->second);
  }
  for (it = s.peers.lower_bound(sharePrefix);
       it != s.peers.end() && it->first.compare(0, sharePrefix.size(), sharePrefix) == 0; ++it) {
    found = true;
    moveToDeparted(s, it->first, it->second);
  }
  if (!found) return;
  if (s.departedLines && summaryDue(s, now)) tellAllHeld(s, now);
}

void printf(const char* peer, Level level, const char* fmt, ...) {
  // A flood's held lines cost no formatting.
  if (!admit(Platform::getRealMilliseconds(), peer)) return;
  char line[MaxLineBytes + 1];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  printPeerPiece(level, escapeLine(line).c_str());
}

void print(const char* peer, Level level, const std::string& text) {
  printLineAt(Platform::getRealMilliseconds(), peer, level, text.c_str());
}

void printLines(const char* peer, Level level, const std::vector<std::string>& lines) {
  printLinesAt(Platform::getRealMilliseconds(), peer, level, lines);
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
