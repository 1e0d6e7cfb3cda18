// One particle emitter at 1,000 particles a second living 20 s (20,000 live
// once steady), with keys on size, colour and visibility over life, spin, a
// fixed force and random motion. Each 0.016 s tick is updateEmitter then
// interpolateParticles, timed after 20 s of warm-up. Reports ms per tick and
// heap allocations per steady tick (counted in operator new).
// Run: bench/run-particle-bench (see bench/README.md).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneContainer.h"
#include "console/console.h"
#include "console/simBase.h"
#include "core/stringTable.h"

#include "allocationCounter.h"

namespace {

constexpr F32 kTick = 0.016f;
constexpr int kWarmupTicks = 1250;  // 20 s

void keys(c2dParticleEmitter* e, const char* graph, std::initializer_list<F32> pairs) {
  e->selectGraph(graph);
  const F32* v = pairs.begin();
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) e->addDataKey(v[i], v[i + 1]);
}

void particleTick(benchmark::State& state) {
  auto* effect = new c2dParticleEffect;
  effect->registerObject();
  c2dParticleEmitter* e = effect->addEmitter();
  keys(e, "quantity_base", {0, 1000});
  keys(e, "particlelife_base", {0, 20});
  keys(e, "sizex_life", {0, 1, 0.5f, 2, 1, 0.5f});
  keys(e, "red_life", {0, 1, 1, 0.5f});
  keys(e, "green_life", {0, 1, 1, 0.2f});
  keys(e, "visibility_life", {0, 1, 0.8f, 1, 1, 0});
  keys(e, "spin_base", {0, 90});
  keys(e, "spin_var", {0, 60});
  keys(e, "fixedforce_base", {0, 5});
  e->setFixedForceAngle(180);
  keys(e, "randommotion_base", {0, 4});
  e->setParticleOrientationMode(c2dParticleEmitter::RANDOM);

  F32 age = 0;
  c2dDebugStats stats;
  auto step = [&] {
    age += kTick;
    effect->setEffectAge(age);
    stats.reset();
    e->updateEmitter(age, kTick, stats);
    e->interpolateParticles(0.5f);
  };
  for (int i = 0; i < kWarmupTicks; ++i) step();

  gAllocations = 0;
  gCounting = true;
  for (auto _ : state) {
    step();
    benchmark::DoNotOptimize(stats);
  }
  gCounting = false;
  state.counters["live"] = double(e->getActiveParticleCount());
  state.counters["allocs_per_tick"] = double(gAllocations.load()) / double(state.iterations());
  state.counters["ms_per_tick"] = benchmark::Counter(double(state.iterations()) / 1000.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  effect->deleteObject();
}
BENCHMARK(particleTick)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  _StringTable::create();
  Con::init();
  Sim::init();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Sim::shutdown();
  return 0;
}
