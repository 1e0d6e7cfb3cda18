// Effect and emitter files from the independent writer
// (tests/fixtures/particles/make-files.py): emitter files of every version
// saved again byte for byte, damaged and cut files refused with their
// messages, a failed load keeping what it read, a failed save keeping the
// previous file, and the file operations' refusals. The image map the
// files name does not exist here (it needs GL): the emitter keeps the
// record's name and frame all the same. Animated emitters round-trip in the
// X11 test and the real program's test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "testUtil.h"

namespace c2dParticleFilesTest {

using corvex::test::SimTest;

std::string fixture(const std::string& name) {
  return corvex::test::readFile(std::string(CORVEX_TEST_FIXTURES) + "/particles/" + name);
}

// Each test runs in its own temporary game folder with one effect in a scene. Files reach the
// loaders through place(), which copies a fixture there, and results are read back from the same
// folder.
class C2DParticleFiles : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mDir = corvex::test::makeTempDir("particlefiles");
    // Made here and not in the constructor, since it needs the folder; the resource manager is
    // created only once the main directory points at it.
    mMainDir.emplace(mDir);
    ResManager::create();
    scene = make<c2dSceneGraph>();
    Sim::getRootGroup()->addObject(scene);
    effect = inScene();
    capture.clear();
  }
  void TearDown() override {
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    // Put back because a console variable outlives the test that sets it.
    Con::setBoolVariable("$pref::C2D::warnFileDeprecated", false);
    // The simulation goes down before the resource manager, so objects are destroyed while the
    // manager still exists; the folder is removed last, when nothing uses it any more.
    Sim::shutdown();
    ResManager::destroy();
    SimTest::TearDown();
    corvex::test::removeTree(mDir);
  }
  // Makes a further effect in the same scene, for tests that need a clean one to load into or that
  // lose the first. The root group keeps it, so callers do not delete it.
  c2dParticleEffect* inScene() {
    auto* made = make<c2dParticleEffect>();
    Sim::getRootGroup()->addObject(made);
    scene->addToScene(made, false);
    return made;
  }
  std::string path(const std::string& name) const { return mDir + "/" + name; }
  // The fixture copied into the game folder under its own name.
  std::string place(const std::string& name, const std::string& bytes) {
    corvex::test::writeFile(path(name), bytes);
    return path(name);
  }
  std::string place(const std::string& name) { return place(name, fixture(name)); }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& l : capture.entries())
      if (l.level == 1) out.push_back(l.text);
    return out;
  }
  // Follows the previous links from the sentinel, which gives the oldest particle first. The
  // expected positions of loaded particles are listed in this order.
  static std::vector<const c2dParticleNode*> oldestFirst(const c2dParticleEmitter* e) {
    std::vector<const c2dParticleNode*> out;
    const c2dParticleNode& s = e->getLiveList();
    for (const c2dParticleNode* p = s.previous; p != &s; p = p->previous) out.push_back(p);
    return out;
  }

  c2dSceneGraph* scene = nullptr;
  c2dParticleEffect* effect = nullptr;
  std::string mDir;
  // Optional, so that it can be built in SetUp once mDir is known.
  std::optional<corvex::test::MainDirScope> mMainDir;
};

//-----------------------------------------------------------------------------
// Golden files

TEST_F(C2DParticleFiles, EmitterFilesOfEveryVersionSaveAsTheNewest) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {{"emitter.emt", "emitter.emt"},
               {"emitter-v2.emt", "emitter-v2.v3.emt"},
               {"emitter-v1.emt", "emitter-v1.v3.emt"}};
  // The newest version must come back unchanged, while the two older ones are compared with a
  // separate version 3 file holding the same emitter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    // A new emitter for every file, so that nothing an older record lacks can be left over from
    // the file before.
    c2dParticleEmitter* e = effect->addEmitter(nullptr);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->loadEmitter(place(c.input).c_str()));
    EXPECT_EQ(e->getActiveParticleCount(), 3);
    EXPECT_STREQ(e->getImageMapName(), "ParticleCells");
    EXPECT_EQ(e->getFrame(), 3u);
    EXPECT_STREQ(e->getSelectedGraphName(), "sizex_life");
    ASSERT_TRUE(e->saveEmitter(path(std::string("out-") + c.input).c_str()));
    // Compared inside EXPECT_TRUE, so a failure names the file instead of printing two binary
    // strings.
    EXPECT_TRUE(corvex::test::readFile(path(std::string("out-") + c.input)) == fixture(c.expected))
        << "differs from " << c.expected;
  }
}

TEST_F(C2DParticleFiles, AnOlderEmitterRecordLeavesWhatItLacks) {
  c2dParticleEmitter* e = effect->addEmitter(nullptr);
  // Blending and collision are moved off their defaults first. A loader that reset missing fields,
  // instead of leaving them, would then be seen.
  e->setBlending(false, 0, 1);
  e->setEmitterCollisionStatus(false);
  Con::setBoolVariable("$pref::C2D::warnFileDeprecated", true);
  ASSERT_TRUE(e->loadEmitter(place("emitter-v1.emt").c_str()));
  const auto all = warnings();
  // Counted among all warnings, since others may be logged with it. The message has to come
  // exactly once.
  EXPECT_EQ(std::count(all.begin(), all.end(),
                       "c2dParticleEmitter::loadStream() - Loading Deprecated Version 1! (Save as higher version!)"),
            1);
  EXPECT_FALSE(e->getBlending());
  EXPECT_EQ(e->getSrcBlendFactor(), 0u);
  EXPECT_EQ(e->getDstBlendFactor(), 1u);
  EXPECT_FALSE(e->getEmitterCollisionStatus());
  // Version 2 carries the blending, so the source factor changes from 0 to 1, but it has no
  // collision flag and that setting stays.
  ASSERT_TRUE(e->loadEmitter(place("emitter-v2.emt").c_str()));
  EXPECT_FALSE(e->getBlending()) << "the record's";
  EXPECT_EQ(e->getSrcBlendFactor(), 1u);
  EXPECT_FALSE(e->getEmitterCollisionStatus()) << "as before";
  // Turned on so that the false read from the version 3 record differs from what was there.
  e->setEmitterCollisionStatus(true);
  ASSERT_TRUE(e->loadEmitter(place("emitter.emt").c_str()));
  EXPECT_FALSE(e->getEmitterCollisionStatus()) << "the record's";
}

TEST_F(C2DParticleFiles, LoadedParticlesKeepTheirOrderAndStartWhereTheyWere) {
  // Far from the stored positions, so that a loader adding the effect's position, or starting
  // particles from it, would miss by 100.
  effect->setPosition(Point2F(100.0f, 100.0f));
  c2dParticleEmitter* e = effect->addEmitter(nullptr);
  ASSERT_TRUE(e->loadEmitter(place("emitter.emt").c_str()));
  const auto live = oldestFirst(e);
  ASSERT_EQ(live.size(), 3u);
  const Point2F at[3] = {{-4.0f, 6.0f}, {2.5f, -1.5f}, {0.0f, 0.0f}};
  for (U32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(live[i]->position.x, at[i].x);
    EXPECT_EQ(live[i]->position.y, at[i].y);
    // Not the effect's position: they move on from their own.
    EXPECT_EQ(live[i]->previousPosition.x, at[i].x);
    EXPECT_EQ(live[i]->currentPosition.y, at[i].y);
    EXPECT_EQ(live[i]->renderPosition.x, at[i].x);
  }
  EXPECT_FLOAT_EQ(live[0]->age, 1.25f);
  EXPECT_NEAR(live[1]->colour.alpha, 0.6f, 0.003f);
  // Interpolated before any tick, a particle stays where it was loaded.
  e->interpolateParticles(0.5f);
  // Previous and current position are equal after a load, so any blend gives the same point: 2.5 *
  // 0.5 + 2.5 * 0.5 = 2.5.
  EXPECT_EQ(live[1]->renderPosition.x, 2.5f);
}

TEST_F(C2DParticleFiles, EffectFileWithoutAnimationsSavesByteForByte) {
  ASSERT_TRUE(effect->loadEffect(place("plain.eff").c_str()));
  ASSERT_TRUE(effect->saveEffect(path("plain-out.eff").c_str()));
  EXPECT_TRUE(corvex::test::readFile(path("plain-out.eff")) == fixture("plain.eff")) << "differs from plain.eff";
}

TEST_F(C2DParticleFiles, EffectFileRestoresEmittersGraphsSelectionAndLifeMode) {
  // Set beforehand, because only a flag that differs from the default can show that the older
  // record left it alone.
  effect->setEffectCollisionStatus(true);
  ASSERT_TRUE(effect->loadEffect(place("effect-v1.eff").c_str()));
  EXPECT_TRUE(effect->getEffectCollisionStatus()) << "a version-1 record has no collision flag";
  ASSERT_EQ(effect->getEmitterCount(), 2u);
  EXPECT_STREQ(effect->getEmitter(0)->getEmitterName(), "Emitter_1");
  // The index counts from 0, so the second emitter becomes Emitter_1 and shares its name with the
  // first, whose name comes from the file. Names are therefore no key for finding an emitter.
  EXPECT_STREQ(effect->getEmitter(1)->getEmitterName(), "Emitter_1") << "an empty name takes its index";
  EXPECT_EQ(effect->getEmitter(0)->getActiveParticleCount(), 3);
  EXPECT_EQ(effect->getEmitter(1)->getActiveParticleCount(), 2);
  EXPECT_EQ(effect->getSelectedGraph(), effect->findGraph("quantity_scale"));
  EXPECT_EQ(effect->findGraph("quantity_scale")->getDataKeyCount(), 2u);
  EXPECT_FLOAT_EQ(effect->findGraph("quantity_scale")->getDataKeyValue(1), 3.0f);
  EXPECT_FLOAT_EQ(effect->findGraph("quantity_scale")->getTimeRepeat(), 1.0f);
  EXPECT_EQ(effect->getEffectLifeMode(), S32(c2dParticleEffect::STOP));
  EXPECT_FLOAT_EQ(effect->getEffectLifeTime(), 2.5f);
  // Loading the stored life mode and time does not start the effect.
  EXPECT_FALSE(effect->getEffectPlaying());
  EXPECT_EQ(effect->getLayer(), 5);
  EXPECT_FLOAT_EQ(effect->getPhysics().getPosition().x, 40.0f);
  EXPECT_STREQ(effect->getEffectFile(), StringTable->insert(path("effect-v1.eff").c_str()));
}

TEST_F(C2DParticleFiles, LoadEffectClearsTheLifetime) {
  std::string bytes = fixture("plain.eff");
  // The scene object's lifetime: reference, "2DSO", version, four flags,
  // mount rotation, two flips, sort point, layer, group.
  const size_t at = 4 + 4 + 4 + 4 + 4 + 2 + 8 + 4 + 4;
  // Patched in at byte 38, the sum of the field sizes above. A change to the record's layout ahead
  // of the lifetime has to be followed there, or the test would overwrite some other field.
  const F32 three = 3.0f;
  // Copied bytewise, as the offset need not be aligned for a float.
  std::memcpy(&bytes[at], &three, 4);
  ASSERT_TRUE(effect->loadEffect(place("lifetime.eff", bytes).c_str()));
  // The file says 3 seconds, yet the loaded effect has no lifetime running.
  EXPECT_EQ(effect->getLifetime(), 0.0f);
  EXPECT_FALSE(effect->getLifetimeActive());
}

//-----------------------------------------------------------------------------
// Damaged files

TEST_F(C2DParticleFiles, DamagedEffectFilesFailWithTheirMessages) {
  const struct {
    const char* file;
    const char* warning;  // besides the load's own; null for none
  } cases[] = {
      {"effect-id.eff", "c2dParticleEffect::loadStream() - Invalid Stream Header ID!"},
      {"effect-version.eff", "c2dParticleEffect::loadStream() - Could not find handler for Version 3!"},
      {"effect-graph-name.eff", nullptr},
      {"effect-graph-id.eff", "c2dGraphField::loadStream() - Invalid Stream Header ID!"},
      {"effect-emitter-id.eff", "c2dParticleEmitter::loadStream() - Invalid Stream Header ID!"},
      {"effect-emitter-version.eff", "c2dParticleEmitter::loadStream() - Could not find handler for Version 4!"},
      {"effect-nan-time.eff", nullptr},
      {"effect-nan-age.eff", nullptr},
      {"effect-object-id.eff", "c2dSceneObject::loadStream() - Invalid Stream Header ID!"},
  };
  // All files go into one effect in turn, so each load also starts from whatever the failed one
  // before it left behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    capture.clear();
    const std::string file = place(c.file, fixture(std::string("bad/") + c.file));
    EXPECT_FALSE(effect->loadEffect(file.c_str()));
    std::vector<std::string> expected;
    // Where the reason has its own message it comes first, followed by the general one from
    // loadEffect. Files with null fail with the general one alone.
    if (c.warning) expected.push_back(c.warning);
    expected.push_back("c2dParticleEffect::loadEffect() - Error Loading Effect/Emitter(s)!");
    std::vector<std::string> got;
    // Warnings about image maps and animations come from resources this test does not provide.
    // They are filtered out, and everything else must match exactly, in number and order.
    for (const std::string& w : warnings())
      if (w.find("setImageMap") == std::string::npos && w.find("c2dAnimationController") == std::string::npos &&
          w.find("c2dAnimationDatablock") == std::string::npos)
        got.push_back(w);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(C2DParticleFiles, DamagedEmitterFilesFailWithTheirMessages) {
  const struct {
    const char* file;
    const char* warning;
  } cases[] = {
      {"emitter-id.emt", "c2dParticleEmitter::loadStream() - Invalid Stream Header ID!"},
      {"emitter-version.emt", "c2dParticleEmitter::loadStream() - Could not find handler for Version 0!"},
      {"emitter-graph-name.emt", nullptr},
      {"emitter-nan-particle.emt", nullptr},
      {"emitter-inf-pivot.emt", nullptr},
      {"emitter-count.emt", nullptr},
  };
  // One emitter takes all the damaged files, so a failed load must leave it fit for the next
  // attempt.
  c2dParticleEmitter* e = effect->addEmitter(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    capture.clear();
    const std::string file = place(c.file, fixture(std::string("bad/") + c.file));
    EXPECT_FALSE(e->loadEmitter(file.c_str()));
    std::vector<std::string> expected;
    if (c.warning) expected.push_back(c.warning);
    expected.push_back("c2dParticleEmitter::loadEmitter() - Error Loading Emitter!");
    std::vector<std::string> got;
    for (const std::string& w : warnings())
      if (w.find("setImageMap") == std::string::npos) got.push_back(w);
    EXPECT_EQ(got, expected);
  }
  // The huge count made nothing beyond the particles that were there.
  EXPECT_LE(e->getActiveParticleCount(), 3);
}

// Every prefix of a good file fails (none is whole) and crashes nothing.
TEST_F(C2DParticleFiles, FilesCutAnywhereAreRefused) {
  for (const char* name : {"effect.eff", "emitter.emt"}) {
    SCOPED_TRACE(name);
    const std::string bytes = fixture(name);
    const bool isEffect = std::strstr(name, ".eff") != nullptr;
    // The effect file is read by the fixture's effect, the emitter file by an emitter of that
    // effect.
    c2dParticleEmitter* e = isEffect ? nullptr : effect->addEmitter(nullptr);
    // Starts with the empty stream and ends one byte short of the whole file, so every field gets
    // cut at its start and inside it.
    for (size_t cut = 0; cut < bytes.size(); cut += 1) {
      // The stream reads straight from the string's memory and is opened for reading only; the
      // cast is there because its constructor takes a non-const pointer.
      MemStream in(U32(cut), const_cast<char*>(bytes.data()), true, false);
      // Fresh for each attempt, so that no object registered by an earlier cut is found by a later
      // one.
      c2dLoadedObjects loaded;
      const bool ok = isEffect ? effect->loadStream(in, scene, loaded, true) : e->loadStream(in, scene, loaded, true);
      ASSERT_FALSE(ok) << "cut at " << cut;
    }
    MemStream whole(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    c2dLoadedObjects loaded;
    // Proves that the refusals above came from the cuts: the same object, after all those
    // failures, still loads the complete file.
    EXPECT_TRUE(isEffect ? effect->loadStream(whole, scene, loaded, true) : e->loadStream(whole, scene, loaded, true));
  }
}

TEST_F(C2DParticleFiles, AFailedLoadKeepsWhatItRead) {
  const std::string bytes = fixture("effect.eff");
  // Cut inside the second emitter's record: the first is whole.
  const size_t second = bytes.find("2DPE", bytes.find("2DPE") + 4);
  ASSERT_NE(second, std::string::npos);
  // 200 bytes past the second tag lie inside that emitter's record.
  ASSERT_FALSE(effect->loadEffect(place("cut.eff", bytes.substr(0, second + 200)).c_str()));
  // The half-read emitter stays in the list too, which is why the count is 2 and not 1.
  ASSERT_EQ(effect->getEmitterCount(), 2u);
  EXPECT_EQ(effect->getEmitter(0)->getActiveParticleCount(), 3);
  EXPECT_FLOAT_EQ(effect->getPhysics().getPosition().x, 40.0f) << "the scene object's record was read";

  // A file that cannot be opened changes nothing.
  capture.clear();
  // The effect is left alone until the file is open; its two emitters from the cut file are still
  // there afterwards.
  EXPECT_FALSE(effect->loadEffect(path("missing.eff").c_str()));
  EXPECT_EQ(warnings(), std::vector<std::string>{"c2dParticleEffect::loadEffect() - Could not Open File '" +
                                                 path("missing.eff") + "' for Effect Load."});
  EXPECT_EQ(effect->getEmitterCount(), 2u);
}

//-----------------------------------------------------------------------------
// The file operations

TEST_F(C2DParticleFiles, FileOperationsRefuseWithoutAScene) {
  // Registered under the root group but added to no scene, which is the one condition these calls
  // refuse on.
  auto* loose = make<c2dParticleEffect>();
  Sim::getRootGroup()->addObject(loose);
  EXPECT_FALSE(loose->loadEffect(place("plain.eff").c_str()));
  EXPECT_FALSE(loose->saveEffect(path("loose.eff").c_str()));
  // This emitter has no effect either, unlike the one made through addEmitter further down.
  auto* orphan = make<c2dParticleEmitter>();
  Sim::getRootGroup()->addObject(orphan);
  EXPECT_FALSE(orphan->loadEmitter(place("emitter.emt").c_str()));
  EXPECT_FALSE(orphan->saveEmitter(path("orphan.emt").c_str()));
  // One message per refused call, in the order of the calls.
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "c2dParticleEffect::loadEffect() - Cannot Load-Effect; not in a scene!",
                            "c2dParticleEffect::saveEffect() - Cannot Save-Effect; not in a scene!",
                            "c2dParticleEmitter::loadEmitter() - The emitter is not part of a Scene!",
                            "c2dParticleEmitter::saveEmitter() - The emitter is not part of a Scene!"}));
  // The refusal comes before the target is opened, so no empty file is left.
  EXPECT_FALSE(std::filesystem::exists(path("loose.eff")));
  EXPECT_FALSE(std::filesystem::exists(path("orphan.emt")));

  // An effect in no scene graph still saves its emitters: save keys are process-wide.
  c2dParticleEmitter* e = loose->addEmitter(nullptr);
  // Belonging to an effect is enough for an emitter to be saved; the effect itself need not be in
  // a scene.
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->saveEmitter(path("loose.emt").c_str()));
}

TEST_F(C2DParticleFiles, SavingStopsTheEffectAndRaisesOnEffectSaved) {
  // The script callback echoes the effect's id, which lets the test count how often it ran and for
  // which object.
  Con::evaluate("function c2dParticleEffect::onEffectSaved(%this) { echo(\"saved \" @ %this.getId()); }");
  c2dParticleEmitter* e = effect->addEmitter(nullptr);
  ASSERT_TRUE(e->loadEmitter(place("emitter.emt").c_str()));
  // Played with false, the effect keeps the three loaded particles. The next line makes sure of
  // it, so that the later count of 0 is the save's doing.
  ASSERT_TRUE(effect->playEffect(false));
  ASSERT_EQ(e->getActiveParticleCount(), 3);
  capture.clear();
  // Saving stops the effect first, and this frees the particles before they are written. The file
  // thus holds a stopped effect without particles, as loading it into a second effect confirms.
  ASSERT_TRUE(effect->saveEffect(path("stopped.eff").c_str()));
  EXPECT_EQ(linesWith("saved " + std::to_string(effect->getId())).size(), 1u);
  EXPECT_FALSE(effect->getEffectPlaying());
  EXPECT_EQ(e->getActiveParticleCount(), 0);
  auto* again = inScene();
  ASSERT_TRUE(again->loadEffect(path("stopped.eff").c_str()));
  EXPECT_FALSE(again->getEffectPlaying());
  EXPECT_EQ(again->getEffectAge(), 0.0f);
  ASSERT_EQ(again->getEmitterCount(), 1u);
  EXPECT_EQ(again->getEmitter(0)->getActiveParticleCount(), 0);
}

// A save that fails (here: "onStopEffect" deletes the effect) leaves the
// file it would have replaced as it was.
TEST_F(C2DParticleFiles, AFailedSaveKeepsThePreviousFile) {
  const std::string target = place("keep.eff", "previous contents");
  const std::string emitterTarget = place("keep.emt", "previous emitter");
  // Saving stops the playing effect, which runs this callback, so the object being saved vanishes
  // in the middle of the save.
  Con::evaluate("function c2dParticleEffect::onStopEffect(%this) { %this.delete(); }");
  c2dParticleEmitter* e = effect->addEmitter(nullptr);
  ASSERT_TRUE(effect->playEffect(false));
  // The pointer turns null when its object is deleted, so it can be tested safely where a plain
  // one would dangle.
  SimObjectPtr<c2dParticleEffect> guard(effect);
  // The emitter goes with its effect here, so the save must notice the loss and return false
  // without touching either object again.
  EXPECT_FALSE(e->saveEmitter(emitterTarget.c_str()));
  EXPECT_FALSE(guard);
  EXPECT_EQ(corvex::test::readFile(emitterTarget), "previous emitter");

  // A second effect for the other kind of save, as the fixture's own one is gone by now.
  auto* other = inScene();
  other->addEmitter(nullptr);
  ASSERT_TRUE(other->playEffect(false));
  SimObjectPtr<c2dParticleEffect> otherGuard(other);
  capture.clear();
  EXPECT_FALSE(other->saveEffect(target.c_str()));
  EXPECT_FALSE(otherGuard);
  // The old contents can survive only if the new ones are written elsewhere and put in place after
  // success.
  EXPECT_EQ(corvex::test::readFile(target), "previous contents");
  EXPECT_EQ(linesWith("c2dParticleEffect::saveEffect() - Error Saving Effect/Emitter(s)!").size(), 1u);
  // Nothing is left beside it.
  std::string listing;
  // Looks for a leftover temporary file, which a failed save has to remove.
  corvex::test::runCommand("ls '" + mDir + "'", &listing);
  EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
}

TEST_F(C2DParticleFiles, SavesOutsideTheGameFoldersAreRefused) {
  effect->addEmitter(nullptr);
  // The path lies outside the game folder, so opening it for writing is refused and the save
  // reports that one message.
  EXPECT_FALSE(effect->saveEffect("/proc/particle.eff"));
  EXPECT_EQ(linesWith("c2dParticleEffect::saveEffect() - Could not open File '/proc/particle.eff' for Effect Save.")
                .size(),
            1u);
  // The emitter's save follows the same rule but words the message for an emitter.
  EXPECT_FALSE(effect->getEmitter(0)->saveEmitter("/proc/particle.emt"));
  EXPECT_EQ(linesWith("c2dParticleEmitter::saveEmitter() - Could not open File '/proc/particle.emt' for Emitter Save.")
                .size(),
            1u);
}

}  // namespace c2dParticleFilesTest
