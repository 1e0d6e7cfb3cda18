// Script functions of the journal: they expand the script's file name and
// hand the file to the journal.
#include "platform/journal.h"

#include "console/console.h"
#include "console/scriptPath.h"
#include "platform/platformString.h"

namespace {

// A script's file name as the file to use: expanded against the running
// script; empty when it cannot be.
const char* expandName(const char* fileName, char* out, U32 size) {
  if (!fileName || !*fileName || !Con::expandScriptPath(out, size, fileName)) out[0] = 0;
  return out;
}

}  // namespace

// (fileName) Records every event and journaled value into the file.
ConsoleFunction(saveJournal, void, 1, 1, "") {
  char path[1024];
  Journal::record(expandName(argv[1], path, sizeof path), argv[1]);
}

// (fileName, break = false) Plays the journal back; with break the program
// quits when it runs out.
ConsoleFunction(playJournal, void, 1, 2, "") {
  bool breakAtEnd = argc > 2 && Platform::atob(argv[2]);
  char path[1024];
  Journal::play(expandName(argv[1], path, sizeof path), breakAtEnd, argv[1]);
}
