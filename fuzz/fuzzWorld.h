#pragma once
// The script world every reader under test lives in, made once per process:
// interned strings, the console and the simulation, and on request the
// network string table, a console that keeps no log lines, and the image
// data blocks that scene, tile and particle records name.
#include <cstdlib>
#include <string>

#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "qgl/gBitmap.h"
#include "qgl/textureManager.h"
#include "quietGL.h"
#include "scratchFolder.h"
#include "sim/netStringTable.h"

namespace corvex::fuzz {
enum WorldPart : unsigned {
  WorldScript = 0,
  WorldNetStrings = 1,  // the network string table, for connections
  WorldQuietLog = 2,    // targets whose every input prints: keeping the lines would slow each run down
  // The image maps, animations and chunked image that the seeds' records
  // name, valid: on a quiet GL context, over blank pictures of the sizes
  // their fixtures' pictures have, in the scratch folder.
  WorldImages = 4,
};

inline void makeImageDataBlocks() {
  installQuietGL();
  if (!TextureManager::isCreated()) TextureManager::create();
  if (!ResourceManager) ResManager::create();
  registerBitmapLoaders();
  const std::string cells = writeScratchPicture("cells", 64, 16);        // 4 cells of 16 x 16
  const std::string frames = writeScratchPicture("frames10", 160, 16);   // 10 cells of 16 x 16
  const std::string halves = writeScratchPicture("halves32", 32, 32);
  const std::string big = writeScratchPicture("big600x300", 600, 300);
  const std::string cellMap = "imageMode = CELL; cellWidth = 16; cellHeight = 16; };\n";
  const std::string script =
      // Particle files.
      "datablock c2dImageMapDatablock(ParticleCells) { imageName = \"" + frames + "\"; " + cellMap +
      "datablock c2dAnimationDatablock(ParticleSpin) { imageMap = ParticleCells; animationFrames = \"0 1 2 3\";"
      " animationTime = 1; };\n"
      // Tile files.
      "datablock c2dImageMapDatablock(TileCells) { imageName = \"" + cells + "\"; " + cellMap +
      "datablock c2dImageMapDatablock(TileFrames) { imageName = \"" + frames + "\"; " + cellMap +
      "datablock c2dAnimationDatablock(TileSpin) { imageMap = TileFrames; animationFrames = \"0 1 2 3\";"
      " animationTime = 1; };\n"
      // Scene files: sprites and animated sprites.
      "datablock c2dImageMapDatablock(RecordCells) { imageName = \"" + cells + "\"; " + cellMap +
      "datablock c2dImageMapDatablock(RecordHalves) { imageName = \"" + halves + "\"; imageMode = FULL; };\n"
      "datablock c2dChunkedImageDatablock(RecordBig) { imageName = \"" + big + "\"; };\n"
      "datablock c2dImageMapDatablock(RecordFrames) { imageName = \"" + frames + "\"; " + cellMap +
      "datablock c2dAnimationDatablock(RecordSpin) { imageMap = RecordFrames; animationFrames = \"0 1 2 3\";"
      " animationTime = 1; startFrame = 2; };\n"
      "datablock c2dAnimationDatablock(RecordOnce) { imageMap = RecordFrames; animationFrames = \"4 5\";"
      " animationTime = 0.5; animationCycle = false; };\n";
  Con::evaluate(script.c_str());
  // A block left invalid would quietly turn every record naming it away.
  for (const char* name : {"ParticleCells", "ParticleSpin", "TileCells", "TileFrames", "TileSpin", "RecordCells",
                           "RecordHalves", "RecordBig", "RecordFrames", "RecordSpin", "RecordOnce"}) {
    c2dBaseDatablock* block = nullptr;
    if (!Sim::findObject(name, block) || !block->getIsValid()) {
      Con::errorf("fuzz world: the data block %s is missing or invalid", name);
      std::abort();
    }
  }
}

inline bool initWorld(unsigned parts = WorldScript) {
  if (!StringTable) _StringTable::create();
  Con::init();
  if (!Sim::isInitialized()) Sim::init();
  if ((parts & WorldNetStrings) && !gNetStringTable) NetStringTable::create();
  if (parts & WorldQuietLog) Con::setBoolVariable("$Con::logBufferEnabled", false);
  if (parts & WorldImages) makeImageDataBlocks();
  return true;
}
}  // namespace corvex::fuzz
