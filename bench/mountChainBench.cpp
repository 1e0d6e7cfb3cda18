// Loading a scene whose objects form one long mount chain (each object
// mounted to the one before it), as a scene file holds it: the time to read
// it back at 5,000 to 40,000 objects, and the time per object. A load that
// is linear in the chain keeps the time per object flat; the check fails when
// doubling the chain more than triples the time. Figures in bench/README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/simBase.h"
#include "core/memStream.h"
#include "core/stringTable.h"

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

c2dSceneGraph* newScene() {
  auto* scene = new c2dSceneGraph;
  scene->registerObject();
  return scene;
}

// The chain saved as a scene record.
std::string savedChain(U32 length) {
  c2dSceneGraph* scene = newScene();
  c2dSceneObject* previous = nullptr;
  for (U32 i = 0; i < length; ++i) {
    auto* object = new c2dSceneObject;
    object->registerObject();
    scene->addToScene(object, false);
    if (previous) object->mount(previous, Point2F(0.0f, 0.0f), 0.0f, true, false, false, true);
    previous = object;
  }
  std::string bytes(size_t(length) * 1024 + 65536, '\0');
  MemStream out(U32(bytes.size()), bytes.data());
  if (!scene->saveStream(out, c2dSceneGraph::raiseSaveKey(), 1)) std::printf("save failed\n");
  bytes.resize(out.getPosition());
  scene->deleteObject();
  return bytes;
}

// Best of three loads of the saved chain into a fresh scene; false when the
// chain did not come back whole.
bool timeLoad(const std::string& bytes, U32 length, double& best) {
  best = 1e30;
  bool whole = true;
  for (int run = 0; run < 3; ++run) {
    std::string copy = bytes;
    MemStream in(U32(copy.size()), copy.data(), true, false);
    c2dSceneGraph* scene = newScene();
    c2dLoadedObjects loaded;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = scene->loadStream(in, scene, loaded, 0);
    best = std::min(best, seconds(start, std::chrono::steady_clock::now()));
    // The chain and the scene's own tile map.
    const c2dSceneObject* last = scene->getSceneObject(scene->getSceneObjectCount() - 1);
    whole = whole && ok && scene->getSceneObjectCount() == length + 1 && last && last->getIsMounted();
    scene->deleteObject();
  }
  return whole;
}

}  // namespace

int main() {
  _StringTable::create();
  Con::init();
  Sim::init();
  std::printf("%10s %12s %16s\n", "chain", "load (s)", "per object (us)");
  bool ok = true;
  double previous = 0.0;
  for (U32 length : {5000u, 10000u, 20000u, 40000u}) {
    const std::string bytes = savedChain(length);
    double best = 0.0;
    if (!timeLoad(bytes, length, best)) {
      std::printf("chain of %u did not load whole\n", length);
      ok = false;
    }
    std::printf("%10u %12.4f %16.2f\n", length, best, best * 1e6 / length);
    if (previous > 0.0 && best > 3.0 * previous) {
      std::printf("  twice the chain took %.1f times as long: not linear\n", best / previous);
      ok = false;
    }
    previous = best;
  }
  Sim::shutdown();
  Con::shutdown();
  std::printf(ok ? "\nlinear\n" : "\nNOT LINEAR\n");
  return ok ? 0 : 1;
}
