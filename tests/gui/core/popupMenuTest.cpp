// The menu model: item ids, separators, checks, enabling, removal, submenus,
// choice dispatch, the menu bar and its command routing, bad positions.
#include "gui/core/popupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "console/simManager.h"
#include "platform/platformWindow.h"
#include "testUtil.h"

namespace {
// The script callback below fills this list and takeSelections() drains it. Each entry reads "menu
// name:position:text", so one string shows which menu was called and with what.
std::vector<std::string> gSelections;
// The answer the callback gives; tests set it to false to see that handleSelect() hands the
// script's result back.
bool gSelectResult = true;
}  // namespace

ConsoleMethod(PopupMenu, onSelectItem, bool, 2, 2, "(pos, text) Records the choice.") {
  // argv[2] is the position and argv[3] the text. An unnamed menu is logged as "?", since building
  // a std::string from a null name is undefined.
  gSelections.push_back(std::string(object->getName() ? object->getName() : "?") + ":" + argv[2] + ":" + argv[3]);
  return gSelectResult;
}

namespace {


class PopupMenuTest : public corvex::test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // Both globals outlive a single test, so they are reset here or one case's choices would show
    // up in the next.
    gSelections.clear();
    gSelectResult = true;
  }
  // Menus live in the root group, so shutdown deletes them.
  template <typename T>
  T* make(const char* name) {
    T* obj = SimTest::make<T>(name);
    if (Sim::getRootGroup()) Sim::getRootGroup()->addObject(obj);
    return obj;
  }
  Lines takeSelections() {
    Lines out;
    // The swap empties the global list, so each check sees just the choices made since the
    // previous call.
    out.swap(gSelections);
    return out;
  }
};

TEST_F(PopupMenuTest, ItemIdsFollowTheMenuId) {
  PopupMenu* a = make<PopupMenu>("MenuA");
  PopupMenu* b = make<PopupMenu>("MenuB");
  // Menus made one after the other get consecutive ids; the base + 101 expected of MenuB's first
  // item rests on this.
  EXPECT_EQ(b->getMenuId(), a->getMenuId() + 1);
  const S32 base = a->getMenuId() * 100;
  EXPECT_EQ(a->insertItem(0, "Open", "Ctrl O"), base + 1);
  EXPECT_EQ(b->insertItem(0, "Cut", nullptr), base + 101);
  // "Open" already took base + 1, so these 99 appends get base + 2 up to base + 100. Numbering
  // runs on past the menu's own range instead of failing.
  for (S32 i = 2; i <= 100; ++i) EXPECT_EQ(a->insertItem(-1, "x", nullptr), base + i);
  // Text and accelerator are joined by a tab, which stays even when the accelerator is null.
  EXPECT_EQ(a->getItems()[0].text, "Open\tCtrl O");
  EXPECT_EQ(b->getItems()[0].text, "Cut\t");
  // A menu owns [id x 100, id x 100 + 100): its 100th item falls in the next
  // menu's range.
  EXPECT_TRUE(a->canHandleID(base + 99));
  EXPECT_FALSE(a->canHandleID(base + 100));
  EXPECT_TRUE(b->canHandleID(base + 100));
  EXPECT_TRUE(a->hasNativeMenu());
}

TEST_F(PopupMenuTest, PositionsChecksAndEnabling) {
  PopupMenu* m = make<PopupMenu>("M");
  const S32 base = m->getMenuId() * 100;
  // Ids follow the order of insertion and positions the place asked for: One gets base + 1, then
  // Zero base + 2 although it lands in front. The separator uses up a number too.
  m->insertItem(0, "One", nullptr);
  m->insertItem(0, "Zero", nullptr);  // before One
  m->insertItem(99, nullptr, nullptr);  // past the end: appended separator
  m->insertItem(-1, "Three", nullptr);
  struct Row {
    const char* text;
    S32 id;
    bool separator;
  } rows[] = {{"Zero\t", base + 2, false}, {"One\t", base + 1, false}, {"\t", base + 3, true}, {"Three\t", base + 4, false}};
  ASSERT_EQ(m->getItems().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m->getItems()[i].text, rows[i].text) << i;
    EXPECT_EQ(m->getItems()[i].id, rows[i].id) << i;
    EXPECT_EQ(m->getItems()[i].separator, rows[i].separator) << i;
  }

  // Position 1 is checked first so that the radio call over 0 to 3 has a check to clear.
  EXPECT_TRUE(m->checkItem(1, true));
  EXPECT_TRUE(m->isItemChecked(1));
  EXPECT_TRUE(m->checkRadioItem(0, 3, 3));
  const bool radio[] = {false, false, false, true};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m->isItemChecked(S32(i)), radio[i]) << i;

  // Positions shift, ids stay.
  EXPECT_TRUE(m->removeItem(0));
  // With Zero gone, One is at 0, the separator at 1 and Three at 2, so the check set at position 3
  // is now found at 2.
  EXPECT_EQ(m->getItems()[0].id, base + 1);
  EXPECT_TRUE(m->isItemChecked(2));

  // A greyed item is chosen without a call; an enabled one calls with its
  // position and text.
  m->enableItem(0, false);
  EXPECT_FALSE(m->handleSelect(base + 1, nullptr));
  EXPECT_TRUE(takeSelections().empty());
  m->enableItem(0, true);
  EXPECT_TRUE(m->handleSelect(base + 1, nullptr));
  EXPECT_EQ(takeSelections(), Lines{"M:0:One\t"});
  gSelectResult = false;
  // Text passed in replaces the item's own; the null used above falls back to it.
  EXPECT_FALSE(m->handleSelect(base + 4, "given"));
  EXPECT_EQ(takeSelections(), Lines{"M:2:given"});
}

TEST_F(PopupMenuTest, OutOfRangePositionsAndIdsAreErrors) {
  PopupMenu* m = make<PopupMenu>("M");
  m->insertItem(0, "Only", nullptr);
  // With one item only position 0 is valid. Here -1 is an error, although insertItem() takes it to
  // mean append.
  const struct {
    const char* method;
    std::vector<const char*> args;
  } cases[] = {
      {"removeItem", {"1"}},        {"removeItem", {"-1"}},         {"enableItem", {"5", "0"}},
      {"checkItem", {"1", "1"}},    {"isItemChecked", {"7"}},       {"checkRadioItem", {"0", "3", "1"}},
  };
  for (const auto& c : cases) {
    capture.clear();
    // argv[0] is the method name and argv[1] the slot for the object, so script arguments start at
    // index 2, as in the callback above.
    std::vector<const char*> argv = {c.method, ""};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string result = Con::execute(m, S32(argv.size()), argv.data());
    EXPECT_EQ(linesWith("out of range").size(), 1u) << c.method;
    if (std::string(c.method) == "isItemChecked") {
      EXPECT_EQ(result, "0");
    }
  }
  ASSERT_EQ(m->getItems().size(), 1u);

  capture.clear();
  // This id lies within the menu's range but belongs to no item, so it is the item lookup that
  // fails.
  EXPECT_FALSE(m->handleSelect(m->getMenuId() * 100 + 50, nullptr));
  EXPECT_EQ(linesWith("Could not find menu item position for ID").size(), 1u);
}

TEST_F(PopupMenuTest, SubmenusOwnTheirIdsAndAreOwned) {
  PopupMenu* top = make<PopupMenu>("Top");
  PopupMenu* mid = make<PopupMenu>("Mid");
  PopupMenu* inner = make<PopupMenu>("Inner");
  top->insertItem(0, "A", nullptr);
  S32 subId = top->insertSubMenu(1, "More", mid);
  EXPECT_EQ(subId, top->getMenuId() * 100 + 2);
  EXPECT_EQ(top->insertItem(2, "B", nullptr), subId);  // the number was not advanced
  mid->insertSubMenu(0, "Deeper", inner);
  inner->insertItem(0, "x", nullptr);
  S32 innerId = inner->insertItem(1, "y", nullptr);

  // The choice lands on the innermost menu, with its own position.
  EXPECT_TRUE(top->canHandleID(innerId));
  EXPECT_TRUE(top->handleSelect(innerId, nullptr));
  EXPECT_EQ(takeSelections(), Lines{"Inner:1:y\t"});

  capture.clear();
  EXPECT_EQ(top->insertSubMenu(0, "Again", mid), -1);
  EXPECT_EQ(linesWith("Attempting to add submenu twice").size(), 1u);
  EXPECT_EQ(top->insertSubMenu(0, "Self", top), -1);   // would hold itself
  // Inner already sits under Top through Mid, so this would close a cycle and a walk down the
  // submenus would never end.
  EXPECT_EQ(inner->insertSubMenu(0, "Loop", top), -1);  // would hold itself
  EXPECT_EQ(top->insertSubMenu(0, "None", nullptr), -1);
  // Self, Loop and None give one error each; the repeated add has its own message.
  EXPECT_EQ(linesWith("Invalid PopupMenu object specified for submenu").size(), 3u);

  // Removing the item lets the submenu go; deleting a menu deletes those it
  // still holds.
  EXPECT_TRUE(top->removeItem(1));
  EXPECT_FALSE(top->getSubmenus()->isMember(mid));
  EXPECT_FALSE(top->canHandleID(innerId));
  // The ids are saved before any deletion, because the pointers can't be used afterwards to ask
  // whether the objects still exist.
  SimObjectId midId = mid->getId(), innerObj = inner->getId();
  top->deleteObject();
  // Mid was released by removeItem(), so it outlives Top, while Inner, still held by Mid, goes
  // with it.
  EXPECT_NE(Sim::findObject(midId), nullptr);
  mid->deleteObject();
  EXPECT_EQ(Sim::findObject(innerObj), nullptr);
}

TEST_F(PopupMenuTest, MenuBarRoutesCommandsAndPopupsChooseNothing) {
  PopupMenu* file = make<PopupMenu>("File");
  PopupMenu* edit = make<PopupMenu>("Edit");
  S32 openId = file->insertItem(0, "Open", nullptr);
  S32 cutId = edit->insertItem(0, "Cut", nullptr);
  edit->attachToMenuBar(0, "Edit");
  // Also inserted at 0, so File ends up in front of Edit.
  file->attachToMenuBar(0, "File");
  ASSERT_EQ(PopupMenu::getMenuBar().size(), 2u);
  EXPECT_EQ(PopupMenu::getMenuBar()[0].title, "File");
  EXPECT_TRUE(PopupMenu::handleMenuBarCommand(cutId));
  EXPECT_TRUE(PopupMenu::handleMenuBarCommand(openId));
  EXPECT_EQ(takeSelections(), (Lines{"Edit:0:Cut\t", "File:0:Open\t"}));
  EXPECT_FALSE(PopupMenu::handleMenuBarCommand(99999));

  file->removeFromMenuBar();
  // File still exists and still holds the item, but commands reach only menus attached to the bar.
  EXPECT_FALSE(PopupMenu::handleMenuBarCommand(openId));
  edit->deleteObject();  // leaves the bar too
  EXPECT_TRUE(PopupMenu::getMenuBar().empty());

  bool inactive = Platform::isWindowInactive();
  file->showPopup(-1, -1);
  file->showPopup(10, 20);
  EXPECT_TRUE(takeSelections().empty());
  EXPECT_EQ(Platform::isWindowInactive(), inactive);
}

}  // namespace
