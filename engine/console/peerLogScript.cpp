// Script lines that a remote peer can cause, through the peer log's limits.
// The log escapes every line itself; each further argument is another line
// of the same message, shown or held with the first (empty ones are left
// out, so a caller can pass a fixed number of arguments).
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleObject.h"
#include "console/peerLog.h"

namespace {
void printPeerArguments(PeerLog::Level level, S32 argc, const char** argv) {
  std::vector<std::string> lines{argv[2]};
  for (S32 i = 3; i < argc; ++i)
    if (argv[i][0]) lines.emplace_back(argv[i]);
  PeerLog::printLines(argv[1], level, lines);
}
}  // namespace

ConsoleFunction(peerEcho, void, 2, 9, "(peer, line, ...) Prints the lines for the peer within its share of lines.") {
  printPeerArguments(PeerLog::Info, argc, argv);
}

ConsoleFunction(peerError, void, 2, 9, "(peer, line, ...) Prints the error lines for the peer within its share of lines.") {
  printPeerArguments(PeerLog::Error, argc, argv);
}
