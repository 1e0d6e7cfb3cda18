// Effect files (one object record ending in "2DPF") and emitter files (one
// "2DPE" record) of any bytes, read into an effect in a scene: a record that
// was read writes out again and reads back to the same emitters and particles.
// The image map and animation the seeds' emitters name exist (the fuzz
// world's images).
#include <cstdlib>
#include <string>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"

namespace {

struct ParticleFuzzScene {
  c2dSceneGraph* scene = nullptr;
  c2dParticleEffect* effect = nullptr;

  void make() {
    scene = new c2dSceneGraph;
    if (!scene->registerObject()) std::abort();
    effect = new c2dParticleEffect;
    if (!effect->registerObject()) std::abort();
    scene->addToScene(effect, false);
  }
  void clear() {
    effect->deleteObject();
    scene->deleteObject();
  }
};

S32 particleTotal(const c2dParticleEffect* effect) {
  S32 total = 0;
  for (U32 i = 0; i < effect->getEmitterCount(); ++i) total += effect->getEmitter(S32(i))->getActiveParticleCount();
  return total;
}

}  // namespace

FUZZ_TARGET(particleFile) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldImages);
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool emitterFile = bytes.compare(0, 4, "2DPE") == 0;
  MemStream in(U32(bytes.size()), bytes.data(), true, false);
  ParticleFuzzScene first;
  first.make();
  c2dLoadedObjects loaded;
  c2dParticleEmitter* emitter = emitterFile ? first.effect->addEmitter(nullptr) : nullptr;
  if (emitterFile && !emitter) std::abort();
  const bool ok = emitterFile ? emitter->loadStream(in, first.scene, loaded, true)
                              : first.effect->loadStream(in, first.scene, loaded, true);
  if (ok) {
    // Older versions grow by a few bytes each when written in the newest.
    std::string written(bytes.size() * 2 + 4096, '\0');
    MemStream out(U32(written.size()), written.data());
    const U32 key = c2dSceneGraph::raiseSaveKey();
    if (!(emitterFile ? emitter->saveStream(out, key, true) : first.effect->saveStream(out, key, 1))) std::abort();
    out.setPosition(0);
    ParticleFuzzScene second;
    second.make();
    c2dLoadedObjects reloaded;
    c2dParticleEmitter* again = emitterFile ? second.effect->addEmitter(nullptr) : nullptr;
    if (!(emitterFile ? again->loadStream(out, second.scene, reloaded, true)
                      : second.effect->loadStream(out, second.scene, reloaded, true)))
      std::abort();
    if (second.effect->getEmitterCount() != first.effect->getEmitterCount()) std::abort();
    if (particleTotal(second.effect) != particleTotal(first.effect)) std::abort();
    second.clear();
    corvex::fuzz::reached();
  }
  first.clear();
  return 0;
}
