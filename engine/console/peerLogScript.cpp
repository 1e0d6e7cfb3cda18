// Script lines that a remote peer can cause, through the peer log's limits.
// The script escapes the peer's own text first (expandEscape).
#include "console/console.h"
#include "console/consoleObject.h"
#include "console/peerLog.h"

ConsoleFunction(peerEcho, void, 2, 2, "(peer, text) Prints the line for the peer within its share of lines.") {
  PeerLog::print(argv[1], PeerLog::Info, argv[2]);
}

ConsoleFunction(peerError, void, 2, 2, "(peer, text) Prints the error for the peer within its share of lines.") {
  PeerLog::print(argv[1], PeerLog::Error, argv[2]);
}
