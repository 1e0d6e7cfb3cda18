// Profiles (defaults, bitmap arrays cut from real pictures, missing
// pictures), cursors, and border drawing through the recording GL table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/resManager.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiTypes.h"
#include "platform/platformFile.h"
#include "platform/platformWindow.h"
#include "qgl/dgl.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"
#include "testUtil.h"

using corvex::test::GLRecorder;

namespace {
// Bitmaps are drawn in batches: after a flush, the corners of every quad drawn
// through glDrawElements, read from the vertex array as the driver would.
std::vector<TextVertex> gBatchVerts;
// Points into memory of the drawing code and is read during glDrawElements; it is not kept for
// later use, as the corners are copied out.
const TextVertex* gBatchArray = nullptr;
// Replaces two entries of the GL table, so it must run while a recorder is installed and before
// the drawing to be measured. The hooks are plain function pointers and cannot capture, hence the
// globals.
void captureBatches() {
  gBatchVerts.clear();
  glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { gBatchArray = static_cast<const TextVertex*>(p); };
  glDrawElements = [](GLenum, GLsizei count, GLenum, const void* indices) {
    // Follows the indices, so a corner shared by two triangles is stored twice and a quad takes up
    // six entries.
    for (GLsizei i = 0; i < count; ++i) gBatchVerts.push_back(gBatchArray[static_cast<const GLushort*>(indices)[i]]);
  };
}
// Pending bitmaps reach the hooks only at the flush, so counting without it would miss them. Two
// triangles make six corners a quad: 54 corners are 9 quads.
size_t batchedQuads() {
  qglFlushBitmaps();
  return gBatchVerts.size() / 6;
}
}  // namespace
using corvex::test::SimTest;

namespace {

// The flat draws of a call stream as "colour: shape": lines as
// "line x1,y1-x2,y2", outlines as "rect x,y-x,y" (the corners), fills as
// "fill x1,y1-x2,y2".
Lines shapes(const Lines& calls) {
  Lines out;
  // Carried from call to call as GL does with its current colour, so one glColor4ub labels all
  // shapes up to the next. Alpha is read but left out of the label.
  std::string color;
  for (size_t i = 0; i < calls.size(); i++) {
    const std::string& c = calls[i];
    int r, g, b, a;
    if (sscanf(c.c_str(), "glColor4ub(%d, %d, %d, %d)", &r, &g, &b, &a) == 4) {
      color = std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    } else if (c == "glBegin(1)" || c == "glBegin(2)") {
      std::vector<std::pair<float, float>> v;
      // Moves the outer index too, up to glEnd, so the vertices are not looked at a second time as
      // calls of their own.
      for (i++; i < calls.size() && calls[i] != "glEnd()"; i++) {
        float x, y;
        if (sscanf(calls[i].c_str(), "glVertex2f(%f, %f)", &x, &y) == 2) v.push_back({x, y});
      }
      // Drops the fraction, so a vertex at 9.5 reads as 9 and offsets to pixel centres do not
      // show.
      auto pt = [](std::pair<float, float> p) {
        return std::to_string(int(p.first)) + "," + std::to_string(int(p.second));
      };
      if (c == "glBegin(1)" && v.size() == 2) out.push_back(color + ": line " + pt(v[0]) + "-" + pt(v[1]));
      // The first and third of four corners are opposite each other. Lines and loops with another
      // number of vertices are left out of the result.
      if (c == "glBegin(2)" && v.size() == 4) out.push_back(color + ": rect " + pt(v[0]) + "-" + pt(v[2]));
    } else {
      int x1, y1, x2, y2;
      // The second corner of glRecti lies outside the filled pixels: "fill 1,1-9,7" covers columns
      // 1 to 8 and rows 1 to 6. An outline names its last pixel instead.
      if (sscanf(c.c_str(), "glRecti(%d, %d, %d, %d)", &x1, &y1, &x2, &y2) == 4)
        out.push_back(color + ": fill " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) +
                      "," + std::to_string(y2));
    }
  }
  return out;
}

class GuiDraw : public SimTest {
 protected:
  GLRecorder rec;
  GuiControlProfile* prof = nullptr;
  void SetUp() override {
    SimTest::SetUp();
    prof = make<GuiControlProfile>("DrawProfile");
    // Every colour is different, so the label of a recorded shape tells which profile field it was
    // drawn with.
    prof->mBorderColor.set(255, 0, 0);
    prof->mFillColor.set(0, 0, 255);
    prof->mBevelColorHL.set(1, 1, 1);
    prof->mBevelColorLL.set(2, 2, 2);
    prof->mBorderColorNA.set(3, 3, 3);
  }
};

TEST_F(GuiDraw, FilledBorderControlDrawsWhereProfileSays) {
  prof->mBorder = 5;
  GuiControl* parent = make<GuiControl>();
  parent->resize(Point2I(0, 0), Point2I(200, 200));
  GuiControl* ctrl = make<GuiControl>();
  ctrl->setControlProfile(prof);
  // With the offset of (100, 100) the corner lands at (110, 120). An extent of 50x30 makes (159,
  // 149) the last pixel, and the fill starts one pixel in.
  ctrl->resize(Point2I(10, 20), Point2I(50, 30));
  parent->addObject(ctrl);
  GuiControl* hidden = make<GuiControl>();
  hidden->setControlProfile(prof);
  hidden->setVisible(false);
  parent->addObject(hidden);

  rec.clear();
  parent->onRender(Point2I(100, 100), RectI(0, 0, 640, 480));
  // Outline in the border colour over the control's rectangle, then the
  // inside filled; the hidden child draws nothing.
  EXPECT_EQ(shapes(rec.calls()), (Lines{"255,0,0: rect 110,120-159,149", "0,0,255: fill 111,121-159,149"}));
}

TEST_F(GuiDraw, ChildrenAreClippedToTheUpdateRectangle) {
  prof->mBorder = 1;
  GuiControl* parent = make<GuiControl>();
  parent->resize(Point2I(0, 0), Point2I(100, 100));
  GuiControl* inside = make<GuiControl>();
  inside->setControlProfile(prof);
  // Runs from (90, 80) to (140, 130), of which 10x20 lies inside the 100x100 update rectangle.
  inside->resize(Point2I(90, 80), Point2I(50, 50));
  parent->addObject(inside);
  GuiControl* outside = make<GuiControl>();
  outside->setControlProfile(prof);
  outside->resize(Point2I(150, 150), Point2I(20, 20));
  parent->addObject(outside);

  rec.clear();
  parent->onRender(Point2I(0, 0), RectI(0, 0, 100, 100));
  // Clipping is left to the clip rectangle: the outline goes out with its full coordinates. The
  // second child has no overlap, so it is not rendered and the clip of the first is still in
  // force.
  EXPECT_EQ(qglGetClipRect(), RectI(90, 80, 10, 20));  // the visible part of the first child
  EXPECT_EQ(shapes(rec.calls()), (Lines{"255,0,0: rect 90,80-139,129"}));
}

struct BorderCase {
  S32 style;
  Lines expected;
};

// Style 4 is a raised bevel: light lines left and top, dark ones bottom and right, and the border
// colour one pixel inside the dark edge. Style 5 is an outline with a fill. Styles 0 and 7 draw
// nothing.
TEST_F(GuiDraw, BorderStylesDrawTheirLines) {
  // A 10 x 8 box at (0, 0): L 0, T 0, R 9, B 7.
  const BorderCase cases[] = {
      {0, {}},
      {1, {"255,0,0: rect 0,0-9,7"}},
      {4,
       {"1,1,1: line 0,0-0,6", "1,1,1: line 1,0-9,0", "2,2,2: line 0,7-9,7", "2,2,2: line 9,1-9,6",
        "255,0,0: line 1,6-8,6", "255,0,0: line 8,1-8,5"}},
      {5, {"255,0,0: rect 0,0-9,7", "0,0,255: fill 1,1-9,7"}},
      {7, {}},
  };
  for (const BorderCase& c : cases) {
    prof->mBorder = c.style;
    // The recorder gathers calls until cleared; without this each style would also show the shapes
    // of those before it.
    rec.clear();
    renderBorder(RectI(0, 0, 10, 8), prof);
    EXPECT_EQ(shapes(rec.calls()), c.expected) << "style " << c.style;
  }
  rec.clear();
  // Fills the whole 10x8 box first and draws the edges over it, so the fill has to come first in
  // the list.
  renderRaisedBox(RectI(0, 0, 10, 8), prof);
  EXPECT_EQ(shapes(rec.calls()),
            (Lines{"0,0,255: fill 0,0-10,8", "1,1,1: line 0,0-0,6", "1,1,1: line 0,0-8,0", "2,2,2: line 0,7-9,7",
                   "2,2,2: line 9,6-9,0", "255,0,0: line 1,6-8,6", "255,0,0: line 8,5-8,1"}));
}

// ---------------------------------------------------------------------------
// Profiles and their pictures

class GuiProfiles : public SimTest {
 protected:
  std::string root;
  std::string oldCwd;
  // The texture manager may already exist when a test starts. It is destroyed in TearDown only if
  // this fixture made it.
  bool createdTextures = false;
  // A pointer rather than a member object, so that TearDown can choose when the recorder goes.
  std::unique_ptr<GLRecorder> rec;

  void SetUp() override {
    SimTest::SetUp();
    rec = std::make_unique<GLRecorder>();
    root = std::filesystem::canonical(corvex::test::makeTempDir("guiprofile")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    if (!TextureManager::isCreated()) {
      TextureManager::create();
      createdTextures = true;
    }
    ResManager::create();
    registerBitmapLoaders();
    // Lets profiles name a picture by its bare name, such as "frame" for frame.png in the
    // temporary directory.
    ResourceManager->addPath(root.c_str());
  }
  void TearDown() override {
    // The objects go first, while the resource and texture managers they hold handles to still
    // exist. The recorder outlives the texture manager, so GL calls made on its way down still
    // have a table to go to.
    SimTest::TearDown();
    ResManager::destroy();
    if (createdTextures) TextureManager::destroy();
    rec.reset();
    // Leave the temporary directory before it is deleted.
    Platform::setCurrentDirectory(oldCwd.c_str());
    corvex::test::removeTree(root);
  }
  // Goes through script so that the fields are set before the profile is registered, as in real
  // profile files. The result is null if the object was not made, so callers check it first.
  GuiControlProfile* profileWith(const char* name, const char* fields) {
    Con::evaluatef("new GuiControlProfile(%s) { %s };", name, fields);
    GuiControlProfile* p = nullptr;
    Sim::findObject(name, p);
    return p;
  }
};

TEST_F(GuiProfiles, NewProfilesCopyTheDefaultExceptSelection) {
  GuiControlProfile* def = profileWith("GuiDefaultProfile",
                                       "tab = 1; fillColor = \"1 2 3 4\"; border = 3; fontType = \"Mono\"; "
                                       "fontColors[7] = \"9 9 9 9\"; justify = \"center\"; mouseOverSelected = 1;"
                                       "borderThickness = 4;");
  ASSERT_TRUE(def);
  EXPECT_EQ(def->mAlignment, GuiJustifyCenter);
  // Gives one field of its own; the other values checked below can come only from the default
  // profile, which must therefore exist first.
  GuiControlProfile* p = profileWith("CopyProfile", "fontSize = 14;");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->mTabable);
  EXPECT_EQ(p->mFillColor, ColorI(1, 2, 3, 4));
  EXPECT_EQ(p->mBorder, 3);
  EXPECT_EQ(p->mBorderThickness, 4);
  EXPECT_STREQ(p->mFontType, "Mono");
  EXPECT_EQ(p->mFontColors[7], ColorI(9, 9, 9, 9));
  EXPECT_EQ(p->mAlignment, GuiJustifyCenter);
  EXPECT_EQ(p->mFontSize, 14);
  // Set to 1 in the default and still false here: this is the one field in the test that is not
  // passed on.
  EXPECT_FALSE(p->mMouseOverSelected);
  EXPECT_EQ(p->getGroup(), Sim::getGuiDataGroup());
  // The alias fields reach the colour table.
  Con::evaluate("CopyProfile.fontColorHL = \"5 6 7 8\";");
  // fontColorHL is another name for slot 1 of fontColors, so both ways of writing reach the same
  // value.
  EXPECT_EQ(p->mFontColors[1], ColorI(5, 6, 7, 8));
}

TEST_F(GuiProfiles, BitmapArrayCutFromGeneratedPicture) {
  // Magenta separators; two bands of three pictures, each band starting in
  // column 0 below a separator row.
  const std::string make =
      "convert -size 40x28 xc:magenta +antialias "
      "-fill red -draw 'rectangle 0,1 9,10' -fill lime -draw 'rectangle 11,1 22,10' "
      "-fill blue -draw 'rectangle 24,1 31,10' "
      "-fill yellow -draw 'rectangle 0,12 4,26' -fill cyan -draw 'rectangle 6,12 25,26' "
      "-fill white -draw 'rectangle 27,12 39,26' "
      "PNG24:'" + root + "/frame.png'";
  // Needs the ImageMagick convert program; without it the test stops here.
  ASSERT_EQ(corvex::test::runCommand(make), 0);
  GuiControlProfile* p = profileWith("FrameProfile", "bitmap = \"frame\"; border = -2;");
  ASSERT_TRUE(p);
  // Creating the profile does not load its picture. The first reference does, and the array is cut
  // at that point.
  EXPECT_EQ(p->constructBitmapArray(), 0);  // not loaded yet
  p->incRefCount();
  ASSERT_EQ(p->mBitmapArrayRects.size(), 6u);
  // The rectangles given to convert include both corners, so columns 0 to 9 make a width of 10 and
  // rows 12 to 26 a height of 15. The order is left to right within a band, then the next band.
  const RectI expected[] = {{0, 1, 10, 10}, {11, 1, 12, 10}, {24, 1, 8, 10},
                            {0, 12, 5, 15}, {6, 12, 20, 15}, {27, 12, 13, 15}};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(p->mBitmapArrayRects[U32(i)], expected[i])
        << i << ": " << p->mBitmapArrayRects[U32(i)].point.x << "," << p->mBitmapArrayRects[U32(i)].point.y << " "
        << p->mBitmapArrayRects[U32(i)].extent.x << "x" << p->mBitmapArrayRects[U32(i)].extent.y;
  // Released with the last reference; the rectangles stay.
  p->decRefCount();
  EXPECT_TRUE(p->mTextureHandle.isNull());
  // The texture is gone, so the 6 comes from the rectangles already cut and not from a new scan.
  EXPECT_EQ(p->constructBitmapArray(), 6);
}

TEST_F(GuiProfiles, NinePieceFrameDrawsFromTheArray) {
  // Three bands of three 4 x 4 pieces.
  std::string make = "convert -size 15x15 xc:magenta +antialias";
  for (int row = 0; row < 3; row++)
    for (int col = 0; col < 3; col++) {
      char rect[96];
      // Pieces are 4 wide at a step of 5, which leaves one separator column or row between them.
      // Row 1, column 2 covers x 10 to 13 and y 6 to 9.
      std::snprintf(rect, sizeof rect, " -fill 'rgb(%d,%d,0)' -draw 'rectangle %d,%d %d,%d'", 20 + row * 60,
                    20 + col * 60, col * 5, 1 + row * 5, col * 5 + 3, 1 + row * 5 + 3);
      make += rect;
    }
  make += " PNG24:'" + root + "/nine.png'";
  ASSERT_EQ(corvex::test::runCommand(make), 0);
  GuiControlProfile* p = profileWith("NineProfile", "bitmap = \"nine\"; border = -1;");
  ASSERT_TRUE(p);
  p->incRefCount();
  ASSERT_EQ(p->mBitmapArrayRects.size(), 9u);
  rec->clear();
  // Installed before the border is drawn, as the quads can be caught only on their way out in the
  // flush.
  captureBatches();
  renderBorder(RectI(100, 100, 40, 30), p);
  // Four corners and five stretched pieces, the centre included.
  EXPECT_EQ(batchedQuads(), 9u);

  // Fewer than nine pieces and not eight: nothing.
  p->mBitmapArrayRects.setSize(5);
  rec->clear();
  captureBatches();
  renderBorder(RectI(100, 100, 40, 30), p);
  EXPECT_EQ(batchedQuads(), 0u);
  p->decRefCount();
}

TEST_F(GuiProfiles, MissingPictureLeavesAUsableProfile) {
  GuiControlProfile* p = profileWith("MissingProfile", "bitmap = \"nothere\"; border = -2;");
  ASSERT_TRUE(p);
  // The load is tried here, on the first reference, and reports its failure once. The profile
  // stays valid with an empty array.
  p->incRefCount();
  EXPECT_EQ(linesWith("Failed to load profile bitmap (nothere)").size(), 1u);
  EXPECT_EQ(p->constructBitmapArray(), 0);
  rec->clear();
  // The style asks for a bitmap border, but without pieces no GL call at all may be made.
  renderBorder(RectI(0, 0, 20, 20), p);
  EXPECT_TRUE(rec->calls().empty());
  p->decRefCount();
}

TEST_F(GuiProfiles, CursorDrawnAtRenderOffset) {
  ASSERT_EQ(corvex::test::runCommand("convert -size 32x16 xc:red PNG24:'" + root + "/arrow.png'"), 0);
  Con::evaluate("new GuiCursor(TestCursor) { bitmapName = \"arrow\"; hotSpot = \"3 4\"; renderOffset = \"0.5 0.5\"; };");
  GuiCursor* cursor = nullptr;
  ASSERT_TRUE(Sim::findObject("TestCursor", cursor));
  // A placeholder size: the picture is not loaded until the cursor is first rendered, and the
  // extent then becomes 32x16.
  EXPECT_EQ(cursor->getExtent(), Point2I(1, 1));
  EXPECT_EQ(cursor->getHotSpot(), Point2I(3, 4));
  rec->clear();
  captureBatches();
  cursor->render(Point2I(100, 50));
  EXPECT_EQ(cursor->getExtent(), Point2I(32, 16));
  ASSERT_EQ(batchedQuads(), 1u);
  // The quad spans 16 left and 8 up of the given position, unscaled.
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  // The offset is a share of the picture size: 0.5 * 32 = 16 and 0.5 * 16 = 8, so the quad runs
  // from (84, 42) to (116, 58). The hot spot (3, 4) plays no part in it.
  for (const TextVertex& v : gBatchVerts)
    minX = std::min(minX, v.x), minY = std::min(minY, v.y), maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
  EXPECT_EQ(minX, 84.0f);
  EXPECT_EQ(minY, 42.0f);
  EXPECT_EQ(maxX, 116.0f);
  EXPECT_EQ(maxY, 58.0f);
}

TEST_F(GuiProfiles, TooltipBoxStaysOnScreen) {
  Con::setVariable("$GUI::fontCacheDirectory", root.c_str());
  S32 oldW = 0, oldH = 0;
  Platform::getWindowSize(oldW, oldH);
  // A small window brings the right and bottom edges within reach. The size is shared state, so
  // the old one is put back at the end.
  Platform::setWindowSize(300, 200);
  GuiControlProfile* tip = profileWith("TipProfile",
                                       "fontType = \"DejaVu Sans\"; fontSize = 14; fillColor = \"1 2 3 255\";"
                                       "borderColor = \"4 5 6 255\"; fontColor = \"7 8 9 255\";");
  ASSERT_TRUE(tip);
  GuiCanvas* canvas = make<GuiCanvas>("TipCanvas");
  GuiControl* ctrl = make<GuiControl>();
  ctrl->setControlProfile(tip);
  // Has text to show but is not awake, and so refuses. The next call is the reverse: awake, but
  // with no text.
  EXPECT_FALSE(ctrl->renderTooltip(Point2I(10, 10), "asleep"));
  canvas->addObject(ctrl);
  EXPECT_FALSE(ctrl->renderTooltip(Point2I(10, 10)));  // no text anywhere
  ctrl->setFieldByName("tooltip", "Hello there");
  // The font is there because adding ctrl to the canvas woke it and so took a reference to the
  // profile.
  GFont* font = tip->mFont.getPointer();
  ASSERT_TRUE(font);
  const S32 w = S32(font->getStrWidth("Hello there"));
  const S32 h = S32(font->getHeight()) + 4;

  struct TipCase {
    Point2I cursor;
    // Normally the box starts 22 below the cursor. At the right edge its left is 300 - w - 13, and
    // with a width of w + 8 it ends at 295, five pixels short of the edge. At the bottom it moves
    // up so that it ends five pixels above the cursor: 190 - h - 5 + h = 185.
    Point2I corner;
  } cases[] = {
      {{10, 10}, {10, 32}},                   // below and right of the cursor
      {{290, 10}, {300 - w - 13, 32}},        // pushed left at the right edge
      {{10, 190}, {10, 190 - h - 5}},         // above the cursor at the bottom
  };
  const RectI clip(0, 0, 300, 200);
  for (const TipCase& c : cases) {
    // Set anew for each case, because the tooltip changes the clip while drawing and must put this
    // one back.
    qglSetClipRect(clip);
    rec->clear();
    ASSERT_TRUE(ctrl->renderTooltip(c.cursor));
    const Lines drawn = shapes(rec->calls());
    ASSERT_GE(drawn.size(), 2u);
    // The fill's far corner is exclusive and the outline's is not, so the same box reads as w + 8
    // by h here and as w + 7 by h - 1 in the next check.
    EXPECT_EQ(drawn[0], "1,2,3: fill " + std::to_string(c.corner.x) + "," + std::to_string(c.corner.y) + "-" +
                            std::to_string(c.corner.x + w + 8) + "," + std::to_string(c.corner.y + h));
    EXPECT_EQ(drawn[1], "4,5,6: rect " + std::to_string(c.corner.x) + "," + std::to_string(c.corner.y) + "-" +
                            std::to_string(c.corner.x + w + 7) + "," + std::to_string(c.corner.y + h - 1));
    EXPECT_EQ(qglGetClipRect(), clip);
  }
  // No tooltip profile was given, so the control's own profile serves.
  EXPECT_EQ(ctrl->getTooltipProfile(), tip);
  Platform::setWindowSize(oldW, oldH);
}

TEST_F(GuiProfiles, TextIsJustifiedByTheProfile) {
  Con::setVariable("$GUI::fontCacheDirectory", root.c_str());
  GuiControlProfile* p =
      profileWith("TextProfile", "fontType = \"DejaVu Sans\"; fontSize = 14; fontColor = \"0 0 0 255\";");
  ASSERT_TRUE(p);
  GuiCanvas* canvas = make<GuiCanvas>("TextCanvas");
  GuiTextCtrl* text = make<GuiTextCtrl>("Label");
  text->setControlProfile(p);
  text->setText("Skid");
  canvas->addObject(text);
  ASSERT_TRUE(text->isAwake());
  GFont* font = p->mFont.getPointer();
  ASSERT_TRUE(font);
  const S32 w = S32(font->getStrWidth("Skid"));
  const S32 fh = S32(font->getHeight());

  // The glyph quads' top-left corner, relative to the same text drawn at
  // the box's top-left corner. Text goes out as vertex arrays.
  static const TextVertex* array = nullptr;
  // Smallest x and y seen so far. Static, as is the array pointer, because the GL hooks cannot
  // capture local variables.
  static Point2I least;
  glVertexPointer = [](GLint, GLenum, GLsizei, const void* ptr) { array = static_cast<const TextVertex*>(ptr); };
  glDrawArrays = [](GLenum, GLint first, GLsizei count) {
    for (GLint i = first; i < first + count; i++)
      least = Point2I(std::min(least.x, S32(array[i].x)), std::min(least.y, S32(array[i].y)));
  };
  // Draws the text once with the given alignment and box and returns the top-left of its glyphs.
  // The start value of 1 << 20 lies beyond any real coordinate, so finding it unchanged means
  // nothing was drawn.
  auto corner = [&](S32 justify, Point2I extent) {
    p->mAlignment = justify;
    text->resize(Point2I(0, 0), extent);
    least = Point2I(1 << 20, 1 << 20);
    text->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
    EXPECT_LT(least.x, 1 << 20) << "no text drawn";
    return least;
  };
  // The box is exactly as high as the font, so there is no vertical shift. Subtracting this corner
  // removes the blank margin of the glyphs and leaves just the shift made by alignment.
  const Point2I base = corner(GuiJustifyLeft, Point2I(200, fh));
  struct JustifyCase {
    S32 justify;
    Point2I extent;
    // For a box shorter than the font the shift is minus half the excess, rounded towards zero:
    // with a font height of 17 and a box of 4, 13 >> 1 is 6, so -6. Shifting the negative
    // difference instead, (4 - 17) >> 1, would give -7.
    Point2I shift;
  } cases[] = {
      {GuiJustifyLeft, {200, 40}, {0, (40 - fh) >> 1}},
      {GuiJustifyCenter, {200, 40}, {(200 - w) / 2, (40 - fh) >> 1}},
      {GuiJustifyRight, {200, 40}, {200 - w, (40 - fh) >> 1}},
      {GuiJustifyRight, {w - 1, 40}, {0, (40 - fh) >> 1}},  // too wide: from the left
      {GuiJustifyLeft, {200, 4}, {0, -((fh - 4) >> 1)}},    // box shorter than the font
  };
  for (const JustifyCase& c : cases) {
    // The same control is reused, so corner sets both alignment and size each time and no case
    // depends on the one before.
    const Point2I got = corner(c.justify, c.extent);
    EXPECT_EQ(got.x - base.x, c.shift.x) << "justify " << c.justify << " width " << c.extent.x;
    EXPECT_EQ(got.y - base.y, c.shift.y) << "justify " << c.justify << " height " << c.extent.y;
  }
}

}  // namespace
