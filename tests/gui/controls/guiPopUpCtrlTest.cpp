// The drop-down selectors driven through the canvas without a window:
// opening by click, Return and forceOnAction; where the list opens for
// several canvas and control positions; closing by a row click, Return,
// Escape, a background click, forceClose and sleep with their callbacks in
// order; selection by id after a reversed opening; the extended selector's
// categories and hover reports; callbacks that reopen, clear or delete the
// selector while it closes.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/simEvents.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiPopUpCtrl.h"
#include "gui/controls/guiPopUpCtrlEx.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platform.h"
#include "qgl/gFont.h"

namespace guiPopUpCtrlTest {
using namespace corvex::test;

class PopUp : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    pieceProfile("PopProfile", 0, "canKeyFocus = 1;");
    Con::setVariable("$log", "");
    Con::evaluate(
        "function PopCb::onSelect(%this, %id, %text) { $log = $log @ \"sel \" @ %id @ \" \" @ %text @ \";\"; }"
        "function PopCb::onCancel(%this) { $log = $log @ \"cancel;\"; }"
        "function PopExCb::onSelect(%this, %id, %text) { $log = $log @ \"sel \" @ %id @ \" \" @ %text @ \";\"; }"
        "function PopExCb::onCancel(%this) { $log = $log @ \"cancel;\"; }");
    canvas->setDoubleClickTime(500);
  }
  static std::string takeLog() {
    std::string s = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return s;
  }
  // A selector of `rows` entries "e0".. with ids 100.. at `pos` (100 x 20);
  // its script class is PopCb, PopExCb for the extended one (a script class
  // belongs to one engine class).
  GuiPopUpMenuBase* popUp(const char* cls, Point2I pos, int rows, const char* fields = "",
                          GuiControl* parent = nullptr) {
    Con::evaluatef(
        "new %s(Pop) { class = \"%s\"; profile = \"PopProfile\"; position = \"%d %d\"; extent = \"100 20\";"
        " Command = \"$log = $log @ \\\"cmd;\\\";\"; %s };",
        cls, std::string(cls).find("Ex") != std::string::npos ? "PopExCb" : "PopCb", pos.x, pos.y, fields);
    auto* p = object<GuiPopUpMenuBase>("Pop");
    (parent ? parent : content)->addObject(p);
    for (int i = 0; i < rows; i++) p->addEntry(("e" + std::to_string(i)).c_str(), 100 + i, 0);
    return p;
  }
  S32 rowHeight(GuiPopUpMenuBase* p) { return S32(p->getFont()->getHeight()) + 2; }
  // Canvas rectangle of the open list's scroll control.
  static RectI listRect(GuiPopUpMenuBase* p) {
    GuiScrollCtrl* sc = p->getOpenScroll();
    return sc ? RectI(sc->localToGlobalCoord(Point2I(0, 0)), sc->getExtent()) : RectI();
  }
  // The middle of row `row` of the open list, in canvas coordinates.
  static Point2I rowPoint(GuiPopUpMenuBase* p, S32 row) {
    GuiPopupListBase* list = p->getOpenList();
    const Point2I at = list->localToGlobalCoord(Point2I(0, 0));
    return Point2I(at.x + 5, at.y + row * list->getCellDim().y + list->getCellDim().y / 2);
  }
  void click(Point2I at) {
    Platform::advanceTime(600);
    pressAt(at.x, at.y);
    releaseAt(at.x, at.y);
  }
  // Handles the deferred deletion of retired list controls.
  static void afterEvent() { Sim::advanceTime(1); }
  // The canvas holds only the content again.
  void expectClosed(GuiPopUpMenuBase* p) {
    afterEvent();
    EXPECT_FALSE(p->isOpen());
    EXPECT_EQ(p->getOpenList(), nullptr);
    EXPECT_EQ(canvas->size(), 1u) << children();
  }
};

TEST_F(PopUp, OpensByClickReturnAndForceOnAction) {
  GuiPopUpMenuBase* p = popUp("GuiPopUpMenuCtrl", {50, 40}, 3);
  click({60, 45});
  ASSERT_TRUE(p->isOpen());
  EXPECT_EQ(canvas->size(), 2u);
  EXPECT_EQ(canvas->at(1), p->getOpenBackground());
  EXPECT_EQ(p->getOpenBackground()->getLayer(), 99);
  EXPECT_EQ(p->getOpenBackground()->getExtent(), Point2I(640, 480));
  EXPECT_TRUE(p->getOpenList()->isFirstResponder());
  call(p, "forceClose");
  expectClosed(p);
  EXPECT_EQ(takeLog(), "cancel;cmd;");

  // Return opens it when it has the focus; with a modifier it does not.
  p->setFirstResponder();
  ASSERT_TRUE(p->isFirstResponder());
  key(KEY_RETURN, SI_LSHIFT);
  EXPECT_FALSE(p->isOpen());
  key(KEY_RETURN, 0);
  ASSERT_TRUE(p->isOpen());
  call(p, "forceClose");
  expectClosed(p);
  EXPECT_TRUE(p->isFirstResponder()) << "the selector takes the focus back";

  call(p, "forceOnAction");
  EXPECT_TRUE(p->isOpen());
  call(p, "forceClose");
  expectClosed(p);

  // An inactive or hidden selector stays closed; one outside the canvas has
  // nowhere to open.
  p->setActive(false);
  call(p, "forceOnAction");
  EXPECT_FALSE(p->isOpen());
  p->setActive(true);
  content->removeObject(p);
  call(p, "forceOnAction");
  EXPECT_FALSE(p->isOpen());
  EXPECT_EQ(canvas->size(), 1u);
  p->deleteObject();
  takeLog();
}

TEST_F(PopUp, PlacementTable) {
  GuiControl* box = screen("Box", plain);
  box->resize(Point2I(100, 50), Point2I(300, 300));
  content->addObject(box);
  struct Case {
    const char* what;
    Point2I pos;
    int rows;
    const char* fields;
    bool nested;
    S32 width;  // 0: the control's
  } cases[] = {
      {"fits below", {10, 10}, 3, "", false, 0},
      {"fits below, nested", {10, 10}, 3, "", true, 0},
      {"roomier below", {10, 100}, 40, "", false, 0},
      {"above", {10, 440}, 5, "", false, 0},
      {"above reversed", {10, 440}, 5, "reverseTextList = 1;", false, 0},
      {"above, taller than the room", {10, 400}, 60, "", false, 0},
      {"right-edge shift", {560, 10}, 0, "", false, 0},
      {"left edge kept", {5, 10}, 0, "", false, 0},
  };
  for (const Case& c : cases) {
    GuiPopUpMenuBase* p = popUp("GuiPopUpMenuCtrl", c.pos, c.rows, c.fields, c.nested ? box : nullptr);
    const std::string what = c.what;
    if (what == "right-edge shift") p->addEntry("a rather long entry, wider than the control", 1, 0);
    if (what == "left edge kept") p->addEntry(std::string(120, 'W').c_str(), 1, 0);
    const S32 rh = rowHeight(p);
    const S32 n = S32(p->getNumEntries());
    const Point2I at = p->localToGlobalCoord(Point2I(0, 0));
    S32 widest = 0;
    for (S32 i = 0; i < n; i++) widest = std::max(widest, S32(p->getFont()->getStrWidth(p->getEntry(i)->text.c_str())));
    // No margin, a 16-pixel bar and borders of 1: frame 18 across, 2 down.
    S32 width = 100;
    if (100 - 18 < widest) width = 18 + widest + 2;
    RectI expect;
    const S32 below = 480 - 20 - at.y - 2;
    if (below >= n * rh + 2) expect = RectI(at.x, at.y + 20, width, n * rh + 2);
    else if (below >= at.y) expect = RectI(at.x, at.y + 20, width, below);
    else if (n * rh + 2 <= at.y) expect = RectI(at.x, at.y - (n * rh + 2), width, n * rh + 2);
    else expect = RectI(at.x, 0, width, at.y);
    if (expect.point.x + width > 640 && width > 100) expect.point.x -= width - 100;
    if (expect.point.x < 0) expect.point.x = 0;

    call(p, "setSelected", std::to_string(p->getEntry(n - 1)->id).c_str(), "0");
    call(p, "forceOnAction");
    ASSERT_TRUE(p->isOpen()) << what;
    EXPECT_EQ(listRect(p), expect) << what;
    GuiPopupListBase* list = p->getOpenList();
    // The selected entry is selected in the list (reversed: on top).
    const bool reversed = what == "above reversed";
    EXPECT_EQ(list->getSelectedCell().y, reversed ? 0 : n - 1) << what;
    EXPECT_EQ(p->getReverseBase(), reversed ? n - 1 : 0) << what;
    EXPECT_STREQ(list->getEntry(0)->text.c_str(), reversed ? "e4" : p->getEntry(0)->text.c_str()) << what;
    const bool scrolls = what == "roomier below" || what == "above, taller than the room";
    EXPECT_EQ(p->getOpenScroll()->hasVScrollBar(), scrolls) << what;
    if (scrolls) {
      // Scrolled so that the selected (last) row shows.
      const Point2I row = list->localToGlobalCoord(Point2I(0, (n - 1) * list->getCellDim().y));
      EXPECT_LE(row.y + list->getCellDim().y, expect.point.y + expect.extent.y) << what;
    }
    call(p, "forceClose");
    afterEvent();
    p->deleteObject();
  }
  takeLog();
}

TEST_F(PopUp, ListIsAtLeastOneRowHigh) {
  // Almost the whole canvas high: five pixels above, one below.
  GuiPopUpMenuBase* p = popUp("GuiPopUpMenuCtrl", {10, 5}, 3);
  p->resize(Point2I(10, 5), Point2I(100, 472));
  call(p, "forceOnAction");
  ASSERT_TRUE(p->isOpen());
  EXPECT_EQ(listRect(p), RectI(10, 0, 100, rowHeight(p) + 2));
  call(p, "forceClose");
  afterEvent();
  takeLog();
}

TEST_F(PopUp, ClosingTable) {
  // The text and the bound variable after closing: a choice writes its id;
  // a cancel leaves both as they were (setSelected wrote the text to it).
  struct Case {
    const char* how;
    S32 preselect;  // id selected before opening, -1 none
    const char* log;
    const char* text;
    const char* value;
  } cases[] = {
      {"row click", -1, "sel 101 e1;cmd;", "e1", "101"},
      {"return", -1, "sel 100 e0;cmd;", "e0", "100"},
      {"escape", 102, "cancel;cmd;", "e2", "e2"},
      {"background", -1, "cancel;cmd;", "", ""},
      {"background", 102, "sel 102 e2;cmd;", "e2", "102"},
      {"forceClose", 101, "sel 101 e1;cmd;", "e1", "101"},
      {"sleep", 100, "sel 100 e0;cmd;", "e0", "100"},
  };
  for (const Case& c : cases) {
    const std::string how = c.how;
    Con::setVariable("$PopValue", "");
    GuiPopUpMenuBase* p = popUp("GuiPopUpMenuCtrl", {50, 40}, 3, "variable = \"$PopValue\";");
    if (c.preselect >= 0) call(p, "setSelected", std::to_string(c.preselect).c_str(), "0");
    click({60, 45});
    ASSERT_TRUE(p->isOpen()) << how;
    if (how == "row click") {
      click(rowPoint(p, 1));
    } else if (how == "return") {
      key(KEY_DOWN, 0);
      key(KEY_RETURN, 0);
    } else if (how == "escape") {
      key(KEY_ESCAPE, 0);
    } else if (how == "background") {
      click({600, 400});
    } else if (how == "forceClose") {
      call(p, "forceClose");
    } else {
      content->removeObject(p);
    }
    EXPECT_EQ(takeLog(), c.log) << how;
    EXPECT_STREQ(p->getText(), c.text) << how;
    EXPECT_STREQ(Con::getVariable("$PopValue"), c.value) << how;
    expectClosed(p);
    p->deleteObject();
  }
}

TEST_F(PopUp, SetSelectedByIdAndAfterAReversedOpening) {
  GuiPopUpMenuBase* p = popUp("GuiPopUpMenuCtrl", {10, 440}, 5, "reverseTextList = 1;");
  call(p, "setSelected", "105");  // no such id: a cancel, and Command
  EXPECT_EQ(takeLog(), "cancel;cmd;");
  EXPECT_EQ(call(p, "getSelected"), "0");
  call(p, "setSelected", "-1");  // -1: the cancel without Command
  EXPECT_EQ(takeLog(), "cancel;");
  call(p, "setSelected", "103", "0");
  EXPECT_EQ(takeLog(), "") << "no callbacks without notify";
  EXPECT_STREQ(p->getText(), "e3");

  // Opened above and reversed, the top row is the last entry.
  call(p, "forceOnAction");
  ASSERT_TRUE(p->isOpen());
  EXPECT_EQ(p->getReverseBase(), 4);
  click(rowPoint(p, 0));
  EXPECT_EQ(takeLog(), "sel 104 e4;cmd;");
  expectClosed(p);
  EXPECT_EQ(p->getReverseBase(), 0);

  // After the reversed opening an id selects its own entry.
  call(p, "forceOnAction");
  key(KEY_ESCAPE, 0);
  expectClosed(p);
  takeLog();
  call(p, "setSelected", "101");
  EXPECT_EQ(takeLog(), "sel 101 e1;");
  EXPECT_EQ(p->getSelectedIndex(), 1);
  EXPECT_STREQ(p->getText(), "e1");
}

TEST_F(PopUp, ExtendedCategoriesAndHotTrack) {
  GuiPopUpMenuBase* p = popUp("GuiPopUpMenuCtrlEx", {50, 40}, 0);
  call(p, "addCategory", "Head");
  call(p, "add", "x", "1");
  call(p, "add", "y", "2");
  click({60, 45});
  ASSERT_TRUE(p->isOpen());
  // Releasing on the header does nothing; the list stays open.
  click(rowPoint(p, 0));
  EXPECT_TRUE(p->isOpen());
  EXPECT_EQ(takeLog(), "");

  // Without the method nothing is reported, whatever the field says.
  Con::evaluate("Pop.hotTrackCallback = 1;");
  moveTo(rowPoint(p, 1).x, rowPoint(p, 1).y);
  EXPECT_EQ(takeLog(), "");
  Con::evaluate("function PopExCb::onHotTrackItem(%this, %id) { $log = $log @ \"hot \" @ %id @ \";\"; }");
  for (S32 row : {2, 1, 0}) {
    const Point2I at = rowPoint(p, row);
    moveTo(at.x, at.y);
  }
  EXPECT_EQ(takeLog(), "hot 2;hot 1;hot -1;");
  // Below the last row.
  GuiEvent below;
  below.mousePoint = rowPoint(p, 3);
  p->getOpenList()->onMouseMove(below);
  EXPECT_EQ(takeLog(), "hot -1;");

  // The press and the release each come with a move over row 2.
  click(rowPoint(p, 2));
  EXPECT_EQ(takeLog(), "hot 2;hot 2;sel 2 y;cmd;");
  expectClosed(p);

  // An id no entry has: a cancel and Command, with or without onCancel.
  call(p, "setSelected", "99");
  EXPECT_EQ(takeLog(), "cancel;cmd;");
  EXPECT_EQ(call(p, "getSelected"), "0");

  // It opens even while inactive.
  p->setActive(false);
  call(p, "forceOnAction");
  EXPECT_TRUE(p->isOpen());
  call(p, "forceClose");
  expectClosed(p);
}

// Callbacks that delete the selector, clear it or open it again while it
// closes, from the list's and the background's own handlers (clean in the
// sanitizer build).
TEST_F(PopUp, CallbacksThatDeleteClearOrReopen) {
  struct Case {
    const char* body;
    const char* how;
  } cases[] = {
      {"function PopCb::onSelect(%this, %id, %text) { %this.delete(); }", "row"},
      {"function PopCb::onSelect(%this, %id, %text) { %this.clear(); }", "row"},
      {"function PopCb::onSelect(%this, %id, %text) { %this.forceOnAction(); }", "row"},
      {"function PopCb::onCancel(%this) { %this.delete(); }", "escape"},
      {"function PopCb::onCancel(%this) { %this.forceOnAction(); }", "background"},
      {"function PopCb::onCancel(%this) { %this.clear(); }", "background"},
      {"function PopCb::onSelect(%this, %id, %text) {} $cmdAction = \"Pop.delete();\";", "row"},
      {"function PopCb::onSelect(%this, %id, %text) {} $cmdAction = \"Pop.forceOnAction();\";", "return"},
      {"function PopCb::onCancel(%this) {} $cmdAction = \"Pop.clear(); Pop.add(z, 9);\";", "escape"},
  };
  for (const Case& c : cases) {
    Con::setVariable("$cmdAction", "$nothing = 1;");
    Con::evaluate(c.body);
    GuiPopUpMenuBase* p = popUp("GuiPopUpMenuCtrl", {50, 40}, 3);
    p->setConsoleCommand("eval($cmdAction);");
    SimObjectPtr<GuiPopUpMenuBase> alive(p);
    click({60, 45});
    ASSERT_TRUE(p->isOpen());
    const std::string how = c.how;
    if (how == "row") click(rowPoint(p, 1));
    else if (how == "return") {
      key(KEY_DOWN, 0);
      key(KEY_RETURN, 0);
    } else if (how == "escape") key(KEY_ESCAPE, 0);
    else click({600, 400});
    afterEvent();
    const bool reopened = alive && alive->isOpen();
    EXPECT_EQ(canvas->size(), reopened ? 2u : 1u) << c.body;
    if (reopened) {
      // A Command that reopens would reopen again.
      Con::setVariable("$cmdAction", "$nothing = 1;");
      EXPECT_TRUE(alive->getOpenList()->isFirstResponder()) << "the new list keeps the focus: " << c.body;
      call(alive, "forceClose");
      afterEvent();
    }
    if (alive) alive->deleteObject();
    // The selector and every list control are gone.
    EXPECT_EQ(Sim::findObject("Pop"), nullptr) << c.body;
  }
  Con::evaluate("function PopCb::onSelect(%this, %id, %text) {} function PopCb::onCancel(%this) {}");
  takeLog();
}

}  // namespace guiPopUpCtrlTest
