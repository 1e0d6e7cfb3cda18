// The markup layout pass: a 1 MB text (a tag about every 80 characters:
// colours, three fonts, links, tab stops, line breaks; plain paragraphs
// between) laid out 600 pixels wide on the DejaVu faces, a 2 MB one beside
// it (the pass must stay linear), and the edit control holding 64 KB after
// one typed character. No peer: nothing else lays out this language, and a
// browser engine lays out far more. Best of alternating runs; the check
// fails when a goal is missed. Figures in bench/README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiMLTextEditCtrl.h"
#include "gui/core/guiTypes.h"
#include "platform/platformFont.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/textureManager.h"

namespace {

double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// About `bytes` of markup with a tag every 80 characters or so.
std::string markup(size_t bytes) {
  static const char* const tags[] = {"<color:c03020>", "<font:DejaVu Sans:14>", "<font:DejaVu Serif:16>",
                                     "<font:DejaVu Sans Mono:12>", "<a:gamelink 7>", "</a>", "<tab:100,300>",
                                     "\t", "<br>", "<color:203040ff>", "<spush>", "<spop>"};
  static const char* const words[] = {"kart", "duck", "track", "the", "hedgehog", "lap", "skids", "over",
                                      "a", "corner", "finish", "line", "power-up", "mini-map"};
  std::string out;
  out.reserve(bytes + 128);
  unsigned seed = 7, tag = 0;
  size_t sinceTag = 0;
  while (out.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    const char* w = words[(seed >> 16) % 14];
    out += w;
    out += ' ';
    sinceTag += std::strlen(w) + 1;
    if (sinceTag >= 80) {
      out += tags[tag++ % 12];
      sinceTag = 0;
      if (tag % 25 == 0) out += "\n\n";  // paragraphs
    }
  }
  return out;
}

GuiMLTextCtrl* control(GuiControlProfile* profile, bool edit) {
  GuiMLTextCtrl* c = edit ? new GuiMLTextEditCtrl : new GuiMLTextCtrl;
  c->setControlProfile(profile);
  c->registerObject();
  c->resize(Point2I(0, 0), Point2I(600, 100));
  return c;
}

double pass(GuiMLTextCtrl* c) {
  c->setDirty();
  const auto a = std::chrono::steady_clock::now();
  c->reflow();
  return ms(a, std::chrono::steady_clock::now());
}

}  // namespace

int main() {
  _StringTable::create();
  Con::init();
  Sim::init();
  Platform::initFontRasterizer();
  TextureManager::create();
  ResManager::create();
  registerBitmapLoaders();
  registerFontLoader();
  char cacheDir[] = "/tmp/markup-bench-XXXXXX";
  if (!mkdtemp(cacheDir)) return 1;
  Con::setVariable("$GUI::fontCacheDirectory", cacheDir);
  Con::evaluate("new GuiControlProfile(BenchProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };");
  GuiControlProfile* profile = nullptr;
  if (!Sim::findObject("BenchProfile", profile)) return 1;

  const std::string one = markup(1 << 20), two = markup(2 << 20);
  GuiMLTextCtrl* a = control(profile, false);
  GuiMLTextCtrl* b = control(profile, false);
  a->setText(one.c_str(), U32(one.size()));
  b->setText(two.c_str(), U32(two.size()));
  pass(a);  // fonts and glyphs made once
  pass(b);
  double best1 = 1e9, best2 = 1e9;
  for (int i = 0; i < 7; i++) {
    best1 = std::min(best1, pass(a));
    best2 = std::min(best2, pass(b));
  }
  S32 lines = 0;
  for (auto* l = a->getLines(); l; l = l->next) lines++;
  std::printf("1 MB pass: %.1f ms (%d lines, content height %d)\n", best1, lines, a->getContentHeight());
  std::printf("2 MB pass: %.1f ms, ratio %.2f\n", best2, best2 / best1);

  // The edit control holding 64 KB: the pass after one typed character.
  const std::string sixtyFour = markup(64 << 10);
  GuiMLTextCtrl* e = control(profile, true);
  e->setText(sixtyFour.c_str(), U32(sixtyFour.size()));
  pass(e);
  double bestType = 1e9;
  for (int i = 0; i < 20; i++) {
    const UTF16 ch[2] = {UTF16('x'), 0};
    e->insertAt(ch, 1, e->getTextLength() / 2);
    const auto t = std::chrono::steady_clock::now();
    e->reflow();
    bestType = std::min(bestType, ms(t, std::chrono::steady_clock::now()));
  }
  std::printf("64 KB edit control, pass after one typed character: %.2f ms\n", bestType);

  bool ok = true;
  if (best1 >= 250.0) ok = false, std::printf("FAIL: 1 MB pass not under 250 ms\n");
  if (best2 > 2.2 * best1) ok = false, std::printf("FAIL: 2 MB pass more than 2.2x the 1 MB pass\n");
  if (bestType >= 16.0) ok = false, std::printf("FAIL: typed character pass not under 16 ms\n");
  a->deleteObject();
  b->deleteObject();
  e->deleteObject();
  std::error_code ignored;
  std::filesystem::remove_all(cacheDir, ignored);
  return ok ? 0 : 2;
}
