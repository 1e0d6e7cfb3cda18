// What the menu bar and its drop-down rows draw, read through the recording
// GL table: menu bounds and frames in the profile's colours, bitmaps per
// state from a nine-piece picture, indices whose three pieces are not all in
// the picture drawing nothing (also when 3 x index overflows), a profile
// without a picture, the separator's lines, the submenu triangle, item ids
// of any size round-tripping through the rows, and refused accelerators.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "gui/controls/controlsDrawUtil.h"
#include "gui/controls/guiMenuBar.h"

namespace guiMenuBarDrawTest {
using namespace corvex::test;

class MenuBarDraw : public ControlsDraw {
 protected:
  void SetUp() override {
    ControlsDraw::SetUp();
    art = pieceProfile("MenuArtProfile", 9,
                       "canKeyFocus = 1; fillColor = \"10 20 30 255\"; fillColorHL = \"40 50 60 255\";"
                       "borderColor = \"1 2 3 255\"; borderColorHL = \"4 5 6 255\";"
                       "fontColor = \"200 0 0 255\"; fontColorHL = \"0 200 0 255\";");
    Con::setVariable("$log", "");
    Con::evaluate(
        "function MdCb::onMenuItemSelect(%this, %mid, %mt, %id, %t) { $log = $log @ %id @ \" \" @ %t @ \";\"; }");
  }
  GuiMenuBar* makeBar(const char* profile) {
    Con::evaluatef(
        "new GuiMenuBar(Md) { class = \"MdCb\"; profile = \"%s\"; extent = \"640 20\"; };"
        "Md.addMenu(\"Plain\", 1); Md.addMenu(\"Pic\", 2); Md.addMenu(\"Only\", 3);"
        "Md.addMenu(\"Past\", 4); Md.addMenu(\"Huge\", 5);"
        "Md.setMenuBitmapIndex(Pic, 1, 0, 1); Md.setMenuBitmapIndex(Only, 2, 1, 1);"
        "Md.setMenuBitmapIndex(Past, 3, 0, 1); Md.setMenuBitmapIndex(Huge, 1431655765, 0, 1);"
        "Md.addMenuItem(Pic, \"Normal\", 10); Md.setMenuItemBitmap(Pic, Normal, 0);"
        "Md.addMenuItem(Pic, \"Locked\", 300); Md.setMenuItemBitmap(Pic, Locked, 0);"
        "Md.setMenuItemEnable(Pic, Locked, 0);"
        "Md.addMenuItem(Pic, \"-\", 2048);"
        "Md.addMenuItem(Pic, \"Far\", 70000); Md.setMenuItemBitmap(Pic, Far, 3);"
        "Md.addMenuItem(Pic, \"Wide\", 123456789); Md.setMenuItemBitmap(Pic, Wide, 1431655765);"
        "Md.addMenuItem(Pic, \"Sub\", 7); Md.setMenuItemSubmenuState(Pic, Sub, 1);"
        "Md.addSubmenuItem(Pic, Sub, \"Inner\", 99999);",
        profile);
    auto* bar = object<GuiMenuBar>("Md");
    content->addObject(bar);
    bar->onPreRender();
    return bar;
  }
  Point2I centreOf(GuiMenuBar* bar, const char* name) {
    GuiMenuBar::Menu* m = bar->findMenu(name);
    EXPECT_TRUE(m) << name;
    return bar->localToGlobalCoord(m->bounds.point + m->bounds.extent / 2);
  }
  // The bitmap quads since the last call, as "piece@x,y" with the piece read
  // from the quad's left texture edge (pieces are 17 pixels apart).
  std::string pieces() {
    qglFlushBitmaps();
    const F32 texW = F32(art->mTextureHandle.getObject()->texWidth);
    std::string out;
    for (size_t i = 0; i + 5 < gVerts.size(); i += 6) {
      F32 x = gVerts[i].x, y = gVerts[i].y, u = gVerts[i].u;
      for (size_t k = 1; k < 6; k++) {
        x = std::min(x, gVerts[i + k].x);
        y = std::min(y, gVerts[i + k].y);
        u = std::min(u, gVerts[i + k].u);
      }
      out += std::to_string(S32(u * texW / 17.0f + 0.5f)) + "@" + std::to_string(S32(x)) + "," +
             std::to_string(S32(y)) + " ";
    }
    gVerts.clear();
    return out;
  }
  void drawBar(GuiMenuBar* bar) {
    rec->clear();
    gVerts.clear();
    bar->onRender(bar->localToGlobalCoord(Point2I(0, 0)), RectI(0, 0, 640, 480));
  }
  static std::string rect(const char* colour, S32 x1, S32 y1, S32 x2, S32 y2) {
    return std::string(colour) + ": " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) +
           "," + std::to_string(y2);
  }
  static bool has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  GuiControlProfile* art = nullptr;
};

TEST_F(MenuBarDraw, BoundsFramesAndBitmapsPerState) {
  GuiMenuBar* bar = makeBar("MenuArtProfile");
  ASSERT_EQ(bar->getBitmapWidth(), 16);
  GFont* font = art->mFont.getPointer();
  auto bounds = [&](const char* name) { return bar->findMenu(name)->bounds; };
  const S32 h = 18;  // control height - 2 x vertical margin, with or without a bitmap
  struct Width {
    const char* menu;
    S32 width;
  } widths[] = {
      {"Plain", S32(font->getStrWidth("Plain")) + 12},
      {"Pic", S32(font->getStrWidth("Pic")) + 16 + 12 + 2},
      {"Only", 16 + 12 + 2},
      {"Past", S32(font->getStrWidth("Past")) + 12},  // piece 11 is missing: no bitmap
      {"Huge", S32(font->getStrWidth("Huge")) + 12},  // 3 x index overflows 32 bits
  };
  S32 x = 0;
  for (const Width& w : widths) {
    SCOPED_TRACE(w.menu);
    EXPECT_EQ(bounds(w.menu), RectI(x, 0, w.width, h));
    x += w.width;
  }

  // Nothing hovered: the normal pieces only, at the text x, centred.
  drawBar(bar);
  const RectI pic = bounds("Pic"), only = bounds("Only");
  EXPECT_EQ(pieces(), "3@" + std::to_string(pic.point.x + 6) + ",1 6@" + std::to_string(only.point.x + 6) + ",1 ");
  EXPECT_TRUE(fills().empty()) << "a frame only when hovered or pressed";

  // Hovered: the hover piece and a frame filled in the normal colours one
  // pixel inside the bounds (its fill one more pixel in).
  const Point2I picAt = centreOf(bar, "Pic");
  moveTo(picAt.x, picAt.y);
  drawBar(bar);
  EXPECT_EQ(pieces(), "5@" + std::to_string(pic.point.x + 6) + ",1 6@" + std::to_string(only.point.x + 6) + ",1 ");
  EXPECT_EQ(fills(), Lines{rect("10,20,30", pic.point.x + 2, 2, pic.point.x + pic.extent.x - 2, h - 2)});

  // Hovering the menus whose pieces are not all there draws no bitmap.
  for (const char* name : {"Past", "Huge"}) {
    const Point2I at = centreOf(bar, name);
    moveTo(at.x, at.y);
    drawBar(bar);
    EXPECT_EQ(pieces(), "3@" + std::to_string(pic.point.x + 6) + ",1 6@" + std::to_string(only.point.x + 6) + ",1 ")
        << name;
  }

  // Pressed: the pressed piece, the frame in the highlight colours.
  pressAt(picAt.x, picAt.y);
  ASSERT_TRUE(bar->getOpenList());
  drawBar(bar);
  EXPECT_EQ(pieces(), "4@" + std::to_string(pic.point.x + 6) + ",1 6@" + std::to_string(only.point.x + 6) + ",1 ");
  const Lines calls = rec->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "glColor4ub(4, 5, 6, 255)"), calls.end()) << "borderColorHL";
  EXPECT_EQ(fills(), Lines{rect("40,50,60", pic.point.x + 2, 2, pic.point.x + pic.extent.x - 2, h - 2)});
}

TEST_F(MenuBarDraw, RowsDrawBitmapsSeparatorsAndTheSubmenuTriangle) {
  GuiMenuBar* bar = makeBar("MenuArtProfile");
  const Point2I picAt = centreOf(bar, "Pic");
  pressAt(picAt.x, picAt.y);
  releaseAt(picAt.x, picAt.y);
  GuiMenuTextListCtrl* list = bar->getOpenList();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->getEntryCount(), 6u);
  // The code bytes: bitmap index + 2, or 1 when its pieces are not all
  // there; 2 for the submenu item. None is ever 0, whatever the item ids.
  const char* codes[][2] = {{"\x02", "\x01"}, {"\x02", "\x01"}, {"\x01", "\x01"},
                            {"\x01", "\x01"}, {"\x01", "\x01"}, {"\x01", "\x02"}};
  for (U32 row = 0; row < 6; row++) {
    const std::string text = list->getEntry(S32(row))->text;
    ASSERT_GE(text.size(), 3u) << row;
    EXPECT_EQ(text[0], codes[row][0][0]) << row;
    EXPECT_EQ(text[1], codes[row][1][0]) << row;
    EXPECT_EQ(text[2], '\t') << row;
  }

  const Point2I cell = list->getCellDim();
  auto rowAt = [&](S32 row) { return list->localToGlobalCoord(Point2I(0, row * cell.y)); };
  auto drawRow = [&](S32 row, bool selected, bool over) {
    rec->clear();
    gVerts.clear();
    list->onRenderCell(rowAt(row), Point2I(0, row), selected, over);
  };
  auto at = [&](S32 row) { return "@" + std::to_string(rowAt(row).x) + "," + std::to_string(rowAt(row).y) + " "; };
  struct BitmapCase {
    S32 row;
    bool selected, over;
    std::string drawn;
  } bitmaps[] = {
      {0, false, false, "0" + at(0)},  // normal
      {0, true, false, "1" + at(0)},   // selected
      {0, false, true, "1" + at(0)},   // hovered
      {1, false, false, "2" + at(1)},  // disabled
      {1, true, false, "2" + at(1)},   // disabled wins over selected
      {3, false, false, ""},           // piece 11 missing
      {3, true, false, ""},
      {4, false, false, ""},  // 3 x index overflows
  };
  for (const BitmapCase& c : bitmaps) {
    drawRow(c.row, c.selected, c.over);
    EXPECT_EQ(pieces(), c.drawn) << c.row << " " << c.selected << c.over;
  }

  // The separator: a grey line across the cell at half height, a white one
  // a pixel lower, and nothing else.
  drawRow(2, false, false);
  const F32 sx = F32(rowAt(2).x) + 0.5f, sy = F32(rowAt(2).y + cell.y / 2) + 0.5f;
  auto vertex = [](F32 x, F32 y) {
    char b[64];
    snprintf(b, sizeof b, "glVertex2f(%g, %g)", x, y);
    return std::string(b);
  };
  const Lines sep = rec->calls();
  auto grey = std::find(sep.begin(), sep.end(), "glColor4ub(128, 128, 128, 255)");
  auto white = std::find(sep.begin(), sep.end(), "glColor4ub(255, 255, 255, 255)");
  ASSERT_NE(grey, sep.end());
  ASSERT_NE(white, sep.end());
  EXPECT_LT(grey, white);
  EXPECT_NE(std::find(grey, white, vertex(sx, sy)), white);
  EXPECT_NE(std::find(grey, white, vertex(sx + F32(cell.x), sy)), white);
  EXPECT_NE(std::find(white, sep.end(), vertex(sx, sy + 1)), sep.end());
  EXPECT_NE(std::find(white, sep.end(), vertex(sx + F32(cell.x), sy + 1)), sep.end());
  EXPECT_TRUE(fills().empty()) << "a separator row draws no text list cell";
  EXPECT_EQ(pieces(), "");

  // The submenu triangle: its first column nine pixels high at
  // (cell width - 12, cell height / 2 - 4), its tip a pixel at x + 8, in
  // fontColor, or fontColorHL when hovered or selected.
  const S32 tx = rowAt(5).x + cell.x - 12, ty = rowAt(5).y + cell.y / 2 - 4;
  for (bool over : {false, true}) {
    drawRow(5, false, over);
    const char* colour = over ? "0,200,0" : "200,0,0";
    const Lines f = fills();
    EXPECT_TRUE(has(f, rect(colour, tx, ty, tx + 1, ty + 9))) << over;
    EXPECT_TRUE(has(f, rect(colour, tx + 8, ty + 4, tx + 9, ty + 5))) << over;
    EXPECT_FALSE(has(f, rect(over ? "200,0,0" : "0,200,0", tx, ty, tx + 1, ty + 9))) << over;
  }
  drawRow(0, false, false);
  for (const std::string& f : fills()) EXPECT_EQ(f.find("200,0,0: " + std::to_string(tx)), std::string::npos) << f;
}

TEST_F(MenuBarDraw, ItemIdsOfAnySizeRoundTrip) {
  GuiMenuBar* bar = makeBar("MenuArtProfile");
  const Point2I picAt = centreOf(bar, "Pic");
  struct Choice {
    S32 row;
    const char* log;
  } choices[] = {{0, "10 Normal;"}, {3, "70000 Far;"}, {4, "123456789 Wide;"}};
  for (const Choice& c : choices) {
    pressAt(picAt.x, picAt.y);
    releaseAt(picAt.x, picAt.y);
    GuiMenuTextListCtrl* list = bar->getOpenList();
    ASSERT_TRUE(list);
    const Point2I p = list->localToGlobalCoord(Point2I(10, c.row * list->getCellDim().y + 2));
    pressAt(p.x, p.y);
    releaseAt(p.x, p.y);
    Sim::advanceTime(1);
    EXPECT_EQ(Con::getVariable("$log"), std::string(c.log));
    Con::setVariable("$log", "");
  }
  // The submenu item: hover Sub, then choose Inner.
  pressAt(picAt.x, picAt.y);
  releaseAt(picAt.x, picAt.y);
  GuiMenuTextListCtrl* list = bar->getOpenList();
  ASSERT_TRUE(list);
  const Point2I sub = list->localToGlobalCoord(Point2I(10, 5 * list->getCellDim().y + 2));
  moveTo(sub.x, sub.y);
  GuiMenuTextListCtrl* inner = bar->getOpenSubmenuList();
  ASSERT_TRUE(inner);
  const Point2I p = inner->localToGlobalCoord(Point2I(10, 2));
  moveTo(p.x, p.y);
  pressAt(p.x, p.y);
  Sim::advanceTime(1);
  EXPECT_EQ(Con::getVariable("$log"), std::string("99999 Inner;"));
}

TEST_F(MenuBarDraw, AProfileWithoutAPictureDrawsNoBitmaps) {
  GuiControlProfile* bare = pieceProfile("BareMenuProfile", 0, "canKeyFocus = 1;");
  GuiMenuBar* bar = makeBar("BareMenuProfile");
  EXPECT_EQ(bar->getBitmapWidth(), 0);
  GFont* font = bare->mFont.getPointer();
  ASSERT_TRUE(font);
  EXPECT_EQ(bar->findMenu("Pic")->bounds.extent.x, S32(font->getStrWidth("Pic")) + 12);
  EXPECT_EQ(bar->findMenu("Only")->bounds.extent.x, S32(font->getStrWidth("Only")) + 12);
  const Point2I picAt = centreOf(bar, "Pic");
  moveTo(picAt.x, picAt.y);
  drawBar(bar);
  qglFlushBitmaps();
  EXPECT_TRUE(gVerts.empty());
  pressAt(picAt.x, picAt.y);
  releaseAt(picAt.x, picAt.y);
  GuiMenuTextListCtrl* list = bar->getOpenList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getEntry(0)->text[0], '\x01');
  for (S32 row = 0; row < 6; row++) list->onRenderCell(list->localToGlobalCoord(Point2I(0, 0)), {0, row}, true, true);
  qglFlushBitmaps();
  EXPECT_TRUE(gVerts.empty());
}

TEST_F(MenuBarDraw, ARefusedAcceleratorIsSkippedWithAnError) {
  GuiMenuBar* bar = makeBar("MenuArtProfile");
  Con::evaluate(
      "Md.addMenuItem(Plain, \"Bad\", 20, \"ctrl nosuchkey\");"
      "Md.addMenuItem(Plain, \"Good\", 21, \"ctrl g\");");
  ConsoleCapture capture;
  content->buildAcceleratorMap();
  bool said = false;
  for (const auto& l : capture.entries())
    said |= l.level == 2 && l.text.find("Could not create a description for binding: ctrl nosuchkey") !=
                                std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_EQ(GuiMenuBar::findMenuItem(bar->findMenu("Plain"), "Bad")->acceleratorIndex, 0);
  key(KEY_G, SI_LCTRL);
  EXPECT_EQ(Con::getVariable("$log"), std::string("21 Good;"));
}

}  // namespace guiMenuBarDrawTest
