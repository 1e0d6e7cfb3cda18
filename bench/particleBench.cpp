// One particle emitter at R particles a second living 20 s (20 x R live once
// steady; R = 1,000 and 5,000), with keys on size, colour and visibility over
// life, spin, a fixed force and random motion; once more at each rate with
// lifetimes spread evenly over 15 to 25 s, so that no two particles share a
// life fraction. Each 0.016 s tick is updateEmitter, then
// interpolateParticles as a frame does. After 20 s of warm-up (25 s with
// spread lifetimes), five batches of 200 ticks are timed (processor time), and the best batch gives the
// time a tick: the same count of batches and ticks that bench/run-particle-bench
// times LÖVE's ParticleSystem:update with. The update alone is timed the same
// way afterwards. Heap allocations are counted (operator new) over all timed
// ticks.
// Run: bench/run-particle-bench (see bench/README.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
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
constexpr int kWarmupTicks = 1250;        // 20 s
constexpr int kSpreadWarmupTicks = 1563;  // 25 s
constexpr int kBatches = 5;
constexpr int kTicksPerBatch = 200;

void keys(c2dParticleEmitter* e, const char* graph, std::initializer_list<F32> pairs) {
  e->selectGraph(graph);
  const F32* v = pairs.begin();
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) e->addDataKey(v[i], v[i + 1]);
}

// Processor time of the process in ms: on a machine shared with builds it
// moves far less than wall time (LÖVE's side uses os.clock, the same clock).
double processMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Best of kBatches batches of kTicksPerBatch calls of step, in ms a call.
template <class Step>
double bestBatch(Step&& step) {
  double best = 1e300;
  for (int b = 0; b < kBatches; ++b) {
    const double t0 = processMs();
    for (int i = 0; i < kTicksPerBatch; ++i) step();
    best = std::min(best, (processMs() - t0) / kTicksPerBatch);
  }
  return best;
}

void particleTick(benchmark::State& state) {
  const F32 rate = F32(state.range(0));
  const bool spread = state.range(1) != 0;
  auto* effect = new c2dParticleEffect;
  effect->registerObject();
  c2dParticleEmitter* e = effect->addEmitter();
  // The quantity graph's own bounds stop at 1,000 a second: one emitter
  // (like LÖVE's one system) gets wider ones.
  e->findGraph("quantity_base")->setBounds(1000, 0, 10000, 10);
  keys(e, "quantity_base", {0, rate});
  keys(e, "particlelife_base", {0, 20});
  if (spread) keys(e, "particlelife_var", {0, 10});
  keys(e, "sizex_life", {0, 1, 0.5f, 2, 1, 0.5f});
  keys(e, "red_life", {0, 1, 1, 0.5f});
  keys(e, "green_life", {0, 1, 1, 0.2f});
  keys(e, "visibility_life", {0, 1, 0.8f, 1, 1, 0});
  keys(e, "spin_base", {0, 90});
  keys(e, "spin_var", {0, 60});
  // Times the speed of 10: 5 units a second squared downwards, as LÖVE's mean.
  keys(e, "fixedforce_base", {0, 0.5f});
  e->setFixedForceAngle(180);
  keys(e, "randommotion_base", {0, 0.4f});
  e->setParticleOrientationMode(c2dParticleEmitter::RANDOM);

  F32 age = 0;
  c2dDebugStats stats;
  auto update = [&] {
    age += kTick;
    effect->setEffectAge(age);
    stats.reset();
    e->updateEmitter(age, kTick, stats);
    benchmark::DoNotOptimize(stats);
  };
  auto tick = [&] {
    update();
    e->interpolateParticles(0.5f);
  };
  for (int i = 0; i < (spread ? kSpreadWarmupTicks : kWarmupTicks); ++i) tick();

  for (auto _ : state) {
    gAllocations = 0;
    gCounting = true;
    const double withInterpolation = bestBatch(tick);
    const double updateOnly = bestBatch(update);
    gCounting = false;
    state.counters["ms_per_tick"] = withInterpolation;
    state.counters["ms_update_only"] = updateOnly;
  }
  state.counters["rate"] = rate;
  state.counters["spread"] = spread ? 1 : 0;
  state.counters["live"] = double(e->getActiveParticleCount());
  state.counters["allocs_per_tick"] = double(gAllocations.load()) / double(2 * kBatches * kTicksPerBatch);
  effect->deleteObject();
}
BENCHMARK(particleTick)
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
