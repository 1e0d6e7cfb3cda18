// Markup texts built from the tag grammar and random bytes, laid out at a
// random width and line spacing: every pass ends, every run lies inside the
// text and the stripped form stays within its bound. Two pictures, "tall"
// and "wide", lie in the current folder for <bitmap:> to flow text around.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiTypes.h"
#include "platform/platformFile.h"
#include "platform/platformFont.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/textureManager.h"
#include "scratchFolder.h"

namespace {
// Bytes below 0x18 stand for pieces of the tag grammar.
const char* const kPieces[] = {
    "<br>",        "<font:DejaVu Sans:",  "<font:DejaVu Serif:", "<tag:",    "<color:",   "<shadowcolor:",
    "<shadow:",    "<bitmap:",            "<bitmapk:",           "<spush>",  "<spop>",    "<sbreak>",
    "<just:center>", "<just:right>",      "<a:",                 "</a>",     "<lmargin%:", "<lmargin:",
    "<rmargin%:",  "<rmargin:",           "<clip:",              "</clip>",  "<div:",     "<tab:",
};
constexpr unsigned kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);

// Relative picture names are found in the current folder: the scratch
// folder, which also holds the font cache.
struct InMLScratch {
  std::string saved = Platform::getCurrentDirectory();
  InMLScratch() { Platform::setCurrentDirectory(corvex::fuzz::scratchFolder()); }
  ~InMLScratch() { Platform::setCurrentDirectory(saved.c_str()); }
};
}  // namespace

FUZZ_TARGET(mlText) {
  static GuiMLTextCtrl* ctrl = [] {
    if (!StringTable) _StringTable::create();
    Con::init();
    Con::setBoolVariable("$Con::logBufferEnabled", false);
    if (!Sim::isInitialized()) Sim::init();
#ifdef CORVEX_TEST_FIXTURES
    setenv("FONTCONFIG_FILE", CORVEX_TEST_FIXTURES "/fonts/fonts.conf", 1);
#endif
    Platform::initFontRasterizer();
    if (!TextureManager::isCreated()) TextureManager::create();
    if (!ResourceManager) ResManager::create();
    registerBitmapLoaders();
    registerFontLoader();
    Con::setVariable("$GUI::fontCacheDirectory", corvex::fuzz::scratchFolder());
    corvex::fuzz::writeScratchPicture("tall", 40, 60);
    corvex::fuzz::writeScratchPicture("wide", 400, 10);
    Con::evaluate("new GuiControlProfile(MLFuzzProfile) { fontType = \"DejaVu Sans\"; fontSize = 12; };");
    GuiControlProfile* profile = nullptr;
    if (!Sim::findObject("MLFuzzProfile", profile)) std::abort();
    auto* c = new GuiMLTextCtrl;
    c->setControlProfile(profile);
    if (!c->registerObject()) std::abort();
    return c;
  }();
  if (size < 3) return 0;
  const InMLScratch scratch;
  const S32 width = S32((data[0] | (data[1] << 8)) % 1200);
  const S32 spacing = data[2] == 0xFF ? -100 : S32(data[2] % 17) - 8;
  std::string text;
  for (size_t i = 3; i < size; i++) {
    const uint8_t b = data[i];
    if (b < kPieceCount) text += kPieces[b];
    else text += char(b);
  }
  ctrl->resize(Point2I(0, 0), Point2I(width, 10));
  Con::setIntVariable("$mlFuzzSpacing", spacing);
  Con::evaluatef("%d.lineSpacing = $mlFuzzSpacing;", ctrl->getId());
  ctrl->setText(text.c_str(), U32(text.size()));
  ctrl->reflow();
  const U32 length = ctrl->getTextLength();
  S32 lastY = -1;
  bool drawnText = false;
  for (GuiMLTextCtrl::LayoutLine* l = ctrl->getLines(); l; l = l->next) {
    if (l->y <= lastY || l->height < 1) std::abort();
    lastY = l->y;
    for (GuiMLTextCtrl::TextRun* r = l->runs; r; r = r->next) {
      if (r->textStart + r->length > length) std::abort();
      drawnText = drawnText || (r->length && r->width && r->style && r->style->font && !r->style->font->font.isNull());
    }
  }
  // Text laid out in a font that loaded.
  if (drawnText) corvex::fuzz::reached();
  const S32 h = ctrl->getContentHeight();
  for (S32 y : {-5, 0, h / 2, h + 5}) {
    const U32 p = ctrl->positionAtPoint(Point2I(width / 2, y));
    if (p > length) std::abort();
    ctrl->findHitRun(Point2I(width / 3, y));
  }
  ctrl->setCursorPosition(S32(length / 2));
  Point2I top, bottom;
  ColorI color;
  ctrl->getCaret(top, bottom, color);
  char stripped[64];
  GuiMLTextCtrl::stripControlChars(text.c_str(), stripped, sizeof(stripped));
  if (std::strlen(stripped) > 63) std::abort();
  return 0;
}
