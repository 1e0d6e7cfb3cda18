#include "console/peerLog.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <list>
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
  std::list<std::string>::iterator age;  // place in the table's order
};

// All lines of one kind from a source (an address with its shares, or a
// network), each fading over FloodMemoryMs: whether it floods.
struct SourceCount {
  U32 last = 0;
  F32 recent = 0.0f;
  std::list<std::string>::iterator age;
};

// A bounded table whose entries are kept in the order they were last
// (re)started, oldest first.
template <class Entry>
struct AgedTable {
  std::map<std::string, Entry> entries;
  std::list<std::string> order;

  Entry* find(const std::string& key) {
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
  }
  Entry& add(const std::string& key) {
    Entry& e = entries[key];
    e.age = order.insert(order.end(), key);
    return e;
  }
  void renew(Entry& e) { order.splice(order.end(), order, e.age); }
  Entry* oldest() { return order.empty() ? nullptr : find(order.front()); }
  void eraseOldest() {
    entries.erase(order.front());
    order.pop_front();
  }
  bool full() const { return entries.size() >= MaxPeerWindows; }
};

// Departed addresses remembered for the count of distinct peers; past it
// each further one counts as a new peer.
constexpr size_t MaxDepartedAddresses = 4 * MaxPeerWindows;

// Each kind's share of a second, the part of it flooding sources may use,
// and how many recent lines make a source flood (0: not counted).
struct KindRule {
  U32 share;
  U32 floodShare;
  U32 floodLines;
  bool byNetwork;
};

constexpr KindRule kindRules[KindCount] = {
    {ConnectionLinesPerSecond, FloodLinesPerSecond, FloodLines, false},
    {UnconnectedLinesPerSecond, UnconnectedLinesPerSecond, 0, false},
    {StrangerLinesPerSecond, StrangerFloodLinesPerSecond, StrangerFloodLines, true},
    {WrongPasswordLinesPerSecond, StrangerFloodLinesPerSecond, WrongPasswordFloodLines, true},
};
static_assert(ConnectionLinesPerSecond + UnconnectedLinesPerSecond + StrangerLinesPerSecond +
                      WrongPasswordLinesPerSecond + 1 ==
                  TotalLinesPerSecond,
              "the kinds' shares and the summary make the total");

struct PeerLogState {
  AgedTable<PeerWindow> peers[KindCount];
  AgedTable<SourceCount> sources[KindCount];
  U32 secondStart = 0;
  U32 kindShown[KindCount] = {};
  U32 floodShown[KindCount] = {};
  bool secondStarted = false;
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

void rollSecond(PeerLogState& s, U32 now) {
  if (!s.secondStarted || now - s.secondStart >= IntervalMs) {
    s.secondStarted = true;
    s.secondStart = now;
    for (U32& n : s.kindShown) n = 0;
    for (U32& n : s.floodShown) n = 0;
  }
}

void noteHeld(PeerLogState& s, U32 now) {
  if (!s.anyHeld) {
    s.anyHeld = true;
    s.firstHeldAt = now;
  }
}

void moveLinesToDeparted(PeerLogState& s, const std::string& key, U64 lines) {
  if (!lines) return;
  s.departedLines += lines;
  const std::string distinct = distinctAddress(key);
  if (s.departedAddresses.size() < MaxDepartedAddresses)
    s.departedAddresses.emplace(distinct, addressOf(key));
  else if (!s.departedAddresses.count(distinct))
    ++s.departedOverflow;
}

void moveToDeparted(PeerLogState& s, const std::string& key, PeerWindow& w) {
  moveLinesToDeparted(s, key, w.held);
  w.held = 0;
}

// One line for every line held back so far, counted in the total budget.
void tellAllHeld(PeerLogState& s, U32 now) {
  for (auto& table : s.peers)
    for (auto& [key, w] : table.entries) moveToDeparted(s, key, w);
  const U64 lines = s.departedLines;
  const size_t peers = s.departedAddresses.size() + s.departedOverflow;
  if (lines) {
    if (peers == 1)
      Con::warnf("(%llu more lines from %s not shown)", (unsigned long long)lines,
                 escape(s.departedAddresses.begin()->second, 128).c_str());
    else
      Con::warnf("(%llu more lines from %zu peers not shown)", (unsigned long long)lines, peers);
    s.anySummary = true;
    s.lastSummary = now;
  }
  s.departedLines = 0;
  s.departedAddresses.clear();
  s.departedOverflow = 0;
  s.anyHeld = false;
}

bool summaryDue(const PeerLogState& s, U32 now) { return !s.anySummary || now - s.lastSummary >= IntervalMs; }

// A key whose second has ended holds no count: forgetting it costs only
// its held lines, which move to the next summary.
bool windowEnded(const PeerWindow& w, U32 now) { return now - w.start >= IntervalMs; }

// Forgets the keys whose second ended, oldest first; with `room`, only
// until the table has room for one more.
void dropEndedKeys(PeerLogState& s, AgedTable<PeerWindow>& table, U32 now, bool room) {
  while (PeerWindow* w = table.oldest()) {
    if ((room && !table.full()) || !windowEnded(*w, now)) break;
    moveToDeparted(s, table.order.front(), *w);
    table.eraseOldest();
  }
}

F32 decayed(const SourceCount& a, U32 now) { return a.recent * expf(-F32(now - a.last) / F32(FloodMemoryMs)); }

// Forgets sources whose count says nothing any more, oldest first; with
// `room`, also those not flooding, until there is room for one more.
void dropFadedSources(AgedTable<SourceCount>& table, U32 floodLines, U32 now, bool room) {
  while (SourceCount* a = table.oldest()) {
    const F32 left = decayed(*a, now);
    if (!(left < 0.5f || (room && table.full() && left <= F32(floodLines)))) break;
    table.eraseOldest();
  }
}

// An address's network: its first two bytes ("10.1.2.3" -> "10.1").
std::string networkOf(const std::string& address) {
  const size_t dot = address.find('.');
  const size_t second = dot == std::string::npos ? dot : address.find('.', dot + 1);
  return second == std::string::npos ? address : address.substr(0, second);
}

// Counts the line for its source within the kind; true when the source
// floods.
bool countSourceLine(PeerLogState& s, Kind kind, const std::string& key, U32 now) {
  const KindRule& rule = kindRules[kind];
  AgedTable<SourceCount>& table = s.sources[kind];
  const std::string address = distinctAddress(key);
  const std::string source = rule.byNetwork ? networkOf(address) : address;
  SourceCount* a = table.find(source);
  if (!a) {
    if (table.full()) dropFadedSources(table, rule.floodLines, now, true);
    // Every source remembered floods: so does a newcomer.
    if (table.full()) return true;
    a = &table.add(source);
  } else {
    a->recent = decayed(*a, now);
    table.renew(*a);
  }
  a->last = now;
  a->recent += 1.0f;
  return a->recent > F32(rule.floodLines);
}

// Whether the key may print a line of the kind now; counts it either way.
bool admit(U32 now, const char* peer, Kind kind) {
  PeerLogState& s = peerLogState();
  const std::string key = keyOf(peer);
  if (s.anyHeld && summaryDue(s, now) && now - s.firstHeldAt >= IntervalMs) tellAllHeld(s, now);
  AgedTable<PeerWindow>& table = s.peers[kind];
  PeerWindow* w = table.find(key);
  if (!w) {
    if (table.full()) dropEndedKeys(s, table, now, true);
    if (table.full()) {
      // Every key remembered is within its second: the newcomer waits.
      moveLinesToDeparted(s, key, 1);
      noteHeld(s, now);
      return false;
    }
    w = &table.add(key);
    w->start = now;
  } else if (windowEnded(*w, now)) {
    w->start = now;
    w->shown = 0;
    table.renew(*w);
  }
  const KindRule& rule = kindRules[kind];
  const bool flooding = rule.floodLines && countSourceLine(s, kind, key, now);
  rollSecond(s, now);
  // The shares leave the second's last line for the summary.
  const bool shareUsed =
      s.kindShown[kind] >= rule.share || (flooding && s.floodShown[kind] >= rule.floodShare);
  if (w->shown >= LinesPerSecond || shareUsed) {
    if (w->held < 0xFFFFFFFFu) ++w->held;
    noteHeld(s, now);
    return false;
  }
  ++w->shown;
  ++s.kindShown[kind];
  if (flooding) ++s.floodShown[kind];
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

void printLineAt(U32 now, const char* peer, Level level, const char* line, Kind kind) {
  if (admit(now, peer, kind)) printPeerPiece(level, escapeLine(line ? line : "").c_str());
}

void printLinesAt(U32 now, const char* peer, Level level, const std::vector<std::string>& lines) {
  if (!admit(now, peer, Connection)) return;
  for (const std::string& line : lines) printPeerPiece(level, escapeLine(line.c_str()).c_str());
}

void flushAt(U32 now) {
  PeerLogState& s = peerLogState();
  if (s.anyHeld && summaryDue(s, now) && now - s.firstHeldAt >= IntervalMs) tellAllHeld(s, now);
  for (auto& table : s.peers) dropEndedKeys(s, table, now, false);
  for (U32 k = 0; k < KindCount; ++k) dropFadedSources(s.sources[k], kindRules[k].floodLines, now, false);
}

void forgetAt(U32 now, const char* peer) {
  PeerLogState& s = peerLogState();
  const std::string key = keyOf(peer);
  const std::string sharePrefix = key + " ";
  bool found = false;
  for (auto& table : s.peers) {
    auto it = table.entries.find(key);
    if (it != table.entries.end()) {
      found = true;
      moveToDeparted(s, it->first, it->second);
    }
    for (it = table.entries.lower_bound(sharePrefix);
         it != table.entries.end() && it->first.compare(0, sharePrefix.size(), sharePrefix) == 0; ++it) {
      found = true;
      moveToDeparted(s, it->first, it->second);
    }
  }
  if (!found) return;
  if (s.departedLines && summaryDue(s, now)) tellAllHeld(s, now);
}

size_t keyCount() {
  size_t n = 0;
  for (const auto& table : peerLogState().peers) n += table.entries.size();
  return n;
}

size_t sourceCount() {
  size_t n = 0;
  for (const auto& table : peerLogState().sources) n += table.entries.size();
  return n;
}

namespace {
void vprintKind(Kind kind, const char* peer, Level level, const char* fmt, va_list args) {
  // A flood's held lines cost no formatting.
  if (!admit(Platform::getRealMilliseconds(), peer, kind)) return;
  char line[MaxLineBytes + 1];
  vsnprintf(line, sizeof line, fmt, args);
  printPeerPiece(level, escapeLine(line).c_str());
}
}  // namespace

void printf(const char* peer, Level level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vprintKind(Connection, peer, level, fmt, args);
  va_end(args);
}

void printf(Kind kind, const char* peer, Level level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vprintKind(kind, peer, level, fmt, args);
  va_end(args);
}

void unconnectedf(const char* peer, Level level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vprintKind(Unconnected, peer, level, fmt, args);
  va_end(args);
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
