// How the cost of GUI operations that once grew with the square of their
// input grows now, each at n, 2n and 4n (linear work doubles with n):
// - a markup text of n lines, each with its own line tag, laid out once;
// - a list box's clearItems of n items, all of them selected;
// - a list box's setCurSelRange(0) over n unselected items;
// - a menu bar with n accelerator items made the canvas content and taken
//   off again (each change rebuilds the canvas's accelerator map);
// - with the same bar on the canvas, a one-item drop-down of another menu
//   opened and closed (each rebuilds the map too);
// - n children added one by one to an awake dynamic control array, and to
//   an awake vertical stack (each add lays the container out);
// - the n children of an awake vertical stack deleted one by one from the
//   front;
// - an inspector on an object with n dynamic fields;
// - n items inserted at the front of an awake list box whose profile has a
//   font (each insert sizes the list to its widest item);
// - n items added to a menu bar's menu;
// - n menus added to a menu bar;
// - two resizes of an awake dynamic control array and of an awake control
//   array control, each filled with n children (each resize walks the
//   children once);
// - n items inserted at the front of a script pop-up menu, then removed from
//   the front;
// - the n rows of an awake text list removed one by one from the top;
// - the n lines of a message vector shown by an awake view popped from the
//   front one by one;
// - a group of n plain objects deleted;
// - the outer control of a nest of each container class, 8, 12 and 16
//   deep, resized (nestedResize/<class>);
// - a nest of each container class n deep built on an awake screen one add
//   at a time, built asleep and woken, resized, and deleted
//   (deepNest/<class>/<step>).
// No peer: the point is the growth within one program. Timings are wall
// clock, the set-up of each round outside the timed part. GUI_GROWTH_DIVISOR=D
// in the environment makes every n D times smaller, for timing a build
// where the work still grows with the square.
// Run: build/gui_growth_bench (see bench/README.md).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/containers/guiCtrlArrayCtrl.h"
#include "gui/containers/guiDynamicCtrlArrayCtrl.h"
#include "gui/containers/guiStackCtrl.h"
#include "gui/controls/guiMenuBar.h"
#include "gui/controls/guiMessageVectorCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/core/popupMenu.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorGroup.h"
#include "gui/utility/messageVector.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTypes.h"
#include "platform/event.h"
#include "platform/platformFont.h"
#include "platform/platformWindow.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/textureManager.h"

namespace {

GuiControlProfile* gProfile = nullptr;

// n for this run: the given size over GUI_GROWTH_DIVISOR.
int64_t sized(int64_t n) {
  static const int64_t divisor = [] {
    const char* d = std::getenv("GUI_GROWTH_DIVISOR");
    const long v = d ? std::strtol(d, nullptr, 10) : 1;
    return int64_t(v > 0 ? v : 1);
  }();
  return std::max<int64_t>(1, n / divisor);
}
GuiCanvas* gCanvas = nullptr;

template <typename T>
T* made() {
  T* c = new T;
  c->setControlProfile(gProfile);
  c->registerObject();
  return c;
}

void markupLineTags(benchmark::State& state) {
  const int n = int(state.range(0));
  std::string text;
  for (int i = 0; i < n; i++) text += "<tag:" + std::to_string(i) + ">line " + std::to_string(i) + "\n";
  auto* c = made<GuiMLTextCtrl>();
  c->resize(Point2I(0, 0), Point2I(600, 100));
  c->setText(text.c_str(), U32(text.size()));
  c->reflow();  // fonts made once
  for (auto _ : state) {
    c->setDirty();
    c->reflow();
  }
  int tags = 0;
  for (auto* t = c->getLineTags(); t; t = t->next) tags++;
  if (tags != n) state.SkipWithError("line tags missing");
  state.counters["tags"] = tags;
  c->deleteObject();
}
BENCHMARK(markupLineTags)
    ->Arg(sized(25000))
    ->Arg(sized(50000))
    ->Arg(sized(100000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void listBoxClearItems(benchmark::State& state) {
  const int n = int(state.range(0));
  auto* lb = made<GuiListBoxCtrl>();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; i++) lb->insertItem(i, "item");
    lb->setCurSelRange(0);
    if (lb->getSelCount() != n) state.SkipWithError("not all selected");
    state.ResumeTiming();
    lb->clearItems();
  }
  if (lb->getItemCount() != 0 || lb->getSelCount() != 0) state.SkipWithError("items left");
  lb->deleteObject();
}
BENCHMARK(listBoxClearItems)
    ->Arg(sized(250000))
    ->Arg(sized(500000))
    ->Arg(sized(1000000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void listBoxSelectRange(benchmark::State& state) {
  const int n = int(state.range(0));
  auto* lb = made<GuiListBoxCtrl>();
  for (int i = 0; i < n; i++) lb->insertItem(i, "item");
  for (auto _ : state) {
    state.PauseTiming();
    lb->clearSelection();
    state.ResumeTiming();
    lb->setCurSelRange(0);
  }
  if (lb->getSelCount() != n) state.SkipWithError("not all selected");
  lb->deleteObject();
}
BENCHMARK(listBoxSelectRange)
    ->Arg(sized(250000))
    ->Arg(sized(500000))
    ->Arg(sized(1000000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A 640 x 480 screen holding a bar whose "Big" menu has n items with an
// accelerator each, and a "Small" menu of one item.
GuiControl* barScreen(int n, GuiMenuBar*& bar) {
  auto* screen = made<GuiControl>();
  screen->resize(Point2I(0, 0), Point2I(640, 480));
  bar = made<GuiMenuBar>();
  bar->resize(Point2I(0, 0), Point2I(640, 20));
  GuiMenuBar::Menu* big = bar->addMenu("Big", 1);
  for (int i = 0; i < n; i++) bar->addMenuItem(big, "Item", i, "ctrl a", -1);
  bar->addMenuItem(bar->addMenu("Small", 2), "Only", 0, "", -1);
  screen->addObject(bar);
  return screen;
}

void menuBarSetContent(benchmark::State& state) {
  GuiMenuBar* bar = nullptr;
  GuiControl* screen = barScreen(int(state.range(0)), bar);
  auto* empty = made<GuiControl>();
  for (auto _ : state) {
    gCanvas->setContentControl(screen);
    if (gCanvas->getAcceleratorMap().size() != size_t(state.range(0))) state.SkipWithError("accelerators missing");
    gCanvas->setContentControl(empty);
  }
  screen->deleteObject();
  empty->deleteObject();
}
BENCHMARK(menuBarSetContent)
    ->Arg(sized(4000))
    ->Arg(sized(8000))
    ->Arg(sized(16000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void menuDropDown(benchmark::State& state) {
  GuiMenuBar* bar = nullptr;
  GuiControl* screen = barScreen(int(state.range(0)), bar);
  gCanvas->setContentControl(screen);
  bar->onPreRender();
  const GuiMenuBar::Menu* small = bar->findMenu("Small");
  GuiEvent press;
  press.mousePoint = bar->localToGlobalCoord(small->bounds.point + small->bounds.extent / 2);
  for (auto _ : state) {
    bar->onMouseDown(press);
    if (!bar->getOpenList()) state.SkipWithError("no drop-down");
    bar->closeMenuWithoutChoice();
    state.PauseTiming();
    Sim::advanceTime(1);  // the retired drop-down goes
    state.ResumeTiming();
  }
  if (gCanvas->getAcceleratorMap().size() != size_t(state.range(0))) state.SkipWithError("accelerators missing");
  auto* empty = made<GuiControl>();
  gCanvas->setContentControl(empty);
  screen->deleteObject();
  empty->deleteObject();
}
BENCHMARK(menuDropDown)
    ->Arg(sized(5000))
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A 640 x 480 screen made the canvas content, so that what is added to it
// wakes.
GuiControl* awakeScreen() {
  auto* screen = made<GuiControl>();
  screen->resize(Point2I(0, 0), Point2I(640, 480));
  gCanvas->setContentControl(screen);
  return screen;
}

void dropScreen(GuiControl* screen) {
  auto* empty = made<GuiControl>();
  gCanvas->setContentControl(empty);
  screen->deleteObject();
  empty->deleteObject();
  Sim::advanceTime(1);
}

// n registered controls of 20 x 20, waiting in no group.
std::vector<GuiControl*> looseControls(int n) {
  std::vector<GuiControl*> out;
  out.reserve(size_t(n));
  for (int i = 0; i < n; i++) {
    GuiControl* c = made<GuiControl>();
    c->resize(Point2I(0, 0), Point2I(20, 20));
    out.push_back(c);
  }
  return out;
}

template <typename Container>
void childrenAdded(benchmark::State& state, Container* (*setUp)(GuiControl*), bool (*laidOut)(Container*, int)) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    GuiControl* screen = awakeScreen();
    Container* box = setUp(screen);
    std::vector<GuiControl*> children = looseControls(n);
    state.ResumeTiming();
    for (GuiControl* c : children) box->addObject(c);
    state.PauseTiming();
    if (int(box->size()) != n || !laidOut(box, n)) state.SkipWithError("children not laid out");
    dropScreen(screen);
    state.ResumeTiming();
  }
}

GuiDynamicCtrlArrayControl* arrayOn(GuiControl* screen) {
  auto* a = made<GuiDynamicCtrlArrayControl>();
  a->resize(Point2I(0, 0), Point2I(640, 64));
  screen->addObject(a);
  return a;
}
bool arrayLaidOut(GuiDynamicCtrlArrayControl* a, int n) {
  // Ten 64-pixel cells to a row.
  auto* last = static_cast<GuiControl*>(a->last());
  return last->getPosition() == Point2I((n - 1) % 10 * 64, (n - 1) / 10 * 64) && a->getHeight() == (n + 9) / 10 * 64;
}
void dynamicArrayAdd(benchmark::State& state) { childrenAdded(state, arrayOn, arrayLaidOut); }
BENCHMARK(dynamicArrayAdd)
    ->Arg(sized(1000))
    ->Arg(sized(2000))
    ->Arg(sized(4000))
    ->Arg(sized(10000))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

GuiStackControl* stackOn(GuiControl* screen) {
  auto* s = made<GuiStackControl>();
  s->resize(Point2I(0, 0), Point2I(200, 24));
  screen->addObject(s);
  return s;
}
bool stackLaidOut(GuiStackControl* s, int n) {
  auto* last = static_cast<GuiControl*>(s->last());
  return last->getPosition() == Point2I(0, (n - 1) * 20) && last->getWidth() == 200 && s->getHeight() == n * 20;
}
void stackAdd(benchmark::State& state) { childrenAdded(state, stackOn, stackLaidOut); }
BENCHMARK(stackAdd)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// n children of an awake vertical stack deleted one by one from the front,
// then the frame's events run (where a stack may lay out what is left).
void stackDeleteFront(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    GuiControl* screen = awakeScreen();
    GuiStackControl* stack = stackOn(screen);
    for (GuiControl* c : looseControls(n)) stack->addObject(c);
    if (int(stack->size()) != n || !stackLaidOut(stack, n)) state.SkipWithError("children not laid out");
    state.ResumeTiming();
    while (!stack->empty()) stack->first()->deleteObject();
    Sim::advanceTime(1);
    state.PauseTiming();
    if (stack->getHeight() != stack->getMinExtent().y) state.SkipWithError("stack not laid out");
    dropScreen(screen);
    state.ResumeTiming();
  }
}
BENCHMARK(stackDeleteFront)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void inspectorDynamicFields(benchmark::State& state) {
  const int n = int(state.range(0));
  GuiControl* screen = awakeScreen();
  Con::evaluate("new GuiInspector(BenchInspector) { profile = BenchProfile; extent = \"300 480\"; };");
  GuiInspector* insp = nullptr;
  if (!Sim::findObject("BenchInspector", insp)) {
    state.SkipWithError("no inspector");
    return;
  }
  screen->addObject(insp);
  Con::evaluate("new ScriptObject(BenchFields);");
  SimObject* target = Sim::findObject("BenchFields");
  for (int i = 0; i < n; i++)
    target->setDataField(StringTable->insert(("field" + std::to_string(i)).c_str()), nullptr, "value");
  for (auto _ : state) {
    insp->inspect(target);
    state.PauseTiming();
    GuiStackControl* dynamic = nullptr;
    for (GuiInspectorGroup* g : insp->groups())
      if (std::string(g->getCaption()) == "Dynamic Fields") dynamic = g->getStack();
    // The rows and the add row.
    if (!dynamic || int(dynamic->size()) != n + 1) state.SkipWithError("rows missing");
    insp->inspect(nullptr);
    Sim::advanceTime(1);  // retired rows go
    state.ResumeTiming();
  }
  target->deleteObject();
  dropScreen(screen);
}
BENCHMARK(inspectorDynamicFields)
    ->Arg(sized(1000))
    ->Arg(sized(2000))
    ->Arg(sized(4000))
    ->Arg(sized(10000))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void listBoxInsertFront(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    GuiControl* screen = awakeScreen();
    auto* lb = made<GuiListBoxCtrl>();
    screen->addObject(lb);
    state.ResumeTiming();
    for (int i = 0; i < n; i++) lb->insertItem(0, i % 100 == 0 ? "a rather longer item" : "item");
    state.PauseTiming();
    if (lb->getItemCount() != n || lb->getItemSize().x <= 6) state.SkipWithError("not sized");
    dropScreen(screen);
    state.ResumeTiming();
  }
}
BENCHMARK(listBoxInsertFront)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void menuBarAddItem(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* bar = made<GuiMenuBar>();
    GuiMenuBar::Menu* menu = bar->addMenu("Big", 1);
    state.ResumeTiming();
    for (int i = 0; i < n; i++) bar->addMenuItem(menu, "Item", i, "", -1);
    state.PauseTiming();
    int count = 0;
    for (auto* item = menu->firstItem.get(); item; item = item->next.get()) count++;
    if (count != n) state.SkipWithError("items missing");
    bar->deleteObject();
    state.ResumeTiming();
  }
}
BENCHMARK(menuBarAddItem)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void menuBarAddMenu(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* bar = made<GuiMenuBar>();
    state.ResumeTiming();
    for (int i = 0; i < n; i++) bar->addMenu("Menu", i);
    state.PauseTiming();
    int count = 0;
    for (const GuiMenuBar::Menu* m = bar->firstMenu(); m; m = m->next.get()) count += m->id == count;
    if (count != n) state.SkipWithError("menus missing");
    bar->deleteObject();
    state.ResumeTiming();
  }
}
BENCHMARK(menuBarAddMenu)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// An awake container of 640 x 64 holding n children of 20 x 20, filled
// while asleep (the set-up stays linear), resized narrower and back: each
// resize lays every child out again.
template <typename Container>
void filledResize(benchmark::State& state, void (*setUp)(Container*), bool (*laidOut)(Container*, int)) {
  const int n = int(state.range(0));
  GuiControl* screen = awakeScreen();
  auto* box = made<Container>();
  setUp(box);
  box->resize(Point2I(0, 0), Point2I(640, 64));
  for (GuiControl* c : looseControls(n)) box->addObject(c);
  screen->addObject(box);
  for (auto _ : state) {
    box->resize(Point2I(0, 0), Point2I(320, 64));
    box->resize(Point2I(0, 0), Point2I(640, 64));
  }
  if (int(box->size()) != n || !laidOut(box, n)) state.SkipWithError("children not laid out");
  dropScreen(screen);
}

void plainArray(GuiDynamicCtrlArrayControl*) {}
void dynamicArrayResize(benchmark::State& state) { filledResize(state, plainArray, arrayLaidOut); }
BENCHMARK(dynamicArrayResize)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Arg(sized(80000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Two columns of 200 and the rest, rows of 20 with no spacing.
void twoColumns(GuiControlArrayControl* a) {
  a->setDataField(StringTable->insert("colCount"), nullptr, "2");
  a->setDataField(StringTable->insert("colSizes"), nullptr, "200 -1");
  a->setDataField(StringTable->insert("rowSize"), nullptr, "20");
  a->setDataField(StringTable->insert("rowSpacing"), nullptr, "0");
}
bool twoColumnsLaidOut(GuiControlArrayControl* a, int n) {
  auto* last = static_cast<GuiControl*>(a->last());
  return last->getBounds() == RectI((n - 1) % 2 * 200, (n - 1) / 2 * 20, (n - 1) % 2 ? 440 : 200, 20);
}
void controlArrayResize(benchmark::State& state) { filledResize(state, twoColumns, twoColumnsLaidOut); }
BENCHMARK(controlArrayResize)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Arg(sized(80000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void popupMenuFront(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* menu = new PopupMenu;
    menu->registerObject();
    state.ResumeTiming();
    for (int i = 0; i < n; i++) menu->insertItem(0, "Item", "");
    const bool full = int(menu->getItems().size()) == n;
    for (int i = 0; i < n; i++) menu->removeItem(0);
    state.PauseTiming();
    if (!full || !menu->getItems().empty()) state.SkipWithError("items wrong");
    menu->deleteObject();
    state.ResumeTiming();
  }
}
BENCHMARK(popupMenuFront)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void textListRemoveRows(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    GuiControl* screen = awakeScreen();
    auto* list = made<GuiTextListCtrl>();
    screen->addObject(list);
    for (int i = 0; i < n; i++) list->addEntry(i, "row");
    state.ResumeTiming();
    for (int i = 0; i < n; i++) list->removeEntry(0);
    state.PauseTiming();
    if (list->getEntryCount() != 0) state.SkipWithError("rows left");
    dropScreen(screen);
    state.ResumeTiming();
  }
}
BENCHMARK(textListRemoveRows)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void messageVectorPopFront(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    GuiControl* screen = awakeScreen();
    auto* vec = new MessageVector;
    vec->registerObject();
    for (int i = 0; i < n; i++) vec->insertLine(vec->getNumLines(), "a line of chat", 0);
    auto* view = made<GuiMessageVectorCtrl>();
    view->resize(Point2I(0, 0), Point2I(400, 100));
    screen->addObject(view);
    view->attach(vec);
    state.ResumeTiming();
    for (int i = 0; i < n; i++) vec->deleteLine(0);
    state.PauseTiming();
    if (vec->getNumLines() != 0) state.SkipWithError("lines left");
    view->detach();
    vec->deleteObject();
    dropScreen(screen);
    state.ResumeTiming();
  }
}
BENCHMARK(messageVectorPopFront)
    ->Arg(sized(10000))
    ->Arg(sized(20000))
    ->Arg(sized(40000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void groupDelete(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* group = new SimGroup;
    group->registerObject();
    for (int i = 0; i < n; i++) {
      auto* obj = new SimObject;
      obj->registerObject();
      group->addObject(obj);
    }
    if (int(group->size()) != n) state.SkipWithError("members missing");
    state.ResumeTiming();
    group->deleteObject();
  }
}
BENCHMARK(groupDelete)
    ->Arg(sized(25000))
    ->Arg(sized(50000))
    ->Arg(sized(100000))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Nested containers: each level added into the one before it.

// The container classes a script can nest. A tab book's level is the book
// and a page in it. (A window wakes only with a profile whose picture has
// its 23 pieces, which this program has no files for.)
const char* const kNestClasses[] = {"GuiControl",      "GuiScrollCtrl",          "GuiAutoScrollCtrl",
                                    "GuiStackControl", "GuiControlArrayControl", "GuiDynamicCtrlArrayControl",
                                    "GuiPaneControl",  "GuiFormCtrl",            "GuiFrameSetCtrl",
                                    "GuiTabBookCtrl",  "GuiRolloutCtrl"};

// A registered control of the class, 400 x 300, stretched with its parent
// both ways, in no group.
GuiControl* nestLevel(const char* className) {
  ConsoleObject* made = ConsoleObject::create(className);
  auto* c = dynamic_cast<GuiControl*>(made);
  if (!c) {
    delete made;
    return nullptr;
  }
  c->setControlProfile(gProfile);
  c->setDataField(StringTable->insert("horizSizing"), nullptr, "width");
  c->setDataField(StringTable->insert("vertSizing"), nullptr, "height");
  c->setDataField(StringTable->insert("extent"), nullptr, "400 300");
  if (!c->registerObject()) {
    delete c;
    return nullptr;
  }
  return c;
}

// The controls of a nest of `depth` levels of the class and a plain
// innermost control, loose: each is to go into the one before it.
std::vector<GuiControl*> nestChain(const char* className, int depth) {
  const bool book = std::string(className) == "GuiTabBookCtrl";
  std::vector<GuiControl*> chain;
  for (int i = 0; i < depth; i++) {
    chain.push_back(nestLevel(className));
    if (book) chain.push_back(nestLevel("GuiTabPageCtrl"));
  }
  chain.push_back(nestLevel("GuiControl"));
  return chain;
}

// Each control of the chain into the one before it.
void linkNest(const std::vector<GuiControl*>& chain) {
  for (size_t i = 1; i < chain.size(); i++) chain[i - 1]->addObject(chain[i]);
}

bool nestLinked(const std::vector<GuiControl*>& chain) {
  for (size_t i = 1; i < chain.size(); i++)
    if (!chain[i] || chain[i]->getParent() != chain[i - 1]) return false;
  return true;
}

// The outer control's rounds of resizes (the first differs from the extent
// the nest was built at).
const Point2I kNestExtents[] = {{500, 400}, {300, 200}, {620, 460}, {200, 150}, {400, 300}, {401, 299}};

void resizeNest(GuiControl* outer) {
  for (const Point2I& e : kNestExtents) outer->resize(Point2I(0, 0), e);
}

// A resize of the outer control of a nest `range(0)` deep, awake on the
// screen (one round: six resizes).
void nestedResize(benchmark::State& state, const char* className) {
  GuiControl* screen = awakeScreen();
  std::vector<GuiControl*> chain = nestChain(className, int(state.range(0)));
  if (std::find(chain.begin(), chain.end(), nullptr) != chain.end()) {
    state.SkipWithError("class not made");
    return;
  }
  screen->addObject(chain[0]);
  linkNest(chain);
  for (auto _ : state) resizeNest(chain[0]);
  if (!nestLinked(chain) || !chain.back()->isAwake()) state.SkipWithError("nest not awake");
  dropScreen(screen);
}

// What one round of a deep nest times.
enum class NestStep { Build, Wake, Resize, Delete };

// A nest `range(0)` deep: built one add at a time on the awake screen (each
// add wakes the new level), built asleep and then added to the screen,
// resized six times, or deleted.
void deepNest(benchmark::State& state, const char* className, NestStep step) {
  const int depth = int(sized(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    GuiControl* screen = awakeScreen();
    std::vector<GuiControl*> chain = nestChain(className, depth);
    if (std::find(chain.begin(), chain.end(), nullptr) != chain.end()) {
      state.SkipWithError("class not made");
      break;
    }
    if (step == NestStep::Wake) linkNest(chain);
    if (step == NestStep::Resize || step == NestStep::Delete) {
      screen->addObject(chain[0]);
      linkNest(chain);
    }
    SimObjectPtr<GuiControl> innermost(chain.back());
    state.ResumeTiming();
    switch (step) {
      case NestStep::Build:
        screen->addObject(chain[0]);
        linkNest(chain);
        break;
      case NestStep::Wake:
        screen->addObject(chain[0]);
        break;
      case NestStep::Resize:
        resizeNest(chain[0]);
        break;
      case NestStep::Delete:
        chain[0]->deleteObject();
        break;
    }
    state.PauseTiming();
    if (step == NestStep::Delete ? bool(innermost) : !nestLinked(chain) || !chain.back()->isAwake())
      state.SkipWithError("nest not as built");
    dropScreen(screen);
    state.ResumeTiming();
  }
  state.counters["depth"] = depth;
}

void registerNestBenchmarks() {
  for (const char* cls : kNestClasses)
    benchmark::RegisterBenchmark(("nestedResize/" + std::string(cls)).c_str(), nestedResize, cls)
        ->Arg(8)
        ->Arg(12)
        ->Arg(16)
        ->Unit(benchmark::kMillisecond);
  const std::pair<const char*, NestStep> steps[] = {
      {"build", NestStep::Build}, {"wake", NestStep::Wake}, {"resize", NestStep::Resize}, {"delete", NestStep::Delete}};
  for (const char* cls : kNestClasses)
    for (const auto& [name, step] : steps)
      benchmark::RegisterBenchmark(("deepNest/" + std::string(cls) + "/" + name).c_str(), deepNest, cls, step)
          ->Arg(250)
          ->Arg(500)
          ->Arg(1000)
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  _StringTable::create();
  Con::init();
  Sim::init();
  Platform::initFontRasterizer();
  TextureManager::create();
  ResManager::create();
  registerBitmapLoaders();
  registerFontLoader();
  char cacheDir[] = "/tmp/gui-growth-bench-XXXXXX";
  if (!mkdtemp(cacheDir)) return 1;
  Con::setVariable("$GUI::fontCacheDirectory", cacheDir);
  Con::evaluate("new GuiControlProfile(BenchProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };");
  if (!Sim::findObject("BenchProfile", gProfile)) return 1;
  // What the inspector's rows ask for.
  for (const char* name : {"GuiTransparentProfile", "GuiInspectorGroupProfile", "GuiInspectorFieldProfile",
                           "GuiInspectorTextEditProfile", "GuiInspectorTextEditRightProfile", "EditorButton"})
    Con::evaluate(("new GuiControlProfile(" + std::string(name) +
                   ") { fontType = \"DejaVu Sans\"; fontSize = 14; };").c_str());
  Platform::setWindowSize(640, 480);
  gCanvas = new GuiCanvas;
  if (!gCanvas->registerObjectNamed("Canvas")) return 1;
  Canvas = gCanvas;
  gCanvas->maintainSizing();

  registerNestBenchmarks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(cacheDir, ignored);
  return 0;
}
