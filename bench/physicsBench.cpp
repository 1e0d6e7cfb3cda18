// One falling-bodies scene stepped by our scene graph and by Box2D in one
// process: a closed 200 x 200 box of immovable walls, N bodies (half circles
// of radius 0.5, half 1 x 1 boxes), gravity 10 toward the floor. After every
// step one exact check, shared by both, counts the bodies that left the box
// and the pairs overlapping deeper than 0.01.
// Run: bench/run-physics-bench (see bench/README.md).
#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/simBase.h"
#include "core/iTickable.h"
#include "core/stringTable.h"

#include "allocationCounter.h"

namespace {

constexpr float kHalfBox = 100.0f;   // the inside of the box runs from -100 to 100
constexpr float kWallThick = 10.0f;  // walls stand outside it
constexpr float kRadius = 0.5f;
constexpr float kHalfSide = 0.5f;
// Depths must exceed this to count, so bodies that merely touch or press together within the
// solver's tolerance are not reported.
constexpr float kDeep = 0.01f;
// These steps run and are checked like the rest, but their time, allocations and check results are
// dropped, so the numbers describe the scene after its start-up phase.
constexpr int kWarmup = 60;
constexpr int kTimed = 300;
// Only Box2D is handed this value. processTick takes no duration, so the scene's own tick has to
// be equally long for the two runs to be comparable.
constexpr float kStep = 0.016f;

// One body as the shared check sees it.
struct Pose {
  float x, y, angle;  // angle in radians, rotation matrix [c -s; s c]
  bool circle;
};

// Both engines are built from the same list, and its index is kept throughout: body i of either
// run began as starts[i], which also tells the check its shape.
struct Start {
  float x, y, vx, vy;
  bool circle;
};

// A grid filling the box's upper part, with mixed velocities.
std::vector<Start> makeStarts(int n) {
  std::vector<Start> starts;
  // A near-square grid: 5000 bodies give ceil(70.71) = 71 columns.
  const int columns = int(std::ceil(std::sqrt(double(n))));
  // The spacing is 2.5 until the columns no longer fit. At 20000 bodies there are 142 columns and
  // it shrinks to 196 / 142 = 1.38, still more than the bodies' width of 1, so none overlap at the
  // start.
  const float spacing = std::min(2.5f, (2.0f * kHalfBox - 4.0f) / float(columns));
  // The fixed seed and the wrapping 32-bit arithmetic give the same velocities on every run, so
  // results for one N can be compared between builds.
  U32 seed = 12345u;
  auto rnd = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly. Dividing by 2^24 gives [0, 1), which is then
    // stretched to [-1, 1).
    return float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f;
  };
  for (int i = 0; i < n; ++i) {
    const int cx = i % columns, cy = i / columns;
    Start s;
    s.x = -kHalfBox + 2.0f + spacing * (float(cx) + 0.5f);
    s.y = -kHalfBox + 2.0f + spacing * (float(cy) + 0.5f);
    s.vx = 10.0f * rnd();
    s.vy = 10.0f * rnd();
    // Shapes alternate by index. With an even column count, such as 10 for N = 100, this makes
    // whole columns of circles; with an odd one, such as 71, it makes a checkerboard.
    s.circle = (i % 2) == 0;
    starts.push_back(s);
  }
  return starts;
}

// ---- the shared exact check ----------------------------------------------------------

struct V2 {
  float x, y;
};
V2 rot(const Pose& p, V2 v) {
  const float c = std::cos(p.angle), s = std::sin(p.angle);
  return {c * v.x - s * v.y + p.x, s * v.x + c * v.y + p.y};
}

void corners(const Pose& p, V2 out[4]) {
  const V2 local[4] = {{-kHalfSide, -kHalfSide}, {kHalfSide, -kHalfSide}, {kHalfSide, kHalfSide}, {-kHalfSide, kHalfSide}};
  for (int i = 0; i < 4; ++i) out[i] = rot(p, local[i]);
}

// Penetration depth of two boxes: the smallest overlap over the four face axes.
float boxBoxDepth(const Pose& a, const Pose& b) {
  V2 ca[4], cb[4];
  corners(a, ca);
  corners(b, cb);
  float depth = 1e30f;
  const Pose* poses[2] = {&a, &b};
  for (const Pose* p : poses) {
    const float c = std::cos(p->angle), s = std::sin(p->angle);
    // Opposite faces share an axis, so two normals per box are enough. By the separating axis
    // theorem, two boxes are apart exactly when one of these four axes shows a gap.
    const V2 axes[2] = {{c, s}, {-s, c}};
    for (const V2& n : axes) {
      float minA = 1e30f, maxA = -1e30f, minB = 1e30f, maxB = -1e30f;
      for (int i = 0; i < 4; ++i) {
        const float da = ca[i].x * n.x + ca[i].y * n.y, db = cb[i].x * n.x + cb[i].y * n.y;
        minA = std::min(minA, da);
        maxA = std::max(maxA, da);
        minB = std::min(minB, db);
        maxB = std::max(maxB, db);
      }
      // Two upright boxes with centres 0.95 apart in x and level in y overlap by 0.05 on the x
      // axis and by 1 on the y axis, so the depth is 0.05 and the pair counts as deep.
      const float overlap = std::min(maxA, maxB) - std::max(minA, minB);
      // One axis without overlap settles it, and boxes that just touch have depth 0.
      if (overlap <= 0.0f) return 0.0f;
      depth = std::min(depth, overlap);
    }
  }
  return depth;
}

float circleBoxDepth(const Pose& circle, const Pose& box) {
  // The centre in the box's frame.
  const float c = std::cos(box.angle), s = std::sin(box.angle);
  const float dx = circle.x - box.x, dy = circle.y - box.y;
  // This is the transpose of the matrix in rot, which undoes the box's turn, so the box can be
  // treated as upright and centred on the origin.
  const float lx = c * dx + s * dy, ly = -s * dx + c * dy;
  // Clamping gives the point of the box nearest to the circle's centre.
  const float qx = std::clamp(lx, -kHalfSide, kHalfSide), qy = std::clamp(ly, -kHalfSide, kHalfSide);
  // Exact comparison is right here, because clamp returns a value already in range unchanged.
  if (qx == lx && qy == ly) {
    // Centre inside: out through the nearest face.
    const float face = std::min(kHalfSide - std::fabs(lx), kHalfSide - std::fabs(ly));
    // The centre must first reach the face and then go a full radius beyond it. A circle centred
    // on the box has depth 0.5 + 0.5 = 1.
    return kRadius + face;
  }
  const float d = std::hypot(lx - qx, ly - qy);
  // With the centre at (0.95, 0) in the box's frame, the nearest point is (0.5, 0), d is 0.45 and
  // the depth is 0.05.
  return std::max(0.0f, kRadius - d);
}

// Picks the test for the two shapes. A mixed pair is passed on with the circle first, whatever the
// order of the arguments.
float depthOf(const Pose& a, const Pose& b) {
  if (a.circle && b.circle) return std::max(0.0f, 2.0f * kRadius - std::hypot(a.x - b.x, a.y - b.y));
  if (a.circle) return circleBoxDepth(a, b);
  if (b.circle) return circleBoxDepth(b, a);
  return boxBoxDepth(a, b);
}

struct CheckResult {
  int outside = 0;
  int deepPairs = 0;
  float farthest = 0.0f;  // how far the worst centre lies beyond the inside
};

// Bodies whose centre left the inside of the box, and pairs deeper than kDeep,
// found through a uniform grid of 2 x 2 cells.
class Checker {
 public:
  // Makes two passes: the first links each body into its cell's list, the second compares each
  // body with those in the nearby cells. This avoids testing all pairs, of which 5000 bodies have
  // about 12.5 million.
  CheckResult check(const std::vector<Pose>& poses) {
    CheckResult r;
    constexpr int kCells = 128;
    constexpr float kCell = 2.0f;
    // The grid spans -128 to 128, wider than the box, so -100 falls in cell 14 and 100 in cell
    // 114. Bodies beyond the grid go into its edge cells and still take part in the pair test.
    auto cellOf = [](float v) { return std::clamp(int(std::floor((v + 128.0f) / kCell)), 0, kCells - 1); };
    mHeads.assign(kCells * kCells, -1);
    mNext.assign(poses.size(), -1);
    for (size_t i = 0; i < poses.size(); ++i) {
      const Pose& p = poses[i];
      // Only the centre is tested. A body resting on the floor has its centre near 99.5, so it has
      // to sink half its size into the wall before it counts as outside.
      if (!(std::fabs(p.x) < kHalfBox && std::fabs(p.y) < kHalfBox)) {
        ++r.outside;
        r.farthest = std::max(r.farthest, std::max(std::fabs(p.x), std::fabs(p.y)) - kHalfBox);
      }
      const int cell = cellOf(p.y) * kCells + cellOf(p.x);
      // Each cell is a linked list of body indexes: mHeads holds the last body added, mNext the
      // one before it, and -1 ends the list.
      mNext[i] = mHeads[cell];
      mHeads[cell] = int(i);
    }
    for (size_t i = 0; i < poses.size(); ++i) {
      const Pose& a = poses[i];
      const int cx = cellOf(a.x), cy = cellOf(a.y);
      // Two overlapping bodies have centres at most 1.42 apart, the diagonal of a box, which is
      // less than a cell, so the cell and its eight neighbours suffice. Enlarging the bodies past
      // the cell size would lose pairs. Requiring j > i counts a pair once and skips the body
      // itself.
      for (int y = std::max(0, cy - 1); y <= std::min(kCells - 1, cy + 1); ++y)
        for (int x = std::max(0, cx - 1); x <= std::min(kCells - 1, cx + 1); ++x)
          for (int j = mHeads[y * kCells + x]; j >= 0; j = mNext[j])
            if (size_t(j) > i && depthOf(a, poses[j]) > kDeep) ++r.deepPairs;
    }
    return r;
  }

 private:
  // Kept between calls so that the lists can reuse their storage from step to step.
  std::vector<int> mHeads, mNext;
};

// Filled from the timed steps alone. Allocations are counted only for our scene; the Box2D run
// leaves that field at 0.
struct RunResult {
  double msPerStep = 0.0;  // wall time of one timed step
  int outsideEnd = 0, outsideMax = 0;
  float farthest = 0.0f;
  int deepMax = 0;
  double deepMean = 0.0;
  double allocationsPerTick = 0.0;
};

using Clock = std::chrono::steady_clock;

// Reaches the scene's tick directly, without the tick list's interpolation.
class BenchScene : public c2dSceneGraph {
 public:
  using c2dSceneGraph::processTick;
};

// ---- ours ------------------------------------------------------------------------------

c2dSceneObject* addWall(c2dSceneGraph* scene, float x, float y, float w, float h) {
  auto* wall = new c2dSceneObject();
  wall->registerObject();
  wall->setPosition(Point2F(x, y));
  wall->setSize(Point2F(w, h));
  wall->getPhysics().setCollisionDetection(c2dPhysics::POLYGON_DETECTION);
  wall->getPhysics().setImmovable(true);
  wall->setCollisionActive(false, true);
  scene->addToScene(wall, false);
  return wall;
}

RunResult runOurs(const std::vector<Start>& starts) {
  RunResult result;
  auto* scene = new BenchScene();
  scene->registerObject();
  scene->initialise(2.0f, 128, false, false);
  // Positive y points to the floor, as in the vector given to b2World, so the bodies land on the
  // wall centred at y = 105.
  scene->setConstantForce(Point2F(0.0f, 10.0f), true);
  const float span = 2.0f * (kHalfBox + kWallThick);
  // Positions are centres and sizes are full extents: this wall is centred at x = -105 and 10
  // wide, so its inner face lies at -100. The span of 220 makes the walls overlap in the corners
  // and leaves no gap.
  addWall(scene, -kHalfBox - kWallThick * 0.5f, 0.0f, kWallThick, span);
  addWall(scene, kHalfBox + kWallThick * 0.5f, 0.0f, kWallThick, span);
  addWall(scene, 0.0f, -kHalfBox - kWallThick * 0.5f, span, kWallThick);
  addWall(scene, 0.0f, kHalfBox + kWallThick * 0.5f, span, kWallThick);

  std::vector<c2dSceneObject*> bodies;
  for (const Start& s : starts) {
    auto* o = new c2dSceneObject();
    o->registerObject();
    o->setPosition(Point2F(s.x, s.y));
    o->setSize(Point2F(2.0f * kHalfSide, 2.0f * kHalfSide));
    c2dPhysics& body = o->getPhysics();
    body.setCollisionCircleSuperscribed(false);  // radius = half the side = 0.5
    body.setCollisionDetection(s.circle ? c2dPhysics::CIRCLE_DETECTION : c2dPhysics::POLYGON_DETECTION);
    body.setCollisionResponse(c2dPhysics::RIGID_RESPONSE);
    // Density, friction and restitution repeat those of the fixture in runBox2D and must be
    // changed in both places.
    body.setDensity(1.0f);
    body.setFriction(0.3f);
    body.setRestitution(0.5f);
    o->setUsesPhysics(true);
    o->setCollisionActive(true, true);
    o->setLinearVelocity(Point2F(s.vx, s.vy));
    scene->addToScene(o, false);
    bodies.push_back(o);
  }

  Checker checker;
  std::vector<Pose> poses(bodies.size());
  auto gather = [&]() {
    for (size_t i = 0; i < bodies.size(); ++i) {
      const c2dPhysics& b = bodies[i]->getPhysics();
      // The scene's rotation is converted from degrees, 90 becoming about 1.571, since Pose holds
      // radians.
      poses[i] = {b.getPosition().x, b.getPosition().y, b.getRotation() * float(M_PI) / 180.0f, starts[i].circle};
    }
  };
  double seconds = 0.0;
  long deepSum = 0;
  for (int step = 0; step < kWarmup + kTimed; ++step) {
    const bool timed = step >= kWarmup;
    const auto t0 = Clock::now();
    // Counting is on only around the tick, so allocations made by gather and the checker are left
    // out.
    gCounting = timed;
    scene->processTick();
    gCounting = false;
    const auto t1 = Clock::now();
    if (timed) seconds += std::chrono::duration<double>(t1 - t0).count();
    gather();
    const CheckResult r = checker.check(poses);
    if (timed) {
      result.outsideMax = std::max(result.outsideMax, r.outside);
      result.farthest = std::max(result.farthest, r.farthest);
      result.deepMax = std::max(result.deepMax, r.deepPairs);
      deepSum += r.deepPairs;
      result.outsideEnd = r.outside;
    }
  }
  result.msPerStep = seconds * 1000.0 / kTimed;
  result.deepMean = double(deepSum) / kTimed;
  // Reading with exchange also resets the counter, so the next N starts from zero.
  result.allocationsPerTick = double(gAllocations.exchange(0)) / kTimed;
  scene->deleteObject();  // takes its objects with it
  return result;
}

// ---- Box2D -----------------------------------------------------------------------------

RunResult runBox2D(const std::vector<Start>& starts) {
  RunResult result;
  b2World world(b2Vec2(0.0f, 10.0f));
  // Sleeping bodies would cost Box2D almost nothing once the pile settles, so every body is kept
  // awake.
  world.SetAllowSleeping(false);
  // A default definition is a static body at the origin, so one body can carry all four walls as
  // fixtures.
  b2BodyDef wallDef;
  b2Body* walls = world.CreateBody(&wallDef);
  const float half = kHalfBox + kWallThick;
  auto wall = [&](float x, float y, float hw, float hh) {
    b2PolygonShape shape;
    // SetAsBox takes half extents, unlike addWall, hence the halved thickness in the calls below.
    shape.SetAsBox(hw, hh, b2Vec2(x, y), 0.0f);
    walls->CreateFixture(&shape, 0.0f);
  };
  wall(-kHalfBox - kWallThick * 0.5f, 0.0f, kWallThick * 0.5f, half);
  wall(kHalfBox + kWallThick * 0.5f, 0.0f, kWallThick * 0.5f, half);
  wall(0.0f, -kHalfBox - kWallThick * 0.5f, half, kWallThick * 0.5f);
  wall(0.0f, kHalfBox + kWallThick * 0.5f, half, kWallThick * 0.5f);

  std::vector<b2Body*> bodies;
  for (const Start& s : starts) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(s.x, s.y);
    def.linearVelocity.Set(s.vx, s.vy);
    b2Body* body = world.CreateBody(&def);
    b2FixtureDef fixture;
    b2CircleShape circle;
    b2PolygonShape box;
    circle.m_radius = kRadius;
    box.SetAsBox(kHalfSide, kHalfSide);
    // The casts give both branches one type. CreateFixture clones the shape, so these locals may
    // end with the loop pass.
    fixture.shape = s.circle ? static_cast<b2Shape*>(&circle) : static_cast<b2Shape*>(&box);
    fixture.density = 1.0f;
    fixture.friction = 0.3f;
    fixture.restitution = 0.5f;
    body->CreateFixture(&fixture);
    bodies.push_back(body);
  }

  Checker checker;
  std::vector<Pose> poses(bodies.size());
  double seconds = 0.0;
  long deepSum = 0;
  for (int step = 0; step < kWarmup + kTimed; ++step) {
    const bool timed = step >= kWarmup;
    const auto t0 = Clock::now();
    // Uses 8 velocity and 3 position iterations. The heading printed in main spells these numbers
    // out and has to follow any change.
    world.Step(kStep, 8, 3);
    const auto t1 = Clock::now();
    if (timed) seconds += std::chrono::duration<double>(t1 - t0).count();
    for (size_t i = 0; i < bodies.size(); ++i) {
      const b2Vec2 p = bodies[i]->GetPosition();
      poses[i] = {p.x, p.y, bodies[i]->GetAngle(), starts[i].circle};
    }
    const CheckResult r = checker.check(poses);
    if (timed) {
      result.outsideMax = std::max(result.outsideMax, r.outside);
      result.farthest = std::max(result.farthest, r.farthest);
      result.deepMax = std::max(result.deepMax, r.deepPairs);
      deepSum += r.deepPairs;
      result.outsideEnd = r.outside;
    }
  }
  result.msPerStep = seconds * 1000.0 / kTimed;
  result.deepMean = double(deepSum) / kTimed;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  // Text that is not a number becomes 0 and is refused by the range check below.
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100, 1000, 5000};
  _StringTable::create();
  Con::init();
  Sim::init();
  std::printf("%d warm-up and %d timed steps of %.3f s; Box2D Step(%.3f, 8, 3), sleeping off\n\n", kWarmup, kTimed,
              kStep, kStep);
  std::printf("| N | ours ms/step | Box2D ms/step | ours / Box2D | left box (ours, Box2D) | farthest out (ours) | "
              "pairs > 0.01 deep, max (ours, Box2D) | mean (ours, Box2D) | our allocations/tick |\n");
  std::printf("| ---: | ---: | ---: | ---: | --- | ---: | --- | --- | ---: |\n");
  bool contained = true;
  for (int n : sizes) {
    if (n <= 0 || n > 20000) {
      std::fprintf(stderr, "N must lie in 1..20000 (%d)\n", n);
      return 2;
    }
    const std::vector<Start> starts = makeStarts(n);
    const RunResult ours = runOurs(starts);
    const RunResult theirs = runBox2D(starts);
    std::printf("| %d | %.3f | %.3f | %.2f | %d, %d | %.3f | %d, %d | %.1f, %.1f | %.1f |\n", n, ours.msPerStep,
                theirs.msPerStep, ours.msPerStep / theirs.msPerStep, ours.outsideMax,
                theirs.outsideMax, ours.farthest, ours.deepMax, theirs.deepMax, ours.deepMean, theirs.deepMean,
                ours.allocationsPerTick);
    std::fflush(stdout);
    // Once false it stays false, so a single body of ours leaving the box at any N makes the exit
    // code 1. Box2D's count is only printed.
    contained &= ours.outsideMax == 0;
  }
  Sim::shutdown();
  Con::shutdown();
  return contained ? 0 : 1;
}
