// Journals of any bytes: every record is read (which validates its kind and
// size) and handed to an application object that does nothing with it.
#include <vector>

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "platform/journal.h"
#include "tests/nullGame.h"

FUZZ_TARGET(journal) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldQuietLog);
  (void)ready;
  Con::clearLog();
  corvex::test::NullGame game;
  std::vector<U8> bytes(data, data + size);
  MemStream stream(U32(bytes.size()), bytes.data(), true, false);
  alignas(8) U8 buffer[Journal::MaxRecordSize];
  U32 n = 0;
  for (; n < 100000 && Journal::readRecord(stream, buffer) == Journal::ReadResult::Ok; ++n)
    game.processEvent(*reinterpret_cast<const Event*>(buffer));
  if (n > 0) corvex::fuzz::reached();
  return 0;
}
