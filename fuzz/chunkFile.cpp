// Chunk files of any bytes, read with the chunk map built; a tree that loads
// is written out again and deleted.
#include <string>

#include "console/console.h"
#include "console/simBase.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "persistence/chunkFile.h"

FUZZ_TARGET(chunkFile) {
  static bool ready = [] {
    corvex::fuzz::initWorld();
    ChunkFile::buildChunkMap();
    return true;
  }();
  (void)ready;
  bool ownSim = !Sim::isInitialized();
  if (ownSim) Sim::init();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemStream stream(U32(bytes.size()), bytes.data(), true, false);
  ChunkFile file;
  if (file.load(stream) && file.getRoot()) {
    file.getRoot()->deleteObject();
    corvex::fuzz::reached();
  }
  if (ownSim) Sim::shutdown();
  return 0;
}
