// Object records, copies, scene files and mounts of scene objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testUtil.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "core/iTickable.h"
#include "core/memStream.h"
#include "core/resManager.h"

// A scene object kind with a record of its own ("2DRK"), chained on "2DSO"
// the way the sprite and trigger kinds chain theirs.
class c2dRecordTestKind : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  DECLARE_CONOBJECT(c2dRecordTestKind);
  // Both overrides deal with the parent's record first and then this kind's own, so the two sides
  // must keep the same order.
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* scene, c2dLoadedObjects& loaded, bool copy) override;
  bool readV1(Stream& stream, const c2dRecordLoad&) { return stream.read(&mValue); }
  // With the flag set nothing of the value is written and the write reports failure, which lets a
  // test break a save at this object.
  bool writeV1(Stream& stream, U32) { return !mFailWrite && stream.write(mValue); }

  U32 mValue = 0;
  bool mFailWrite = false;
  // Remembers the save key of this level of the record chain. The parent keeps its own, so each
  // level can tell whether it has been written under a key.
  c2dRecordKey mKindKey;
};
IMPLEMENT_CONOBJECT(c2dRecordTestKind);

namespace c2dSceneObjectRecordTest {

// Ties version 1 to its reader and writer. The table stands after the class because it takes the
// addresses of its members, and before the stream methods that use it.
const c2dRecordVersion<c2dRecordTestKind> kKindVersions[] = {
    {1, false, &c2dRecordTestKind::readV1, &c2dRecordTestKind::writeV1}};
const c2dRecordFormat<c2dRecordTestKind> kKindRecord{"c2dRecordTestKind", "2DRK", kKindVersions};

}  // namespace c2dSceneObjectRecordTest

bool c2dRecordTestKind::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  // The parent's save is passed as a call to make, so the helper can run it ahead of this kind's
  // record and give up if it fails. The captured arguments are used only while the helper runs.
  return c2dSaveChildRecord(*this, c2dSceneObjectRecordTest::kKindRecord, mKindKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dRecordTestKind::loadStream(Stream& stream, c2dSceneGraph* scene, c2dLoadedObjects& loaded, bool copy) {
  // The parent's part must be read first, since it comes first in the stream. If it fails, the
  // stream position is of no use for the child's record.
  if (!Parent::loadStream(stream, scene, loaded, copy)) return false;
  return c2dReadRecord(*this, c2dSceneObjectRecordTest::kKindRecord, stream, c2dRecordLoad{scene, loaded, copy});
}

namespace c2dSceneObjectRecordTest {

using corvex::test::SimTest;

// Reaches what the tests check directly.
class Probe : public c2dSceneObject {
 public:
  bool respondsPhysicallyNow(bool send) const { return respondsPhysically(send); }
  U32 mountedChildEntries() const { return mMountedChildren.size(); }
};

class C2DRecords : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The tests run on a clock state of their own; the previous one is kept and put back at the
    // end, so time does not carry over between tests.
    mSaved = ITickable::setTickState(&mState);
    mDir = corvex::test::makeTempDir("records");
    // The directory must exist before it is made the main directory, and the resource manager is
    // created with that in place.
    mMainDir.emplace(mDir);
    ResManager::create();
    // These cases were written for scenes of their own objects only: each
    // scene graph drops its global tile map as it is added.
    Con::evaluate("function c2dSceneGraph::onAdd(%this) { if (isObject(%this.getGlobalTileMap())) "
                  "%this.getGlobalTileMap().delete(); }");
  }
  // Takes things down in the reverse order: the scene objects go while the resource manager and
  // the test's clock are still there, and the directory is removed last.
  void TearDown() override {
    // The default scene is a global, so it is cleared before the scene it may point to is deleted.
    c2dSceneGraph::setDefaultSceneGraph(nullptr);
    Sim::shutdown();
    ResManager::destroy();
    ITickable::setTickState(mSaved);
    SimTest::TearDown();
    corvex::test::removeTree(mDir);
  }
  template <typename T>
  T* own() {
    T* object = make<T>();
    Sim::getRootGroup()->addObject(object);
    return object;
  }
  template <typename T = c2dSceneObject>
  T* inScene(c2dSceneGraph* scene, const Point2F& at = Point2F(0, 0)) {
    T* object = own<T>();
    // The object joins the scene at its default place and is moved after that; the forced spatial
    // update makes its bounds and link points match the new position without waiting for a tick.
    scene->addToScene(object, true);
    object->setPosition(at);
    object->updateSpatialConfig(true);
    return object;
  }
  // Whole ticks only, 16 ms each, so no part of a tick is left over between calls.
  void ticks(U32 n) { ITickable::advanceTime(n * ITickable::TickMs); }
  std::string path(const char* name) const { return mDir + "/" + name; }
  // The record chain of an object under a fresh key.
  static std::string record(c2dSceneObject* object) {
    // A fresh key is needed, because under a key already used the object would write nothing. The
    // fixed reference id 1 lets the records of two objects be compared byte by byte.
    std::string buffer(4096, '\0');
    MemStream stream(U32(buffer.size()), buffer.data());
    // A non-fatal check, since the fatal ones return without a value and this function must return
    // a string.
    EXPECT_TRUE(object->saveStream(stream, c2dSceneGraph::raiseSaveKey(), 1));
    return buffer.substr(0, stream.getPosition());
  }

  ITickable::TickState mState;
  ITickable::TickState* mSaved = nullptr;
  std::string mDir;
  std::optional<corvex::test::MainDirScope> mMainDir;
};

//-----------------------------------------------------------------------------
// The record frame

TEST_F(C2DRecords, OneSaveKeyWritesOnceAndChainsDerivedRecords) {
  auto* scene = own<c2dSceneGraph>();
  auto* kind = inScene<c2dRecordTestKind>(scene);
  kind->mValue = 0xABCD;
  std::string buffer(4096, '\0');
  MemStream stream(U32(buffer.size()), buffer.data());
  const U32 key = c2dSceneGraph::raiseSaveKey();
  ASSERT_TRUE(kind->saveStream(stream, key, 7));
  const U32 once = stream.getPosition();
  // The second save succeeds without output: an object met twice in one save is in the file only
  // once.
  ASSERT_TRUE(kind->saveStream(stream, key, 7));
  EXPECT_EQ(stream.getPosition(), once);  // the same key writes nothing
  ASSERT_TRUE(kind->saveStream(stream, c2dSceneGraph::raiseSaveKey(), 7));
  // A new key makes the object write again, and the record has the same length as before.
  EXPECT_EQ(stream.getPosition(), 2 * once);

  // Reference id, "2DSO", 12, ..., then "2DRK", 1 and the value.
  const std::string bytes = buffer.substr(0, once);
  // The first four bytes are the reference id, with its low byte first, so bytes[0] is 7 and the
  // tag begins at offset 4.
  EXPECT_EQ(bytes.substr(4, 4), "2DSO");
  EXPECT_EQ(bytes[0], 7);
  // The kind's record ends the chain and takes 12 bytes: four for the tag, four for the version
  // and four for the value.
  EXPECT_EQ(bytes.substr(once - 12, 4), "2DRK");
  EXPECT_EQ(kind->getReferenceId(), 7u);

  // A parent record that cannot be written fails the child's.
  char small[20];
  MemStream tooSmall(sizeof small, small);
  EXPECT_FALSE(kind->saveStream(tooSmall, c2dSceneGraph::raiseSaveKey(), 1));
  EXPECT_EQ(linesWith("Kest :: Cannot save parents stream. Child stream will fail").size(), 1u);

  // Read back into another of the kind.
  auto* other = inScene<c2dRecordTestKind>(scene);
  // The stream holds two equal records one after the other; the load reads the first and stops at
  // its end.
  stream.setPosition(0);
  c2dLoadedObjects none;
  ASSERT_TRUE(other->loadStream(stream, scene, none, true));
  EXPECT_EQ(other->mValue, 0xABCDu);
}

TEST_F(C2DRecords, VersionsHeadersAndOldBodies) {
  auto* scene = own<c2dSceneGraph>();
  auto* source = inScene(scene);
  std::string bytes = record(source);
  auto* target = inScene(scene, Point2F(3, 3));
  c2dLoadedObjects none;

  std::string wrong = bytes;
  // Offset 7 is the last letter of the tag "2DSO".
  wrong[7] = 'X';
  MemStream badId(U32(wrong.size()), wrong.data(), true, false);
  EXPECT_FALSE(target->loadStream(badId, scene, none, true));
  EXPECT_EQ(linesWith("c2dSceneObject::loadStream() - Invalid Stream Header ID!").size(), 1u);
  // The header is checked before a field is set, so the target keeps its place at (3, 3).
  EXPECT_EQ(target->getPhysics().getPosition(), Point2F(3, 3));  // nothing applied

  std::string v13 = bytes;
  // Offset 8 is the low byte of the version; 13 is one above the 12 that is written now.
  v13[8] = 13;
  MemStream badVersion(U32(v13.size()), v13.data(), true, false);
  EXPECT_FALSE(target->loadStream(badVersion, scene, none, true));
  EXPECT_EQ(linesWith("c2dSceneObject::loadStream() - Could not find handler for Version 13!").size(), 1u);

  // The cuts fall inside the reference id, right after the version with no body at all, in the
  // middle of the body, and one byte before the end.
  for (U32 cut : {3u, 12u, 50u, U32(bytes.size() - 1)}) {
    MemStream shortStream(cut, bytes.data(), true, false);
    EXPECT_FALSE(target->loadStream(shortStream, scene, none, true)) << cut;
  }

  // Version 8: no paused (2), sort point (10..17), uses physics (55) or
  // mouse events (99); they keep their values.
  std::string body = bytes.substr(12);
  // The length 4 is given because the version bytes contain zeros, at which a plain C string would
  // end. The pieces keep bytes 0-1, 3-9, 18-54, 56-98 and 100 on, which leaves out exactly the
  // newer fields.
  std::string v8 = bytes.substr(0, 8) + std::string("\x08\0\0\0", 4) + body.substr(0, 2) + body.substr(3, 7) +
                   body.substr(18, 37) + body.substr(56, 43) + body.substr(100);
  // These values differ from the source's, so they can survive only if the load leaves the fields
  // alone.
  target->setPaused(true);
  target->setSortPoint(Point2F(4, 5));
  target->setUsesPhysics(true);
  target->setUseMouseEvents(true);
  // The message about the old version comes only with this preference on; it is turned off again
  // at the end of the test.
  Con::setBoolVariable("$pref::C2D::warnFileDeprecated", true);
  MemStream old(U32(v8.size()), v8.data(), true, false);
  ASSERT_TRUE(target->loadStream(old, scene, none, true));
  EXPECT_EQ(linesWith("c2dSceneObject::loadStream() - Loading Deprecated Version 8! (Save as higher version!)").size(),
            1u);
  EXPECT_TRUE(target->getPaused());
  EXPECT_EQ(target->getSortPoint(), Point2F(4, 5));
  EXPECT_TRUE(target->getUsesPhysics());
  EXPECT_TRUE(target->getUseMouseEvents());
  // The fields that version 8 does have were applied: the source's position replaced (3, 3).
  EXPECT_EQ(target->getPhysics().getPosition(), Point2F(0, 0));
  Con::setBoolVariable("$pref::C2D::warnFileDeprecated", false);
}

//-----------------------------------------------------------------------------
// Copies

TEST_F(C2DRecords, SaveCopyThenLoadCopyRestoresTheWholeBody) {
  auto* scene = own<c2dSceneGraph>();
  auto* source = inScene(scene, Point2F(12, -4));
  // Nearly every saved field gets a value unlike a new object's, so one that was left out or read
  // into the wrong place would show in the comparison.
  source->setRotation(33);
  source->setSize(Point2F(6, 3));
  source->setLayer(9);
  source->setGraphGroup(4);
  source->setFlip(true, true);
  source->setPaused(true);
  source->setVisible(false);
  source->setSortPoint(Point2F(0.5f, -0.5f));
  source->setMountRotation(20);
  source->setAutoMountRotation(12);
  source->setUsesPhysics(true);
  source->setCollisionActive(true, true);
  source->setCollisionPhysics(false, true);
  source->setCollisionMasks(0x0F, 0xF0);
  source->setCollisionCallback(true);
  source->setCollisionSuppress(true);
  source->setBlending(false, 1, 0);
  source->setBlendColour(ColorF(0.1f, 0.2f, 0.3f, 0.4f));
  source->setUseMouseEvents(true);
  source->setLinearVelocity(Point2F(1, 2));
  source->setLifetime(9);
  source->setWorldLimit(c2dSceneObject::WORLD_LIMIT_CLAMP, Point2F(-20, -20), Point2F(20, 20), true);
  ASSERT_TRUE(source->saveCopy(path("copies/one.copy").c_str()));

  auto* target = inScene(scene);
  ASSERT_TRUE(target->loadCopy(path("copies/one.copy").c_str()));
  // Equal records but for the reference id, and the serial, which a copy keeps.
  std::string a = record(source), b = record(target);
  ASSERT_EQ(a.size(), b.size());
  // The serial is at offset 95 of the body, after the 12 header bytes. The two comparisons skip
  // its four bytes, 107 to 110.
  const size_t serial = 12 + 95;
  EXPECT_EQ(a.substr(0, serial), b.substr(0, serial));
  EXPECT_EQ(a.substr(serial + 4), b.substr(serial + 4));
  EXPECT_NE(source->getSerial(), target->getSerial());

  // Each failing call has its own message, and an object outside a scene can neither save nor load
  // a copy.
  EXPECT_FALSE(target->loadCopy(path("copies/missing.copy").c_str()));
  EXPECT_EQ(linesWith("c2dSceneObject::loadCopy() - Could not Open File").size(), 1u);
  auto* loose = own<c2dSceneObject>();
  EXPECT_FALSE(loose->saveCopy(path("x.copy").c_str()));
  EXPECT_EQ(linesWith("c2dSceneObject::saveCopy() - Cannot Save a Copy; not in a scene!").size(), 1u);
  EXPECT_FALSE(loose->loadCopy(path("copies/one.copy").c_str()));
  EXPECT_EQ(linesWith("c2dSceneObject::loadCopy() - Cannot Load a copy; not in a scene!").size(), 1u);

  // A damaged copy fails and reports it; its stream is closed all the same.
  std::string damaged = a.substr(0, 40);
  corvex::test::writeFile(path("copies/bad.copy"), damaged);
  EXPECT_FALSE(target->loadCopy(path("copies/bad.copy").c_str()));
  EXPECT_EQ(linesWith("c2dSceneObject::loadCopy() - Error Loading Copy!").size(), 1u);
}

TEST_F(C2DRecords, ClonesAndCopies) {
  auto* scene = own<c2dSceneGraph>();
  auto* parent = inScene(scene);
  auto* child = inScene(scene, Point2F(2, 2));
  // The result is the id of the link point used, 1 for the first one made on the parent.
  ASSERT_EQ(child->mount(parent, Point2F(1, 1), 0, true, true, true, true), 1);
  child->setLayer(6);

  // The clone is made through the object's record. A mount in a record is resolved against the
  // objects loaded with it, and the parent is not among them here.
  c2dSceneObject* clone = child->clone(false);
  ASSERT_NE(clone, nullptr);
  // Gives the clone an owner, as own() does for the other objects.
  Sim::getRootGroup()->addObject(clone);
  EXPECT_FALSE(clone->getIsMounted());  // the parent is not in the copy's list
  EXPECT_EQ(clone->getLayer(), 6);
  EXPECT_EQ(clone->getSceneGraph(), scene);
  EXPECT_NE(clone->getSerial(), child->getSerial());

  auto* kind = inScene<c2dRecordTestKind>(scene);
  // The classes must be the same, not just related: the plain object's record has no part for the
  // derived kind. The message names the source class first.
  EXPECT_FALSE(kind->copy(child, false));
  EXPECT_EQ(linesWith("c2dSceneObject::copy() - Cannot Copy; Objects are not the same type! "
                      "(c2dSceneObject)->(c2dRecordTestKind)")
                .size(),
            1u);
  auto* loose = own<c2dSceneObject>();
  // The source is read through its saved record, which an object outside a scene cannot write;
  // copy and clone both fail for that reason.
  EXPECT_FALSE(clone->copy(loose, false));
  EXPECT_EQ(linesWith("c2dSceneObject::copy() - Cannot Copy Source Object").size(), 1u);
  EXPECT_EQ(loose->clone(false), nullptr);
  EXPECT_EQ(linesWith("c2dSceneObject::clone() - Cannot Clone Object").size(), 1u);

  // A copy into an object of another scene moves it to the source's.
  auto* otherScene = own<c2dSceneGraph>();
  auto* far = inScene(otherScene);
  ASSERT_TRUE(far->copy(child, false));
  EXPECT_EQ(far->getSceneGraph(), scene);
  EXPECT_EQ(far->getLayer(), 6);
}

//-----------------------------------------------------------------------------
// Scene files

TEST_F(C2DRecords, AFailingWriterLeavesTheOldFile) {
  auto* scene = own<c2dSceneGraph>();
  inScene(scene);
  auto* kind = inScene<c2dRecordTestKind>(scene);
  const std::string file = path("scenes/world.scene");
  ASSERT_TRUE(scene->saveScene(file.c_str()));
  const std::string before = corvex::test::readFile(file);
  // The header alone is 40 bytes, so a longer file has objects in it.
  ASSERT_GT(before.size(), 40u);

  // The scene now differs from the file on disk, so a save that had replaced the file could not
  // compare equal.
  inScene(scene, Point2F(50, 50));
  kind->mFailWrite = true;
  EXPECT_FALSE(scene->saveScene(file.c_str()));
  EXPECT_EQ(linesWith("c2dSceneGraph::saveScene() - Could not Write Object Class 'c2dRecordTestKind'").size(), 1u);
  EXPECT_EQ(corvex::test::readFile(file), before);
  // The folder holds only the old file: the failed save left no half-written one behind.
  for (const auto& entry : std::filesystem::directory_iterator(path("scenes")))
    EXPECT_EQ(entry.path().filename().string(), "world.scene");

  // The old file still loads, with the kind's own record.
  auto* fresh = own<c2dSceneGraph>();
  ASSERT_TRUE(fresh->loadScene(file.c_str()));
  // Two objects, not three: the one added after the good save is not in this file.
  EXPECT_EQ(fresh->getSceneObjectCount(), 2u);
  EXPECT_NE(dynamic_cast<c2dRecordTestKind*>(fresh->getSceneObject(1)), nullptr);
}

TEST_F(C2DRecords, FilesNamingOtherClassesCreateNothing) {
  auto* scene = own<c2dSceneGraph>();
  auto* a = inScene(scene);
  const std::string file = path("one.scene");
  ASSERT_TRUE(scene->saveScene(file.c_str()));
  const std::string good = corvex::test::readFile(file);
  // Header (40 bytes), then the class name "c2dSceneObject".
  for (const char* name : {"FileObject", "SimGroup", "GuiControl", "NoSuchClass", "c2dSceneGraph"}) {
    // A name is stored as one length byte and its letters. The new one takes the place of 1 + 14
    // bytes, the length byte and "c2dSceneObject", and the rest of the file stays as it was.
    std::string bad = good.substr(0, 40) + char(strlen(name)) + name + good.substr(40 + 1 + 14);
    auto* target = own<c2dSceneGraph>();
    inScene(target);
    // Read after the target scene and its object exist, so that a later change could come only
    // from the load.
    const S32 nextId = S32(Sim::getNextObjectId());
    MemStream in(U32(bad.size()), bad.data(), true, false);
    c2dLoadedObjects loaded;
    EXPECT_FALSE(target->loadStream(in, target, loaded, 0)) << name;
    EXPECT_EQ(linesWith(std::string("c2dSceneGraph::loadScene() - Could not create Classname '") + name +
                        "' for Scene-Load.")
                  .size(),
              1u);
    // The object the scene had before is gone too: a failed load leaves the scene empty and does
    // not bring back the old content.
    EXPECT_EQ(target->getSceneObjectCount(), 0u);
    EXPECT_EQ(S32(Sim::getNextObjectId()), nextId) << name;  // nothing registered
  }
  (void)a;
}

TEST_F(C2DRecords, CallbacksDeletingDuringALoadEndIt) {
  auto* scene = own<c2dSceneGraph>();
  inScene(scene);
  inScene(scene);
  const std::string file = path("two.scene");
  ASSERT_TRUE(scene->saveScene(file.c_str()));

  // A loaded object deletes itself, or its scene, in "onAddToScene", which
  // runs before its record is read.
  Con::evaluate("new c2dSceneGraph(Target);");
  // The two switches let one function serve both cases. They are off while it is defined and are
  // set back to false after each load.
  Con::evaluate("function c2dSceneObject::onAddToScene(%this, %scene) { if ($killObjects) %this.delete(); "
                "if ($killScene) %scene.delete(); }");
  auto* target = dynamic_cast<c2dSceneGraph*>(Sim::findObject("Target"));
  ASSERT_NE(target, nullptr);
  Con::setBoolVariable("$killObjects", true);
  EXPECT_FALSE(target->loadScene(file.c_str()));
  // One message, though the file has two objects: the load ends at the first that is deleted under
  // it.
  EXPECT_EQ(linesWith("c2dSceneGraph::loadScene() - Could not read object-class 'c2dSceneObject' for Scene-Load.")
                .size(),
            1u);
  EXPECT_EQ(target->getSceneObjectCount(), 0u);
  Con::setBoolVariable("$killObjects", false);

  Con::setBoolVariable("$killScene", true);
  // The scene is deleted while its own loadScene is running, so the pointer is dead when the call
  // returns. From here the test uses only the id.
  const SimObjectId id = target->getId();
  EXPECT_FALSE(target->loadScene(file.c_str()));
  EXPECT_EQ(Sim::findObject(id), nullptr);
  Con::setBoolVariable("$killScene", false);
}

TEST_F(C2DRecords, SceneFilesKeepSerialsMountsAndSkipChildren) {
  auto* scene = own<c2dSceneGraph>();
  auto* parent = inScene(scene, Point2F(10, 0));
  auto* plain = inScene(scene, Point2F(-10, 0));
  auto* child = inScene(scene);
  auto* layer = inScene(scene);
  // An object marked as a child is left to its owner, so the scene does not write it.
  layer->setChild(true);
  ASSERT_EQ(child->mount(parent, Point2F(1, 0), 0, true, true, true, true), 1);
  auto* doomed = inScene(scene);
  doomed->safeDelete();  // queued: gone before the save
  const std::string file = path("mount.scene");
  ASSERT_TRUE(scene->saveScene(file.c_str()));

  auto* fresh = own<c2dSceneGraph>();
  inScene(fresh);  // replaced by the load
  ASSERT_TRUE(fresh->loadScene(file.c_str()));
  // Five objects were made; the child-marked one and the one queued for deletion are missing from
  // the file.
  ASSERT_EQ(fresh->getSceneObjectCount(), 3u);
  c2dSceneObject* p = fresh->getSceneObject(0);
  // The mounted object was made third but comes right after its parent, ahead of the plain one.
  // The serials below show which is which.
  c2dSceneObject* c = fresh->getSceneObject(1);
  c2dSceneObject* q = fresh->getSceneObject(2);
  EXPECT_EQ(p->getSerial(), parent->getSerial());
  EXPECT_EQ(q->getSerial(), plain->getSerial());
  EXPECT_EQ(c->getSerial(), child->getSerial());
  ASSERT_TRUE(c->getIsMounted());
  EXPECT_EQ(c->getMountParent(), p);
  // Two ticks move the parent by 2. The mount at (1, 0) on a parent of half width 5 keeps the
  // child 5 to its right, so the loaded mount is a working one.
  p->setLinearVelocity(Point2F(62.5f, 0));
  ticks(2);
  EXPECT_NEAR(c->getPhysics().getPosition().x, p->getPhysics().getPosition().x + 5.0f, 1e-4f);
  EXPECT_FALSE(fresh->getLoading());

  // Damaged: the scene ends up empty.
  std::string bytes = corvex::test::readFile(file);
  // Three missing bytes at the end are enough to fail the load, and the objects read before that
  // point are removed again.
  corvex::test::writeFile(path("cut.scene"), bytes.substr(0, bytes.size() - 3));
  EXPECT_FALSE(fresh->loadScene(path("cut.scene").c_str()));
  EXPECT_EQ(fresh->getSceneObjectCount(), 0u);
  EXPECT_FALSE(fresh->loadScene(path("none.scene").c_str()));
  EXPECT_EQ(linesWith("c2dSceneGraph::loadScene() - Could not Open File").size(), 1u);
  // A bin count no container takes is refused.
  std::string bins = bytes;
  // The count is stored low byte first at offset 12, so these bytes make 0x40000000, over a
  // thousand million bins.
  bins[12] = bins[13] = bins[14] = 0;
  bins[15] = 0x40;
  corvex::test::writeFile(path("bins.scene"), bins);
  EXPECT_FALSE(fresh->loadScene(path("bins.scene").c_str()));
  EXPECT_EQ(fresh->getSceneObjectCount(), 0u);
}

//-----------------------------------------------------------------------------
// Mounts and link points

TEST_F(C2DRecords, LinkPointsShareAndReuseIds) {
  auto* scene = own<c2dSceneGraph>();
  auto* o = inScene(scene);
  EXPECT_EQ(o->addLinkPoint(Point2F(0.5f, 0.5f)), 1);
  // The point is taken as the same one, so its reference count rises to 2 and it needs two
  // removals.
  EXPECT_EQ(o->addLinkPoint(Point2F(0.50005f, 0.5f)), 1);  // within 0.0001
  o->removeMountNode(1);
  EXPECT_NE(o->findLinkPoint(1), nullptr);
  o->removeMountNode(1);
  EXPECT_EQ(o->findLinkPoint(1), nullptr);
  // Removing a node that is not there only warns.
  o->removeMountNode(1);
  EXPECT_EQ(linesWith("c2dSceneObject::removeMountNode() - Couldn't find mount-ID (1)").size(), 1u);

  // The freed id 1 is given out again.
  EXPECT_EQ(o->addLinkPoint(Point2F(0, 1)), 1);
  EXPECT_EQ(o->addLinkPoint(Point2F(0, 2)), 2);
  EXPECT_EQ(o->addLinkPoint(Point2F(0, 3)), 3);
  o->removeMountNode(2);
  // The lowest free id is used, 2 and not 4, but the point itself goes to the end of the list,
  // hence the order 1 3 2.
  EXPECT_EQ(o->addLinkPoint(Point2F(0, 4)), 2);
  EXPECT_STREQ(o->getAllLinkpointIDs(), "1 3 2 ");

  // World positions turn with rotation and mount rotation and mirror with the flips.
  o->removeAllLinkPoints();
  EXPECT_STREQ(o->getAllLinkpointIDs(), "");
  const S32 id = o->addLinkPoint(Point2F(1, 0));
  o->setRotation(60);
  o->setMountRotation(30);
  o->setFlip(true, false);
  // World positions are worked out in the spatial update, so without this call they would still be
  // those from before the turn.
  o->updateSpatialConfig(true);
  // The object is 10 wide, so (1, 0) is 5 to the right. The flip makes it (-5, 0), and the two
  // rotations add up to 60 + 30 = 90 degrees, which turns it to (0, -5).
  const Point2F w = o->findLinkPoint(id)->worldPosition;
  EXPECT_NEAR(w.x, 0.0f, 1e-4f);
  EXPECT_NEAR(w.y, -5.0f, 1e-4f);
}

// A single follower case. The parent stands at the origin and the link point is (1, 0), so the
// target is (5, 0); a force of zero means a rigid mount.
struct MountCase {
  const char* name;
  F32 force;
  Point2F start;
  U32 ticks;
  Point2F expected;
};

TEST_F(C2DRecords, FollowersRigidAndPulled) {
  // A pull moves the child by force x distance x tick time: 2 x 10 x 0.016 = 0.32, from -5 to
  // -4.68. With force 100 this would be 16, more than the 10 that are left, so the step ends at
  // the target.
  const MountCase cases[] = {
      {"rigid snaps every tick", 0.0f, Point2F(-20, 7), 1, Point2F(5, 0)},
      {"force 2 from 10 away moves 0.32", 2.0f, Point2F(-5, 0), 1, Point2F(-4.68f, 0)},
      {"a close pull ends on the target", 2.0f, Point2F(4.99999f, 0), 1, Point2F(5, 0)},
      {"a strong pull does not overshoot", 100.0f, Point2F(-5, 0), 1, Point2F(5, 0)},
  };
  for (const MountCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* scene = own<c2dSceneGraph>();
    auto* parent = inScene(scene);
    auto* child = inScene(scene, c.start);
    ASSERT_EQ(child->mount(parent, Point2F(1, 0), c.force, false, false, true, true), 1);
    EXPECT_EQ(child->getPhysics().getPosition(), c.start);  // no snap
    ticks(c.ticks);
    EXPECT_NEAR(child->getPhysics().getPosition().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(child->getPhysics().getPosition().y, c.expected.y, 1e-4f);
    // Deletes the scene with its two objects, so the next case starts with nothing left over from
    // this one.
    scene->deleteObject();
  }
}

TEST_F(C2DRecords, MountRulesAndMessages) {
  auto* scene = own<c2dSceneGraph>();
  auto* a = inScene(scene);
  auto* b = inScene(scene);
  auto* other = inScene(own<c2dSceneGraph>());
  auto* loose = own<c2dSceneObject>();

  // A refused mount returns -1 and says why; the checks go through the reasons one at a time.
  EXPECT_EQ(a->mount(nullptr, Point2F(0, 0), 0, true, false, true, true), -1);
  EXPECT_EQ(linesWith("c2dSceneObject::mount() - invalid object pointer provided!").size(), 1u);
  // Node 9 was not made on the target, and this form of the call does not create one.
  EXPECT_EQ(a->mountToLinkpoint(b, 9, 0, true, false, true, true), -1);
  EXPECT_EQ(linesWith("c2dSceneObject::mount() - '9' is not in a valid mount node!").size(), 1u);
  EXPECT_EQ(a->mount(a, Point2F(0, 0), 0, true, false, true, true), -1);
  EXPECT_EQ(linesWith("Cannot mount to myself!").size(), 1u);
  EXPECT_EQ(a->mount(other, Point2F(0, 0), 0, true, false, true, true), -1);
  EXPECT_EQ(linesWith("is not in the same SceneGraph!").size(), 1u);
  EXPECT_EQ(loose->mount(a, Point2F(0, 0), 0, true, false, true, true), -1);
  EXPECT_EQ(linesWith("is not in a SceneGraph!").size(), 1u);
  // Several calls named a or gave it as the target, and none of them made a point on it.
  EXPECT_TRUE(a->getLinkPoints().empty());  // refusals leave no link point
  EXPECT_FALSE(loose->dismount());

  // A refused cycle leaves the object unmounted.
  ASSERT_EQ(a->mount(b, Point2F(0, 0), 0, true, false, true, true), 1);
  // a already follows b, so a mount the other way would leave the two waiting for each other's
  // position.
  EXPECT_EQ(b->mount(a, Point2F(0, 0), 0, true, false, true, true), -1);
  EXPECT_EQ(linesWith("Cannot mount to object that's mounted to me!").size(), 1u);
  EXPECT_FALSE(b->getIsMounted());

  // A created link point keeps a reference of its own; a reused one goes back.
  EXPECT_EQ(b->findLinkPoint(1)->references, 2);
  auto* c = inScene(scene);
  const S32 shared = b->addLinkPoint(Point2F(0.5f, 0));
  // The offset matches the point just made, so the mount uses it and returns its id. Its
  // references go from 1 to 2, and back to 1 on dismount.
  ASSERT_EQ(c->mount(b, Point2F(0.5f, 0), 0, true, false, true, true), shared);
  EXPECT_EQ(b->findLinkPoint(shared)->references, 2);
  EXPECT_TRUE(c->dismount());
  EXPECT_EQ(b->findLinkPoint(shared)->references, 1);
  // A second dismount has nothing to undo and reports false.
  EXPECT_FALSE(c->dismount());

  // Mounting on a parent that uses physics sets "UsesPhysics".
  b->setUsesPhysics(true);
  ASSERT_NE(c->mount(b, Point2F(0, 1), 0, true, false, true, true), -1);
  EXPECT_TRUE(c->getUsesPhysics());
  Vector<c2dSceneObject*> children;
  b->getMountedChildren(children);
  // a is still mounted on b, and c is mounted again.
  EXPECT_EQ(children.size(), 2u);
}

TEST_F(C2DRecords, TickOrderRotationAndRigidChildren) {
  auto* scene = own<c2dSceneGraph>();
  auto* child = inScene<Probe>(scene);  // added first
  auto* parent = inScene(scene);
  ASSERT_EQ(child->mount(parent, Point2F(1, 0), 0, true, true, true, true), 1);
  // The child was added first, but the mount puts it behind its parent. Ticked in that order, it
  // follows the position the parent has reached in the same tick.
  EXPECT_EQ(scene->getSceneObject(0), parent);
  EXPECT_EQ(scene->getSceneObject(1), child);

  // A rigid child never responds physically and its own motion is dropped.
  EXPECT_FALSE(child->respondsPhysicallyNow(true));
  child->setLinearVelocity(Point2F(100, 100));
  child->setConstantForce(Point2F(0, 500));

  // A quarter turn a second swings the child at (1, 0) round its parent.
  parent->setAutoMountRotation(90);
  // 125 x 16 ms = 2 s, and at 90 degrees a second that is half a turn: the child goes from (5, 0)
  // to (-5, 0). The tolerance allows for rounding over so many steps.
  ticks(125);  // two seconds
  EXPECT_NEAR(child->getPhysics().getPosition().x, -5.0f, 1e-2f);
  EXPECT_NEAR(child->getPhysics().getPosition().y, 0.0f, 1e-2f);
  // The child turns with its parent. Adding 360 before the remainder makes -180 and 180 the same
  // angle.
  EXPECT_NEAR(std::fmod(child->getPhysics().getRotation() + 360.0f, 360.0f), 180.0f, 0.1f);

  // Inherited attributes follow the parent.
  parent->setVisible(false);
  parent->setFlip(true, false);
  // The attributes are passed on during the tick, not at the moment they are set on the parent.
  ticks(1);
  EXPECT_FALSE(child->getVisible());
  EXPECT_TRUE(child->getFlipX());
}

TEST_F(C2DRecords, ParentRemovalAndVanishingLinkPoints) {
  auto* scene = own<c2dSceneGraph>();
  auto* parent = inScene(scene);
  auto* owned = inScene(scene);
  auto* free = inScene(scene);
  ASSERT_NE(owned->mount(parent, Point2F(1, 0), 0, true, true, true, true), -1);
  // The two mounts differ in their offset and in the third flag, which says whether the parent
  // owns the child.
  ASSERT_NE(free->mount(parent, Point2F(-1, 0), 0, true, true, false, true), -1);
  const SimObjectId ownedId = owned->getId();
  // Removing the parent releases both children. The owned one is queued for deletion and goes with
  // the next tick; the other one stays.
  scene->removeFromScene(parent);
  EXPECT_FALSE(owned->getIsMounted());
  EXPECT_FALSE(free->getIsMounted());
  EXPECT_TRUE(owned->getDeletePending());
  ticks(1);
  EXPECT_EQ(Sim::findObject(ownedId), nullptr);  // safe-deleted
  EXPECT_TRUE(free->isProperlyAdded());

  // A link point removed under a mounted child: the child lets go quietly.
  scene->addToScene(parent, true);
  ASSERT_NE(free->mount(parent, Point2F(0, 1), 0, true, true, false, true), -1);
  parent->removeAllLinkPoints();
  // Drops the earlier console lines, so the check for no warning covers only the tick that
  // follows.
  capture.clear();
  // The child finds out in its own update that the link point is gone, and dismounts there.
  ticks(1);
  EXPECT_FALSE(free->getIsMounted());
  EXPECT_TRUE(linesWith("Couldn't find mount-ID").empty());
  ASSERT_NE(free->mount(parent, Point2F(0, 1), 0, true, true, false, true), -1);
  // The parent has no script name, so the field is set through its id.
  Con::evaluate((std::string(parent->getIdString()) + ".LinkPoints = \"0.25 0.25\";").c_str());
  parent->removeMountNode(1);
  ticks(1);
  EXPECT_FALSE(free->getIsMounted());

  // A child deleted after dismounting is no longer listed.
  auto* gone = inScene(scene);
  ASSERT_NE(gone->mount(parent, Point2F(1, 1), 0, true, true, false, true), -1);
  EXPECT_TRUE(gone->dismount());
  // The dismount comes first, so the parent must have dropped its entry by then; otherwise it
  // would be left with a pointer to a deleted object.
  gone->deleteObject();
  Vector<c2dSceneObject*> children;
  parent->getMountedChildren(children);
  EXPECT_TRUE(children.empty());
  scene->removeFromScene(parent);  // notifies only live children
}

}  // namespace c2dSceneObjectRecordTest
