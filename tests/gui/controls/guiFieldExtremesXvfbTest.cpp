// Every registered GUI control class, with each of its numeric fields set
// from script to an extreme value, and its methods called with extreme
// arguments, laid out and drawn in a real window: a script (or the
// inspector) can set any field to any number, and no value may overflow the
// layout or drawing arithmetic (the sanitizer build stops on the first
// overflow). A value is held where it is set: what reads back does not
// change when the control is laid out and drawn. Needs an X display;
// Tests.cmake runs each case on its own Xvfb server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

#include "console/consoleTypes.h"
#include "console/mathTypes.h"
#include "core/stringTable.h"
#include "draw/glWindowUnderX.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiLimits.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/textureManager.h"

namespace guiFieldExtremesXvfbTest {
using namespace corvex::test;

constexpr S32 kW = 640, kH = 480;

// How many numbers a field of this type holds; 0 for a type that is not
// numeric.
S32 numbersIn(S32 type) {
  if (type == TypeS8 || type == TypeS32 || type == TypeF32) return 1;
  if (type == TypePoint2I || type == TypePoint2F || type == TypeS32Vector || type == TypeF32Vector) return 2;
  if (type == TypeRectI || type == TypeRectF || type == TypeColorI || type == TypeColorF) return 4;
  return 0;
}

// Content for the classes that draw little without it.
struct Fill {
  const char* className;
  const char* script;
};
const Fill kFills[] = {
    {"GuiTextListCtrl", "Extreme.addRow(1, \"one\ttwo\tthree\"); Extreme.addRow(2, \"four\tfive\");"
                        "Extreme.setSelectedRow(0);"},
    {"GuiListBoxCtrl", "Extreme.addItem(\"one\"); Extreme.addItem(\"two\"); Extreme.setSelected(0);"},
    {"GuiTreeViewCtrl", "%r = Extreme.insertItem(0, \"root\", \"\", \"\", 0, 0);"
                        "Extreme.insertItem(%r, \"leaf\", \"\", \"\", 0, 0); Extreme.expandItem(%r);"},
    {"GuiGraphCtrl", "Extreme.addDatum(0, 1); Extreme.addDatum(0, 5); Extreme.addDatum(1, 3);"},
    {"GuiMLTextCtrl", "Extreme.setText(\"line one\nline <tab:20,40>two\tthree <spush><font:DejaVu Sans:14>big<spop>\");"},
    {"GuiPopUpMenuCtrl", "Extreme.add(\"one\", 1); Extreme.add(\"two\", 2); Extreme.setSelected(1);"},
    {"GuiPopUpMenuCtrlEx", "Extreme.add(\"one\", 1); Extreme.add(\"two\", 2); Extreme.setSelected(1);"},
    {"GuiMenuBar", "Extreme.addMenu(\"File\", 1); Extreme.addMenuItem(\"File\", \"Open\", 1);"},
    // The second line wraps, so continuation lines are laid out and drawn.
    {"GuiMessageVectorCtrl", "new MessageVector(ExtremeLines); ExtremeLines.pushBackLine(\"hello there\", 0);"
                             "ExtremeLines.pushBackLine(\"a second line, long enough to wrap more than once in a"
                             " control three hundred pixels wide, with plenty of words\", 0);"
                             "Extreme.attach(ExtremeLines);"},
    {"GuiTabBookCtrl", "Extreme.add(new GuiTabPageCtrl() { profile = Pieces; text = \"Page\"; });"},
    {"GuiInspector", "Extreme.inspect(ExtremeKid);"},
    {"GuiEditCtrl", "Extreme.setRoot(ExtremeKid); Extreme.select(ExtremeKid);"},
};

class FieldExtremesUnderX : public GuiWindowTest {
 protected:
  void SetUp() override {
    mGL.open(kW, kH, "field extremes");
    if (IsSkipped() || HasFatalFailure()) return;
    GuiWindowTest::SetUp();
    mReady = true;
    TextureManager::setDrawingEnabled(true);
    // Bitmap-array pieces, a border and a fill, so that every drawing path
    // of the default renderer runs.
    pieceProfile("Pieces", 24, "opaque = 1; border = 2; fillColor = \"200 200 200\"; hasBitmapArray = 1;");
  }
  void TearDown() override {
    if (mReady) GuiWindowTest::TearDown();
    mGL.close();
  }

  void frame() {
    canvas->renderFrame(false, false);
    qglFlushBitmaps();
  }
  // Draws, lays the content out smaller and back, drawing after each, then
  // drops the control under test.
  void layOutAndDrop() {
    frame();
    content->resize(Point2I(0, 0), Point2I(kW - 10, kH - 10));
    frame();
    content->resize(Point2I(0, 0), Point2I(kW, kH));
    frame();
    removeExtreme();
  }

  // A control of the class with two children and, for the classes that
  // draw nothing empty, some content; awake on the content.
  GuiControl* place(AbstractClassRep* rep) {
    Con::evaluatef("new %s(Extreme) { profile = Pieces; position = \"20 20\"; extent = \"300 200\"; };",
                   rep->getClassName());
    GuiControl* c = object<GuiControl>("Extreme");
    if (!c) return nullptr;
    Con::evaluate("Extreme.add(new GuiControl(ExtremeKid) { profile = Pieces; extent = \"40 30\"; });"
                  "Extreme.add(new GuiControl() { profile = Pieces; position = \"50 40\"; extent = \"60 20\"; });");
    for (const char* field : {"text", "caption"})
      if (rep->findField(StringTable->insert(field))) Con::evaluatef("Extreme.%s = \"Some text\";", field);
    if (rep->findField(StringTable->insert("bitmap"))) Con::evaluate("Extreme.bitmap = \"PiecesBitmap\";");
    for (const Fill& f : kFills)
      if (rep->isClass(AbstractClassRep::findClassRep(f.className))) Con::evaluate(f.script);
    content->addObject(c);
    return object<GuiControl>("Extreme");  // a failed wake deletes it
  }
  void removeExtreme() {
    Con::evaluate("if (isObject(Extreme)) Extreme.delete(); if (isObject(ExtremeLines)) ExtremeLines.delete();");
  }
  static bool isLayoutOwned(AbstractClassRep* rep, const char* field) {
    auto is = [&](const char* className) { return rep->isClass(AbstractClassRep::findClassRep(className)); };
    if (!strcasecmp(field, "position") || !strcasecmp(field, "extent")) return true;
    if (is("GuiDynamicCtrlArrayControl") && !strcasecmp(field, "colCount")) return true;
    return is("GuiFrameSetCtrl") && (!strcasecmp(field, "columns") || !strcasecmp(field, "rows"));
  }
  static std::string readField(const std::string& field) {
    return Con::evaluatef("return Extreme.%s;", field.c_str());
  }
  // Position and extent as methods leave them: inside the coordinate range.
  static void expectBoundsHeld(GuiControl* c) {
    for (S32 v : {c->getLeft(), c->getTop(), c->getWidth(), c->getHeight()}) {
      EXPECT_LE(v, kGuiMaxCoord);
      EXPECT_GE(v, -kGuiMaxCoord);
    }
  }

  // Sets each numeric field of each class to the value as a script would,
  // applies it as the inspector does, and lays out and draws the result.
  void everyFieldAt(const char* value) {
    // A class.field listed in CORVEX_SKIP_FIELDS is passed over (for
    // looking at one report after another by hand).
    const char* skip = std::getenv("CORVEX_SKIP_FIELDS");
    U32 placed = 0;
    for (AbstractClassRep* rep : guiControlClasses()) {
      if (!place(rep)) continue;  // a class that refuses to stand alone (an inspector field kind)
      removeExtreme();
      ++placed;
      for (const AbstractClassRep::Field& f : rep->getFieldList()) {
        const S32 n = f.type < 0 ? 0 : numbersIn(f.type);
        if (n == 0) continue;
        const std::string tag = std::string(rep->getClassName()) + "." + f.pFieldname;
        if (skip && std::string(",").append(skip).append(",").find("," + tag + ",") != std::string::npos) continue;
        for (S32 e = 0; e < f.elementCount; e++) {
          SCOPED_TRACE(tag + "[" + std::to_string(e) + "] = " + value);
          std::fprintf(stderr, "%s[%d] = %s\n", tag.c_str(), int(e), value);
          GuiControl* c = place(rep);
          ASSERT_TRUE(c) << rep->getClassName();
          std::string text = value;
          for (S32 k = 1; k < n; k++) text += std::string(" ") + value;
          const std::string index = f.elementCount > 1 ? "[" + std::to_string(e) + "]" : "";
          frame();
          c->inspectPreApply();
          Con::evaluatef("Extreme.%s%s = \"%s\";", f.pFieldname, index.c_str(), text.c_str());
          if (Sim::findObject("Extreme") != c) {  // a setter may delete it
            removeExtreme();
            continue;
          }
          c->inspectPostApply();
          // What reads back is what the layout uses: laying out and drawing
          // changes nothing of it. (Position and extent are the layout's
          // own; the dynamic array counts its columns and the frame set
          // places its dividers as they lay out.)
          const std::string field = std::string(f.pFieldname) + index;
          const bool layoutOwned = isLayoutOwned(rep, f.pFieldname);
          const std::string held = readField(field);
          frame();
          content->resize(Point2I(0, 0), Point2I(kW - 10, kH - 10));
          frame();
          content->resize(Point2I(0, 0), Point2I(kW, kH));
          frame();
          if (!layoutOwned && Sim::findObject("Extreme") == c) {
            EXPECT_EQ(readField(field), held);
          }
          removeExtreme();
        }
      }
    }
    // Nearly every kind stands alone: a broken set-up must not pass by
    // drawing nothing.
    EXPECT_GE(placed, 60u);
  }

  GLWindowUnderX mGL;
  bool mReady = false;
};

TEST_F(FieldExtremesUnderX, ScriptCallsWithExtremeArguments) {
  const struct {
    const char* className;
    const char* script;
  } cases[] = {
      {"GuiGraphCtrl", "Extreme.addDatum(0, -1000000000); Extreme.addDatum(2, 1e-30); Extreme.addDatum(2, -1e9);"},
      {"GuiEditCtrl", "Extreme.moveSelection(2147483647, 0);"},
      {"GuiEditCtrl", "Extreme.moveSelection(\"-2147483648\", \"-2147483648\"); Extreme.moveSelection(-1, -1);"},
      {"GuiEditCtrl", "Extreme.setSnapToGrid(1100000000); Extreme.moveSelection(1, 1);"},
      {"GuiTextListCtrl", "Extreme.columns = \"0 2147483647\";"},
      {"GuiTextListCtrl", "Extreme.columns = \"-2147483648 2147483647 0\"; Extreme.clipColumnText = 1;"},
      {"GuiBitmapCtrl", "Extreme.useSourceRect = 1; Extreme.sourceRect = \"2147483647 0 10 10\";"},
      {"GuiBitmapCtrl", "Extreme.useSourceRect = 1; Extreme.sourceRect = \"0 0 2147483647 2147483647\";"},
      {"GuiMenuBar", "Extreme.setMenuMargins(2147483647, 2147483647, 2147483647);"},
      {"GuiFrameSetCtrl", "Extreme.borderWidth = 1000000000; Extreme.columns = \"0 2147483647\";"},
      {"GuiControl", "Extreme.resize(2147483647, 2147483647, 2147483647, 2147483647);"},
      {"GuiControl", "Extreme.setPosition(\"-2147483648\", \"-2147483648\"); Extreme.setExtent(2147483647, 2147483647);"},
      // Containers that place themselves, inside a scroll control with a
      // child margin, resized by their methods.
      {"GuiScrollCtrl", "%c = new GuiStackControl() { Padding = 4; new GuiControl(); new GuiControl(); };"
                        "Extreme.add(%c); Extreme.childMargin = \"3 3\";"
                        "%c.resize(2147483647, 2147483647, 2147483647, 2147483647); %c.setExtent(2147483647, 2147483647);"},
      {"GuiScrollCtrl", "%c = new GuiPaneControl() { new GuiControl(); }; Extreme.add(%c); Extreme.childMargin = \"3 3\";"
                        "%c.resize(2147483647, 2147483647, 2147483647, 2147483647); %c.setExtent(2147483647, 2147483647);"},
      {"GuiScrollCtrl", "%c = new GuiDynamicCtrlArrayControl() { new GuiControl(); new GuiControl(); };"
                        "Extreme.add(%c); Extreme.childMargin = \"3 3\";"
                        "%c.resize(\"-2147483648\", \"-2147483648\", 2147483647, 2147483647); %c.setExtent(2147483647, 2147483647);"},
      {"GuiScrollCtrl", "Extreme.setScrollPosition(2147483647, \"-2147483648\"); Extreme.scrollToBottom();"},
      {"GuiFilterCtrl", "Extreme.setValue(\"nan 9.6e31 -9.6e31 inf -inf 0.5\");"},
      {"GuiFilterCtrl", "Extreme.setValue(9.6e31, \"nan\", \"-3.4e38\", 1e-45);"},
      {"GuiFilterCtrl", "Extreme.filter = \"1e38 nan -1e38 inf 2 -2 0.5\";"},
      {"GuiMessageVectorCtrl", "Extreme.lineContinuedIndex = 2147483647; Extreme.lineSpacing = 2147483647;"},
      {"GuiMessageVectorCtrl", "Extreme.lineContinuedIndex = \"-2147483648\";"},
      {"GuiColorPickerCtrl", "Extreme.setSelectorPos(\"2147483647 -2147483648\");"},
      {"GuiFrameSetCtrl", "Extreme.setColumnOffset(1, 2147483647); Extreme.setRowOffset(0, \"-2147483648\");"},
      {"GuiMLTextCtrl", "Extreme.setCursorPosition(2147483647); Extreme.scrollToTag(\"-2147483648\");"
                        "Extreme.setAlpha(9.6e31); Extreme.setAlpha(\"nan\");"},
      {"GuiTextEditCtrl", "Extreme.setText(\"abc\"); Extreme.setCursorPos(2147483647); Extreme.setCursorPos(\"-2147483648\");"},
      {"GuiTextListCtrl", "Extreme.setSelectedRow(2147483647); Extreme.scrollVisible(\"-2147483648\");"},
      {"GuiListBoxCtrl", "Extreme.setCurSelRange(\"-2147483648\", 2147483647);"},
      {"GuiMenuBar", "Extreme.setCheckmarkBitmapIndex(2147483647);"},
      {"GuiDragAndDropControl", "Extreme.startDragging(2147483647, \"-2147483648\");"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + ": " + c.script);
    std::fprintf(stderr, "%s: %s\n", c.className, c.script);
    AbstractClassRep* rep = AbstractClassRep::findClassRep(c.className);
    ASSERT_TRUE(rep);
    GuiControl* ctrl = place(rep);
    ASSERT_TRUE(ctrl);
    frame();
    Con::evaluate(c.script);
    layOutAndDrop();
  }
}

// The profile's numeric fields (colours aside) at each value, under every
// control class.
TEST_F(FieldExtremesUnderX, ProfileFieldsAtExtremes) {
  AbstractClassRep* profileRep = AbstractClassRep::findClassRep("GuiControlProfile");
  ASSERT_TRUE(profileRep);
  for (const char* value : {"0", "-1", "2147483647", "-2147483648", "1000000000", "nan", "inf"}) {
    for (const AbstractClassRep::Field& f : profileRep->getFieldList()) {
      const S32 n = f.type < 0 ? 0 : numbersIn(f.type);
      if (n == 0 || f.type == TypeColorI || f.type == TypeColorF) continue;
      std::string text = value;
      for (S32 k = 1; k < n; k++) text += std::string(" ") + value;
      const std::string old = Con::evaluatef("return Pieces.%s;", f.pFieldname);
      Con::evaluatef("Pieces.%s = \"%s\";", f.pFieldname, text.c_str());
      for (AbstractClassRep* rep : guiControlClasses()) {
        SCOPED_TRACE(std::string("profile ") + f.pFieldname + " = " + value + " under " + rep->getClassName());
        std::fprintf(stderr, "profile %s = %s under %s\n", f.pFieldname, value, rep->getClassName());
        if (!place(rep)) continue;
        frame();
        content->resize(Point2I(0, 0), Point2I(kW - 10, kH - 10));
        frame();
        content->resize(Point2I(0, 0), Point2I(kW, kH));
        removeExtreme();
      }
      Con::evaluatef("Pieces.%s = \"%s\";", f.pFieldname, old.c_str());
    }
  }
}

// The methods every control has, with extreme arguments, on every class:
// position and extent are held within the coordinate range, as the fields
// hold them, and the value setters take any number.
TEST_F(FieldExtremesUnderX, MethodsWithExtremeArguments) {
  // The arguments go as text: a negative literal in a script is a float,
  // which would not reach the method as the exact integer.
  const char* const calls[] = {
      "Extreme.resize(\"@\", \"@\", \"@\", \"@\");",
      "Extreme.setExtent(\"@\", \"@\");",
      "Extreme.setPosition(\"@\", \"@\"); Extreme.setCenter(\"@\", \"@\");",
      "Extreme.setPositionGlobal(\"@\", \"@\");",
      "Extreme.setValue(\"@\");",
      "Extreme.setValue(\"@\", \"@\");",
      "Extreme.setValue(\"@ @ @\");",
  };
  U32 placed = 0;
  for (const char* value : {"2147483647", "-2147483648", "9.6e31", "-3.4e38", "nan", "inf"}) {
    for (AbstractClassRep* rep : guiControlClasses()) {
      if (!place(rep)) continue;
      removeExtreme();
      ++placed;
      for (const char* call : calls) {
        std::string script = call;
        for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at))
          script.replace(at, 1, value);
        SCOPED_TRACE(std::string(rep->getClassName()) + ": " + script);
        std::fprintf(stderr, "%s: %s\n", rep->getClassName(), script.c_str());
        GuiControl* c = place(rep);
        ASSERT_TRUE(c);
        frame();
        Con::evaluate(script.c_str());
        if (Sim::findObject("Extreme") == c) expectBoundsHeld(c);
        layOutAndDrop();
      }
    }
  }
  EXPECT_GE(placed, 6 * 60u);
}

TEST_F(FieldExtremesUnderX, Zero) { everyFieldAt("0"); }
TEST_F(FieldExtremesUnderX, MinusOne) { everyFieldAt("-1"); }
TEST_F(FieldExtremesUnderX, LargestInt) { everyFieldAt("2147483647"); }
TEST_F(FieldExtremesUnderX, SmallestInt) { everyFieldAt("-2147483648"); }
TEST_F(FieldExtremesUnderX, OneE9) { everyFieldAt("1000000000"); }
TEST_F(FieldExtremesUnderX, MinusOneE9) { everyFieldAt("-1000000000"); }
TEST_F(FieldExtremesUnderX, NotANumber) { everyFieldAt("nan"); }
TEST_F(FieldExtremesUnderX, Infinity) { everyFieldAt("inf"); }

}  // namespace guiFieldExtremesXvfbTest
