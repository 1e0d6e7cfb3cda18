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
// together TotalLinesPerSecond, summaries included. Lines come in kinds,
// each with a share of the second of its own, since no rate can tell one
// of thousands of fresh addresses from a quiet one but the kind of line
// can, and no flood of one kind takes another's share. A line counts by
// what its peer has proved: only a player or user who is in (joined,
// logged in) is connected; a join or login refused for any reason is a
// stranger's.
// - Unconnected: about a datagram from a peer with no connection (a
//   malformed, oversized or unknown one, a query or its answer, a
//   handshake).
// - Stranger: about a console or debugger connection that has not logged
//   in (its connect, its close, its time-out, a seat taken from it).
// - WrongPassword: a wrong console or debugger password, and the lines of
//   a join refused before the player was in, for its password or any other
//   reason (the disconnect packet sent back).
// - Connection: about players and users who are in (a join, a leave, a
//   drop) and everything else.
// Within the last three a source floods while its recent lines of the kind
// (each fading over FloodMemoryMs) number more than the kind's limit, and
// flooding sources together get at most a part of the share
// (FloodLinesPerSecond, StrangerFloodLinesPerSecond).
// A connected peer proved its address, so a Connection source is its
// address (FloodLines); a stranger can use any number of fresh addresses,
// so a Stranger or WrongPassword source is its address's network, the
// first two bytes (StrangerFloodLines, WrongPasswordFloodLines). So a
// flooding network leaves quiet addresses the rest of its kind's share;
// but many networks each below the mark look quiet, and together they can
// use up the share (no rate tells such a network from a quiet one): what
// is held back then is counted, as below.
//
// Held-back lines are counted and told in one summary line a second ("(N
// more lines from ADDRESS not shown)" for one address, "(N more lines from
// K peers not shown)" for K distinct addresses). Held lines are never
// dropped untold: a peer that leaves has them told now or with the next
// summary, and finish() tells the rest when the program ends.
//
// The tables of keys and of flood sources are bounded: when one is full,
// the entry whose second started longest ago goes (its held lines move to
// the next summary). An entry still carrying a live count (a key within
// its second, a source still counted as flooding) is never forgotten:
// while the oldest carries one, a newcomer key waits (its line held and
// counted) and a newcomer source counts as flooding.
#include <string>
#include <vector>

#include "platform/types.h"

namespace PeerLog {
constexpr U32 LinesPerSecond = 5;
constexpr U32 TotalLinesPerSecond = 48;
constexpr U32 UnconnectedLinesPerSecond = 12;
constexpr U32 StrangerLinesPerSecond = 11;
constexpr U32 WrongPasswordLinesPerSecond = 8;
// The last line of each second stays for the summary.
constexpr U32 ConnectionLinesPerSecond =
    TotalLinesPerSecond - 1 - UnconnectedLinesPerSecond - StrangerLinesPerSecond - WrongPasswordLinesPerSecond;
// A flooding connected address still gets its own share; flooding strangers
// a few lines that tell who they are.
constexpr U32 FloodLinesPerSecond = LinesPerSecond;
constexpr U32 StrangerFloodLinesPerSecond = 3;
constexpr U32 FloodLines = 2 * LinesPerSecond;
// A console session that never logs in makes two Stranger lines, and may
// try three passwords: a person who connects again, or mistypes thrice,
// is not taken for a flood.
constexpr U32 StrangerFloodLines = 4;
constexpr U32 WrongPasswordFloodLines = 3;
// Long enough that thousands of addresses each under a line a second (so a
// busy server reads them) are told from a quiet address by their counts,
// not by chance: at 1.5 lines a second an address counts about 30, give or
// take 4, against a joining player's 3.
constexpr U32 FloodMemoryMs = 20000;
constexpr U32 QuietLinesPerSecond = ConnectionLinesPerSecond - FloodLinesPerSecond;
static_assert(QuietLinesPerSecond >= 2 * LinesPerSecond, "quiet addresses keep a share");
// A network's first lines, before it counts as flooding, leave quiet
// addresses room in the same second: a connect and a close each for two,
// a wrong password each for two.
static_assert(StrangerLinesPerSecond - StrangerFloodLinesPerSecond >= StrangerFloodLines + 4,
              "quiet strangers keep a share");
static_assert(WrongPasswordLinesPerSecond - StrangerFloodLinesPerSecond >= WrongPasswordFloodLines + 2,
              "quiet guessers keep a share");
// Keys of each kind, and sources of each kind, remembered at once.
constexpr size_t MaxPeerWindows = 8192;
constexpr U32 IntervalMs = 1000;
// A peer's line is cut to this many bytes before it is escaped, so that
// even written out whole it fits the console's print buffer.
constexpr size_t MaxLineBytes = 1000;

enum Level { Info, Warning, Error };
enum Kind { Connection, Unconnected, Stranger, WrongPassword, KindCount };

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

// The same for a line of the kind.
void printf(Kind kind, const char* peer, Level level, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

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
// Keys, and sources counted for floods, remembered now (all kinds).
size_t keyCount();
size_t sourceCount();
void flushAt(U32 now);
void forgetAt(U32 now, const char* peer);
}  // namespace PeerLog
