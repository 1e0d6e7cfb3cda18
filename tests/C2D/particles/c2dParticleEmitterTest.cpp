// Particle emitters: the data model's defaults and setters, the pool and its
// lists, emission and integration against an independent Python model, and
// the edge cases of emission (including the mended emission debt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "console/simTestUtil.h"
#include "math/mRandom.h"
#include "testUtil.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocation hooks (its runtime has them; the
// compiler may not ship the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
// Set only when the address sanitizer is built in. Without it the pool test still checks the block
// count but leaves out the count of allocations.
#define PARTICLE_TEST_COUNTS_ALLOCATIONS 1
#endif

namespace c2dParticleEmitterTest {

using corvex::test::SimTest;

// Length of a tick in seconds; the expected counts below follow from it. At 500 particles a second
// one tick emits 500 * 0.016 = 8, at 1000 it emits 16, and at the default 10 only 0.16.
constexpr F32 kTick = 0.016f;

// Gives each test a scene holding one effect. Emitters are added to that effect by the tests and
// driven by tick(), not by the scene.
class ParticleEmitter : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    scene = make<c2dSceneGraph>();
    effect = make<c2dParticleEffect>();
    Sim::getRootGroup()->addObject(scene);
    // Scene and effect hang under the root group as well as being linked to each other, so their
    // lifetime is the Sim's; a test that deletes the effect itself must also null the member.
    Sim::getRootGroup()->addObject(effect);
    scene->addToScene(effect, false);
    effect->updateSpatialConfig(false);
    // Drops what the setup logged, so that warnings() holds only what the test itself caused.
    capture.clear();
  }
  void TearDown() override {
    // The default scene graph is static state that outlives a test, so it is cleared before the
    // base class takes the simulation down.
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    SimTest::TearDown();
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& l : capture.entries())
      if (l.level == 1) out.push_back(l.text);
    return out;
  }
  // Selects a graph and adds keys given as time, value, time, value. It leaves that graph selected
  // on the emitter. A key at a time that already has one replaces its value, which is how {0, 500}
  // overrides the default key at 0. A failed ASSERT here ends only this helper, not the calling
  // test.
  void keys(c2dParticleEmitter* e, const char* graph, std::initializer_list<F32> pairs) {
    ASSERT_TRUE(e->selectGraph(graph)) << graph;
    const std::vector<F32> v(pairs);
    for (size_t i = 0; i + 1 < v.size(); i += 2) ASSERT_GE(e->addDataKey(v[i], v[i + 1]), 0) << graph;
  }
  // One tick as the effect runs it: age first, then the emitter.
  void tick(c2dParticleEmitter* e, c2dDebugStats* stats = nullptr) {
    // The age has to move before the emitter runs, because the Python model is compared on the
    // same order; the emitter itself is always given a current time of 0 here.
    effect->setEffectAge(effect->getEffectAge() + kTick);
    c2dDebugStats local;
    e->updateEmitter(0.0f, kTick, stats ? *stats : local);
  }
  // Copies the live list into a vector, newest particle first. The pointers belong to the
  // emitter's pool and are good only until the particles are freed or reused.
  std::vector<const c2dParticleNode*> live(const c2dParticleEmitter* e) const {
    std::vector<const c2dParticleNode*> out;
    // The list is a ring closed by a sentinel that is no particle itself: an empty list is a
    // sentinel pointing at itself, so the walk ends on coming back to it and never on null.
    const c2dParticleNode& s = e->getLiveList();
    for (const c2dParticleNode* p = s.next; p != &s; p = p->next) out.push_back(p);
    return out;
  }

  c2dSceneGraph* scene = nullptr;
  c2dParticleEffect* effect = nullptr;
};

// ---- the data model ------------------------------------------------------------------------

TEST_F(ParticleEmitter, ANewEmitterHasItsDefaultsAndThirtyTwoGraphs) {
  c2dParticleEmitter* e = effect->addEmitter();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->getEmitterName(), "Emitter_1");
  // The default name carries a running number that starts at 1.
  EXPECT_STREQ(effect->addEmitter()->getEmitterName(), "Emitter_2");
  EXPECT_EQ(e->getParentEffect(), effect);
  const c2dGraphTable& table = e->getGraphTable();
  ASSERT_EQ(table.size(), 32u);
  EXPECT_STREQ(table.at(0).name, "particlelife_base");
  EXPECT_STREQ(table.at(31).name, "visibility_life");
  // A fresh graph has exactly one key, so adding a key at a new time gives index 1, as the
  // selection test expects.
  for (U32 i = 0; i < table.size(); ++i) EXPECT_EQ(table.at(i).graph->getDataKeyCount(), 1u) << table.at(i).name;
  ASSERT_TRUE(e->selectGraph("quantity_base"));
  // A single key holds its value over the whole time axis, so the default rate is 10 particles a
  // second at any effect age.
  for (F32 t : {0.0f, 1.0f, 500.0f, 5000.0f}) EXPECT_EQ(e->getGraphValue(t), 10.0f);
  EXPECT_EQ(effect->getGraphTable().size(), 15u);
  EXPECT_STREQ(effect->getGraphTable().at(14).name, "emissionarc_var");
  EXPECT_STREQ(e->getParticleOrientation(), "FIXED");
  EXPECT_STREQ(e->getEmitterType(), "POINT");
  EXPECT_TRUE(e->getFixedAspect());
  EXPECT_TRUE(e->getUseEffectEmission());
  EXPECT_TRUE(e->getBlending());
  EXPECT_EQ(e->getSrcBlendFactor(), 770u);
  EXPECT_EQ(e->getDstBlendFactor(), 771u);
  EXPECT_EQ(e->getRandomArc(), 360.0f);
  EXPECT_EQ(e->getFrame(), 0u);
  // An angle of 0 gives the direction (0, -1). The setter test continues the circle with 90 as (1,
  // 0) and 180 as (0, 1), so the direction is (sin a, -cos a).
  EXPECT_EQ(e->getFixedForceDirection().y, -1.0f);
  EXPECT_TRUE(e->getEmitterCollisionStatus());
  EXPECT_EQ(e->getQuantityPrefScale(), 1.0f);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(ParticleEmitter, GraphSelectionAndItsWarnings) {
  c2dParticleEmitter* e = effect->addEmitter();
  // Names match without regard to case, and the selection reports the table's own spelling.
  EXPECT_TRUE(e->selectGraph("SIZEX_BASE"));
  EXPECT_STREQ(e->getSelectedGraphName(), "sizex_base");
  EXPECT_EQ(e->addDataKey(5, 3), 1);
  // A failed selection also drops the previous one. The calls after it therefore find no graph and
  // must answer with their fallback (-1, false or 0) and one warning each.
  EXPECT_FALSE(e->selectGraph("nonsense"));
  EXPECT_EQ(e->getSelectedGraph(), nullptr);
  EXPECT_EQ(e->addDataKey(5, 3), -1);
  EXPECT_FALSE(e->clearDataKeys());
  EXPECT_EQ(e->getMinTime(), 0.0f);
  EXPECT_EQ(e->getValueScale(), 0.0f);
  const std::vector<std::string> expected = {
      "c2dParticleEmitter::selectGraph() - Invalid Graph Selected! (nonsense)",
      "c2dParticleEmitter::addDataKey() - No Graph Selected!",
      "c2dParticleEmitter::clearDataKeys() - No Graph Selected!",
      "c2dParticleEmitter::getMinTime() - No Graph Selected!",
      "c2dParticleEmitter::getValueScale() - No Graph Selected!"};
  EXPECT_EQ(warnings(), expected);
}

TEST_F(ParticleEmitter, SettersAndTheirSideEffects) {
  c2dParticleEmitter* e = effect->addEmitter();
  struct Pivot {
    F32 x, y;
    Point2F corners[4];
  };
  // The corners are those of a unit square minus the pivot, in the order (0,0), (1,0), (1,1),
  // (0,1). With the pivot at (1, 1) the first corner becomes (-1, -1) and the third (0, 0).
  const Pivot pivots[] = {{0, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {1, 1, {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}}}};
  for (const Pivot& p : pivots) {
    e->setPivotPoint(p.x, p.y);
    for (U32 i = 0; i < 4; ++i) {
      EXPECT_EQ(e->getQuadCorners()[i].x, p.corners[i].x);
      EXPECT_EQ(e->getQuadCorners()[i].y, p.corners[i].y);
    }
  }
  e->setFixedForceAngle(90);
  EXPECT_NEAR(e->getFixedForceDirection().x, 1.0f, 1e-6f);
  EXPECT_NEAR(e->getFixedForceDirection().y, 0.0f, 1e-6f);
  e->setFixedForceAngle(180);
  EXPECT_NEAR(e->getFixedForceDirection().x, 0.0f, 1e-6f);
  EXPECT_NEAR(e->getFixedForceDirection().y, 1.0f, 1e-6f);
  // Values outside the enumerations are stored, not rejected, and their names read back as empty
  // strings. What such an emitter then does is checked further down.
  e->setEmitterType(7);
  e->setParticleOrientationMode(-1);
  EXPECT_STREQ(e->getEmitterType(), "");
  EXPECT_STREQ(e->getParticleOrientation(), "");

  // Live particles: visibility on keeps them, single-particle mode frees them.
  keys(e, "quantity_base", {0, 500});
  // The offset of 4 in x is what attaching must subtract; an effect left at the origin could not
  // show whether it happened.
  effect->setPosition(Point2F(4, 2));
  e->setEmitterType(c2dParticleEmitter::POINT);
  for (int i = 0; i < 3; ++i) tick(e);
  const S32 count = e->getActiveParticleCount();
  // The test stops here if nothing was emitted, because front() on an empty list is undefined.
  ASSERT_GT(count, 0);
  e->setVisible(true);
  EXPECT_EQ(e->getActiveParticleCount(), count);
  const Point2F before = live(e).front()->position;
  // Attaching turns live positions into ones relative to the effect, and detaching adds the
  // effect's position back. The second identical call must change nothing, or x would drop by 8
  // instead of 4.
  e->setAttachPositionToEmitter(true);
  e->setAttachPositionToEmitter(true);
  EXPECT_EQ(live(e).front()->position.x, before.x - 4.0f) << "subtracted once";
  e->setAttachPositionToEmitter(false);
  EXPECT_EQ(live(e).front()->position.x, before.x);
  // The call frees the live particles even though it passes false, the mode the emitter is already
  // in.
  e->setSingleParticle(false);
  EXPECT_EQ(e->getActiveParticleCount(), 0);
  // Emits again, so that hiding the emitter has live particles to free.
  tick(e);
  e->setVisible(false);
  EXPECT_EQ(e->getActiveParticleCount(), 0);
}

// ---- emission and integration against the model ------------------------------------------------

struct ModelRun {
  std::vector<std::string> setup;
  std::vector<std::string> trace;
};

// Runs the Python model for one scenario and splits its output at the line "go": what comes before
// describes the setup, what follows is the expected trace. The "go" line itself lands in neither
// part.
ModelRun runModel(const char* scenario) {
  std::string out;
  const int rc = corvex::test::runCommand(
      std::string("python3 '" CORVEX_SOURCE_DIR "/tests/C2D/particles/particleModel.py' ") + scenario, &out);
  // An EXPECT, since a function that returns a value cannot use ASSERT. The caller stops on an
  // empty trace instead, and the start of the output is shown to explain a failing script.
  EXPECT_EQ(rc, 0) << out.substr(0, 2000);
  ModelRun run;
  std::istringstream in(out);
  std::string line;
  bool going = false;
  while (std::getline(in, line)) {
    if (line == "go") going = true;
    else (going ? run.trace : run.setup).push_back(line);
  }
  return run;
}

class ParticleOracle : public ParticleEmitter, public ::testing::WithParamInterface<const char*> {
 protected:
  // Rebuilds the model's setup from its text, so that both sides start from one description. Each
  // line starts with its kind: seed, effect, emitter, egraph or fgraph. New emitters are appended
  // to the vector in the order of their lines, which is also the order the trace uses.
  void applySetup(const std::vector<std::string>& setup, std::vector<c2dParticleEmitter*>& emitters, S32& seed) {
    for (const std::string& line : setup) {
      std::istringstream w(line);
      std::string kind;
      w >> kind;
      if (kind == "seed") {
        w >> seed;
      } else if (kind == "effect") {
        F32 px, py, rot, sx, sy;
        int fx, fy;
        w >> px >> py >> rot >> sx >> sy >> fx >> fy;
        effect->setPosition(Point2F(px, py));
        effect->setRotation(rot);
        effect->setSize(Point2F(sx, sy));
        effect->setFlip(fx != 0, fy != 0);
        // Placement changes made through the setters are brought into the effect's spatial
        // configuration before the emitters use it, as SetUp does after adding the effect to the
        // scene.
        effect->updateSpatialConfig(false);
      } else if (kind == "emitter") {
        c2dParticleEmitter* e = effect->addEmitter();
        std::map<std::string, std::string> s;
        std::string kv;
        while (w >> kv) s[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
        // Both lambdas look a key up with count() first, so a setting missing from the line takes
        // the default given here. Those defaults must agree with the ones the model assumes.
        auto num = [&](const char* key, F32 def) { return s.count(key) ? std::strtof(s[key].c_str(), nullptr) : def; };
        auto flag = [&](const char* key, bool def) { return s.count(key) ? s[key] == "1" : def; };
        e->setEmitterType(S32(num("type", 0)));
        e->setParticleOrientationMode(S32(num("orient", 1)));
        e->setAlignKeepAligned(flag("keep", false));
        e->setAlignAngleOffset(num("alignoff", 0));
        e->setRandomAngleOffset(num("randoff", 0));
        e->setRandomArc(num("randarc", 360));
        e->setFixedAngleOffset(num("fixedoff", 0));
        e->setSingleParticle(flag("single", false));
        e->setAttachPositionToEmitter(flag("attachpos", false));
        e->setAttachRotationToEmitter(flag("attachrot", false));
        e->setFixedAspect(flag("aspect", true));
        e->setUseEffectEmission(flag("effectemission", true));
        e->setLinkEmissionRotation(flag("link", false));
        e->setFixedForceAngle(num("forceangle", 0));
        e->setPivotPoint(num("pivotx", 0.5f), num("pivoty", 0.5f));
        emitters.push_back(e);
      } else if (kind == "egraph" || kind == "fgraph") {
        std::string name;
        w >> name;
        // An egraph line belongs to the emitter created last, so it has to follow an emitter line;
        // an fgraph line addresses the effect's own graphs.
        c2dGraphField* g = kind == "egraph" ? emitters.back()->findGraph(name.c_str()) : effect->findGraph(name.c_str());
        ASSERT_NE(g, nullptr) << name;
        F32 t, v;
        while (w >> t >> v) ASSERT_GE(g->addDataKey(t, v), 0) << line;
      }
    }
  }
};

// Positions, velocities and vertices build up rounding differences between
// the two libraries' sin, cos and atan2; within this of the model's value.
bool closeToModel(F32 got, F32 want) { return std::fabs(got - want) <= 2e-4f + 1e-4f * std::fabs(want); }

// Replays the model's trace tick by tick. A tick is one "tick" line, then for each emitter a head
// line with its index and particle count, then one line of 19 numbers per particle. The line after
// the last tick holds the state of the random generator.
TEST_P(ParticleOracle, EveryParticleFollowsTheModelForTwoHundredTicks) {
  const ModelRun run = runModel(GetParam());
  ASSERT_FALSE(run.trace.empty());
  std::vector<c2dParticleEmitter*> emitters;
  S32 seed = 1;
  applySetup(run.setup, emitters, seed);
  ASSERT_FALSE(emitters.empty());
  // Seeded only after the setup, so that the draws compared are those of the ticks alone. The
  // generator is shared by the emitters, so their order in the loop is part of the result.
  MRandom::scene().setSeed(seed);
  effect->setEffectAge(0.0f);

  size_t at = 0;
  U32 mismatches = 0;
  while (at < run.trace.size() && run.trace[at].rfind("tick", 0) == 0) {
    const std::string tickLine = run.trace[at++];
    effect->setEffectAge(effect->getEffectAge() + kTick);
    // One statistics object serves all emitters of a tick, which is why its total grows from one
    // emitter to the next.
    c2dDebugStats stats;
    for (c2dParticleEmitter* e : emitters) {
      e->updateEmitter(0.0f, kTick, stats);
      std::istringstream head(run.trace[at++]);
      std::string word;
      U32 index = 0, count = 0;
      head >> word >> index >> count;
      // Must stop the test: with a different count the cursor would read particle lines as head
      // lines, and later differences would mean nothing.
      ASSERT_EQ(U32(e->getActiveParticleCount()), count) << tickLine << " emitter " << index;
      // Newest first, which is the order of the model's particle lines too.
      for (const c2dParticleNode* p : live(e)) {
        std::istringstream f(run.trace[at++]);
        F32 want[19];
        for (F32& x : want) f >> x;
        const F32 got[19] = {p->lifetime,        p->age,           p->position.x,    p->position.y,
                             p->velocity.x,      p->velocity.y,    p->rotation,      p->size.x,
                             p->size.y,          p->speed,         p->spin,          p->colour.red,
                             p->colour.green,    p->colour.blue,   p->colour.alpha,  p->vertices[0].x,
                             p->vertices[0].y,   p->vertices[2].x, p->vertices[2].y};
        for (U32 k = 0; k < 19; ++k) {
          F32 g = got[k], w = want[k];
          if (k == 6) {  // rotations compare modulo a turn
            // Takes the difference and folds it into -180 to 180. For 359.9999 against 0 the
            // remainder 359.9999 becomes -0.0001, which passes. Since the wanted value is then 0,
            // only the absolute part of the tolerance, 2e-4, applies to rotations.
            g = std::fmod(g - w, 360.0f);
            if (g > 180.0f) g -= 360.0f;
            if (g < -180.0f) g += 360.0f;
            w = 0.0f;
          }
          // The counter goes up for every mismatch, but only the first ten are printed, so one
          // early drift does not bury the log.
          if (!closeToModel(g, w) && mismatches++ < 10)
            ADD_FAILURE() << tickLine << " emitter " << index << " field " << k << ": " << got[k] << " vs "
                          << want[k];
        }
      }
      // The lambda adds up the active particles of the emitters before this one, and this one's
      // own come on top: with counts of 8 and 5 the statistic reads 8 after the first emitter and
      // 13 after the second.
      EXPECT_EQ(stats.particleStat1, 0u + [&] {
        U32 n = 0;
        for (c2dParticleEmitter* x : emitters)
          if (x == e) break;
          else n += U32(x->getActiveParticleCount());
        return n + U32(e->getActiveParticleCount());
      }());
    }
  }
  EXPECT_EQ(mismatches, 0u);
  ASSERT_LT(at, run.trace.size());
  // Equal values could still hide a surplus or missing draw near the end; equal generator states
  // rule that out.
  EXPECT_EQ(run.trace[at], "rng " + std::to_string(MRandom::scene().getState())) << "the same draws, in order";
}

// Each value is passed to the model script as its argument, so a new scenario has to be known
// there first.
INSTANTIATE_TEST_SUITE_P(Scenarios, ParticleOracle, ::testing::Values("types", "orientations", "single", "attach"));

// ---- edge cases --------------------------------------------------------------------------------

TEST_F(ParticleEmitter, TheFirstDefaultParticleComesInTheSeventhTick) {
  c2dParticleEmitter* e = effect->addEmitter();
  // At the default 10 a second a particle is due every 0.1 s. Six ticks make 0.096 s, the seventh
  // 0.112 s: one particle comes out and 0.112 - 0.1 = 0.012 s is carried over.
  for (int i = 1; i <= 6; ++i) {
    tick(e);
    EXPECT_EQ(e->getActiveParticleCount(), 0) << "tick " << i;
  }
  tick(e);
  EXPECT_EQ(e->getActiveParticleCount(), 1);
  EXPECT_NEAR(e->getParticleEmissionTime(), 0.012f, 1e-6f);
  const c2dParticleNode* p = live(e).front();
  EXPECT_EQ(p->age, 0.0f) << "the tick that creates a particle does not move it";
  EXPECT_EQ(p->lifetime, 2.0f);
  EXPECT_EQ(p->size.x, 2.0f);
}

TEST_F(ParticleEmitter, EmissionEdgeCases) {
  struct Case {
    const char* name;
    F32 minValue, maxValue;  // bounds of quantity_base (a record may give any)
    F32 quietRate;           // its key while quiet
    int quietTicks;
    F32 rateAfter;  // then this rate for one tick
    S32 expectAfter;
  };
  // The first case has 625 * 0.016 = 10 quiet seconds; had they built up, the rate of 500 would
  // release some 5000 particles instead of 8. The last asks for 16 million in one tick and gets
  // 10000, the limit for that tick.
  const Case cases[] = {
      // Ten quiet seconds build no debt: the rising rate emits one tick's worth.
      {"rate 0 for ten seconds", 0, 1000, 0, 625, 500, 8},
      {"negative rate", -100, 1000, -50, 100, 500, 8},
      {"a rate past any need", 0, 1e9f, 0, 1, 1e9f, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c2dParticleEmitter* e = effect->addEmitter();
    effect->setEffectAge(0);
    ASSERT_TRUE(e->selectGraph("quantity_base"));
    // The lower bound has to admit the quiet rate, or a negative key would be clamped and the case
    // would test nothing new.
    e->getSelectedGraph()->setBounds(1000, c.minValue, c.maxValue, c.quietRate);
    for (int i = 0; i < c.quietTicks; ++i) tick(e);
    EXPECT_EQ(e->getActiveParticleCount(), 0);
    // A quiet emitter carries no emission time at all, whatever the number of ticks.
    EXPECT_EQ(e->getParticleEmissionTime(), 0.0f);
    // Clearing leaves one key at index 0, which is why the next call can set its value without
    // adding a key.
    e->clearDataKeys();
    e->setDataKeyValue(0, c.rateAfter);
    tick(e);
    EXPECT_EQ(e->getActiveParticleCount(), c.expectAfter);
    e->destroyParticleNodes();
  }
}

TEST_F(ParticleEmitter, LifetimeZeroSingleParticleAndFixedAspect) {
  c2dParticleEmitter* zero = effect->addEmitter();
  keys(zero, "quantity_base", {0, 500});
  // With a lifetime of 0 a particle expires in the tick after its birth. Eight are freed and eight
  // made, so the count stays at 8 instead of rising to 16.
  keys(zero, "particlelife_base", {0, 0});
  tick(zero);
  ASSERT_EQ(zero->getActiveParticleCount(), 8);
  tick(zero);
  EXPECT_EQ(zero->getActiveParticleCount(), 8) << "the last tick's particles freed, eight new ones";
  for (const c2dParticleNode* p : live(zero)) EXPECT_EQ(p->age, 0.0f);

  c2dParticleEmitter* single = effect->addEmitter();
  single->setSingleParticle(true);
  // Twenty ticks are 0.32 s, more than six of these lifetimes, so a particle that obeyed its
  // lifetime would have gone long before the end of the loop.
  keys(single, "particlelife_base", {0, 0.05f});
  for (int i = 0; i < 20; ++i) {
    tick(single);
    ASSERT_EQ(single->getActiveParticleCount(), 1);
  }
  const c2dParticleNode* one = live(single).front();
  EXPECT_EQ(one->velocity.x, 0.0f);
  EXPECT_EQ(one->baseSpeed, 0.0f);
  EXPECT_GT(one->age, one->lifetime) << "a single particle never ages out";
  single->stopEmitter();
  EXPECT_EQ(single->getActiveParticleCount(), 0);
  // Stopping frees the particle and also holds back new ones until playEmitter is called.
  tick(single);
  EXPECT_EQ(single->getActiveParticleCount(), 0);
  single->playEmitter(false);
  tick(single);
  EXPECT_EQ(single->getActiveParticleCount(), 1);

  c2dParticleEmitter* aspect = effect->addEmitter();
  keys(aspect, "quantity_base", {0, 200});
  // Under the default fixed aspect this graph must have no effect: y follows x, although the two
  // life graphs pull apart.
  keys(aspect, "sizey_life", {1, 5});
  keys(aspect, "sizex_life", {1, 0.5f});
  for (int i = 0; i < 40; ++i) tick(aspect);
  for (const c2dParticleNode* p : live(aspect)) EXPECT_EQ(p->size.y, p->size.x);
}

TEST_F(ParticleEmitter, ACollidedParticleKeepsItsPlaceButFeelsTheForces) {
  c2dParticleEmitter* e = effect->addEmitter();
  keys(e, "quantity_base", {0, 100});
  keys(e, "fixedforce_base", {0, 50});
  for (int i = 0; i < 10; ++i) tick(e);
  // The list is handed out as const; the cast lets the test mark a particle as collided. back() is
  // the oldest one, which has been moving for several ticks.
  auto* p = const_cast<c2dParticleNode*>(live(e).back());
  p->collided = true;
  const Point2F place = p->position, velocity = p->velocity;
  // Called directly, so that this one particle takes a step without a whole tick emitting or
  // ageing the rest.
  e->integrateParticle(p, 0.1f, kTick);
  EXPECT_EQ(p->position.x, place.x);
  EXPECT_EQ(p->position.y, place.y);
  EXPECT_NE(p->velocity.y, velocity.y);
}

TEST_F(ParticleEmitter, ShapesOutsideTheEnumerationEmitAsPointAndFixed) {
  effect->setPosition(Point2F(3, 4));
  effect->setSize(Point2F(10, 4));
  effect->updateSpatialConfig(false);
  c2dParticleEmitter* e = effect->addEmitter();
  keys(e, "quantity_base", {0, 500});
  e->setEmitterType(9);
  e->setParticleOrientationMode(5);
  e->setFixedAngleOffset(33);
  tick(e);
  ASSERT_GT(e->getActiveParticleCount(), 0);
  // The exact comparison works because a particle is not moved in the tick that makes it: it still
  // stands on the effect's position with the fixed offset as its rotation.
  for (const c2dParticleNode* p : live(e)) {
    EXPECT_EQ(p->position.x, 3.0f);
    EXPECT_EQ(p->position.y, 4.0f);
    EXPECT_EQ(p->rotation, 33.0f);
  }
  // AREA and LINEX on the unrotated 10 x 4 effect.
  e->setEmitterType(c2dParticleEmitter::AREA);
  // Emission force is taken out on the emitter and on the effect, so that particles stay where the
  // shape put them and their positions show the shape.
  keys(e, "emissionforce_base", {0, 0});
  effect->selectGraph("emissionforce_base");
  effect->getSelectedGraph()->addDataKey(0, 0);
  e->playEmitter(true);
  for (int i = 0; i < 5; ++i) tick(e);
  for (const c2dParticleNode* p : live(e)) {
    // Half the effect's size around its centre (3, 4): 5 in x and 2 in y.
    EXPECT_LE(std::fabs(p->position.x - 3.0f), 5.0f);
    EXPECT_LE(std::fabs(p->position.y - 4.0f), 2.0f);
  }
  e->setEmitterType(c2dParticleEmitter::LINEX);
  // Playing with true discards the particles of the shape before. Any AREA particle left over
  // could sit up to 2 away from y = 4 and fail the check below.
  e->playEmitter(true);
  for (int i = 0; i < 5; ++i) tick(e);
  for (const c2dParticleNode* p : live(e)) EXPECT_EQ(p->position.y, 4.0f);
}

TEST_F(ParticleEmitter, ThePoolReusesBlocksOfSixteenAndCountsInTheStatistics) {
  c2dParticleEmitter* e = effect->addEmitter();
  // 1000 a second makes 16 particles in the first tick, exactly one block of the pool.
  keys(e, "quantity_base", {0, 1000});
  keys(e, "particlelife_base", {0, 0.5f});
  c2dDebugStats stats;
  tick(e, &stats);
  EXPECT_EQ(e->getActiveParticleCount(), 16);
  EXPECT_EQ(stats.particleStat0, 16u);
  EXPECT_EQ(stats.particleStat1, 16u);
  // Newest first from the sentinel, oldest first backwards.
  std::vector<const c2dParticleNode*> forward = live(e), backward;
  const c2dParticleNode& s = e->getLiveList();
  for (const c2dParticleNode* p = s.previous; p != &s; p = p->previous) backward.push_back(p);
  // The links must agree in both directions, since a node put in or taken out with only one of
  // them mended would still look right in a forward walk.
  EXPECT_EQ(std::vector<const c2dParticleNode*>(forward.rbegin(), forward.rend()), backward);
  // 100 ticks are 1.6 s, over three lifetimes of 0.5 s. Births and deaths balance by then, and the
  // block count taken next is the one a steady state needs.
  for (int i = 0; i < 100; ++i) tick(e);
  const U32 blocks = e->getNodeBlockCount();
  EXPECT_GE(blocks * 16u, U32(e->getActiveParticleCount()));
#ifdef PARTICLE_TEST_COUNTS_ALLOCATIONS
  // Static, because the hook is a plain function pointer and its lambda may not capture a local
  // variable.
  static int allocations = 0;
  __sanitizer_install_malloc_and_free_hooks([](const volatile void*, size_t) { ++allocations; },
                                            [](const volatile void*) {});
  allocations = 0;
  for (int i = 0; i < 50; ++i) tick(e);
  // The hooks come off before the check, so that whatever gtest allocates is not counted.
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_EQ(allocations, 0) << "a steady tick allocates nothing";
#endif
  for (int i = 0; i < 50; ++i) tick(e);
  EXPECT_EQ(e->getNodeBlockCount(), blocks) << "the pool does not grow in a steady state";
  e->freeAllParticles();
  EXPECT_EQ(e->getActiveParticleCount(), 0);
  EXPECT_EQ(e->getNodeBlockCount(), blocks) << "nor shrink";
}

// ---- the effect's emitter list -----------------------------------------------------------------

TEST_F(ParticleEmitter, AnEmitterDeletedUnderItsEffectLeavesTheList) {
  c2dParticleEmitter* a = effect->addEmitter();
  c2dParticleEmitter* b = effect->addEmitter();
  c2dParticleEmitter* c = effect->addEmitter();
  // The emitter gets live particles first, so its deletion has to deal with a filled pool and not
  // just an empty one.
  keys(b, "quantity_base", {0, 500});
  tick(b);
  const U32 idB = b->getId();
  b->deleteObject();
  ASSERT_EQ(effect->getEmitterCount(), 2u);
  EXPECT_EQ(effect->getEmitter(0), a);
  EXPECT_EQ(effect->getEmitter(1), c);
  EXPECT_EQ(effect->getEmitter(-1), nullptr);
  EXPECT_EQ(effect->getEmitter(2), nullptr);
  EXPECT_EQ(effect->getEmitterId(-1), 0u);
  EXPECT_EQ(Sim::findObjectById(idB), nullptr);
  effect->setEffectAge(0);
  effect->interpolateTick(0.5f);  // walks the list
  // The ids are kept because the pointers are dead after clearEmitters; looking an id up is how
  // the test learns that the object is gone.
  const U32 idA = a->getId(), idC = c->getId();
  effect->clearEmitters();
  EXPECT_EQ(effect->getEmitterCount(), 0u);
  EXPECT_EQ(Sim::findObjectById(idA), nullptr);
  EXPECT_EQ(Sim::findObjectById(idC), nullptr);
  effect->addEmitter();
  const U32 idD = effect->getEmitterId(0);
  // Numbers are not given out again: three emitters came before, so this one is 4 even though it
  // sits alone at index 0.
  EXPECT_STREQ(effect->getEmitter(0)->getEmitterName(), "Emitter_4");
  effect->deleteObject();
  // The member would otherwise point at a deleted object.
  effect = nullptr;
  EXPECT_EQ(Sim::findObjectById(idD), nullptr) << "the effect deletes its emitters";
}

TEST_F(ParticleEmitter, InterpolationBlendsTheLastTwoPositions) {
  c2dParticleEmitter* e = effect->addEmitter();
  keys(e, "quantity_base", {0, 100});
  for (int i = 0; i < 5; ++i) tick(e);
  e->interpolateParticles(0.25f);
  for (const c2dParticleNode* p : live(e)) {
    // The factor weighs the previous position: 0 gives the current one, 1 the previous one, and
    // 0.25 a quarter of the way back.
    EXPECT_FLOAT_EQ(p->renderPosition.x, p->currentPosition.x * 0.75f + p->previousPosition.x * 0.25f);
    EXPECT_FLOAT_EQ(p->renderPosition.y, p->currentPosition.y * 0.75f + p->previousPosition.y * 0.25f);
    // The corners are rebuilt around the blended position, with matrix[0] and matrix[1] as the row
    // that yields x.
    EXPECT_FLOAT_EQ(p->vertices[0].x, p->matrix[0] * e->getQuadCorners()[0].x +
                                          p->matrix[1] * e->getQuadCorners()[0].y + p->renderPosition.x);
  }
}

// A tick samples the over-life graphs once for a run of particles of one
// life fraction: each particle still gets the graphs at its own fraction,
// next to neighbours of the same fraction or of another.
TEST_F(ParticleEmitter, EachParticleTakesTheGraphsAtItsOwnLifeFraction) {
  c2dParticleEmitter* e = effect->addEmitter();
  // The two variations give particles different base sizes and speeds, so neighbours that share a
  // sampled graph value must still end with their own results.
  keys(e, "sizex_var", {0, 1.5f});
  keys(e, "speed_var", {0, 4});
  keys(e, "sizex_life", {0, 1, 0.5f, 3, 1, 0.5f});
  keys(e, "speed_life", {0, 2, 1, 0.5f});
  keys(e, "red_life", {0, 1, 1, 0});
  keys(e, "visibility_life", {0, 0, 0.3f, 1, 1, 0.2f});
  // The tick below must only update: a stopped emitter emits nothing by itself, but createParticle
  // still works.
  e->stopEmitter();
  // Newest first in the walk: fractions A A B A C C D.
  const F32 ages[][2] = {{1.7f, 1.9f}, {1.5f, 2.5f}, {1.5f, 2.5f}, {0.5f, 2}, {1, 2}, {0.5f, 2}, {0.5f, 2}};
  for (const auto& a : ages) {
    c2dParticleNode* p = e->createParticle();
    ASSERT_NE(p, nullptr);
    // The tick adds kTick back, so the fraction in the table is the one sampled: 0.5 / 2 = 0.25
    // for A, 0.5 for B, 0.6 for C and about 0.89 for D.
    p->age = a[0] - kTick;
    p->lifetime = a[1];
  }
  tick(e);
  const auto particles = live(e);
  ASSERT_EQ(particles.size(), 7u);
  const auto graph = [&](const char* name, F32 f) { return e->findGraph(name)->getGraphValue(f); };
  const auto bounds = [&](const char* name, F32 v) { return e->findGraph(name)->clampValue(v); };
  for (const c2dParticleNode* p : particles) {
    // Worked out again from the stored age, since subtracting and adding kTick may round; the
    // comparisons below are exact.
    const F32 f = p->age / p->lifetime;
    // The life graph scales the particle's own base value, and the product is clamped to the
    // bounds of the base graph, not to those of the life graph.
    EXPECT_EQ(p->size.x, bounds("sizex_base", graph("sizex_life", f) * p->baseSize.x)) << f;
    EXPECT_EQ(p->speed, bounds("speed_base", graph("speed_life", f) * p->baseSpeed)) << f;
    EXPECT_EQ(p->colour.red, bounds("red_life", graph("red_life", f))) << f;
    EXPECT_EQ(p->colour.alpha, bounds("visibility_life", graph("visibility_life", f))) << f;
  }
  // Guards against a test that passes because all fractions gave one value: the first particle is
  // at 0.25, the last near 0.89.
  EXPECT_NE(particles[0]->colour.red, particles[6]->colour.red);
}

// A tick leaves each quad owed; whoever reads it later (a save, a draw
// without interpolation, the list) gets the quad of that tick: its corners,
// even after the pivot moved, and the matrix of its rotation and size.
TEST_F(ParticleEmitter, QuadsReadAfterATickAreThatTicks) {
  c2dParticleEmitter* e = effect->addEmitter();
  keys(e, "quantity_base", {0, 200});
  keys(e, "spin_base", {0, 90});
  keys(e, "sizex_life", {0, 1, 1, 3});
  e->setParticleOrientationMode(c2dParticleEmitter::RANDOM);
  for (int i = 0; i < 5; ++i) tick(e);
  Point2F corners[4];
  // Copied by value, because setPivotPoint rewrites the emitter's corners and the old ones are
  // needed for the comparison.
  for (U32 i = 0; i < 4; ++i) corners[i] = e->getQuadCorners()[i];
  tick(e);
  e->setPivotPoint(0.1f, 0.9f);
  ASSERT_NE(e->getQuadCorners()[0].x, corners[0].x);
  const auto particles = live(e);
  // Six ticks at 3.2 particles each give about 19, so the loop below has something to check.
  ASSERT_GT(particles.size(), 10u);
  for (const c2dParticleNode* p : particles) {
    // The quad turns by the negated rotation, converted from degrees to radians.
    const F32 theta = -p->rotation * (F32(M_PI) / 180.0f);
    EXPECT_FLOAT_EQ(p->matrix[0], std::cos(theta) * p->size.x);
    EXPECT_FLOAT_EQ(p->matrix[2], std::sin(theta) * p->size.x);
    for (U32 i = 0; i < 4; ++i) {
      EXPECT_EQ(p->vertices[i].x, p->matrix[0] * corners[i].x + p->matrix[1] * corners[i].y + p->currentPosition.x);
      EXPECT_EQ(p->vertices[i].y, p->matrix[2] * corners[i].x + p->matrix[3] * corners[i].y + p->currentPosition.y);
    }
  }
  // A particle made outside a tick gets its quad at once, with the corners of now.
  c2dParticleNode* made = e->createParticle();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->vertices[0].x,
            made->matrix[0] * e->getQuadCorners()[0].x + made->matrix[1] * e->getQuadCorners()[0].y +
                made->currentPosition.x);
  // Making a particle with the new corners must not rebuild the quads of those already settled.
  for (const c2dParticleNode* p : particles)
    EXPECT_EQ(p->vertices[1].y, p->matrix[2] * corners[1].x + p->matrix[3] * corners[1].y + p->currentPosition.y)
        << "the others keep the tick's";
}

}  // namespace c2dParticleEmitterTest
