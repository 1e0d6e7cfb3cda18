// The base control: sizing rules, minimum extents, wake and sleep, hit
// testing, Tab order, focus, accelerators and profile fallback.
#include "gui/core/guiControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simManager.h"
#include "core/memStream.h"
#include "console/simTestUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTypes.h"
#include "gui/core/lang.h"
#include "gui/editor/guiEditCtrl.h"
#include "platform/event.h"
#include "platform/platformInput.h"

using corvex::test::SimTest;

// A control that records what happens to it.
class GuiRecordingCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  DECLARE_CONOBJECT(GuiRecordingCtrl);
  // Borrowed, not owned. While it is null nothing is recorded, so tests build their tree first and
  // attach the log afterwards to keep set-up events out.
  std::vector<std::string>* log = nullptr;
  // Makes onWake report failure without reaching the base class. The "wake" entry is written
  // before the test, so a failed wake still shows in the log.
  bool failWake = false;

  // Entries read "name event", such as "WA wake". Expected logs compare these strings exactly, so
  // a change of wording here breaks the tests that use them. A control with no name logs as "?".
  void note(const std::string& what) {
    if (log) log->push_back(std::string(getName() ? getName() : "?") + " " + what);
  }
  bool onWake() override {
    note("wake");
    if (failWake) return false;
    return Parent::onWake();
  }
  void onSleep() override {
    note("sleep");
    Parent::onSleep();
  }
  // Both extents are the parent's, not this control's. The call goes on to the base class so that
  // the sizing rule still runs after the note.
  void onParentResized(const Point2I& oldExt, const Point2I& newExt) override {
    note("parentResized " + std::to_string(oldExt.x) + "x" + std::to_string(oldExt.y) + " -> " +
         std::to_string(newExt.x) + "x" + std::to_string(newExt.y));
    Parent::onParentResized(oldExt, newExt);
  }
  // Records the child by name and stops there; unlike the other overrides it does not call the
  // base class.
  void onChildResized(GuiControl* child) override {
    note(std::string("childResized ") + (child->getName() ? child->getName() : "?"));
  }
};
IMPLEMENT_CONOBJECT(GuiRecordingCtrl);

// Class names drive the profile fallback.
class GuiFooCtrlBar : public GuiControl {
  typedef GuiControl Parent;

 public:
  DECLARE_CONOBJECT(GuiFooCtrlBar);
};
IMPLEMENT_CONOBJECT(GuiFooCtrlBar);

namespace {

class GuiCore : public SimTest {
 protected:
  // The flags are written after make has created the profile, so they win over values taken from a
  // default profile. Leaving out the arguments gives one that catches clicks but takes neither Tab
  // nor key focus.
  GuiControlProfile* profile(const char* name, bool tab = false, bool modal = true, bool keyFocus = false) {
    GuiControlProfile* p = make<GuiControlProfile>(name);
    p->mTabable = tab;
    p->mModal = modal;
    p->mCanKeyFocus = keyFocus;
    return p;
  }
  template <typename T = GuiControl>
  T* control(const char* name, GuiControl* parent, RectI bounds, GuiControlProfile* prof = nullptr) {
    // Profile and bounds are in place before registration, and the parent comes last. The first
    // resize therefore has no parent to notify, and a child added to an awake parent arrives
    // complete.
    T* c = new T;
    c->setControlProfile(prof);
    c->resize(bounds.point, bounds.extent);
    EXPECT_TRUE(c->registerObjectNamed(name));
    if (parent) parent->addObject(c);
    return c;
  }
  // Stands in as the awake root: a control added to it wakes at once, and one removed from it goes
  // to sleep.
  GuiCanvas* canvas() {
    GuiCanvas* c = make<GuiCanvas>("TestCanvas");
    c->resize(Point2I(0, 0), Point2I(640, 480));
    return c;
  }
};

// ---------------------------------------------------------------------------
// Sizing

struct SizingCase {
  const char* name;
  // Rule numbers as the table below uses them. Horizontal: 0 right, 1 width, 2 left, 3 center, 4
  // relative. Vertical: 0 bottom, 1 height, 2 top, 3 center, 4 relative.
  S32 horiz, vert;
  RectI child;
  Point2I oldParent, newParent;
  RectI expected;
};

// The width and height rules add the parent's change to the extent: 100 + (300 - 200) = 200, while
// 100 + (50 - 200) = -50 is raised to the minimum of 8. The left and top rules add the change to
// the position instead, so a top of 20 becomes 20 + (150 - 200) = -30 and may leave the parent.
TEST_F(GuiCore, SizingRulesOnParentResize) {
  // Center halves the free space and rounds down: (301 - 100) / 2 gives 100, and (51 - 100) / 2
  // gives -25, where plain integer division would give -24. Relative scales position and extent
  // alike: from 200 to 300, left 10 becomes 15 and width 100 becomes 150.
  const SizingCase cases[] = {
      {"right keeps", 0, 0, {10, 20, 100, 50}, {200, 200}, {300, 260}, {10, 20, 100, 50}},
      {"width grows", 1, 0, {10, 20, 100, 50}, {200, 200}, {300, 200}, {10, 20, 200, 50}},
      {"width shrinks to min", 1, 0, {10, 20, 100, 50}, {200, 200}, {50, 200}, {10, 20, 8, 50}},
      {"left moves", 2, 0, {10, 20, 100, 50}, {200, 200}, {300, 200}, {110, 20, 100, 50}},
      {"left moves back", 2, 0, {110, 20, 100, 50}, {300, 200}, {200, 200}, {10, 20, 100, 50}},
      {"center", 3, 0, {10, 20, 100, 50}, {200, 200}, {301, 200}, {100, 20, 100, 50}},
      {"center floors negative", 3, 0, {10, 20, 100, 50}, {200, 200}, {51, 200}, {-25, 20, 100, 50}},
      {"relative grows", 4, 0, {10, 20, 100, 50}, {200, 200}, {300, 200}, {15, 20, 150, 50}},
      {"relative shrinks", 4, 0, {10, 20, 100, 50}, {200, 200}, {100, 200}, {5, 20, 50, 50}},
      {"bottom keeps", 0, 0, {10, 20, 100, 50}, {200, 200}, {200, 300}, {10, 20, 100, 50}},
      {"height grows", 0, 1, {10, 20, 100, 50}, {200, 200}, {200, 300}, {10, 20, 100, 150}},
      {"height shrinks to min", 0, 1, {10, 20, 100, 50}, {200, 200}, {200, 100}, {10, 20, 100, 2}},
      {"top moves", 0, 2, {10, 20, 100, 50}, {200, 200}, {200, 150}, {10, -30, 100, 50}},
      {"vertical center", 0, 3, {10, 20, 100, 50}, {200, 200}, {200, 101}, {10, 25, 100, 50}},
      {"vertical relative", 0, 4, {10, 20, 100, 50}, {200, 200}, {200, 400}, {10, 40, 100, 100}},
      {"both axes", 1, 2, {10, 20, 100, 50}, {200, 200}, {250, 230}, {10, 50, 150, 50}},
  };
  // A new pair is built for each row, because a resize changes the child and the next row must
  // start from its own bounds.
  for (const SizingCase& c : cases) {
    GuiControl* parent = control("Parent", nullptr, RectI(Point2I(0, 0), c.oldParent));
    GuiControl* child = control("Child", parent, c.child);
    child->setSizing(c.horiz, c.vert);
    parent->resize(Point2I(0, 0), c.newParent);
    EXPECT_EQ(child->getBounds(), c.expected)
        << c.name << ": got " << child->getLeft() << "," << child->getTop() << " " << child->getWidth() << "x"
        << child->getHeight();
    // Takes the child down with it and frees both names for the next row.
    parent->deleteObject();
  }
  // A parent that had no width gives the relative rule nothing to scale by.
  GuiControl* child = control("Child", nullptr, RectI(10, 20, 100, 50));
  child->setSizing(4, 4);
  // Called directly rather than through a parent, with an old extent of zero. Scaling by 100 / 0
  // is impossible, so the control must keep both its place and its size.
  child->onParentResized(Point2I(0, 0), Point2I(100, 200));
  EXPECT_EQ(child->getBounds(), RectI(10, 20, 100, 50));
}

TEST_F(GuiCore, MinimumExtentAndNotifications) {
  std::vector<std::string> log;
  auto* parent = control<GuiRecordingCtrl>("P", nullptr, RectI(0, 0, 300, 300));
  auto* ctrl = control<GuiRecordingCtrl>("C", parent, RectI(5, 5, 100, 100));
  auto* kid = control<GuiRecordingCtrl>("K", ctrl, RectI(0, 0, 10, 10));
  parent->log = ctrl->log = kid->log = &log;

  // The request for 1x1 is raised to the default minimum of 8x2 before anyone is told, so K hears
  // 8x2 and not 1x1. Children are told first, the parent after them.
  ctrl->resize(Point2I(7, 7), Point2I(1, 1));
  EXPECT_EQ(ctrl->getBounds(), RectI(7, 7, 8, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"K parentResized 100x100 -> 8x2", "P childResized C"}));

  // Same extent, new place: moved without telling anyone.
  log.clear();
  // The 3x0 asked for becomes 8x2 again, which equals the present extent. The comparison has to be
  // made after the minimum is applied, or this would count as a size change.
  ctrl->resize(Point2I(40, 50), Point2I(3, 0));
  EXPECT_EQ(ctrl->getBounds(), RectI(40, 50, 8, 2));
  EXPECT_TRUE(log.empty());
}

TEST_F(GuiCore, AddRaisesExtentToMinimumAndJoinsGuiGroup) {
  // Built with plain new because the fields must be set before registration, the step that applies
  // the minimum.
  GuiControl* c = new GuiControl;
  c->setFieldByName("Extent", "1 1");
  c->setFieldByName("MinExtent", "20 30");
  ASSERT_TRUE(c->registerObject());
  // Both axes were below the minimum, so each is raised: 1 to 20 and 1 to 30.
  EXPECT_EQ(c->getExtent(), Point2I(20, 30));
  EXPECT_EQ(c->getGroup(), Sim::getGuiGroup());
  // Nothing here asked for this: registering a plain GuiControl turns the flag on.
  EXPECT_TRUE(c->getIsContainer());
  // Another class never becomes a container by itself.
  EXPECT_FALSE(make<GuiFooCtrlBar>()->getIsContainer());
}

// ---------------------------------------------------------------------------
// Wake and sleep

TEST_F(GuiCore, ChildrenWakeBeforeParentAndSleepBeforeIt) {
  std::vector<std::string> log;
  GuiCanvas* root = canvas();
  auto* dlg = control<GuiRecordingCtrl>("Dlg", nullptr, RectI(0, 0, 100, 100));
  auto* a = control<GuiRecordingCtrl>("WA", dlg, RectI(0, 0, 10, 10));
  auto* b = control<GuiRecordingCtrl>("WB", dlg, RectI(0, 0, 10, 10));
  dlg->log = a->log = b->log = &log;
  // Set on dlg alone, so the 3 read from WA further down must have been copied to it.
  dlg->setLayer(3);

  root->addObject(dlg);
  EXPECT_EQ(log, (std::vector<std::string>{"WA wake", "WB wake", "Dlg wake"}));
  EXPECT_TRUE(dlg->isAwake() && a->isAwake() && b->isAwake());
  EXPECT_EQ(a->getLayer(), 3);  // children copy the layer of a dialog

  log.clear();
  // Removal puts the subtree to sleep but does not delete it, which is why the test deletes dlg
  // itself at the end.
  root->removeObject(dlg);
  EXPECT_EQ(log, (std::vector<std::string>{"WA sleep", "WB sleep", "Dlg sleep"}));
  EXPECT_FALSE(dlg->isAwake() || a->isAwake() || b->isAwake());
  dlg->deleteObject();
}

TEST_F(GuiCore, ChildWhoseWakeFailsIsDeletedAfterTheWalk) {
  std::vector<std::string> log;
  GuiCanvas* root = canvas();
  auto* dlg = control<GuiRecordingCtrl>("WakeDlg", nullptr, RectI(0, 0, 100, 100));
  auto* a = control<GuiRecordingCtrl>("FA", dlg, RectI(0, 0, 10, 10));
  auto* bad = control<GuiRecordingCtrl>("Bad", dlg, RectI(0, 0, 10, 10));
  auto* badKid = control<GuiRecordingCtrl>("BadKid", bad, RectI(0, 0, 10, 10));
  auto* c = control<GuiRecordingCtrl>("FC", dlg, RectI(0, 0, 10, 10));
  for (GuiRecordingCtrl* r : {dlg, a, bad, badKid, c}) r->log = &log;
  bad->failWake = true;
  // The controls were built with a null profile before this one existed. It has to be there before
  // dlg joins the canvas, when waking controls look for a fallback.
  GuiControlProfile* prof = profile("GuiDefaultProfile");

  // BadKid wakes before its parent is tried. When Bad then fails, BadKid is put back to sleep, but
  // Bad gets no sleep entry because its own wake never succeeded. Deletion waits until the walk is
  // over, so the list of children does not change under the loop and FC still gets its turn.
  root->addObject(dlg);
  // Every sibling after the failed one still woke; the failed control and
  // its subtree are gone, and the profile counts are balanced.
  EXPECT_EQ(log, (std::vector<std::string>{"FA wake", "BadKid wake", "Bad wake", "BadKid sleep", "FC wake",
                                           "WakeDlg wake"}));
  EXPECT_EQ(Sim::findObject("Bad"), nullptr);
  EXPECT_EQ(Sim::findObject("BadKid"), nullptr);
  // Three children less Bad; BadKid was never a direct child of dlg.
  EXPECT_EQ(dlg->size(), 2u);
  EXPECT_TRUE(a->isAwake() && c->isAwake());
  // BadKid had woken as well, so the count would be too high if its reference were not given back
  // on the way out.
  EXPECT_EQ(prof->getRefCount(), 3);  // A, C and Dlg
  EXPECT_EQ(linesWith("GuiControl::awaken: failed onWake for obj: Bad").size(), 1u);
}

// The name looked for is the class name with everything from "Ctrl" on replaced by "Profile":
// GuiFooCtrlBar leads to GuiFooProfile. If no such object exists, GuiDefaultProfile is used.
TEST_F(GuiCore, ProfileFallbackByClassName) {
  GuiCanvas* root = canvas();
  GuiControlProfile* def = profile("GuiDefaultProfile");
  GuiControlProfile* foo = profile("GuiFooProfile");
  auto* fooCtrl = control<GuiFooCtrlBar>("Foo", nullptr, RectI(0, 0, 10, 10));
  auto* plain = control("Plain", nullptr, RectI(0, 0, 10, 10));
  root->addObject(fooCtrl);
  root->addObject(plain);
  EXPECT_EQ(fooCtrl->getControlProfile(), foo);
  EXPECT_EQ(plain->getControlProfile(), def);  // no GuiControlProfile object named "GuiControlProfile"
  EXPECT_EQ(foo->getRefCount(), 1);
  root->removeObject(fooCtrl);
  EXPECT_EQ(foo->getRefCount(), 0);
  // One release more than there were references. The count must stop at zero, since a negative one
  // would spoil the first-reference and last-reference tests that load and free a profile's
  // resources.
  foo->decRefCount();  // never below zero
  EXPECT_EQ(foo->getRefCount(), 0);
  fooCtrl->deleteObject();
}

TEST_F(GuiCore, UnknownProfileFieldFallsBackToDefaultWithError) {
  GuiControlProfile* def = profile("GuiDefaultProfile");
  GuiControl* c = make<GuiControl>();
  // The control is not on a canvas, so the fallback happens while the field is being set and does
  // not wait for a wake.
  c->setFieldByName("Profile", "NoSuchProfile");
  EXPECT_EQ(c->getControlProfile(), def);
  EXPECT_EQ(linesWith("NoSuchProfile").size(), 1u);
  // A bad sizing name leaves a usable control (the first rule).
  c->setFieldByName("HorizSizing", "left");
  c->setFieldByName("HorizSizing", "sideways");
  EXPECT_EQ(c->getHorizSizing(), 0);
  EXPECT_EQ(linesWith("no HorizSizing rule \"sideways\"").size(), 1u);
  c->setFieldByName("VertSizing", "TOP");  // names match in any case
  EXPECT_EQ(c->getVertSizing(), 2);
}

// ---------------------------------------------------------------------------
// Hit testing and Tab order

TEST_F(GuiCore, HitTestSkipsHiddenTransparentAndHigherLayers) {
  GuiControlProfile* modal = profile("ModalProfile", false, true);
  GuiControlProfile* clear = profile("ClearProfile", false, false);
  GuiControl* root = control("Root", nullptr, RectI(0, 0, 400, 400), modal);
  // Its corner at (10, 10) shifts the child coordinates: the point (15, 65) in root is (5, 55)
  // here, which lies inside both Button and Hidden.
  GuiControl* panel = control("Panel", root, RectI(10, 10, 200, 200), modal);
  GuiControl* label = control("Label", panel, RectI(0, 0, 100, 20), clear);
  GuiControl* button = control("Button", panel, RectI(0, 50, 100, 20), modal);
  // Same rectangle as Button but added later, so it lies on top and would take the click if it
  // were visible.
  GuiControl* hidden = control("Hidden", panel, RectI(0, 50, 100, 20), modal);
  GuiControl* over = control("Over", root, RectI(300, 300, 50, 50), modal);
  hidden->setVisible(false);
  // Above the limit of 4 used by one case below, so that search passes it by. The cases with -1
  // set no limit and find it.
  over->setLayer(5);

  struct HitCase {
    Point2I pt;
    S32 layer;
    GuiControl* expected;
  } cases[] = {
      {{15, 15}, -1, panel},   // label is transparent: the panel under it takes the click
      {{15, 65}, -1, button},  // the hidden control on top of the button is skipped
      {{305, 305}, -1, over},
      {{305, 305}, 4, root},   // above the initial layer
      {{390, 10}, -1, root},   // nothing under the point: the control itself
  };
  // Points are in root's coordinates. The search never gives null here: when no child qualifies,
  // the control that was asked is the answer.
  for (const HitCase& c : cases)
    EXPECT_EQ(root->findHitControl(c.pt, c.layer), c.expected) << c.pt.x << "," << c.pt.y << " layer " << c.layer;
  (void)label;
}

TEST_F(GuiCore, TabOrderSkipsInactiveAndHidden) {
  GuiCanvas* root = canvas();
  GuiControlProfile* tab = profile("TabProfile", true, true, true);
  GuiControlProfile* none = profile("GuiDefaultProfile");
  // The tree in child order, depth first, is A, Group (B, Off, Hid), C. That is the Tab order;
  // Group takes no Tab itself but its children still take part.
  GuiControl* dlg = control("TabDlg", nullptr, RectI(0, 0, 300, 300), none);
  GuiControl* a = control("A", dlg, RectI(0, 0, 10, 10), tab);
  GuiControl* group = control("Group", dlg, RectI(0, 20, 100, 100), none);
  GuiControl* b = control("B", group, RectI(0, 0, 10, 10), tab);
  GuiControl* off = control("Off", group, RectI(0, 20, 10, 10), tab);
  GuiControl* hid = control("Hid", group, RectI(0, 40, 10, 10), tab);
  GuiControl* c = control("C", dlg, RectI(0, 200, 10, 10), tab);
  // Off is left out on purpose: controls start inactive and waking does not change that, so it
  // stands for the inactive case.
  for (GuiControl* x : {a, b, hid, c}) x->setActive(true);
  hid->setVisible(false);
  root->addObject(dlg);

  EXPECT_EQ(dlg->findFirstTabable(), a);
  EXPECT_EQ(dlg->findNextTabable(a), b);
  EXPECT_EQ(dlg->findNextTabable(b), c);  // inactive and hidden skipped
  // The search ends with null at either end of the dialog; it does not wrap round to the first
  // control.
  EXPECT_EQ(dlg->findNextTabable(c), nullptr);
  EXPECT_EQ(dlg->findPrevTabable(c), b);
  EXPECT_EQ(dlg->findPrevTabable(b), a);
  EXPECT_EQ(dlg->findPrevTabable(a), nullptr);
  // The edge searches test less: the first may be inactive, the last hidden.
  a->setActive(false);
  EXPECT_EQ(dlg->findFirstTabable(), a);
  c->setVisible(false);
  EXPECT_EQ(dlg->findLastTabable(), c);
  // The test goes down through all levels, since Hid is a grandchild, and pays no heed to
  // visibility. C is a sibling of Group, not a descendant.
  EXPECT_TRUE(dlg->controlIsChild(hid));
  EXPECT_FALSE(group->controlIsChild(c));
  (void)off;
}

TEST_F(GuiCore, FirstResponderClimbsToCanvas) {
  GuiCanvas* root = canvas();
  GuiControlProfile* focus = profile("FocusProfile", true, true, true);
  GuiControlProfile* plain = profile("GuiDefaultProfile");
  GuiControl* dlg = control("FocusDlg", nullptr, RectI(0, 0, 300, 300), plain);
  GuiControl* edit = control("Edit", dlg, RectI(0, 0, 10, 10), focus);
  GuiControl* label = control("Label", dlg, RectI(0, 20, 10, 10), plain);
  root->addObject(dlg);

  // Edit was never made active and still takes the focus: what counts here is the key-focus flag
  // of its profile.
  edit->setFirstResponder();
  EXPECT_TRUE(edit->isFirstResponder());
  // The dialog knows the responder too, because setting it passes the control up through the
  // parents.
  EXPECT_EQ(dlg->getFirstResponder(), edit);

  label->setFirstResponder();  // cannot hold focus: nothing changes
  EXPECT_TRUE(edit->isFirstResponder());

  // Edit was already inactive, so the focus must be cleared even when the flag itself does not
  // change. Dialog and canvas both have to forget it, or keys would still go to a control that
  // gave up the focus.
  edit->setActive(false);  // losing activity clears it on the way up
  EXPECT_EQ(dlg->getFirstResponder(), nullptr);
  EXPECT_EQ(root->getFirstResponder(), nullptr);
}

TEST_F(GuiCore, AcceleratorsRegisterParsedKeysOnly) {
  GuiCanvas* root = canvas();
  GuiControl* dlg = control("AccDlg", nullptr, RectI(0, 0, 300, 300));
  GuiControl* a = control("A", dlg, RectI(0, 0, 10, 10));
  GuiControl* b = control("B", dlg, RectI(0, 0, 10, 10));
  a->setFieldByName("Accelerator", "ctrl a");
  // Text that names no key adds no entry at all, so the map below holds one entry for two controls
  // with an accelerator.
  b->setFieldByName("Accelerator", "flibble wobble");
  root->addObject(dlg);
  // The walk starts at dlg, but the entries land in the map of the canvas above it, so dlg must be
  // on the canvas first.
  dlg->buildAcceleratorMap();
  ASSERT_EQ(root->getAcceleratorMap().size(), 1u);
  const GuiCanvas::AccKeyMap& entry = root->getAcceleratorMap()[0];
  EXPECT_EQ(entry.ctrl, a);
  EXPECT_EQ(entry.index, 0u);
  EXPECT_EQ(entry.keyCode, U32(KEY_A));
  // Tested as a mask, since SI_CTRL covers the left and the right key and any of its bits will do.
  EXPECT_NE(entry.modifier & SI_CTRL, 0u);
}

TEST_F(GuiCore, WheelAndKeysTravelUpTheParents) {
  // Overrides key down and nothing else, so whatever the child reports as taken must have come up
  // to this parent.
  struct Taker : GuiControl {
    bool onKeyDown(const GuiEvent&) override { return true; }
  };
  Taker* top = new Taker;
  ASSERT_TRUE(top->registerObject());
  GuiControl* kid = control("Kid", top, RectI(0, 0, 10, 10));
  GuiEvent ev;
  EXPECT_TRUE(kid->onKeyDown(ev));
  // A repeat is treated as another key down, which then climbs to the parent. Key up has no such
  // taker and comes back false.
  EXPECT_TRUE(kid->onKeyRepeat(ev));
  EXPECT_FALSE(top->onKeyUp(ev));
  // Asleep: a wheel event is reported as taken.
  EXPECT_TRUE(kid->onMouseWheelUp(ev));
}


// ---------------------------------------------------------------------------
// Commands, variables and callbacks

TEST_F(GuiCore, CommandsRunWithThisControlAndActionNeedsActivity) {
  // Both functions append to one string, so a single comparison shows which ran, in what order and
  // how often, and which control was current.
  Con::evaluate("function ran(%what) { $ran = $ran @ %what @ \":\" @ $ThisControl.getName() @ \" \"; }"
                "function Btn::onAction(%this) { $ran = $ran @ \"script:\" @ %this.getName() @ \" \"; }");
  GuiControl* c = control("Go", nullptr, RectI(0, 0, 10, 10));
  c->setFieldByName("Command", "ran(\"cmd\");");
  c->setFieldByName("AltCommand", "ran(\"alt\");");
  Con::setVariable("$ran", "");
  // Must leave no trace: the expected string has one "cmd" entry, from the second call.
  c->onAction();  // inactive: nothing
  c->setActive(true);
  c->onAction();
  c->execAltConsoleCallback();
  EXPECT_STREQ(Con::getVariable("$ran"), "cmd:Go alt:Go ");
  // The variable keeps the id after the commands have finished.
  EXPECT_STREQ(Con::getVariable("$ThisControl"), c->getIdString());

  // Without a command the script callback runs, only when defined.
  Con::evaluate("new GuiControl(Scripted) { class = \"Btn\"; };");
  GuiControl* s = nullptr;
  ASSERT_TRUE(Sim::findObject("Scripted", s));
  s->setActive(true);
  Con::setVariable("$ran", "");
  s->onAction();
  control("Silent", nullptr, RectI(0, 0, 10, 10))->onAction();
  EXPECT_STREQ(Con::getVariable("$ran"), "script:Scripted ");
  // With no command set the result is an empty string, not null.
  EXPECT_STREQ(s->execConsoleCallback(), "");
}

TEST_F(GuiCore, VariableBinding) {
  GuiControl* c = control("V", nullptr, RectI(0, 0, 10, 10));
  // Without a bound variable reading gives null, writing does nothing, and the number getters give
  // 0.
  EXPECT_EQ(c->getVariable(), nullptr);
  c->setVariable("ignored");
  EXPECT_EQ(c->getIntVariable(), 0);
  c->setFieldByName("Variable", "$bound");
  // The value lives in the console variable as text, not in the control, so script sees the change
  // at once.
  c->setIntVariable(42);
  EXPECT_STREQ(Con::getVariable("$bound"), "42");
  c->setFloatVariable(1.5f);
  EXPECT_FLOAT_EQ(c->getFloatVariable(), 1.5f);
  c->setVariable("text");
  EXPECT_STREQ(c->getVariable(), "text");
}

TEST_F(GuiCore, ProfileCountsFollowWakeAndProfileChanges) {
  GuiCanvas* root = canvas();
  GuiControlProfile* a = profile("ProfA");
  GuiControlProfile* b = profile("ProfB");
  // Holding a profile is not a reference to it; the count goes up when the control wakes.
  GuiControl* c = control("C", nullptr, RectI(0, 0, 10, 10), a);
  EXPECT_EQ(a->getRefCount(), 0);
  root->addObject(c);
  EXPECT_EQ(a->getRefCount(), 1);
  // Awake, the change moves the reference at once: the old profile loses one and the new one gains
  // one.
  c->setControlProfile(b);
  EXPECT_EQ(a->getRefCount(), 0);
  EXPECT_EQ(b->getRefCount(), 1);
  root->removeObject(c);
  EXPECT_EQ(b->getRefCount(), 0);
  // Asleep, a change is only stored.
  c->setControlProfile(a);
  EXPECT_EQ(a->getRefCount(), 0);
  EXPECT_EQ(c->getControlProfile(), a);
  c->deleteObject();
}

TEST_F(GuiCore, InspectHooksSleepAndWakeOnlyTheControlAndTellTheEditor) {
  std::vector<std::string> log;
  GuiCanvas* root = canvas();
  Con::evaluate("function TestEditor::onControlInspectPreApply(%this, %c) { echo(\"pre \" @ %c.getName()); }"
                "function TestEditor::onControlInspectPostApply(%this, %c) { echo(\"post \" @ %c.getName()); }");
  GuiEditCtrl* editor = new GuiEditCtrl;
  ASSERT_TRUE(editor->registerObjectNamed("TestEditor"));
  // Waking the editor on the canvas sets the two static members checked next. They are shared by
  // all controls, so the test must take the editor off again before it ends.
  root->addObject(editor);
  EXPECT_TRUE(GuiControl::smDesignTime);
  EXPECT_EQ(GuiControl::smEditorHandle, editor);

  auto* c = control<GuiRecordingCtrl>("Ins", nullptr, RectI(0, 0, 10, 10));
  auto* kid = control<GuiRecordingCtrl>("InsKid", c, RectI(0, 0, 5, 5));
  root->addObject(c);
  // Attached after the wake caused by addObject, so the log holds what the inspector hooks do and
  // nothing else.
  c->log = kid->log = &log;
  capture.clear();
  c->inspectPreApply();
  // The control still counts as awake although its onSleep has just run: the hook makes the call
  // without taking the control out of the awake state. InsKid never appears in the log.
  EXPECT_TRUE(c->isAwake());
  c->inspectPostApply();
  EXPECT_EQ(log, (std::vector<std::string>{"Ins sleep", "Ins wake"}));
  EXPECT_EQ(linesWith("pre Ins").size(), 1u);
  EXPECT_EQ(linesWith("post Ins").size(), 1u);

  // The editor's selection and add set.
  Con::evaluate("function TestEditor::onClearSelected(%this) { echo(\"cleared\"); }");
  // Setting a selection clears the old one first, which tells script once, even though nothing was
  // selected.
  editor->setSelection(kid);
  EXPECT_EQ(linesWith("cleared").size(), 1u);
  ASSERT_EQ(editor->getSelected().size(), 1u);
  // The selection must drop an object that is deleted, or it would keep a dangling pointer.
  kid->deleteObject();
  EXPECT_TRUE(editor->getSelected().empty());

  root->removeObject(editor);
  EXPECT_FALSE(GuiControl::smDesignTime);
  EXPECT_EQ(GuiControl::smEditorHandle, nullptr);
  editor->deleteObject();
}

TEST_F(GuiCore, SavingSkipsControlsThatMayNotBeSaved) {
  GuiControl* top = control("SaveTop", nullptr, RectI(0, 0, 10, 10));
  GuiControl* mid = control("SaveMid", top, RectI(0, 0, 10, 10));
  control("SaveLeaf", mid, RectI(0, 0, 10, 10));
  control("SaveOther", top, RectI(0, 0, 10, 10));
  // The flag cuts off the whole branch: SaveLeaf may be saved, but is lost with its parent.
  mid->setCanSave(false);
  std::vector<char> buffer(16384, 0);
  MemStream out(U32(buffer.size()), buffer.data());
  top->write(out, 0);
  // Reads back just what was written, up to the stream position; the rest of the buffer is zero
  // filling.
  const std::string text(buffer.data(), out.getPosition());
  EXPECT_NE(text.find("new GuiControl(SaveTop)"), std::string::npos);
  EXPECT_NE(text.find("new GuiControl(SaveOther)"), std::string::npos);
  EXPECT_EQ(text.find("SaveMid"), std::string::npos);
  EXPECT_EQ(text.find("SaveLeaf"), std::string::npos);
}

TEST_F(GuiCore, LocalizedStringsComeFromTheNearestTable) {
  LangTable* table = make<LangTable>();
  LangFile* english = new LangFile("English");
  // Strings are found by the order in which they were added: "Start" is 0, "Quit" is 1, and 2 is
  // past the end and gives null.
  english->addString("Start");
  english->addString("Quit");
  table->addLanguage(english);
  // The table is found through a variable named after the module, with the space turned into an
  // underscore, so "gui mod" reads $I18N::gui_mod. Its value is the table's object id.
  Con::setIntVariable("$I18N::gui_mod", S32(table->getId()));

  GuiControl* top = control("LangTop", nullptr, RectI(0, 0, 100, 100));
  GuiControl* mid = control("LangMid", top, RectI(0, 0, 50, 50));
  GuiControl* leaf = control("LangLeaf", mid, RectI(0, 0, 10, 10));
  EXPECT_EQ(leaf->getLocalizedString(0), nullptr);  // no table anywhere yet
  // Neither leaf nor mid names a module, so the search climbs two levels to find this one. The
  // failed lookup just before must not have been remembered.
  top->setLangTableMod("gui mod");
  EXPECT_STREQ(leaf->getLocalizedString(1), "Quit");
  EXPECT_EQ(leaf->getLocalizedString(2), nullptr);
  EXPECT_EQ(leaf->getGUILangTable(), table);
  // A nearer module name wins; one that names no table gives none.
  mid->setLangTableMod("missing");
  GuiControl* other = control("LangOther", mid, RectI(0, 0, 10, 10));
  EXPECT_EQ(other->getLocalizedString(0), nullptr);
}

}  // namespace
