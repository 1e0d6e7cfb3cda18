// How the cost of GUI operations that once grew with the square of their
// input grows now, each at n, 2n and 4n (linear work doubles with n):
// - a markup text of n lines, each with its own line tag, laid out once;
// - a list box's clearItems of n items, all of them selected;
// - a list box's setCurSelRange(0) over n unselected items;
// - a menu bar with n accelerator items made the canvas content and taken
//   off again (each change rebuilds the canvas's accelerator map);
// - with the same bar on the canvas, a one-item drop-down of another menu
//   opened and closed (each rebuilds the map too).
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

#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiMenuBar.h"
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
  Platform::setWindowSize(640, 480);
  gCanvas = new GuiCanvas;
  if (!gCanvas->registerObjectNamed("Canvas")) return 1;
  Canvas = gCanvas;
  gCanvas->maintainSizing();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(cacheDir, ignored);
  return 0;
}
