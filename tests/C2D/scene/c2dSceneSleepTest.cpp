// A scene leaves objects it found still out of its ticks until something
// changes them. These cases make the same small scene twice, one that lets
// its objects sleep and one that does not, change an object once it sleeps
// (by every script method registered for its class and the classes above
// it, by every field, by the C++ calls the game makes), and require the two
// scenes to agree bit for bit after every following tick and frame. The
// methods and fields come from the console's registry, so one added later
// is covered without a change here; a change that forgets to wake the
// object shows as a difference.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/sceneSimTest.h"
#include "component/simComponent.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/simManager.h"
#include "core/iTickable.h"

namespace c2dSceneSleepTest {

// A component that turns the object it belongs to a little every tick.
class Turner : public SimComponent {
 public:
  explicit Turner(c2dSceneObject* owner) : mOwner(owner) {}
  void onUpdate() override {
    if (c2dSceneObject* o = mOwner) o->getPhysics().setRotation(o->getPhysics().getRotation() + 3.0f);
  }

 private:
  SimObjectPtr<c2dSceneObject> mOwner;
};

using corvex::test::SceneSimTest;

// The classes whose objects a scene lets sleep (every other class takes
// the full tick passes, so nothing of it is ever left out).
const char* const kSleepingKinds[] = {"c2dSceneObject", "c2dStaticSprite", "c2dShapeVector", "c2dChunkedSprite"};

// Methods left out, each for its reason; every other registered method is called.
bool skippedMethod(const std::string& name) {
  // Pure getters: they answer and change nothing.
  if (name.rfind("get", 0) == 0) return true;
  // Writes a file and changes no object (loadCopy is called, on a file
  // saved by the test itself).
  if (name == "saveCopy") return true;
  return false;
}

std::string hexOf(F32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", std::bit_cast<U32>(v));
  return text;
}
std::string hexOf(const Point2F& p) { return hexOf(p.x) + "," + hexOf(p.y); }
std::string hexOf(const RectF& r) { return hexOf(r.point) + "," + hexOf(r.extent); }

class C2DSceneSleep : public SceneSimTest {
 protected:
  void SetUp() override {
    SceneSimTest::SetUp();
    // What the tick raises on an object shows in its side's log.
    Con::evaluate(
        "function sleepLog(%o, %what) { $sleepLog[%o.side] = $sleepLog[%o.side] @ %o.role @ \":\" @ %what @ \";\"; }"
        "function c2dSceneObject::onUpdate(%this) { sleepLog(%this, \"update\"); }"
        "function c2dSceneObject::onWorldLimit(%this, %mode, %side) { sleepLog(%this, \"limit \" @ %side); }"
        "function c2dSceneObject::onPositionTarget(%this) { sleepLog(%this, \"at\"); }"
        "function c2dSceneObject::onRotationTarget(%this) { sleepLog(%this, \"turned\"); }"
        "function c2dSceneObject::onTimer(%this) { sleepLog(%this, \"timer\"); }"
        "function c2dSceneObject::onCollision(%this, %dst) { sleepLog(%this, \"hit \" @ %dst.role); }");
  }
  // One pair of scenes: {P} is "A<n>_" (sleeping) or "B<n>_" (not). T is the
  // object under test, of kind {K}; Q a still partner (mount parent,
  // collision target, source of copies); M keeps moving far off, so every
  // tick has full steps.
  void build(const std::string& kind) {
    ++mTrial;
    for (const char* side : {"A", "B"}) {
      const std::string p = side + std::to_string(mTrial) + "_";
      Con::evaluate(fill("new c2dSceneGraph({P}S);"
                         "new {K}({P}T) { scenegraph = {P}S; Size = \"4 4\"; Position = \"10 0\"; role = T; side = {Y}; };"
                         "new c2dSceneObject({P}Q) { scenegraph = {P}S; Size = \"4 4\"; Position = \"30 0\"; role = Q; side = {Y}; };"
                         "new c2dSceneObject({P}M) { scenegraph = {P}S; Size = \"2 2\"; Position = \"-300 -300\"; role = M; side = {Y}; };"
                         "{P}M.setLinearVelocity(\"-5 0\");",
                         p, kind, side)
                        .c_str());
      Con::setVariable((std::string("$sleepLog") + side).c_str(), "");
    }
    scene("B")->setSleepingEnabled(false);
    ITickable::advanceTime(3 * ITickable::TickMs);
  }
  std::string prefix(const char* side) const { return side + std::to_string(mTrial) + "_"; }
  static std::string fill(std::string text, const std::string& p, const std::string& kind = "",
                          const std::string& side = "") {
    const std::pair<std::string, std::string> fills[] = {{"{P}", p}, {"{K}", kind}, {"{Y}", side}};
    for (const auto& [key, value] : fills)
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
  }
  c2dSceneGraph* scene(const char* side) {
    return dynamic_cast<c2dSceneGraph*>(Sim::findObject((prefix(side) + "S").c_str()));
  }
  c2dSceneObject* object(const char* side, const char* name) {
    return dynamic_cast<c2dSceneObject*>(Sim::findObject((prefix(side) + name).c_str()));
  }
  void dropScenes() {
    for (const char* side : {"A", "B"}) Con::evaluate(fill("if (isObject({P}S)) {P}S.delete();", prefix(side)).c_str());
  }

  // Everything the tick, the frame or a save can show of each object of a
  // scene, in ring order, with names and ids of the scene's own objects
  // written as their places in the ring.
  std::vector<std::string> snapshot(const char* side, bool withFields) {
    std::vector<std::string> lines{std::string("log ") + Con::getVariable((std::string("$sleepLog") + side).c_str()),
                                   std::string("camera ") +
                                       Con::evaluate(fill("if (isObject({P}W)) return {P}W.getCurrentCameraPosition();"
                                                          "return \"\";",
                                                          prefix(side))
                                                         .c_str())};
    c2dSceneGraph* s = scene(side);
    if (!s) return {"no scene"};
    std::vector<c2dSceneObject*> objects;
    s->getSceneObjects(objects);
    // Only names: an id is a number like any other in a field's text.
    std::map<std::string, std::string> names;
    if (s->getName()) names[s->getName()] = "#scene";
    std::map<const c2dSceneObject*, std::string> places;
    for (size_t i = 0; i < objects.size(); ++i) {
      places[objects[i]] = "#" + std::to_string(i);
      if (objects[i]->getName()) names[objects[i]->getName()] = "#" + std::to_string(i);
    }
    auto normal = [&](const char* text) {
      std::string out, word;
      auto flush = [&] {
        auto it = names.find(word);
        out += it == names.end() ? word : it->second;
        word.clear();
      };
      for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == ' ' || *c == '\t') {
          flush();
          out += *c;
        } else {
          word += *c;
        }
      }
      flush();
      return out;
    };
    for (c2dSceneObject* o : objects) {
      const c2dPhysics& b = o->getPhysics();
      std::string line = std::string(o->getClassName()) + " p=" + hexOf(b.getPosition()) +
                         " pre=" + hexOf(b.getPreTickPosition()) + " post=" + hexOf(b.getPostTickPosition()) +
                         " render=" + hexOf(b.getRenderTickPosition()) + " r=" + hexOf(b.getRotation()) + "," +
                         hexOf(b.getPreTickRotation()) + "," + hexOf(b.getPostTickRotation()) + "," +
                         hexOf(b.getRenderTickRotation()) + " v=" + hexOf(b.getLinearVelocity()) + "," +
                         hexOf(b.getAngularVelocity()) + " size=" + hexOf(b.getSize()) +
                         " clip=" + hexOf(o->getWorldClipRectangle()) + " bounds=" + hexOf(o->getContainerBounds()) +
                         " binned=" + std::to_string(o->getBinChain() != nullptr) +
                         " integrated=" + std::to_string(o->getIntegrated()) +
                         " mounted=" + (o->getMountParent() ? places[o->getMountParent()] : "none") +
                         " mountRotation=" + hexOf(o->getMountRotation()) +
                         " lifetime=" + hexOf(o->getLifetime());
      for (const c2dSceneObject::LinkPoint& lp : o->getLinkPoints()) line += " link=" + hexOf(lp.worldPosition);
      for (U32 k = 0; k < 4; ++k) line += " corner=" + hexOf(o->getWorldCorners()[k]);
      if (withFields)
        for (const AbstractClassRep::Field& f : o->getFieldList()) {
          if (f.type < 0 || !f.pFieldname) continue;
          line += std::string(" ") + f.pFieldname + "=" + normal(o->getDataField(f.pFieldname, nullptr));
        }
      lines.push_back(line);
    }
    return lines;
  }

  // Applies the change to both sides, then ticks and draws a frame between
  // ticks four times; false (after a failure naming the change) when the
  // scenes part.
  bool compareAfter(const std::string& what, const std::function<void(const char* side)>& change) {
    SCOPED_TRACE(what);
    c2dSceneObject* sleeper = object("A", "T");
    if (!sleeper || !sleeper->getAsleep()) {
      ADD_FAILURE() << "the object under test did not go to sleep";
      return false;
    }
    EXPECT_FALSE(object("B", "T")->getAsleep());
    change("A");
    change("B");
    for (int step = 1; step <= 4; ++step) {
      for (U32 ms : {ITickable::TickMs, ITickable::TickMs / 3}) {
        ITickable::advanceTime(ms);
        const bool last = step == 4 && ms != ITickable::TickMs;
        const std::vector<std::string> a = snapshot("A", last), b = snapshot("B", last);
        if (a == b) continue;
        std::string diff;
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
          const std::string la = i < a.size() ? a[i] : "(none)", lb = i < b.size() ? b[i] : "(none)";
          if (la != lb) {
            diff = "object " + std::to_string(i) + "\n sleeping: " + la + "\n awake:    " + lb;
            break;
          }
        }
        ADD_FAILURE() << what << ": the scenes part at step " << step << " (" << ms << " ms)\n" << diff;
        return false;
      }
    }
    return true;
  }

  // Calls the statement ({P}T, {P}Q, {P}S, {P}M name this side's objects) on
  // a fresh pair of scenes.
  void trial(const std::string& kind, const std::string& statement) {
    build(kind);
    compareAfter(kind + ": " + statement,
                 [&](const char* side) { Con::evaluate(fill(statement, prefix(side)).c_str()); });
    dropScenes();
  }
  void trialCpp(const std::string& kind, const std::string& what, const std::function<void(const char* side)>& change) {
    build(kind);
    compareAfter(kind + ": " + what, change);
    dropScenes();
  }

  void checkMethodsOf(const char* kind);
  void checkFieldsOf(const char* kind);
  void checkShapedCallsOf(const char* kind);

  U32 mTrial = 0;
};

// Plausible argument lists for a method of `minArgs` to `maxArgs` script
// arguments: numbers, pairs, the partner object and names of modes.
std::vector<std::string> argumentLists(S32 minArgs, S32 maxArgs) {
  const std::set<S32> counts{minArgs, std::max(minArgs, std::min(maxArgs, 6))};
  std::vector<std::string> lists;
  for (S32 n : counts) {
    if (n < minArgs) continue;
    for (int pattern = 0; pattern < 6; ++pattern) {
      std::string list;
      for (S32 i = 0; i < n; ++i) {
        static const char* const values[] = {"2", "\"3 -2\"", "0", "{P}Q", "-1", "RIGID"};
        const char* v = values[pattern];
        if ((pattern == 3 || pattern == 5) && i > 0) v = "1";
        list += (i ? ", " : "") + std::string(v);
      }
      lists.push_back(list);
      if (n == 0) break;
    }
  }
  return lists;
}

// Calls that take arguments of a shape the generated lists do not make.
const char* const kShapedCalls[] = {
    "{P}T.setWorldLimit(CLAMP, \"-50 -50\", \"50 50\", true);",
    "{P}T.setWorldLimit(BOUNCE, \"-5 -5\", \"5 5\");",
    "{P}T.mount({P}Q, \"0.5 0\", 0, true);",
    "{P}T.mount({P}Q, \"0 0\", 2, false, true);",
    "{P}Q.mount({P}T, \"0.5 0\", 0, true);",
    "%l = {P}Q.addLinkPoint(\"0.2 0.2\"); {P}T.mountToLinkpoint({P}Q, %l, 0, true);",
    "{P}T.moveTo(\"40 10\", 30, true, false);",
    "{P}T.rotateTo(90, 45, true, false);",
    "{P}T.setPositionTarget(\"40 10\"); {P}T.setLinearVelocity(\"5 0\");",
    "{P}T.setRotationTarget(45); {P}T.setAngularVelocity(10);",
    "{P}T.setCollisionActive(true, true); {P}T.setLinearVelocity(\"600 0\");",
    "{P}T.setCollisionActive(false, true); {P}Q.setCollisionActive(true, true); {P}Q.setLinearVelocity(\"-600 0\");",
    "{P}T.setCollisionActive(false, true); {P}T.setCollisionResponse(BOUNCE); {P}T.setImmovable(false); "
    "{P}Q.setCollisionActive(true, true); {P}Q.setCollisionResponse(RIGID); {P}Q.setLinearVelocity(\"-600 0\");",
    "{P}Q.setPosition(11, 0); {P}Q.setCollisionActive(false, true); {P}T.setCollisionActive(true, false);",
    "{P}Q.setPosition(11, 0); {P}Q.setCollisionActive(false, true); {P}T.CollisionActiveSend = true;",
    "{P}T.setCollisionPolyCustom(3, \"-1 -1\", \"1 -1\", \"0 1\");",
    "{P}T.setCollisionDetection(CIRCLE); {P}T.setCollisionActive(true, true); {P}T.setLinearVelocity(\"600 0\");",
    "{P}T.setLifetime(0.05);",
    "{P}T.setTimerOn(10);",
    "{P}T.copy({P}Q, true);",
    "{P}Q.setLinearVelocity(\"1 2\"); {P}T.copy({P}Q, false);",
    "{P}Q.setAngularVelocity(30); {P}Q.saveCopy(\"~/sleep{P}.cpy\"); {P}T.loadCopy(\"~/sleep{P}.cpy\");",
    "{P}T.clone(true);",
    "{P}S.removeFromScene({P}T); {P}S.addToScene({P}T);",
    "{P}S.removeFromScene({P}T); {P}T.setLinearVelocity(\"3 3\"); {P}S.addToScene({P}T);",
    "{P}S.setConstantForce(\"0 10\", true);",
    "{P}S.setConstantForce(\"0 10\", true); {P}T.setImmovable(true); {P}T.setImmovable(false);",
    "{P}T.setConstantForce(\"0 10\", true);",
    "{P}T.setConstantForcePolar(90, 10);",
    "{P}T.enableUpdateCallback();",
    "{P}T.addLinkPoint(\"0.5 0.5\");",
    "{P}T.setAutoMountRotation(90);",
    "{P}T.setUsesPhysics(true);",
    "{P}T.setAtRest(true); {P}T.setAtRest(false); {P}T.setConstantForce(\"0 5\");",
    "{P}T.safeDelete();",
    "{P}Q.mount({P}T, \"0 0\", 0, true, false, true); {P}T.safeDelete();",
    "new c2dSceneWindow({P}W) { extent = \"64 48\"; }; {P}W.setSceneGraph({P}S); {P}W.mount({P}T, \"0 0\", 0, true);",
    "new c2dSceneWindow({P}W) { extent = \"64 48\"; }; {P}W.setSceneGraph({P}S); {P}W.mount({P}T, \"0 0\", 0, false);",
    "{P}T.setEnabled(false); {P}T.setPosition(1, 1); {P}T.setEnabled(true);",
    "{P}T.setPaused(true); {P}T.setAngularVelocity(20); {P}T.setPaused(false);",
};

// Every method of the class and of every class above it, up to the base,
// with each argument list.
void C2DSceneSleep::checkMethodsOf(const char* kind) {
  build(kind);
  ASSERT_NE(object("A", "T"), nullptr);
  ASSERT_TRUE(object("A", "T")->getAsleep()) << "a still " << kind << " sleeps";
  dropScenes();
  U32 methods = 0;
  for (AbstractClassRep* rep = AbstractClassRep::findClassRep(kind); rep; rep = rep->getParentClass()) {
    Namespace* ns = Namespace::find(StringTable->insert(rep->getClassName()));
    ASSERT_NE(ns, nullptr);
    for (Namespace::Entry* e = ns->mEntryList; e; e = e->mNext) {
      if (e->mNamespace != ns || e->mType < Namespace::Entry::StringCallbackType) continue;
      const std::string name = e->mFunctionName;
      if (skippedMethod(name)) continue;
      ++methods;
      const S32 minArgs = e->mMinArgs > 2 ? e->mMinArgs - 2 : 0;
      const S32 maxArgs = e->mMaxArgs > 0 ? e->mMaxArgs - 2 : minArgs + 4;
      for (const std::string& list : argumentLists(minArgs, maxArgs)) trial(kind, "{P}T." + name + "(" + list + ");");
    }
    if (std::string(rep->getClassName()) == "c2dSceneObject") break;
  }
  EXPECT_GT(methods, 100u);
}

// The calls of a shape of their own (a case apart from the registered
// methods, so that each stays well within a test's time).
void C2DSceneSleep::checkShapedCallsOf(const char* kind) {
  for (const char* call : kShapedCalls) trial(kind, call);
}

TEST_F(C2DSceneSleep, EveryScriptMethodWakesAPlainObject) { checkMethodsOf("c2dSceneObject"); }
TEST_F(C2DSceneSleep, EveryScriptMethodWakesAStaticSprite) { checkMethodsOf("c2dStaticSprite"); }
TEST_F(C2DSceneSleep, EveryScriptMethodWakesAShapeVector) { checkMethodsOf("c2dShapeVector"); }
TEST_F(C2DSceneSleep, EveryScriptMethodWakesAChunkedSprite) { checkMethodsOf("c2dChunkedSprite"); }
TEST_F(C2DSceneSleep, EveryShapedCallWakesAPlainObject) { checkShapedCallsOf("c2dSceneObject"); }
TEST_F(C2DSceneSleep, EveryShapedCallWakesAStaticSprite) { checkShapedCallsOf("c2dStaticSprite"); }
TEST_F(C2DSceneSleep, EveryShapedCallWakesAShapeVector) { checkShapedCallsOf("c2dShapeVector"); }
TEST_F(C2DSceneSleep, EveryShapedCallWakesAChunkedSprite) { checkShapedCallsOf("c2dChunkedSprite"); }

// Every field of the kind, set to each of a few values of different shapes
// (one case a kind, so that each stays well within a test's time).
void C2DSceneSleep::checkFieldsOf(const char* kind) {
  AbstractClassRep* rep = AbstractClassRep::findClassRep(kind);
  ASSERT_NE(rep, nullptr);
  for (const AbstractClassRep::Field& f : rep->getFieldList()) {
    if (f.type < 0 || !f.pFieldname) continue;
    const std::string name = f.pFieldname;
    // Both name objects: moving between scenes is called as a method
    // (removeFromScene, addToScene) and the config block has its own case.
    if (name == "scenegraph" || name == "config") continue;
    for (const char* value : {"2", "3 -2", "0", "1 1 1 1", "-0.5", "RIGID", "CLAMP"})
      trial(kind, "{P}T." + name + " = \"" + value + "\";");
  }
}

TEST_F(C2DSceneSleep, EveryFieldWakesAPlainObject) { checkFieldsOf("c2dSceneObject"); }
TEST_F(C2DSceneSleep, EveryFieldWakesAStaticSprite) { checkFieldsOf("c2dStaticSprite"); }
TEST_F(C2DSceneSleep, EveryFieldWakesAShapeVector) { checkFieldsOf("c2dShapeVector"); }
TEST_F(C2DSceneSleep, EveryFieldWakesAChunkedSprite) { checkFieldsOf("c2dChunkedSprite"); }

// What the engine's own C++ (the kart game's driving and views, the
// scene's collision responses, windows and components) does to scene
// objects, on a sleeping one.
TEST_F(C2DSceneSleep, TheEnginesOwnCallsWakeWhatTheyChange) {
  using Change = std::function<void(const char*)>;
  auto t = [this](const char* side) { return object(side, "T"); };
  const std::pair<const char*, Change> cases[] = {
      {"setPosition", [&](const char* side) { t(side)->setPosition(Point2F(5, 5)); }},
      {"setRotation", [&](const char* side) { t(side)->setRotation(33.0f); }},
      {"setLinearVelocity",
       [&](const char* side) { t(side)->setLinearVelocity(Point2F(7, -3)); }},
      {"setAngularVelocity", [&](const char* side) { t(side)->setAngularVelocity(45.0f); }},
      {"setSize", [&](const char* side) { t(side)->setSize(Point2F(9, 2)); }},
      {"setFlip", [&](const char* side) { t(side)->setFlip(true, false); }},
      {"setLayer", [&](const char* side) { t(side)->setLayer(3); }},
      {"body setPosition",
       [&](const char* side) { t(side)->getPhysics().setPosition(Point2F(-4, 4)); }},
      {"body applyLinearImpulse",
       [&](const char* side) { t(side)->getPhysics().applyLinearImpulse(Point2F(0, 30)); }},
      {"body setAutoRotation",
       [&](const char* side) { t(side)->getPhysics().setAutoRotation(15.0f); }},
      {"body setSpatialDirty",
       [&](const char* side) { t(side)->getPhysics().setSpatialDirty(true); }},
      {"setUpdateCallback", [&](const char* side) { t(side)->setUpdateCallback(true); }},
      {"setLifetime", [&](const char* side) { t(side)->setLifetime(0.02f); }},
      {"setCollisionActiveSend",
       [&](const char* side) {
         t(side)->setCollisionActiveSend(true);
         t(side)->setLinearVelocity(Point2F(600, 0));
       }},
      {"setMountRotation", [&](const char* side) { t(side)->setMountRotation(20.0f); }},
      {"scene setConstantForce",
       [&](const char* side) { scene(side)->setConstantForce(Point2F(0, 20), false); }},
      {"mounted onto a turning parent",
       [&](const char* side) {
         c2dSceneObject* q = object(side, "Q");
         q->setAngularVelocity(90.0f);
         t(side)->mount(q, Point2F(0.5f, 0), 0.0f, true, false, true, true);
       }},
      {"addComponent",
       [&](const char* side) {
         auto* c = new Turner(t(side));
         c->registerObject();
         t(side)->addComponent(c);
       }},
      {"a moving object hits it",
       [&](const char* side) {
         c2dSceneObject* q = object(side, "Q");
         t(side)->setCollisionActive(false, true);
         t(side)->getPhysics().setCollisionResponse(c2dPhysics::RIGID_RESPONSE);
         q->setCollisionActive(true, true);
         q->getPhysics().setCollisionResponse(c2dPhysics::RIGID_RESPONSE);
         q->setLinearVelocity(Point2F(-600, 0));
       }},
  };
  for (const char* kind : kSleepingKinds)
    for (const auto& [what, change] : cases) trialCpp(kind, what, change);
}

// A sleeping object costs its scene nothing until it wakes; one woken
// between ticks is looked at again and sleeps once it is still again.
TEST_F(C2DSceneSleep, StillObjectsSleepAndWakeOnlyWhenChanged) {
  build("c2dStaticSprite");
  c2dSceneObject* t = object("A", "T");
  c2dSceneObject* q = object("A", "Q");
  c2dSceneObject* m = object("A", "M");
  ASSERT_TRUE(t && q && m);
  EXPECT_TRUE(t->getAsleep());
  EXPECT_TRUE(q->getAsleep());
  EXPECT_FALSE(m->getAsleep());
  // Reading it, drawing it and ticking others leave it asleep.
  Con::evaluate(fill("$sleepRead = {P}T.getPosition() @ {P}T.getLinearVelocity() @ {P}T.getSize();", prefix("A")).c_str());
  ITickable::advanceTime(5 * ITickable::TickMs + 7);
  EXPECT_TRUE(t->getAsleep());
  Con::evaluate(fill("{P}T.setLinearVelocity(\"6.25 0\");", prefix("A")).c_str());
  EXPECT_FALSE(t->getAsleep());
  ITickable::advanceTime(ITickable::TickMs);
  EXPECT_FALSE(t->getAsleep());
  Con::evaluate(fill("{P}T.setLinearVelocity(\"0 0\");", prefix("A")).c_str());
  // One tick carries the last move through, the next finds it settled.
  ITickable::advanceTime(2 * ITickable::TickMs);
  EXPECT_TRUE(t->getAsleep());
  EXPECT_FLOAT_EQ(t->getPhysics().getPosition().x, 10.0f + 6.25f * ITickable::TickSec);
  EXPECT_FLOAT_EQ(t->getPhysics().getRenderTickPosition().x, t->getPhysics().getPosition().x);
  // Leaving the scene ends its sleep; a scene that lets nothing sleep wakes all.
  scene("A")->removeFromScene(q);
  EXPECT_FALSE(q->getAsleep());
  scene("A")->setSleepingEnabled(false);
  EXPECT_FALSE(t->getAsleep());
  ITickable::advanceTime(3 * ITickable::TickMs);
  EXPECT_FALSE(t->getAsleep());
  dropScenes();
}

// A sleeper struck by a moving object is pushed as an awake one would be,
// within the ticks the comparisons above look at; setting the scene's force
// it already has wakes nothing.
TEST_F(C2DSceneSleep, AStruckSleeperMovesAndAnUnchangedForceWakesNothing) {
  build("c2dStaticSprite");
  c2dSceneObject* t = object("A", "T");
  c2dSceneObject* q = object("A", "Q");
  ASSERT_TRUE(t && q && t->getAsleep());
  scene("A")->setConstantForce(scene("A")->getConstantForce(), false);
  EXPECT_TRUE(t->getAsleep());
  t->setCollisionActive(false, true);
  t->getPhysics().setCollisionResponse(c2dPhysics::RIGID_RESPONSE);
  ITickable::advanceTime(2 * ITickable::TickMs);
  ASSERT_TRUE(t->getAsleep());
  q->setCollisionActive(true, true);
  q->getPhysics().setCollisionResponse(c2dPhysics::RIGID_RESPONSE);
  q->setLinearVelocity(Point2F(-600, 0));
  ITickable::advanceTime(4 * ITickable::TickMs);
  EXPECT_LT(t->getPhysics().getLinearVelocity().x, 0.0f);
  EXPECT_LT(t->getPhysics().getPosition().x, 10.0f);
  dropScenes();
}

}  // namespace c2dSceneSleepTest
