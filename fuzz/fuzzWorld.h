#pragma once
// The script world every reader under test lives in, made once per process:
// interned strings, the console and the simulation, and on request the
// network string table and a console that keeps no log lines.
#include "console/console.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "sim/netStringTable.h"

namespace corvex::fuzz {
enum WorldPart : unsigned {
  WorldScript = 0,
  WorldNetStrings = 1,  // the network string table, for connections
  WorldQuietLog = 2,    // targets whose every input prints: keeping the lines would slow each run down
};

inline bool initWorld(unsigned parts = WorldScript) {
  if (!StringTable) _StringTable::create();
  Con::init();
  if (!Sim::isInitialized()) Sim::init();
  if ((parts & WorldNetStrings) && !gNetStringTable) NetStringTable::create();
  if (parts & WorldQuietLog) Con::setBoolVariable("$Con::logBufferEnabled", false);
  return true;
}
}  // namespace corvex::fuzz
