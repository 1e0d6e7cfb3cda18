#pragma once
// Console lines that a remote peer can cause. Whatever came from the peer is
// shown with its control bytes escaped, so it cannot forge lines or reach the
// terminal; and each peer gets at most a few lines a second, the rest counted
// and told in one summary line once its second is over.
#include <string>

#include "platform/types.h"

namespace PeerLog {
constexpr U32 LinesPerSecond = 5;
// Over all peers together, so that many addresses cannot flood the console
// either.
constexpr U32 TotalLinesPerSecond = 40;

enum Level { Info, Warning, Error };

// The text with control bytes written as \n, \r, \t or \xHH, cut to at most
// maxBytes bytes of the original.
std::string escape(const char* text, size_t maxBytes = 256);

// Prints the line for the peer (an address text or any stable key) unless
// its share for this second is used up.
void printf(const char* peer, Level level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Tells the lines held back from peers whose second is over; the network
// layer calls it regularly.
void flush();

// Forgets every peer (tests and a restarted network layer).
void reset();
}  // namespace PeerLog
