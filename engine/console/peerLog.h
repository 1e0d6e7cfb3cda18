#pragma once
// Console lines that a remote peer can cause: every such line in the engine
// and in scripts (peerEcho, peerError) goes through here. Whatever came
// from the peer is shown through escape(), so it cannot forge lines or reach
// the terminal. Each peer gets at most LinesPerSecond lines a second and all
// peers together TotalLinesPerSecond, summary lines included; the rest are
// counted and told in one summary line a second for all held-back peers
// ("(N more lines from ADDRESS not shown)" for one peer, "(N more lines
// from K peers not shown)" for several). Held lines are never dropped
// untold: a peer that leaves has them told now or with the next summary,
// and finish() tells the rest when the program ends.
#include <string>

#include "platform/types.h"

namespace PeerLog {
constexpr U32 LinesPerSecond = 5;
constexpr U32 TotalLinesPerSecond = 40;
constexpr U32 IntervalMs = 1000;

enum Level { Info, Warning, Error };

// The text with every control byte (C0, DEL, C1 raw or as UTF-8) and the
// script escapes written out as expandEscape does, cut to at most maxBytes
// bytes of the original at a UTF-8 character boundary ("..." marks a cut).
std::string escape(const char* text, size_t maxBytes = 256);
inline std::string escape(const std::string& text, size_t maxBytes = 256) { return escape(text.c_str(), maxBytes); }

// The length of the well-formed UTF-8 character at text (overlong forms,
// surrogates and values past U+10FFFF are not), or 0.
size_t utf8SequenceLength(const char* text);

// Prints the line for the peer (an address text or any stable key) unless
// its share, or everyone's, for this second is used up.
void printf(const char* peer, Level level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The same for a text of any length that may hold several lines (one at
// each newline): they are shown or held together as one of the peer's
// lines, so a message that always prints a few lines costs one.
void print(const char* peer, Level level, const std::string& text);

// Tells the held-back lines once they are a second old; the network layer
// calls it regularly.
void flush();

// The peer left: its held lines, and those of its own shares (keys "PEER
// something", such as its handshake's or a script's), are told now under
// its name, or with the next summary when one was printed less than a
// second ago.
void forget(const char* peer);

// Tells everything held back (at the end of the program).
void finish();

// Forgets every peer and every count (tests and a restarted network layer).
void reset();

// The same at an explicit time (milliseconds), for tests.
void printLineAt(U32 now, const char* peer, Level level, const char* line);
void flushAt(U32 now);
void forgetAt(U32 now, const char* peer);
}  // namespace PeerLog
