// The scene's own share of a sprite frame, without a window: N still
// c2dStaticSprite objects placed and turned as in bench/run-sprite-bench,
// one tick, one interpolation and one render walk of the 800 x 600 view
// (search, layer sort, the walk over the objects; no GL context, so nothing
// is sent to GL). Processor time of this thread, best of batches, in
// microseconds. It shows what the scene does per frame apart from the
// renderer, which a shared machine disturbs less than a frame's wall time.
// A second row per N gives every sprite a slow drift (the same objects
// moving), so a cheaper still tick is not paid for by moving ones.
// usage: scene_frame_bench [N ...]   (default 1000 10000)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/simBase.h"
#include "core/stringTable.h"

namespace {

constexpr F32 kW = 800.0f, kH = 600.0f;

class BenchScene : public c2dSceneGraph {
 public:
  void tick() { processTick(); }
  void interpolate(F32 delta) { interpolateTick(delta); }
};

double threadUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Best of `batches` batches of `reps` calls, in microseconds per call.
template <class F>
double best(int batches, int reps, F&& f) {
  double best = 1e300;
  for (int b = 0; b < batches; ++b) {
    const double start = threadUs();
    for (int r = 0; r < reps; ++r) f();
    best = std::min(best, (threadUs() - start) / reps);
  }
  return best;
}

void run(int n, bool moving) {
  auto* scene = new BenchScene;
  scene->registerObject();
  std::vector<c2dStaticSprite*> sprites;
  for (int i = 0; i < n; ++i) {
    auto* s = new c2dStaticSprite;
    s->registerObject();
    s->setSize(Point2F(32.0f, 32.0f));
    s->setPosition(Point2F(16.0f + F32((i * 37) % int(kW - 32)), 16.0f + F32((i * 53) % int(kH - 32))));
    s->setRotation(F32((i * 7) % 360) + 0.5f);
    if (moving) s->setLinearVelocity(Point2F(0.5f + F32(i % 7) * 0.1f, 0.25f));
    scene->addToScene(s, false);
    sprites.push_back(s);
  }
  // Settle: the first ticks carry the placement through.
  for (int i = 0; i < 4; ++i) scene->tick();
  const RectF view(0.0f, 0.0f, kW, kH);
  c2dDebugStats stats;
  const double tick = best(15, 20, [&] { scene->tick(); });
  const double interpolate = best(15, 20, [&] { scene->interpolate(0.5f); });
  const double render = best(15, 20, [&] { scene->renderView(view, 0xFFFFFFFFu, 0xFFFFFFFFu, &stats); });
  std::printf("%8d %-7s %10.1f %12.1f %10.1f   (%u of %d considered)\n", n, moving ? "moving" : "still", tick,
              interpolate, render, stats.objectsConsidered, n);
  for (c2dStaticSprite* s : sprites) s->deleteObject();
  scene->deleteObject();
}

}  // namespace

int main(int argc, char** argv) {
  _StringTable::create();
  Con::init();
  Sim::init();
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 10000};
  std::printf("sprites, processor microseconds per call, best of 15 batches of 20\n");
  std::printf("%8s %-7s %10s %12s %10s\n", "N", "", "tick", "interpolate", "render");
  for (int n : counts)
    if (n > 0) {
      run(n, false);
      run(n, true);
    }
  Sim::shutdown();
  Con::shutdown();
  return 0;
}
