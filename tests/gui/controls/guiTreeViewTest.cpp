// The tree view driven through the canvas without a window: object browsing
// frame by frame, which removals delete objects, drags and their drop
// thresholds, clicks with modifiers, keys, and callbacks that clear the tree
// or delete the control while it walks its items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"

namespace guiTreeViewTest {
using namespace corvex::test;

class TreeView : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    pieceProfile("TreeProfile", 13, "canKeyFocus = 1;");
    Con::setVariable("$log", "");
    Con::evaluate(
        "function TreeCb::onSelect(%this, %id) { $log = $log @ \"sel \" @ %id @ \";\"; }"
        "function TreeCb::onUnSelect(%this, %id) { $log = $log @ \"unsel \" @ %id @ \";\"; }"
        "function TreeCb::onAddSelection(%this, %id) { $log = $log @ \"add \" @ %id @ \";\"; }"
        "function TreeCb::onRemoveSelection(%this, %id) { $log = $log @ \"remove \" @ %id @ \";\"; }"
        "function TreeCb::onKeyDown(%this, %m, %k) { $log = $log @ \"key \" @ %k @ \";\"; }"
        "function TreeCb::onDefineIcons(%this) { return true; }"
        "function TreeCb::onInstantGroupSelected(%this, %id) { $log = $log @ \"instant \" @ %id @ \";\"; }");
    canvas->setDoubleClickTime(500);
    Con::evaluate(
        "new GuiScrollCtrl(Scroll) { profile = \"PlainProfile\"; extent = \"400 400\";"
        " hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\"; };"
        "new GuiTreeViewCtrl(Tree) { class = \"TreeCb\"; profile = \"TreeProfile\";"
        " AltCommand = \"$log = $log @ \\\"alt;\\\";\"; };");
    scroll = object<GuiScrollCtrl>("Scroll");
    content->addObject(scroll);
    tree = object<GuiTreeViewCtrl>("Tree");
    scroll->addObject(tree);
    ASSERT_TRUE(tree->isAwake());
  }
  static std::string takeLog() {
    std::string s = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return s;
  }
  // A registered group or set, named, inside `parent` when given.
  template <typename T>
  T* makeSet(const char* name, SimGroup* parent) {
    auto* s = new T;
    EXPECT_TRUE(s->registerObjectNamed(name));
    if (parent) parent->addObject(s);
    return s;
  }
  SimObject* makeObject(const char* name, SimSet* parent) {
    auto* o = new SimObject;
    EXPECT_TRUE(o->registerObjectNamed(name));
    if (parent) parent->addObject(o);
    return o;
  }
  // The object ids of a set's members, in order.
  static std::string members(SimSet* set) {
    std::string s;
    for (U32 i = 0; i < set->size(); i++) s += std::string((*set)[i]->getName()) + " ";
    return s;
  }
  // The rows as display texts' names (object items) or texts.
  std::string rows() {
    std::string s;
    for (auto* item : tree->getVisibleItems()) {
      SimObject* obj = item->isInspectorData() ? (SimObject*)item->object : nullptr;
      s += obj ? obj->getName() : item->getText();
      s += " ";
    }
    return s;
  }
  S32 rowOf(const char* name) {
    const auto& v = tree->getVisibleItems();
    for (size_t i = 0; i < v.size(); i++) {
      SimObject* obj = v[i]->isInspectorData() ? (SimObject*)v[i]->object : nullptr;
      if ((obj && std::string(obj->getName()) == name) || (!obj && std::string(v[i]->getText()) == name))
        return S32(i);
    }
    return -1;
  }
  // Canvas point at the text of a row (level-0 text starts at 16 + 2).
  Point2I textPoint(S32 row, S32 dy = 0) {
    const auto* item = tree->getVisibleItems()[size_t(row)];
    return tree->localToGlobalCoord(Point2I(item->tabLevel * 16 + 20, row * 20 + 10 + dy));
  }
  Point2I glyphPoint(S32 row) {
    const auto* item = tree->getVisibleItems()[size_t(row)];
    return tree->localToGlobalCoord(Point2I(item->tabLevel * 16 + 4, row * 20 + 10));
  }
  void mouse(Point2I p, bool down, U8 modifier = 0) {
    MouseMoveEvent m;
    m.xPos = p.x;
    m.yPos = p.y;
    m.modifier = modifier;
    canvas->processMouseMoveEvent(m);
    InputEvent e = mouseButton(down);
    e.modifier = modifier;
    canvas->processInputEvent(e);
  }
  void click(Point2I p, U8 modifier = 0) {
    mouse(p, true, modifier);
    mouse(p, false, modifier);
  }
  void dragTo(Point2I from, Point2I to) {
    mouse(from, true);
    moveTo(from.x, from.y + (to.y > from.y ? 2 : -2));
    moveTo(to.x, to.y);
    mouse(to, false);
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) tree->onPreRender();
  }

  GuiScrollCtrl* scroll = nullptr;
  GuiTreeViewCtrl* tree = nullptr;
};

TEST_F(TreeView, BrowsingFollowsTheSetsFrameByFrame) {
  auto* world = makeSet<SimGroup>("World", nullptr);
  auto* inner = makeSet<SimGroup>("Inner", world);
  makeObject("Rock", world);
  makeObject("Leaf", inner);
  world->setExpanded(true);
  tree->open(world, true);
  EXPECT_EQ(rows(), "World Inner Rock ");

  // A new member appears within 31 frames, not before the periodic rebuild.
  makeObject("Late", world);
  int seen = -1;
  for (int f = 1; f <= 31 && seen < 0; f++) {
    frames(1);
    if (rowOf("Late") >= 0) seen = f;
  }
  EXPECT_EQ(seen, 31);

  // A deleted object's row stays in the list until the rebuild but is never
  // drawn (drawing it would read a dead object), and then leaves.
  Sim::findObject("Rock")->deleteObject();
  EXPECT_EQ(tree->getVisibleItems().size(), 4u);
  {
    GLRecorder rec;
    canvas->renderFrame(false, false);
  }
  frames(31);
  EXPECT_EQ(rows(), "World Inner Late ");

  // Expansion lives in the objects: kept across clear and open.
  inner->setExpanded(true);
  tree->clearTree();
  EXPECT_EQ(rows(), "");
  tree->open(world, true);
  EXPECT_EQ(rows(), "World Inner Leaf Late ");
  world->deleteObject();
}

TEST_F(TreeView, RemovalDeletesOnlyWhatTheBrowsedGroupOwns) {
  struct Case {
    const char* what;
    bool plainSet;       // browse a SimSet instead of a group
    const char* remove;  // the row removed
    const char* checked; // the object that must live or die
    bool deleted;
  } cases[] = {
      {"a member of the browsed group", false, "Member", "Member", true},
      {"a member of a plain set", true, "Member", "Member", false},
      {"the root item on a group", false, "Top", "Top", false},
      {"the root item on a set", true, "Top", "Top", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* holder = makeSet<SimGroup>("Holder", nullptr);
    SimSet* top = c.plainSet ? makeSet<SimSet>("Top", holder) : makeSet<SimGroup>("Top", holder);
    if (c.plainSet) {
      makeObject("Member", nullptr);
      holder->addObject(Sim::findObject("Member"));
      top->addObject(Sim::findObject("Member"));
    } else {
      makeObject("Member", top);
    }
    top->setExpanded(true);
    tree->open(top, true);
    ASSERT_GE(rowOf(c.remove), 0);
    EXPECT_TRUE(tree->removeItem(tree->getVisibleItems()[size_t(rowOf(c.remove))]->id));
    EXPECT_EQ(Sim::findObject(c.checked) == nullptr, c.deleted);
    tree->clearTree();
    holder->deleteObject();
  }

  // The root group opened (anything that is not a set): removing its item
  // leaves it alone.
  tree->open(nullptr, true);
  ASSERT_NE(tree->getRootItem(), nullptr);
  EXPECT_EQ((SimObject*)tree->getRootItem()->object, (SimObject*)Sim::getRootGroup());
  EXPECT_TRUE(tree->removeItem(tree->getRootItem()->id));
  EXPECT_NE(Sim::getRootGroup(), nullptr);
  EXPECT_TRUE(Sim::getRootGroup()->isProperlyAdded());

  // An item whose object moved to another group: only the row goes.
  auto* a = makeSet<SimGroup>("GroupA", nullptr);
  auto* b = makeSet<SimGroup>("GroupB", nullptr);
  makeObject("Mover", a);
  a->setExpanded(true);
  tree->open(a, true);
  const S32 moverItem = tree->findItemByObjectId(S32(Sim::findObject("Mover")->getId()));
  b->addObject(Sim::findObject("Mover"));
  tree->removeItem(moverItem);
  EXPECT_NE(Sim::findObject("Mover"), nullptr);
  tree->clearTree();
  a->deleteObject();
  b->deleteObject();
}

TEST_F(TreeView, DeleteSelectionFallbackSkipsItemIds) {
  // Low-id objects stand for data blocks; item ids 1 and 2 name them.
  SimObject* low1 = Sim::findObject(SimObjectId(1));
  SimObject* low2 = Sim::findObject(SimObjectId(2));
  auto* g = makeSet<SimGroup>("Doomed", nullptr);
  makeObject("Victim", g);
  const S32 victim = S32(Sim::findObject("Victim")->getId());
  tree->insertItem(0, "one", "", "", 0, 0);
  tree->insertItem(0, "two", "", "", 0, 0);
  tree->addSelection(1);
  tree->addSelection(2);
  tree->addSelection(victim);  // no item: an object entry
  tree->clearTree();           // the selection lists hold ids, no items
  ASSERT_TRUE(tree->getSelectedItems().empty());
  tree->deleteSelection();
  EXPECT_EQ(Sim::findObject("Victim"), nullptr);
  EXPECT_EQ(Sim::findObject(SimObjectId(1)), low1);
  EXPECT_EQ(Sim::findObject(SimObjectId(2)), low2);
  g->deleteObject();
}

TEST_F(TreeView, DragThresholdsAndRefusedDrops) {
  auto* world = makeSet<SimGroup>("World", nullptr);
  auto* box = makeSet<SimGroup>("Box", world);
  makeObject("A", world);
  makeObject("B", world);
  makeObject("C", world);
  world->setExpanded(true);
  tree->open(world, true);
  ASSERT_EQ(rows(), "World Box A B C ");
  const Point2I rowC = textPoint(rowOf("C"));

  // 3 pixels below Box's centre: onto Box (the threshold is 20 / 5 = 4).
  click(rowC);
  dragTo(rowC, textPoint(rowOf("Box"), 3));
  EXPECT_EQ(members(box), "C ");
  EXPECT_EQ(members(world), "Box A B ");

  // 5 pixels above B's centre: above B, back in World before B.
  tree->clearSelection();
  const Point2I c2 = textPoint(rowOf("C"));
  click(c2);
  dragTo(c2, textPoint(rowOf("B"), -5));
  EXPECT_EQ(members(world), "Box A C B ");
  EXPECT_EQ(members(box), "");

  // Onto the first row: never moves.
  const Point2I a = textPoint(rowOf("A"));
  tree->clearSelection();
  click(a);
  dragTo(a, textPoint(0));
  EXPECT_EQ(members(world), "Box A C B ");

  // Onto a selected item, and below one: refused.
  tree->clearSelection();
  click(textPoint(rowOf("A")));
  click(textPoint(rowOf("B")), SI_LCTRL);
  dragTo(textPoint(rowOf("B")), textPoint(rowOf("A")));
  dragTo(textPoint(rowOf("A")), textPoint(rowOf("B"), 6));
  EXPECT_EQ(members(world), "Box A C B ");
  world->deleteObject();
}

TEST_F(TreeView, ClicksWithModifiers) {
  auto* world = makeSet<SimGroup>("World", nullptr);
  for (const char* n : {"O1", "O2", "O3", "O4", "O5"}) makeObject(n, world);
  world->setExpanded(true);
  tree->open(world, true);
  const S32 o1 = S32(Sim::findObject("O1")->getId());
  // Repeated clicks count as double clicks; AltCommand is another test's.
  Con::evaluate("Tree.AltCommand = \"\";");

  // Ctrl-click on an unselected object item: onAddSelection twice.
  takeLog();
  click(textPoint(rowOf("O1")), SI_LCTRL);
  EXPECT_EQ(takeLog(), "add " + std::to_string(o1) + ";add " + std::to_string(o1) + ";");
  click(textPoint(rowOf("O1")), SI_LCTRL);
  EXPECT_EQ(takeLog(), "remove " + std::to_string(o1) + ";remove " + std::to_string(o1) + ";");

  // Shift three rows below the anchor: the three rows, not the anchor.
  tree->clearSelection();
  click(textPoint(rowOf("O1")));
  takeLog();
  click(textPoint(rowOf("O4")), SI_LSHIFT);
  EXPECT_EQ(tree->getSelectedItems().size(), 4u);
  const std::string log = takeLog();
  EXPECT_EQ(log.find("add " + std::to_string(o1)), std::string::npos) << log;
  for (const char* n : {"O2", "O3", "O4"})
    EXPECT_NE(log.find("add " + std::to_string(Sim::findObject(n)->getId())), std::string::npos) << n;

  // Alt-click on a group: the instant group.
  click(textPoint(rowOf("World")), SI_LALT);
  EXPECT_EQ(takeLog(), "instant " + std::to_string(world->getId()) + ";");
  EXPECT_EQ(Con::getIntVariable("$instantGroup"), S32(world->getId()));
  world->deleteObject();
}

TEST_F(TreeView, DoubleClickOnTheGlyphTogglesTwice) {
  const S32 p = tree->insertItem(0, "parent", "", "", 0, 0);
  tree->insertItem(p, "child", "", "", 0, 0);
  click(glyphPoint(0));
  EXPECT_EQ(rows(), "parent child ");
  click(glyphPoint(0));
  EXPECT_EQ(rows(), "parent ");
  // The glyph does not select.
  EXPECT_TRUE(tree->getSelectedItems().empty());
}

TEST_F(TreeView, TextDoubleClickRunsAltCommandOnce) {
  tree->insertItem(0, "leaf", "", "", 0, 0);
  click(textPoint(0));
  click(textPoint(0));
  std::string log = takeLog();
  EXPECT_EQ(log.find("alt;"), log.rfind("alt;"));
  EXPECT_NE(log.find("alt;"), std::string::npos) << log;

  // fullRowSelect: a click on a collapsed parent's text selects and expands.
  // selectedIds outlives clear: without this the new item 1 comes back selected.
  tree->clearSelection();
  tree->clearTree();
  Con::evaluate("Tree.fullRowSelect = true;");
  const S32 p = tree->insertItem(0, "parent", "", "", 0, 0);
  tree->insertItem(p, "child", "", "", 0, 0);
  click(textPoint(0));
  EXPECT_EQ(rows(), "parent child ");
  EXPECT_EQ(tree->getLastSelectedItemId(), p);
}

TEST_F(TreeView, KeysNeedExactlyOneSelection) {
  const S32 a = tree->insertItem(0, "a", "", "", 0, 0);
  const S32 b = tree->insertItem(0, "b", "", "", 0, 0);
  canvas->setFirstResponder(tree);
  // Return with an empty AltCommand is handled.
  Con::evaluate("Tree.AltCommand = \"\";");
  takeLog();
  key(KEY_RETURN, 0);
  // Down with no selection: swallowed, the onKeyDown callback still comes.
  key(KEY_DOWN, 0);
  EXPECT_EQ(takeLog(), "key " + std::to_string(KEY_DOWN) + ";");
  EXPECT_TRUE(tree->getSelectedItems().empty());
  tree->setItemSelected(a, true);
  takeLog();
  key(KEY_DOWN, 0);
  EXPECT_EQ(tree->getLastSelectedItemId(), b);
  tree->addSelection(a);
  key(KEY_UP, 0);
  EXPECT_EQ(tree->getSelectedItems().size(), 2u);
}

TEST_F(TreeView, AltKeysMoveBetweenSets) {
  auto* world = makeSet<SimGroup>("World", nullptr);
  auto* g1 = makeSet<SimGroup>("G1", world);
  auto* g2 = makeSet<SimGroup>("G2", world);
  makeObject("ItemX", g1);
  makeObject("ItemY", g1);
  world->setExpanded(true);
  g1->setExpanded(true);
  g2->setExpanded(true);
  tree->open(world, true);
  ASSERT_EQ(rows(), "World G1 ItemX ItemY G2 ");
  canvas->setFirstResponder(tree);
  auto select = [&](const char* n) {
    tree->clearSelection();
    tree->setItemSelected(tree->findItemByObjectId(S32(Sim::findObject(n)->getId())), true);
  };
  // Alt+Left on G1 (a child of the root item): nothing.
  select("G1");
  key(KEY_LEFT, SI_LALT);
  EXPECT_EQ(members(world), "G1 G2 ");
  // Alt+Right on the first child X: nothing.
  select("ItemX");
  key(KEY_RIGHT, SI_LALT);
  EXPECT_EQ(members(g1), "ItemX ItemY ");
  // Alt+Left on ItemY: into World after G1.
  select("ItemY");
  key(KEY_LEFT, SI_LALT);
  EXPECT_EQ(members(g1), "ItemX ");
  EXPECT_EQ(members(world), "G1 ItemY G2 ");
  // Alt+Up on ItemY: before G1 in World.
  key(KEY_UP, SI_LALT);
  EXPECT_EQ(members(world), "ItemY G1 G2 ");
  // Alt+Down on ItemY: after G1 again.
  key(KEY_DOWN, SI_LALT);
  EXPECT_EQ(members(world), "G1 ItemY G2 ");
  // Alt+Right on G2 under G1: into G1.
  select("G2");
  key(KEY_UP, SI_LALT);
  EXPECT_EQ(members(world), "G1 G2 ItemY ");
  key(KEY_RIGHT, SI_LALT);
  EXPECT_EQ(members(world), "G1 ItemY ");
  EXPECT_EQ(members(g1), "ItemX G2 ");
  // Alt+Right under Y, which is no set: the nearest set above is still
  // World's, so G2 is not lost from the hierarchy.
  select("ItemY");
  key(KEY_LEFT, SI_LALT);
  (void)g2;
  world->deleteObject();
}

TEST_F(TreeView, CallbacksThatClearOrDelete) {
  struct Case {
    const char* callback;
    const char* body;
    const char* action;
  } cases[] = {
      {"onUnSelect", "Tree.clear();", "clearSelection"},
      {"onUnSelect", "Tree.delete();", "clearSelection"},
      {"onUnSelect", "Tree.removeItem(1);", "deleteSelection"},
      {"onDeleteSelection", "Tree.delete();", "deleteSelection"},
      {"onAddSelection", "Tree.clear();", "ctrlClick"},
      {"onAddSelection", "Tree.delete();", "shiftClick"},
      {"onSelect", "Tree.delete();", "click"},
      {"onKeyDown", "Tree.delete();", "key"},
      {"onSelect", "Tree.clear();", "keyDown"},
      {"onInstantGroupSelected", "Tree.delete();", "altClick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.callback) + " " + c.body + " in " + c.action);
    if (!object<GuiTreeViewCtrl>("Tree")) {
      Con::evaluate("new GuiTreeViewCtrl(Tree) { class = \"TreeCb\"; profile = \"TreeProfile\"; };");
      tree = object<GuiTreeViewCtrl>("Tree");
      scroll->addObject(tree);
    }
    tree->clearTree();
    auto* world = makeSet<SimGroup>("World", nullptr);
    for (const char* n : {"O1", "O2", "O3"}) makeObject(n, world);
    world->setExpanded(true);
    tree->open(world, true);
    tree->setItemSelected(tree->findItemByObjectId(S32(Sim::findObject("O1")->getId())), true);
    tree->addSelection(tree->findItemByObjectId(S32(Sim::findObject("O2")->getId())));
    Con::evaluatef("function TreeCb::%s(%%this) { %s }", c.callback, c.body);
    const std::string a = c.action;
    canvas->setFirstResponder(tree);
    if (a == "clearSelection") tree->clearSelection();
    else if (a == "deleteSelection") tree->deleteSelection();
    else if (a == "ctrlClick") click(textPoint(rowOf("O3")), SI_LCTRL);
    else if (a == "shiftClick") click(textPoint(rowOf("O3")), SI_LSHIFT);
    else if (a == "click") click(textPoint(rowOf("O3")));
    else if (a == "altClick") click(textPoint(rowOf("World")), SI_LALT);
    else if (a == "key") key(KEY_A, 0);
    else if (a == "keyDown") {
      tree->clearSelection();
      tree->setItemSelected(tree->findItemByObjectId(S32(Sim::findObject("O1")->getId())), true);
      key(KEY_DOWN, 0);
    }
    Con::evaluatef("function TreeCb::%s(%%this) {}", c.callback);
    if (auto* w = Sim::findObject("World")) w->deleteObject();
  }
  // The selection functions must not survive into other tests' fixtures.
  Con::evaluate("function TreeCb::onSelect(%this, %id) {} function TreeCb::onInstantGroupSelected(%this, %id) {}");
}

TEST_F(TreeView, DeepChainsAndTheItemLimit) {
  // 200,000 nested groups: the walks must be loops.
  auto* top = makeSet<SimGroup>("ChainTop", nullptr);
  SimGroup* g = top;
  const int depth = 200000;
  for (int i = 0; i < depth; i++) {
    auto* next = new SimGroup;
    ASSERT_TRUE(next->registerObject());
    g->addObject(next);
    g = next;
  }
  SimObject* deepest = makeObject("Deepest", g);
  tree->open(top, true);
  // More groups than the tree can hold: refused, cleanly.
  EXPECT_EQ(tree->scrollVisibleByObjectId(S32(deepest->getId())), 0);
  EXPECT_EQ(tree->getItemCount(), 32767);
  tree->clearTree();
  // The middle of the chain fits.
  SimGroup* mid = top;
  for (int i = 0; i < 20000; i++) mid = static_cast<SimGroup*>((*mid)[0]);
  for (SimGroup* c = top; c; c = c->empty() ? nullptr : dynamic_cast<SimGroup*>((*c)[0])) c->setExpanded(false);
  tree->open(top, true);
  EXPECT_EQ(tree->scrollVisibleByObjectId(S32(mid->getId())), 1);
  EXPECT_EQ(tree->getItemCount(), 20001);
  tree->clearTree();
  top->deleteObject();

  // 32768 insertions (each under the last, collapsed: no rebuild each
  // time): the last is refused, and removing the chain is a loop.
  tree->clearTree();
  S32 last = 0, parent = 0;
  for (int i = 0; i < 32768; i++) {
    last = tree->insertItem(parent, "x", "", "", 0, 0);
    if (last) parent = last;
  }
  EXPECT_EQ(last, 0);
  EXPECT_EQ(tree->getItemCount(), 32767);
  ASSERT_NE(tree->getItem(32767), nullptr);
  EXPECT_TRUE(tree->removeItem(1));
  EXPECT_EQ(tree->getItemCount(), 0);
}

// Bitmap quads wait in a batch; after a flush the corners are read from the
// vertex array as the driver would.
std::vector<TextVertex> gVerts;
const TextVertex* gArray = nullptr;

TEST_F(TreeView, RowsDrawTheirGlyphsLinesAndIcons) {
  GLRecorder rec;
  glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { gArray = static_cast<const TextVertex*>(p); };
  glDrawElements = [](GLenum, GLsizei count, GLenum, const void* indices) {
    for (GLsizei i = 0; i < count; ++i) gVerts.push_back(gArray[static_cast<const GLushort*>(indices)[i]]);
  };
  // a (expanded, alone) > b (leaf, next sibling), c (collapsed parent, last) > d
  const S32 a = tree->insertItem(0, "a", "", "", 0, 0);
  const S32 b = tree->insertItem(a, "b", "", "", 0, 0);
  const S32 c = tree->insertItem(a, "c", "", "", 0, 0);
  tree->insertItem(c, "d", "", "", 0, 0);
  tree->setItemExpanded(a, true);
  tree->buildVisibleTree(false);
  ASSERT_EQ(rows(), "a b c ");
  (void)b;
  GuiControlProfile* prof = object<GuiControlProfile>("TreeProfile");
  const F32 texW = F32(prof->mTextureHandle.getObject()->texWidth);
  // Each quad as "piece@x,y", the piece read from its left texture edge.
  auto drawn = [&](S32 row) {
    gVerts.clear();
    const Point2I at = tree->localToGlobalCoord(Point2I(0, row * 20));
    tree->onRenderCell(at, Point2I(0, row), false, false);
    qglFlushBitmaps();
    std::string out;
    for (size_t i = 0; i + 5 < gVerts.size(); i += 6) {
      F32 x = gVerts[i].x, y = gVerts[i].y, u = gVerts[i].u;
      for (size_t k = 1; k < 6; k++) {
        x = std::min(x, gVerts[i + k].x);
        y = std::min(y, gVerts[i + k].y);
        u = std::min(u, gVerts[i + k].u);
      }
      out += std::to_string(S32(u * texW / 17.0f + 0.5f)) + "@" + std::to_string(S32(x) - at.x) + "," +
             std::to_string(S32(y) - at.y) + " ";
    }
    return out;
  };
  // Row 0: expanded, alone: glyph 3. Row 1: a leaf with a next sibling: 2,
  // one level in. Row 2: a collapsed parent, last with a previous sibling:
  // 9; no tree line, since a has no next sibling.
  EXPECT_EQ(drawn(0), "3@0,0 ");
  EXPECT_EQ(drawn(1), "2@16,0 ");
  EXPECT_EQ(drawn(2), "9@16,0 ");
  // A root sibling after a: tree line 11 at a's column for its children.
  tree->insertItem(0, "z", "", "", 0, 0);
  EXPECT_EQ(drawn(1), "11@0,0 2@16,0 ");
  // The hover glyph over c's expander.
  moveTo(tree->localToGlobalCoord(Point2I(20, 2 * 20 + 10)).x, tree->localToGlobalCoord(Point2I(20, 50)).y);
  EXPECT_EQ(drawn(2), "11@0,0 12@16,0 9@16,0 ");

  // Icons from buildIconTable: a plain item's normalImage names the slot.
  makePieces("iconA", 1);
  EXPECT_TRUE(tree->buildIconTable((std::string("missing:") + "iconA\ticonA:iconA").c_str()));
  EXPECT_FALSE(tree->getIcon(0));
  EXPECT_TRUE(tree->getIcon(1));
  EXPECT_FALSE(tree->getIcon(2));
  EXPECT_TRUE(tree->buildIconTable(""));
  EXPECT_TRUE(tree->getIcon(1)) << "an empty definition loads nothing";
  std::string many;
  for (int i = 0; i < 40; i++) many += "iconA:";
  EXPECT_TRUE(tree->buildIconTable(many.c_str()));
  for (int i = 0; i < 32; i++) EXPECT_TRUE(tree->getIcon(i)) << i;

  // The drop marker: a grey line 250 long, then width back to 1.
  rec.clear();
  tree->onRender(tree->localToGlobalCoord(Point2I(0, 0)), RectI(0, 0, 640, 480));
  bool line = false;
  for (const std::string& call : rec.calls()) line |= call.find("glLineWidth(2") == 0;
  EXPECT_FALSE(line) << "no drag, no marker";
}

TEST_F(TreeView, DropMarkerLineAndSquare) {
  auto* world = makeSet<SimGroup>("World", nullptr);
  makeObject("A", world);
  makeObject("B", world);
  makeObject("C", world);
  world->setExpanded(true);
  tree->open(world, true);
  ASSERT_EQ(rows(), "World A B C ");
  const Point2I c = textPoint(rowOf("C"));
  click(c);
  mouse(c, true);
  moveTo(c.x, c.y - 2);
  const Point2I origin = tree->localToGlobalCoord(Point2I(0, 0));
  // The marker's calls: the width, the grey line 250 long, the square's
  // four corners (rounded), the width back to 1.
  auto marker = [&](Point2I to) {
    moveTo(to.x, to.y);
    GLRecorder rec;
    tree->onRender(origin, RectI(0, 0, 640, 480));
    std::string out;
    bool fan = false;
    for (const std::string& call : rec.calls()) {
      float x, y;
      int mode;
      if (call.rfind("glLineWidth(", 0) == 0 || call == "glColor4ub(128, 128, 128, 255)") {
        out += call + " ";
      } else if (sscanf(call.c_str(), "glBegin(%d)", &mode) == 1) {
        fan = mode == GL_TRIANGLE_FAN;
        if (!out.empty()) out += mode == GL_LINES ? "line " : fan ? "square " : "";
      } else if (!out.empty() && sscanf(call.c_str(), "glVertex2f(%g, %g)", &x, &y) == 2) {
        out += std::to_string(S32(std::lround(x - (fan ? 0.0f : 0.5f)) - origin.x)) + "," +
               std::to_string(S32(std::lround(y - (fan ? 0.0f : 0.5f)) - origin.y)) + " ";
      }
    }
    return out;
  };
  const S32 rowB = rowOf("B");
  auto expected = [](S32 y) {
    const std::string ys = std::to_string(y), up = std::to_string(y - 3), down = std::to_string(y + 3);
    return "glLineWidth(2) glColor4ub(128, 128, 128, 255) line 0," + ys + " 250," + ys + " square 122," + down +
           " 128," + down + " 128," + up + " 122," + up + " glLineWidth(1) ";
  };
  // Five pixels above B's centre: the marker on B's top edge.
  EXPECT_EQ(marker(textPoint(rowB, -5)), expected(rowB * 20));
  // Six below: on its bottom edge.
  EXPECT_EQ(marker(textPoint(rowB, 6)), expected((rowB + 1) * 20));
  // Three off the centre: onto B, no marker.
  EXPECT_EQ(marker(textPoint(rowB, 3)), "");
  mouse(textPoint(rowB, 3), false);
  world->deleteObject();
}

// The quads drawn for a row since the last call: "piece@x" for pieces of the
// tree's picture, "w<width>@x" for any other texture (icons).
std::string rowQuads(GuiTreeViewCtrl* tree, S32 row, TextureObject* glyphs) {
  gVerts.clear();
  const Point2I at = tree->localToGlobalCoord(Point2I(0, row * 20));
  tree->onRenderCell(at, Point2I(0, row), false, false);
  qglFlushBitmaps();
  std::string out;
  for (size_t i = 0; i + 5 < gVerts.size(); i += 6) {
    F32 x = gVerts[i].x, right = gVerts[i].x, u = gVerts[i].u, uRight = gVerts[i].u;
    for (size_t k = 1; k < 6; k++) {
      x = std::min(x, gVerts[i + k].x);
      right = std::max(right, gVerts[i + k].x);
      u = std::min(u, gVerts[i + k].u);
      uRight = std::max(uRight, gVerts[i + k].u);
    }
    const bool piece = uRight - u < 0.3f;
    if (piece)
      out += std::to_string(S32(u * F32(glyphs->texWidth) / 17.0f + 0.5f));
    else
      out += "w" + std::to_string(S32(right - x));
    out += "@" + std::to_string(S32(x) - at.x) + " ";
  }
  return out;
}

TEST_F(TreeView, GlyphImagesForEveryRowShape) {
  GLRecorder rec;
  glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { gArray = static_cast<const TextVertex*>(p); };
  glDrawElements = [](GLenum, GLsizei count, GLenum, const void* indices) {
    for (GLsizei i = 0; i < count; ++i) gVerts.push_back(gArray[static_cast<const GLushort*>(indices)[i]]);
  };
  TextureObject* glyphs = object<GuiControlProfile>("TreeProfile")->mTextureHandle.getObject();
  ASSERT_TRUE(glyphs);
  // Each case: items as (parent index or -1, expanded), and the pieces of
  // each visible row (tree lines first, then the glyph, one level 16 in).
  struct Item {
    int parent;
    bool expanded;
  };
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<std::string> rows;
  } cases[] = {
      {"a lone collapsed parent", {{-1, false}, {0, false}}, {"7@0 "}},
      {"a collapsed parent with a next root", {{-1, false}, {0, false}, {-1, false}}, {"8@0 ", "1@0 "}},
      {"expanded first root with a next one; its children",
       {{-1, true}, {0, true}, {1, false}, {0, true}, {3, false}, {-1, false}},
       // r0: 4; r1 (parent, next sibling): 6; r2 leaf last under r1, the
       // lines drawn from the nearest ancestor up; r3 (parent, last): 5; r4
       // leaf last, no line for r3; r5: last root leaf 1.
       {"4@0 ", "11@0 6@16 ", "11@16 11@0 1@32 ", "11@0 5@16 ", "11@0 1@32 ", "1@0 "}},
      {"collapsed parents with previous siblings",
       {{-1, false}, {-1, false}, {1, false}, {-1, false}, {3, false}},
       {"2@0 ", "10@0 ", "9@0 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree->clearTree();
    std::vector<S32> ids;
    for (const Item& it : c.items) ids.push_back(tree->insertItem(it.parent < 0 ? 0 : ids[size_t(it.parent)], "x", "", "", 0, 0));
    for (size_t i = 0; i < c.items.size(); i++)
      if (c.items[i].expanded) tree->setItemExpanded(ids[i], true);
    tree->buildVisibleTree(false);
    ASSERT_EQ(tree->getVisibleItems().size(), c.rows.size());
    for (size_t r = 0; r < c.rows.size(); r++) EXPECT_EQ(rowQuads(tree, S32(r), glyphs), c.rows[r]) << r;
  }
}

TEST_F(TreeView, LockedAndHiddenMarkersBeforeTheText) {
  GLRecorder rec;
  glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { gArray = static_cast<const TextVertex*>(p); };
  glDrawElements = [](GLenum, GLsizei count, GLenum, const void* indices) {
    for (GLsizei i = 0; i < count; ++i) gVerts.push_back(gArray[static_cast<const GLushort*>(indices)[i]]);
  };
  TextureObject* glyphs = object<GuiControlProfile>("TreeProfile")->mTextureHandle.getObject();
  // Icons of distinct widths: 11 (hidden) 51 wide, 14 (locked) 34 wide.
  makePieces("lockIcon", 2);
  makePieces("hideIcon", 3);
  std::string def;
  for (int i = 0; i < 15; i++) def += i == 11 ? "hideIcon:" : i == 14 ? "lockIcon:" : ":";
  Con::evaluate("function TreeCb::onDefineIcons(%this) { return true; }");
  auto* world = makeSet<SimGroup>("World", nullptr);
  SimObject* both = makeObject("Both", world);
  SimObject* locked = makeObject("Locked", world);
  makeObject("Plain", world);
  both->setLocked(true);
  both->setHidden(true);
  locked->setLocked(true);
  world->setExpanded(true);
  tree->open(world, true);
  ASSERT_TRUE(tree->buildIconTable(def.c_str()));
  ASSERT_EQ(rows(), "World Both Locked Plain ");
  // The leaf glyph at the level's x; the pen moves by each marker's width
  // before it is drawn: locked at 16 + 34, hidden 51 further.
  EXPECT_EQ(rowQuads(tree, rowOf("Both"), glyphs), "2@16 w34@50 w51@101 ");
  EXPECT_EQ(rowQuads(tree, rowOf("Locked"), glyphs), "2@16 w34@50 ");
  EXPECT_EQ(rowQuads(tree, rowOf("Plain"), glyphs), "1@16 ");
  world->deleteObject();
}

}  // namespace guiTreeViewTest
