// Sets and groups: ownership, ordering, deletion order, internal names,
// walks that survive members leaving, and refused additions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "simTestUtil.h"

// Logs its removal and destruction; an optional action runs in onRemove.
class SimTestRecorder : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(SimTestRecorder);
  // Shared by every recorder, so the entries of different objects land in one list in the order
  // they happened. Being static it outlives a test, which is why SetUp empties it.
  static inline std::vector<std::string> log;
  std::function<void(SimTestRecorder*)> onRemoveAction;
  // The entry is written before the action runs, so whatever the action deletes is logged after
  // this object's own "remove" line. The parent's onRemove comes last, so the action still sees an
  // object whose base-class removal has not run.
  void onRemove() override {
    log.push_back("remove " + std::to_string(getId()));
    if (onRemoveAction) onRemoveAction(this);
    Parent::onRemove();
  }
  // The base part is still alive while this body runs, so getId can be called here.
  ~SimTestRecorder() override { log.push_back("destroy " + std::to_string(getId())); }
};
IMPLEMENT_CONOBJECT(SimTestRecorder);

namespace {

using corvex::test::SimTest;

class SimSets : public SimTest {
 protected:
  // The base restarts the simulation first. Clearing the log afterwards also drops anything that
  // restart logs for objects left over from an earlier test.
  void SetUp() override {
    SimTest::SetUp();
    SimTestRecorder::log.clear();
  }
  // Members in list order.
  static std::vector<SimObject*> members(SimSet* set) { return {set->begin(), set->end()}; }
};

// The members are created as a, b, c but added as b, c, a, so list order and id order differ. The
// expected c, b, a therefore shows that ids decide the order. The log also shows two passes: all
// members are removed before the first is destroyed.
TEST_F(SimSets, GroupDeletesMembersHighestIdFirst) {
  SimGroup* group = make<SimGroup>();
  auto* a = make<SimTestRecorder>();
  auto* b = make<SimTestRecorder>();
  auto* c = make<SimTestRecorder>();
  group->addObject(b);
  group->addObject(c);
  group->addObject(a);
  // The ids are copied out now because the three objects no longer exist once the group is
  // deleted.
  std::string ia = std::to_string(a->getId()), ib = std::to_string(b->getId()), ic = std::to_string(c->getId());
  // Holds no ownership: it must turn null when the group deletes b.
  SimObjectPtr<SimObject> watch = b;
  group->deleteObject();
  EXPECT_EQ(SimTestRecorder::log, (std::vector<std::string>{"remove " + ic, "remove " + ib, "remove " + ia,
                                                            "destroy " + ic, "destroy " + ib, "destroy " + ia}));
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(Sim::findObject(U32(std::stoul(ia))), nullptr);
}

// Here low's whole deletion is nested inside high's removal, so both of low's entries fall between
// the two of high. Each entry occurs once, so the group must not go on to remove or destroy low a
// second time.
TEST_F(SimSets, MemberDeletingASiblingDuringGroupRemoval) {
  SimGroup* group = make<SimGroup>();
  auto* low = make<SimTestRecorder>();
  auto* high = make<SimTestRecorder>();
  group->addObject(low);
  group->addObject(high);
  // The highest id goes first and deletes the other one on its way out.
  high->onRemoveAction = [low](SimTestRecorder*) { low->deleteObject(); };
  std::string il = std::to_string(low->getId()), ih = std::to_string(high->getId());
  group->deleteObject();
  EXPECT_EQ(SimTestRecorder::log,
            (std::vector<std::string>{"remove " + ih, "remove " + il, "destroy " + il, "destroy " + ih}));
}

// An object has at most one group, so adding it to a second group takes it out of the first. The
// name lookup of each group has to follow the move.
TEST_F(SimSets, MovingAMemberBetweenGroups) {
  SimGroup* first = make<SimGroup>();
  SimGroup* second = make<SimGroup>();
  SimObject* obj = make("Mover");
  first->addObject(obj);
  // The script method answers with the group's id as text, and with "-1" when there is no group,
  // as checked further down.
  EXPECT_EQ(call(obj, "getGroup"), std::to_string(first->getId()));
  second->addObject(obj);
  EXPECT_EQ(obj->getGroup(), second);
  EXPECT_EQ(first->size(), 0u);
  EXPECT_EQ(first->findObject("Mover"), nullptr);
  EXPECT_EQ(second->findObject("Mover"), obj);
  second->addObject(obj);  // already there: nothing changes
  EXPECT_EQ(second->size(), 1u);
  // Through the persistent field.
  obj->setDataField(StringTable->insert("parentGroup"), nullptr, first->getIdString());
  // Writing a group's id into the field moves the object just as addObject does, including its
  // departure from the old group.
  EXPECT_EQ(obj->getGroup(), first);
  EXPECT_EQ(second->size(), 0u);
  first->removeObject(obj);
  EXPECT_EQ(call(obj, "getGroup"), "-1");
  // The object is in no group by now, so deleting the two groups would not delete it.
  obj->deleteObject();
  first->deleteObject();
  second->deleteObject();
}

TEST_F(SimSets, ReOrderCases) {
  SimSet* set = make<SimSet>();
  SimObject* o[4];
  for (auto*& p : o) p = make();
  SimObject* outsider = make();
  struct Row {
    const char* what;
    int obj, target;  // indexes into o; -1 null target, 9 the outsider
    bool result;
    std::vector<int> order;
  };
  // Each row starts from the order 0, 1, 2, 3. Moving 3 before 1 gives 0, 3, 1, 2, and a null
  // target means the end of the list. Moves that change nothing, such as an object onto itself,
  // still return true; false is kept for an object or target outside the set.
  const Row rows[] = {
      {"before a member", 3, 1, true, {0, 3, 1, 2}},
      {"to the front", 2, 0, true, {2, 0, 1, 3}},
      {"to the back", 0, -1, true, {1, 2, 3, 0}},
      {"last to the back", 3, -1, true, {0, 1, 2, 3}},
      {"onto itself", 1, 1, true, {0, 1, 2, 3}},
      {"target not a member", 1, 9, false, {0, 1, 2, 3}},
      {"object not a member", 9, 0, false, {0, 1, 2, 3}},
  };
  // The markers -1 and 9 must be sorted out before o is indexed, since o has only four elements.
  auto pick = [&](int i) { return i == -1 ? nullptr : i == 9 ? outsider : o[i]; };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Refilling the set for each row keeps one row's reordering from affecting the next.
    set->clear();
    for (auto* p : o) set->addObject(p);
    EXPECT_EQ(set->reOrder(pick(r.obj), pick(r.target)), r.result);
    std::vector<SimObject*> want;
    for (int i : r.order) want.push_back(o[i]);
    EXPECT_EQ(members(set), want);
  }
  // The script forms.
  set->clear();
  for (auto* p : o) set->addObject(p);
  // From 0, 1, 2, 3 the steps give 2, 0, 1, 3, then 2, 1, 3, 0. The outsider changes nothing, and
  // placing 3 before 1 ends with 2, 3, 1, 0.
  call(set, "bringToFront", o[2]->getIdString());
  call(set, "pushToBack", o[0]->getIdString());
  call(set, "bringToFront", outsider->getIdString());
  std::string a = o[3]->getIdString(), b = o[1]->getIdString();
  call(set, "reorderChild", a.c_str(), b.c_str());
  EXPECT_EQ(members(set), (std::vector<SimObject*>{o[2], o[3], o[1], o[0]}));
  for (auto* p : o) p->deleteObject();
  outsider->deleteObject();
  set->deleteObject();
}

TEST_F(SimSets, SetEmptiedWhileWalked) {
  SimSet* set = make<SimSet>();
  // Being listed in a set does not conflict with being owned by a group, so each object is in
  // both. The group is what the second half uses to delete them.
  SimGroup* owner = make<SimGroup>();
  for (int i = 0; i < 5; ++i) {
    SimObject* obj = make();
    set->addObject(obj);
    owner->addObject(obj);
  }
  int visited = 0;
  set->forEach([&](SimObject* obj) {
    ++visited;
    if (visited == 1) set->clear();  // the rest are skipped
    set->addObject(obj);             // added during the walk: not visited now
  });
  // The first object clears the set and then adds itself again. That new entry waits for a later
  // walk, so there is one visit, yet the set ends with one member.
  EXPECT_EQ(visited, 1);
  EXPECT_EQ(set->size(), 1u);

  // Members deleted while the walk runs are skipped.
  for (SimObject* obj : members(owner)) set->addObject(obj);
  visited = 0;
  // The callback deletes every object, including the one being visited, so it leaves its argument
  // unnamed and unused. The set is never cleared by hand: deleted objects drop out of it by
  // themselves.
  set->forEach([&](SimObject*) {
    ++visited;
    while (owner->size()) owner->last()->deleteObject();
  });
  EXPECT_EQ(visited, 1);
  EXPECT_EQ(set->size(), 0u);
  owner->deleteObject();
  set->deleteObject();
}

// A walk inside a walk of the same set skips what left during either; a
// member taken out and put back waits for the next walk; a set deleted by
// its own walk's callback ends the walk.
TEST_F(SimSets, WalksNestedAndSetDeletedWhileWalked) {
  SimSet* set = make<SimSet>();
  std::vector<SimObject*> o;
  for (int i = 0; i < 6; ++i) {
    o.push_back(make());
    set->addObject(o.back());
  }
  std::vector<std::string> seen;
  // Turns an object into its creation index by comparing pointers, so "3" stays the same object
  // however the set is reordered.
  auto name = [&](SimObject* obj) { return std::to_string(std::find(o.begin(), o.end(), obj) - o.begin()); };
  set->forEach([&](SimObject* outer) {
    seen.push_back("outer " + name(outer));
    // Only the visit to the first object starts an inner walk, so the changes below are made once.
    if (outer != o[0]) return;
    set->forEach([&](SimObject* inner) {
      seen.push_back("inner " + name(inner));
      if (inner == o[1]) {
        set->removeObject(o[2]);  // skipped by both walks
        set->removeObject(o[3]);
        set->addObject(o[3]);     // back at the end: waits for the next walk
        set->pushObject(o[4]);    // moved to the end, never left: still walked
      }
    });
  });
  // The inner walk changes the set at object 1 and goes on with 4 and 5. The outer walk then
  // resumes at 1 and also passes over 2 and 3. Object 4 still comes before 5 although it was moved
  // behind it, because a walk keeps the order it began with.
  EXPECT_EQ(seen, (std::vector<std::string>{"outer 0", "inner 0", "inner 1", "inner 4", "inner 5", "outer 1",
                                            "outer 4", "outer 5"}));
  seen.clear();
  set->forEach([&](SimObject* obj) { seen.push_back(name(obj)); });
  // Removing 2 and 3 leaves 0, 1, 4, 5. Adding 3 gives 0, 1, 4, 5, 3, and pushing 4 to the end
  // gives 0, 1, 5, 3, 4.
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "5", "3", "4"}));

  // Deleted from inside two walks of its own: both end at once.
  int visits = 0;
  // The lambdas capture the variable by reference, so setting it to null after the deletion guards
  // against a second deletion if another visit happened. One outer and one inner visit make the
  // expected total of two.
  set->forEach([&](SimObject*) {
    ++visits;
    set->forEach([&](SimObject*) {
      ++visits;
      if (set) {
        set->deleteObject();
        set = nullptr;
      }
    });
  });
  EXPECT_EQ(visits, 2);
  // A plain set does not own its members, so they outlive it and are deleted here.
  for (SimObject* obj : o) obj->deleteObject();
}

TEST_F(SimSets, DeletedMemberLeavesEverySet) {
  SimSet* s1 = make<SimSet>();
  SimSet* s2 = make<SimSet>();
  SimObject* obj = make();
  s1->addObject(obj);
  s2->pushObject(obj);
  s1->addObject(obj);  // twice: still one entry
  EXPECT_EQ(s1->size(), 1u);
  obj->deleteObject();
  EXPECT_EQ(s1->size(), 0u);
  EXPECT_EQ(s2->size(), 0u);
  // A deleted set no longer watches its former members.
  SimObject* kept = make();
  s1->addObject(kept);
  s1->deleteObject();
  kept->deleteObject();
  // The deletion of kept came after s1 was gone, so it must not reach back into that set, and s2
  // stays untouched.
  EXPECT_EQ(s2->size(), 0u);
  s2->deleteObject();
}

TEST_F(SimSets, RefusedAdditions) {
  SimGroup* outer = make<SimGroup>();
  SimGroup* inner = make<SimGroup>();
  SimSet* set = make<SimSet>();
  outer->addObject(inner);
  outer->addObject(outer);
  inner->addObject(outer);  // its own ancestor
  set->addObject(set);
  call(set, "add", set->getIdString());
  // Two come from the direct calls on outer and set, the third from the script method add, which
  // reports the same refusal.
  EXPECT_EQ(linesWith("can't add self").size(), 3u);
  EXPECT_EQ(linesWith("can't add its own ancestor").size(), 1u);
  // A refused addition must leave existing links as they were: outer still has no group and inner
  // still belongs to outer.
  EXPECT_EQ(outer->getGroup(), nullptr);
  EXPECT_EQ(inner->getGroup(), outer);
  EXPECT_EQ(inner->size(), 0u);
  EXPECT_EQ(set->size(), 0u);
  EXPECT_TRUE(inner->isChildOfGroup(outer));
  EXPECT_FALSE(outer->isChildOfGroup(inner));
  // This deletes inner too, as a member of the group, so inner needs no deletion of its own.
  outer->deleteObject();
  set->deleteObject();
}

TEST_F(SimSets, ScriptMethodsReportBadArguments) {
  SimSet* set = make<SimSet>();
  SimObject* a = make("SetA");
  SimObject* b = make();
  // The method takes several objects in one call. An unknown name is reported and passed over, and
  // the arguments after it are still added, giving two members.
  call(set, "add", "SetA", "NoSuchObj", b->getIdString());
  EXPECT_EQ(set->size(), 2u);
  call(set, "remove", "NoSuchObj");
  EXPECT_EQ(call(set, "getCount"), "2");
  EXPECT_EQ(call(set, "getObject", "2"), "-1");
  EXPECT_EQ(call(set, "getObject", "-1"), "-1");
  EXPECT_EQ(call(set, "getObject", "0"), std::to_string(a->getId()));
  EXPECT_EQ(call(set, "isMember", "SetA"), "1");
  EXPECT_EQ(call(set, "isMember", "Ghost"), "0");
  // Exactly five messages in call order: the count, the valid index and the successful membership
  // test print nothing. With two members, both 2 and -1 are out of range.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "0 Set::add: Object \"NoSuchObj\" doesn't exist",
                                 "0 Set::remove: Object \"NoSuchObj\" does not exist in set",
                                 "0 Set::getObject index out of range.",
                                 "0 Set::getObject index out of range.",
                                 "0 SimSet::isMember: Ghost is not an object.",
                             }));
  // Without this the five earlier messages would be part of the next comparison.
  capture.clear();
  call(set, "listObjects");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "0    " + std::to_string(a->getId()) + ",\"SetA\": SimObject ",
                                 "0    " + std::to_string(b->getId()) + ": SimObject ",
                             }));
  call(set, "clear");
  EXPECT_EQ(set->size(), 0u);
  // Clearing the set only took the members out of it; both objects still exist and need deleting.
  a->deleteObject();
  b->deleteObject();
  set->deleteObject();
}

TEST_F(SimSets, WalksAndInternalNames) {
  // top: [x, sub: [y, subsub: [z]], w]
  SimGroup* top = make<SimGroup>();
  SimSet* sub = make<SimSet>();
  SimGroup* subsub = make<SimGroup>();
  SimObject *x = make(), *y = make(), *z = make(), *w = make();
  top->addObject(x);
  top->addObject(sub);
  top->addObject(w);
  sub->addObject(y);
  sub->addObject(subsub);
  subsub->addObject(z);
  top->addObject(y);
  top->addObject(subsub);  // owned by top, listed in sub too
  // The additions left top as x, sub, w, y, subsub. A null target moves w to the end, giving the
  // order the walks below expect.
  top->reOrder(w, nullptr);

  std::vector<SimObject*> seen;
  for (SimSetIterator it(top); *it; ++it) seen.push_back(*it);
  // This iterator enters every set it meets. It finds y, subsub and z below sub, and then again as
  // top's own entries, so shared members appear twice.
  EXPECT_EQ(seen, (std::vector<SimObject*>{x, sub, y, subsub, z, y, subsub, z, w}));
  seen.clear();
  for (SimGroupOnlyIterator it(top); *it; ++it) seen.push_back(*it);
  // This one enters groups only. It reports sub but does not descend into it, since sub is a plain
  // set, and so meets y, subsub and z once.
  EXPECT_EQ(seen, (std::vector<SimObject*>{x, sub, y, subsub, z, w}));
  SimSet empty;
  // An empty set gives null at once, which is the value that ends the loops above.
  EXPECT_EQ(*SimSetIterator(&empty), nullptr);

  z->setInternalName("target");
  w->setInternalName("target");
  StringTableEntry target = StringTable->insert("target");
  // Without recursion only top's own entries are compared, so z, which lies deeper, is not found.
  EXPECT_EQ(top->findObjectByInternalName(target, false), w);
  EXPECT_EQ(top->findObjectByInternalName(target, true), z);  // depth first, in list order
  EXPECT_EQ(call(top, "findObjectByInternalName", "target", "1"), std::to_string(z->getId()));
  // This script method answers "0" when nothing matches, unlike getObject, which answers "-1".
  EXPECT_EQ(call(top, "findObjectByInternalName", "nothing"), "0");
  // A set that lists itself through a child does not recurse for ever.
  sub->addObject(top);
  EXPECT_EQ(sub->findObjectByInternalName(StringTable->insert("absent"), true), nullptr);
  sub->removeObject(top);
  // Takes everything with it: x, sub, y, subsub and w belong to top, and z goes with subsub.
  top->deleteObject();
}

}  // namespace
