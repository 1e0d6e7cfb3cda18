// "2DSG" scene records of any bytes, read by a registered scene graph: a
// failed read leaves no object in the scene but its global tile map (a read
// that fails before any object keeps it, one that clears the scene takes it
// too); a scene that was read writes out again and reads back to the same
// number of objects. The image maps, animations and chunked image the
// seeds' sprites name exist (the fuzz world's images).
#include <cstdlib>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

FUZZ_TARGET(sceneFile) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldImages);
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  MemStream in(U32(bytes.size()), bytes.data(), true, false);
  auto* scene = new c2dSceneGraph;
  if (!scene->registerObject()) std::abort();
  SimObjectPtr<c2dSceneGraph> guard(scene);
  c2dLoadedObjects loaded;
  const bool ok = scene->loadStream(in, scene, loaded, 0);
  if (!guard) std::abort();
  if (!ok) {
    const U32 left = scene->getSceneObjectCount();
    if (left > 1 || (left == 1 && scene->getSceneObject(0) != scene->getGlobalTileMap())) std::abort();
  } else {
    // Old bodies grow by a few bytes each when written in the newest version.
    std::string written(bytes.size() * 2 + 4096, '\0');
    MemStream out(U32(written.size()), written.data());
    if (!scene->saveStream(out, c2dSceneGraph::raiseSaveKey(), 1)) std::abort();
    out.setPosition(0);
    auto* again = new c2dSceneGraph;
    if (!again->registerObject()) std::abort();
    c2dLoadedObjects reloaded;
    if (!again->loadStream(out, again, reloaded, 0)) std::abort();
    if (again->getSceneObjectCount() != scene->getSceneObjectCount()) std::abort();
    again->deleteObject();
    corvex::fuzz::reached();
  }
  scene->deleteObject();
  return 0;
}
