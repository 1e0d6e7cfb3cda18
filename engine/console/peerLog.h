#pragma once
// Console lines that a remote peer can cause: every such line in the engine
// and in scripts (peerEcho, peerError) goes through here. Each line is
// escaped here (escape()), so no caller can let a peer forge lines or reach
// the terminal.
//
// Peers are keyed by address: a datagram peer's port is left out of its key
// ("IP:1.2.3.4:28000" counts as "IP:1.2.3.4"), so one host with many source
// ports is one peer. A key "PEER something" is a share of PEER's own, with a
// budget of its own (a handshake's, a script's).
//
// Each key gets at most LinesPerSecond lines a second, and all keys
// together TotalLinesPerSecond, summaries included. Lines come in two
// kinds with budgets apart, since no rate can tell one of thousands of
// fresh addresses from a quiet one but the kind of line can:
// - Unconnected: about a datagram from a peer with no connection (a
//   malformed, oversized or unknown one, a query or its answer, a
//   handshake). Together they get at most UnconnectedLinesPerSecond, each
//   key its LinesPerSecond within it.
// - Connection: about connections and logins (a join, a leave, a drop, a
//   wrong password, a console or debugger connection) and everything else.
//   An address is flooding while its recent connection lines (shares
//   included, each fading over FloodMemoryMs) number more than FloodLines;
//   flooding addresses together get at most FloodLinesPerSecond.
// So whatever unconnected peers send, and however many connected ones
// flood, a quiet address always has QuietLinesPerSecond of each second.
//
// Held-back lines are counted and told in one summary line a second ("(N
// more lines from ADDRESS not shown)" for one address, "(N more lines from
// K peers not shown)" for K distinct addresses). Held lines are never
// dropped untold: a peer that leaves has them told now or with the next
// summary, and finish() tells the rest when the program ends.
//
// The tables of keys and of addresses are bounded: when one is full, the
// entry whose second started longest ago goes (its held lines move to the
// next summary). An entry still carrying a live count (a key within its
// second, an address still counted as flooding) is never forgotten: while
// the oldest carries one, a newcomer key waits (its line held and counted)
// and a newcomer address counts as flooding.
#include <string>
#include <vector>

#include "platform/types.h"

namespace PeerLog {
constexpr U32 LinesPerSecond = 5;
constexpr U32 TotalLinesPerSecond = 40;
constexpr U32 FloodLines = 2 * LinesPerSecond;
// Long enough that thousands of addresses each under a line a second (so a
// busy server reads them) are told from a quiet address by their counts,
// not by chance: at 1.5 lines a second an address counts about 30, give or
// take 4, against a joining player's 3.
constexpr U32 FloodMemoryMs = 20000;
constexpr U32 FloodLinesPerSecond = 12;
constexpr U32 UnconnectedLinesPerSecond = 16;
// The last line of each second stays for the summary.
constexpr U32 QuietLinesPerSecond = TotalLinesPerSecond - 1 - FloodLinesPerSecond - UnconnectedLinesPerSecond;
static_assert(QuietLinesPerSecond >= 2 * LinesPerSecond, "quiet addresses keep a share");
// Keys of each kind, and addresses, remembered at once.
constexpr size_t MaxPeerWindows = 8192;
constexpr U32 IntervalMs = 1000;
// A peer's line is cut to this many bytes before it is escaped, so that
// even written out whole it fits the console's print buffer.
constexpr size_t MaxLineBytes = 1000;

enum Level { Info, Warning, Error };
enum Kind { Connection, Unconnected };

// The text with every control character (core/unicode.h) and the script
// escapes written out as expandEscape does, cut to at most maxBytes bytes
// of the original at a UTF-8 character boundary ("..." marks a cut).
std::string escape(const char* text, size_t maxBytes = 256);
inline std::string escape(const std::string& text, size_t maxBytes = 256) { return escape(text.c_str(), maxBytes); }

// The key the log counts a peer text under: a datagram address without its
// port, any share's name kept.
std::string keyOf(const char* peer);

// Prints the line for the peer (an address text or any stable key) unless
// its share, or everyone's, for this second is used up. A line is written
// out as escape() does, but with its quotes left as they are.
void printf(const char* peer, Level level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The same for a line about a datagram from a peer with no connection.
void unconnectedf(const char* peer, Level level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The same for a text of any content: a newline in it is escaped too, so
// it is always one line.
void print(const char* peer, Level level, const std::string& text);

// Several lines, each escaped, shown or held together as one of the peer's
// lines, so a message that always prints a few lines costs one.
void printLines(const char* peer, Level level, const std::vector<std::string>& lines);

// Tells the held-back lines once they are a second old; the network layer
// calls it regularly.
void flush();

// A connection of the peer ended: the held lines of its address and of the
// address's own shares are told now under its name, or with the next
// summary when one was printed less than a second ago. The address keeps
// what it has used of this second, so reconnecting buys no lines.
void forget(const char* peer);

// Tells everything held back (at the end of the program).
void finish();

// Forgets every peer and every count (tests and a restarted network layer).
void reset();

// The same at an explicit time (milliseconds), for tests.
void printLineAt(U32 now, const char* peer, Level level, const char* line, Kind kind = Connection);
void printLinesAt(U32 now, const char* peer, Level level, const std::vector<std::string>& lines);
// Keys and addresses remembered now.
size_t keyCount();
size_t addressCount();
void flushAt(U32 now);
void forgetAt(U32 now, const char* peer);
}  // namespace PeerLog
