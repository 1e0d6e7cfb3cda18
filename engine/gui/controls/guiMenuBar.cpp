/*
 * Draws a row of menu titles, opens a drop-down list for the pressed one and reports choices
 * through script callbacks. Menus, items and submenu items sit in linked lists that own their
 * records, while raw pointers mark the tails and the pressed and hovered menus. onAction builds a
 * canvas-wide background holding a framed list; closing reads that list's selected row, maps it to
 * a visible item and calls onMenuItemSelect. Clearing the selection beforehand is how a menu
 * closes without a choice. Callbacks may remove records or delete the bar, so code that carries on
 * after one checks both again.
 */
#include "gui/controls/guiMenuBar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiLimits.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"
#include "sim/actionMap.h"

IMPLEMENT_CONOBJECT(GuiMenuBar);

namespace {
// Deletes a retired drop-down once the event that closed it is over, so that
// no handler runs on in a deleted object.
class MenuRetireEvent : public SimEvent {
 public:
  // Runs on the retired background that retire posted the event to.
  void process(SimObject* object) override { object->deleteObject(); }
};

// A leading digit makes the whole argument an id, so a menu titled "3D" is not found by its title:
// "3D" is read as id 3. Other arguments are compared with the text, ignoring case.
bool matches(S32 id, const std::string& text, const char* idOrText) {
  if (GuiMenuBar::startsWithDigit(idOrText)) return id == std::atoi(idOrText);
  return strcasecmp(text.c_str(), idOrText) == 0;
}

// Cuts at most `limit` bytes without splitting a UTF-8 character.
size_t cutOnCharacter(const char* text, size_t limit) {
  size_t n = std::strlen(text);
  if (n <= limit) return n;
  // Steps back from the limit over UTF-8 continuation bytes. With limit 5, four letters followed
  // by a two-byte character would be cut inside that character, so n drops to 4 and the character
  // is left out whole.
  n = limit;
  while (n > 0 && (U8(text[n]) & 0xC0) == 0x80) n--;
  return n;
}

const ColorI kSeparatorGrey(128, 128, 128, 255);
const ColorI kSeparatorWhite(255, 255, 255, 255);
}  // namespace

// ---------------------------------------------------------------------------
// The bar

GuiMenuBar::GuiMenuBar() { mActive = true; }

GuiMenuBar::~GuiMenuBar() {
  // One at a time: a long list would otherwise free itself recursively.
  while (mMenuList) {
    while (mMenuList->firstItem) mMenuList->firstItem = std::move(mMenuList->firstItem->next);
    // The move takes the next menu out of the old head before that head is freed, so the rest of
    // the chain survives.
    mMenuList = std::move(mMenuList->next);
  }
}

void GuiMenuBar::initPersistFields() {
  Parent::initPersistFields();
  // Writes go through a clamping setter, so the x position that onPreRender starts from stays
  // within the spacing limit on either side of zero.
  addProtectedField("Padding", TypeS32, Offset(mPadding, GuiMenuBar),
                    &guiSetClampedS32<GuiMenuBar, &GuiMenuBar::mPadding, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
}

void GuiMenuBar::onRemove() {
  // Closes first, while the bar is still registered, so the drop-down controls do not outlive it
  // with a pointer back to it.
  closeMenuWithoutChoice();
  Parent::onRemove();
}

bool GuiMenuBar::onWake() {
  if (!Parent::onWake()) return false;
  // Takes the largest width and height over all the profile's rectangles. fillList reserves this
  // width beside the text, and onRenderCell centres each bitmap within both sizes.
  mBitmapWidth = mBitmapHeight = 0;
  if (mProfile) {
    mProfile->constructBitmapArray();
    for (const RectI& r : mProfile->mBitmapArrayRects) {
      mBitmapWidth = std::max(mBitmapWidth, r.extent.x);
      mBitmapHeight = std::max(mBitmapHeight, r.extent.y);
    }
  }
  return true;
}

void GuiMenuBar::onSleep() {
  closeMenuWithoutChoice();
  Parent::onSleep();
}

// With no row selected, closeMenu and closeSubmenu read row -1, for which visibleItemAt returns
// null, so no item callback is made.
void GuiMenuBar::closeMenuWithoutChoice() {
  if (GuiMenuTextListCtrl* list = mTextList) list->setSelectedCell(Point2I(-1, -1));
  if (GuiMenuTextListCtrl* sub = mSubmenuTextList) sub->setSelectedCell(Point2I(-1, -1));
  closeMenu();
}

bool GuiMenuBar::bitmapIndexValid(S32 index) const {
  if (!mProfile || index < 0) return false;
  // Each bitmap takes three rectangles in a row: index 2 uses 6, 7 and 8, so at least nine must
  // exist. The 64-bit product keeps a huge index from overflowing and passing the test.
  const long long last = 3LL * index + 2;
  return last < (long long)mProfile->mBitmapArrayRects.size() && mProfile->mTextureHandle.getObject();
}

// ---- lookups and records

GuiMenuBar::Menu* GuiMenuBar::findMenu(const char* idOrText) const {
  for (Menu* m = mMenuList.get(); m; m = m->next.get())
    if (matches(m->id, m->text, idOrText)) return m;
  return nullptr;
}

GuiMenuBar::MenuItem* GuiMenuBar::findMenuItem(Menu* menu, const char* idOrText) {
  if (!menu) return nullptr;
  for (MenuItem* i = menu->firstItem.get(); i; i = i->next.get())
    if (matches(i->id, i->text, idOrText)) return i;
  return nullptr;
}

GuiMenuBar::MenuItem* GuiMenuBar::findSubmenuItem(MenuItem* item, const char* idOrText) {
  if (!item) return nullptr;
  for (MenuItem* i = item->firstSubmenuItem.get(); i; i = i->next.get())
    if (matches(i->id, i->text, idOrText)) return i;
  return nullptr;
}

// Compares addresses without reading through the argument, so it can be asked about a menu that a
// callback may already have freed.
bool GuiMenuBar::hasMenu(const Menu* menu) const {
  for (Menu* m = mMenuList.get(); m; m = m->next.get())
    if (m == menu) return true;
  return false;
}

// Looks through the menu's items and one level of submenu items. The item is not dereferenced and
// may be stale or null, null giving false, but the menu must be live: call hasMenu first.
bool GuiMenuBar::menuHasItem(const Menu* menu, const MenuItem* item) {
  for (MenuItem* i = menu->firstItem.get(); i; i = i->next.get()) {
    if (i == item) return true;
    for (MenuItem* s = i->firstSubmenuItem.get(); s; s = s->next.get())
      if (s == item) return true;
  }
  return false;
}

GuiMenuBar::Menu* GuiMenuBar::addMenu(const char* text, S32 id) {
  auto menu = std::make_unique<Menu>();
  menu->text = text;
  menu->id = id;
  // The slot is the tail's next pointer, or the list head when there is no tail, so appending
  // needs no walk. The tail must therefore never point at a freed menu.
  std::unique_ptr<Menu>& slot = mLastMenu ? mLastMenu->next : mMenuList;
  slot = std::move(menu);
  mLastMenu = slot.get();
  markLayoutDirty();
  return mLastMenu;
}

namespace {
// Appends to either kind of item list and updates the caller's tail pointer, which addMenuItem and
// addSubmenuItem keep in the owning record.
GuiMenuBar::MenuItem* appendItem(std::unique_ptr<GuiMenuBar::MenuItem>* head, GuiMenuBar::MenuItem*& tail,
                                 const char* text, S32 id, const char* accelerator, S32 checkGroup) {
  auto item = std::make_unique<GuiMenuBar::MenuItem>();
  item->text = text;
  item->id = id;
  if (accelerator) item->accelerator = accelerator;
  // A text that starts with a dash makes a disabled item, so chooseItem ignores a separator. An
  // empty text is enabled.
  item->enabled = text[0] != '-';
  item->checkGroup = checkGroup;
  std::unique_ptr<GuiMenuBar::MenuItem>* end = tail ? &tail->next : head;
  while (*end) end = &(*end)->next;  // only when the tail was not known
  *end = std::move(item);
  tail = end->get();
  return tail;
}
}  // namespace

GuiMenuBar::MenuItem* GuiMenuBar::addMenuItem(Menu* menu, const char* text, S32 id, const char* accelerator,
                                              S32 checkGroup) {
  return appendItem(&menu->firstItem, menu->lastItem, text, id, accelerator, checkGroup);
}

GuiMenuBar::MenuItem* GuiMenuBar::addSubmenuItem(Menu* menu, MenuItem* item, const char* text, S32 id,
                                                 const char* accelerator, S32 checkGroup) {
  MenuItem* sub = appendItem(&item->firstSubmenuItem, item->lastSubmenuItem, text, id, accelerator, checkGroup);
  // Records the owning menu, since a submenu item is otherwise linked only to its parent item.
  sub->submenuParentMenu = menu;
  return sub;
}

void GuiMenuBar::removeMenu(Menu* menu) {
  // The open list refers to items by row number, so it must be closed while the menu's records
  // still exist.
  if (menu == mMouseDownMenu) closeMenuWithoutChoice();
  if (mMouseDownMenu == menu) mMouseDownMenu = nullptr;
  if (mMouseOverMenu == menu) mMouseOverMenu = nullptr;
  Menu* before = nullptr;
  for (std::unique_ptr<Menu>* p = &mMenuList; *p; before = p->get(), p = &(*p)->next) {
    if (p->get() != menu) continue;
    // Removing the last menu makes the one before it the tail, or null if it was alone. Otherwise
    // addMenu would write through a freed record.
    if (mLastMenu == menu) mLastMenu = before;
    std::unique_ptr<Menu> gone = std::move(*p);
    *p = std::move(gone->next);
    break;
  }
  markLayoutDirty();
}

void GuiMenuBar::removeMenuItem(Menu* menu, MenuItem* item) {
  // Rows in an open list are counted from the item records, so removing one would shift the later
  // rows onto other items.
  if (menu == mMouseDownMenu) closeMenuWithoutChoice();
  MenuItem* before = nullptr;
  for (std::unique_ptr<MenuItem>* p = &menu->firstItem; *p; before = p->get(), p = &(*p)->next) {
    if (p->get() != item) continue;
    // As with menus, the tail falls back to the previous item: removing C from A, B, C leaves B as
    // the tail for the next append.
    if (menu->lastItem == item) menu->lastItem = before;
    std::unique_ptr<MenuItem> gone = std::move(*p);
    *p = std::move(gone->next);
    break;
  }
}

void GuiMenuBar::clearMenuItems(Menu* menu) {
  if (menu == mMouseDownMenu) closeMenuWithoutChoice();
  // One at a time: a long list would otherwise free itself recursively.
  while (menu->firstItem) menu->firstItem = std::move(menu->firstItem->next);
  // appendItem follows a non-null tail without checking it, so it must be reset together with the
  // items.
  menu->lastItem = nullptr;
}

void GuiMenuBar::clearSubmenuItems(MenuItem* item) {
  // Only the submenu is closed, before its items are freed; the drop-down that contains the parent
  // item stays open.
  if (item == mSubmenuParentItem) {
    if (GuiMenuTextListCtrl* sub = mSubmenuTextList) sub->setSelectedCell(Point2I(-1, -1));
    closeSubmenu();
  }
  while (item->firstSubmenuItem) item->firstSubmenuItem = std::move(item->firstSubmenuItem->next);
  item->lastSubmenuItem = nullptr;
}

void GuiMenuBar::clearMenus() {
  closeMenuWithoutChoice();
  // The hovered menu may differ from the pressed one, and closing does not reset it, so both are
  // cleared before the records go.
  mMouseDownMenu = mMouseOverMenu = nullptr;
  while (mMenuList) {
    clearMenuItems(mMenuList.get());
    mMenuList = std::move(mMenuList->next);
  }
  mLastMenu = nullptr;
  markLayoutDirty();
}

namespace {
// Checking an item in a group unchecks the others: with A and B in group 1 and A checked, checking
// B sets A's bitmap to -1 and gives B the checkmark. Group -1 means no group, and unchecking
// leaves the other items alone.
void checkAmong(GuiMenuBar::MenuItem* first, GuiMenuBar::MenuItem* item, bool checked, S32 checkmark) {
  if (checked && item->checkGroup != -1) {
    // Only bitmaps equal to the checkmark are cleared, so a group member showing a different
    // bitmap keeps it.
    for (GuiMenuBar::MenuItem* i = first; i; i = i->next.get())
      if (i->checkGroup == item->checkGroup && i->bitmapIndex == checkmark) i->bitmapIndex = -1;
  }
  item->bitmapIndex = checked ? checkmark : -1;
}
}  // namespace

void GuiMenuBar::setMenuItemChecked(Menu* menu, MenuItem* item, bool checked) {
  checkAmong(menu->firstItem.get(), item, checked, mCheckmarkBitmapIndex);
}

void GuiMenuBar::setSubmenuItemChecked(MenuItem* parent, MenuItem* item, bool checked) {
  checkAmong(parent->firstSubmenuItem.get(), item, checked, mCheckmarkBitmapIndex);
}

void GuiMenuBar::setMargins(S32 horizontal, S32 vertical, S32 bitmapToText) {
  // Held to a range the layout can add up, whatever a script asks for.
  mHorizontalMargin = guiClampSpacing(horizontal);
  mVerticalMargin = guiClampSpacing(vertical);
  mBitmapMargin = guiClampSpacing(bitmapToText);
  markLayoutDirty();
}

// ---- layout and drawing

void GuiMenuBar::onPreRender() {
  Parent::onPreRender();
  if (!mLayoutDirty) return;
  GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
  // Places the visible menus left to right. With padding 4 and horizontal margin 6, a title 30
  // wide without a bitmap gets x 4 and width 42, and the next menu starts at 46.
  S32 x = mPadding;
  const S32 height = getHeight() - 2 * mVerticalMargin;
  for (Menu* m = mMenuList.get(); m; m = m->next.get()) {
    // A hidden menu takes no space and keeps its old bounds, which is why hitMenu tests visibility
    // as well.
    if (!m->visible) continue;
    const S32 titleW = font ? S32(font->getStrWidth(m->text.c_str())) : 0;
    S32 width;
    if (!bitmapIndexValid(m->bitmapIndex)) {
      width = titleW + 2 * mHorizontalMargin;
    } else {
      // The first of the three rectangles sets the width for all states, so a title does not move
      // when its menu is hovered or pressed.
      const S32 bw = mProfile->mBitmapArrayRects[3 * m->bitmapIndex].extent.x;
      // The title sits after the bitmap with the bitmap-to-text margin.
      if (m->drawBitmapOnly) width = bw + 2 * mHorizontalMargin + mBitmapMargin;
      else width = titleW + bw + 2 * mHorizontalMargin + mBitmapMargin;
    }
    m->bounds = RectI(x, 0, width, height);
    x += width;
  }
  mLayoutDirty = false;
  mMouseDownMenu = nullptr;
  mMouseOverMenu = nullptr;
}

void GuiMenuBar::onRender(Point2I offset, const RectI& updateRect) {
  if (!mProfile) {
    renderChildControls(offset, updateRect);
    return;
  }
  const RectI ctrlRect(offset, getExtent());
  if (mProfile->mOpaque) qglDrawRectFill(ctrlRect, mProfile->mFillColor);
  if (mProfile->mBorder) renderBorder(ctrlRect, mProfile);
  GFont* font = mProfile->mFont.getPointer();
  const S32 fontH = font ? S32(font->getHeight()) : 0;
  TextureObject* tex = mProfile->mTextureHandle.getObject();
  for (Menu* m = mMenuList.get(); m; m = m->next.get()) {
    if (!m->visible) continue;
    const S32 textX = offset.x + m->bounds.point.x + mHorizontalMargin;
    const S32 textY = offset.y + m->bounds.point.y + (m->bounds.extent.y - fontH) / 2;
    const bool down = m == mMouseDownMenu;
    // Hover is shown only while no menu is pressed.
    const bool over = m == mMouseOverMenu && !mMouseDownMenu;
    if (m->drawBorder) {
      const RectI frame(offset + m->bounds.point + Point2I(1, 1), m->bounds.extent - Point2I(2, 2));
      if (down) renderFilledBorderColors(frame, mProfile->mBorderColorHL, mProfile->mFillColorHL);
      else if (over) renderFilledBorderColors(frame, mProfile->mBorderColor, mProfile->mFillColor);
    }
    // Titles are drawn in the profile's font colour, whatever was drawn last.
    const ColorI& fc = mProfile->mFontColor;
    qglSetModulationColor(ColorF(fc.red / 255.0f, fc.green / 255.0f, fc.blue / 255.0f, fc.alpha / 255.0f));
    if (!bitmapIndexValid(m->bitmapIndex)) {
      if (font) qglDrawText(font, Point2I(textX, textY), m->text.c_str(), mProfile->mFontColors);
      continue;
    }
    // In the bar the three rectangles mean normal, pressed and hovered, so bitmap 2 draws 6, 7 or
    // 8. Drop-down rows read the same triples in a different order of states.
    const S32 index = 3 * m->bitmapIndex + (down ? 1 : over ? 2 : 0);
    const RectI& src = mProfile->mBitmapArrayRects[index];
    const S32 by = offset.y + m->bounds.point.y + (m->bounds.extent.y - src.extent.y) / 2;
    // The title colour set above would tint the bitmap, so it is cleared here and set again before
    // any text.
    qglClearModulationColor();
    qglDrawBitmapSubRect(tex, Point2I(textX, by), src);
    if (!m->drawBitmapOnly && font) {
      qglSetModulationColor(ColorF(fc.red / 255.0f, fc.green / 255.0f, fc.blue / 255.0f, fc.alpha / 255.0f));
      const S32 bw = mProfile->mBitmapArrayRects[3 * m->bitmapIndex].extent.x;
      qglDrawText(font, Point2I(textX + bw + mBitmapMargin, textY), m->text.c_str(), mProfile->mFontColors);
    }
  }
  renderChildControls(offset, updateRect);
}

// ---- pointer

GuiMenuBar::Menu* GuiMenuBar::hitMenu(Point2I globalPoint) const {
  const Point2I p = globalToLocalCoord(globalPoint);
  for (Menu* m = mMenuList.get(); m; m = m->next.get())
    if (m->visible && m->bounds.pointInRect(p)) return m;
  return nullptr;
}

void GuiMenuBar::onMouseDown(const GuiEvent& event) {
  // The pressed menu must be set before onAction, which reads it; a press outside the titles sets
  // it to null and opens nothing.
  mMouseDownMenu = mMouseOverMenu = hitMenu(event.mousePoint);
  setUpdate();
  onAction();
}

void GuiMenuBar::onMouseUp(const GuiEvent&) {
  mMouseDownMenu = nullptr;
  setUpdate();
}

void GuiMenuBar::onMouseMove(const GuiEvent& event) {
  Menu* hit = hitMenu(event.mousePoint);
  if (hit == mMouseOverMenu) return;
  if (hit) {
    // Reaching another menu restarts the rest count that processTick advances.
    mRestCount = 0;
    mPointerInBar = true;
  }
  mMouseOverMenu = hit;
  setUpdate();
}

void GuiMenuBar::onMouseDragged(const GuiEvent& event) {
  Menu* hit = hitMenu(event.mousePoint);
  if (hit == mMouseOverMenu) return;
  if (hit) {
    mRestCount = 0;
    mPointerInBar = true;
  }
  mMouseOverMenu = hit;
  // Unlike a plain move, a drag also changes the pressed menu, so sliding along the bar with the
  // button down calls onAction for each menu reached.
  mMouseDownMenu = hit;
  setUpdate();
  onAction();
}

void GuiMenuBar::onMouseLeave(const GuiEvent&) {
  if (mMouseOverMenu) setUpdate();
  mMouseOverMenu = nullptr;
  // Decided before the count is reset, and the callback comes last, so no member is touched after
  // the script has run.
  const bool tell = mPointerInBar && mRestCount >= mRestThreshold;
  mPointerInBar = false;
  mRestCount = 0;
  if (tell) mouseInMenu(false);
}

void GuiMenuBar::mouseInMenu(bool in) { Con::executef(this, 2, "onMouseInMenu", in ? "1" : "0"); }

void GuiMenuBar::processTick() {
  if (!mPointerInBar) return;
  // With a threshold of 3, three ticks raise the count from 0 to 3, and the fourth reports the
  // pointer and moves it to 4. Later ticks then do nothing until the count is reset.
  if (mRestCount < mRestThreshold) {
    mRestCount++;
  } else if (mRestCount == mRestThreshold) {
    mRestCount++;
    mouseInMenu(true);
  }
}

// ---- accelerators

void GuiMenuBar::buildAcceleratorMap() { Parent::buildAcceleratorMap(); }

void GuiMenuBar::addAccelerators(GuiCanvas* root) {
  Parent::addAccelerators(root);
  // Numbering starts at 1 again on each registration, and only items whose text parses use up a
  // number. The canvas hands the same number back to acceleratorKeyPress.
  mNextAccelIndex = 1;
  for (Menu* m = mMenuList.get(); m; m = m->next.get()) {
    for (MenuItem* i = m->firstItem.get(); i; i = i->next.get()) {
      if (i->accelerator.empty()) continue;
      ActionMap::EventDescriptor desc;
      // A text the parser refuses is skipped; the other items still register.
      if (!ActionMap::createEventDescriptor(i->accelerator.c_str(), &desc)) {
        Con::errorf("GuiMenuBar::buildAcceleratorMap: Could not create a description for binding: %s",
                    i->accelerator.c_str());
        continue;
      }
      root->addAcceleratorKey(this, U32(mNextAccelIndex), desc.eventCode, desc.modifiers);
      i->acceleratorIndex = mNextAccelIndex++;
    }
  }
}

void GuiMenuBar::acceleratorKeyPress(U32 index) {
  for (Menu* m = mMenuList.get(); m; m = m->next.get()) {
    // Hidden menus are registered too, so visibility is tested when the key is pressed.
    if (!m->visible) continue;
    for (MenuItem* i = m->firstItem.get(); i; i = i->next.get()) {
      if (i->acceleratorIndex != S32(index)) continue;
      // Copies: the callbacks may remove the records or delete the bar.
      char menuId[16], itemId[16];
      std::snprintf(menuId, sizeof(menuId), "%d", m->id);
      std::snprintf(itemId, sizeof(itemId), "%d", i->id);
      const std::string menuText = m->text, itemText = i->text;
      SimObjectPtr<GuiMenuBar> self(this);
      Con::executef(this, 3, "onMenuSelect", menuId, menuText.c_str());
      // The menu is looked up before the item, since menuHasItem reads the menu's list.
      if (!self || !hasMenu(m) || !menuHasItem(m, i)) return;
      // Tested after onMenuSelect, so a script can enable, disable or hide the item in that
      // callback and have it count for this key press.
      if (i->visible && i->enabled)
        Con::executef(this, 5, "onMenuItemSelect", menuId, menuText.c_str(), itemId, itemText.c_str());
      return;
    }
  }
}

// ---- drop-downs

GuiMenuBar::MenuItem* GuiMenuBar::visibleItemAt(MenuItem* first, S32 row) const {
  if (row < 0) return nullptr;
  for (MenuItem* i = first; i; i = i->next.get()) {
    if (!i->visible) continue;
    if (row-- == 0) return i;
  }
  return nullptr;
}

// Each row's text is a bitmap code byte, a submenu code byte, a tab, the item text, a tab and the
// accelerator. onRenderCell reads these positions back, so both must change together.
void GuiMenuBar::fillList(GuiMenuTextListCtrl* list, MenuItem* first, bool submenu) {
  GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
  S32 widestText = 0, widestAccel = 0;
  S32 row = 0;
  for (MenuItem* i = first; i; i = i->next.get()) {
    if (!i->visible) continue;
    if (font) {
      widestText = std::max(widestText, S32(font->getStrWidth(i->text.c_str())));
      if (!i->accelerator.empty())
        widestAccel = std::max(widestAccel, S32(font->getStrWidth(i->accelerator.c_str())));
    }
    // Bitmap code: index + 2 must fit a byte and never be 0 (it would end
    // the text), so only indices 0..253 with all three rectangles draw.
    const U8 bitmapCode =
        (i->bitmapIndex >= 0 && i->bitmapIndex <= 253 && bitmapIndexValid(i->bitmapIndex)) ? U8(i->bitmapIndex + 2) : 1;
    // Code 2 asks for the arrow and 1 for none; zero would end the text. Rows of a submenu never
    // get an arrow, as submenus do not nest.
    const U8 submenuCode = (!submenu && i->isSubmenu) ? 2 : 1;
    std::string text;
    text += char(bitmapCode);
    text += char(submenuCode);
    text += '\t';
    text += i->text;
    text += '\t';
    text += i->accelerator;
    text.resize(cutOnCharacter(text.c_str(), GuiMenuTextListCtrl::MaxRowText - 1));
    list->addEntry(row, text.c_str());
    if (!i->enabled) list->setEntryActive(row, false);
    row++;
  }
  const S32 fontH = font ? S32(font->getHeight()) : 0;
  const S32 B = mBitmapWidth;
  // With bitmaps 16 wide, text 80 and accelerators 40, a cell is 40 + 32 + 80 + 6 = 158 wide, and
  // the columns start at -1, 17 and 101.
  list->setCellSize(Point2I(widestAccel + 2 * B + widestText + 6, fontH + (submenu ? 3 : 2)));
  list->setColumns(-1, B + 1, widestText + B + 5);
  list->setSize(Point2I(1, row));
}

// Opens the drop-down of the pressed menu. onMenuSelect comes first, so a script can still change
// the items; the list is built from what is there afterwards.
void GuiMenuBar::onAction() {
  Menu* menu = mMouseDownMenu;
  if (!menu) return;
  GuiCanvas* root = getRoot();
  char menuId[16];
  std::snprintf(menuId, sizeof(menuId), "%d", menu->id);
  const std::string menuText = menu->text;
  SimObjectPtr<GuiMenuBar> self(this);
  Con::executef(this, 3, "onMenuSelect", menuId, menuText.c_str());
  if (!self) return;
  // The callback may have removed the menu or pressed another.
  if (!hasMenu(menu) || mMouseDownMenu != menu || mBackground) return;
  bool anyVisible = false;
  for (MenuItem* i = menu->firstItem.get(); i; i = i->next.get()) anyVisible |= i->visible;
  // With nothing to show, the press is dropped so that the title is not left drawn as pressed.
  if (!anyVisible || !root) {
    mMouseDownMenu = nullptr;
    return;
  }

  auto* list = new GuiMenuTextListCtrl;
  list->mMenuBar = this;
  list->setControlProfile(mProfile);
  auto* background = new GuiMenuBackgroundCtrl;
  background->mMenuBar = this;
  background->mTextList = list;
  background->setControlProfile(mProfile);
  auto* container = new GuiControl;
  container->setControlProfile(mProfile);
  list->registerObject();
  background->registerObject();
  container->registerObject();
  fillList(list, menu->firstItem.get(), false);
  // The background covers the whole canvas, so clicks outside the list land on it and close the
  // menu.
  background->resize(Point2I(0, 0), root->getExtent());

  const Point2I menuPos = localToGlobalCoord(menu->bounds.point);
  // The container is 6 larger than the list each way, and the list sits at (3, 3), leaving a frame
  // 3 wide all round. The extent is read after fillList has set the cells.
  const Point2I ext = list->getExtent() + Point2I(6, 6);
  const S32 menuBottom = menuPos.y + menu->bounds.extent.y;
  Point2I pos(menuPos.x, menuBottom);
  // Past the bottom it opens above the menu.
  if (pos.y + ext.y > root->getHeight()) pos.y = menuPos.y - ext.y;
  if (pos.y < 0) {
    // It fits neither way. Held on the canvas it would cover the menu, and
    // the release of the opening click would choose the row under it: it
    // goes beside the menu instead, or, with no room there either, below it
    // running off the canvas.
    const S32 menuRight = menuPos.x + menu->bounds.extent.x;
    // For example, on a canvas 300 high with a menu at y 100, 20 high, a list of 250 would end at
    // 370 below or start at -150 above. It is put at y 50, to the right of the menu if it fits,
    // else to the left.
    pos.y = std::max(0, root->getHeight() - ext.y);
    if (menuRight + ext.x <= root->getWidth()) {
      pos.x = menuRight;
    } else if (menuPos.x - ext.x >= 0) {
      pos.x = menuPos.x - ext.x;
    } else {
      pos.y = menuBottom;
    }
  }
  container->resize(pos, ext);
  list->resize(Point2I(3, 3), list->getExtent());
  container->addObject(list);
  background->addObject(container);
  // Set before the push, so that code run while the dialog wakes can already find and close this
  // drop-down.
  mBackground = background;
  mTextList = list;
  root->pushDialogControl(background, getLayer() + 1);
  if (!self) return;
  // Read again from the member, because the push may have led to the drop-down being closed.
  if (GuiMenuTextListCtrl* l = mTextList) l->setFirstResponder();
}

// Detaches a drop-down from the bar and deletes it later, since the call may come from a handler
// of the very control being closed. The caller clears its own pointers to it first.
void GuiMenuBar::retire(GuiMenuBackgroundCtrl* background) {
  if (!background) return;
  // With the links to the bar cut, events that still reach these controls before deletion do
  // nothing to the bar.
  background->mMenuBar = nullptr;
  if (GuiMenuTextListCtrl* list = background->mTextList) list->mMenuBar = nullptr;
  if (GuiCanvas* root = background->getRoot()) root->popDialogControl(background);
  if (!background->isProperlyAdded()) return;
  // Once popped, a background that belongs to no group is held by the root group until the event
  // deletes it.
  if (!background->getGroup())
    if (SimGroup* rootGroup = Sim::getRootGroup()) rootGroup->addObject(background);
  Sim::postCurrentEvent(background, new MenuRetireEvent);
}

// The texts are copied before the call, because the callback may free both records. No member is
// used after it, so a deleted bar does no harm here.
void GuiMenuBar::chooseItem(Menu* menu, MenuItem* item) {
  if (!item || !item->enabled) return;
  char menuId[16], itemId[16];
  std::snprintf(menuId, sizeof(menuId), "%d", menu->id);
  std::snprintf(itemId, sizeof(itemId), "%d", item->id);
  const std::string menuText = menu->text, itemText = item->text;
  Con::executef(this, 5, "onMenuItemSelect", menuId, menuText.c_str(), itemId, itemText.c_str());
}

void GuiMenuBar::closeMenu() {
  SimObjectPtr<GuiMenuBar> self(this);
  // The submenu goes first, while mMouseDownMenu is still set, because closeSubmenu needs that
  // menu to report its own chosen row.
  closeSubmenu();
  if (!self) return;
  GuiMenuBackgroundCtrl* background = mBackground;
  GuiMenuTextListCtrl* list = mTextList;
  Menu* menu = mMouseDownMenu;
  mMouseDownMenu = nullptr;
  if (!background) return;
  // The row must be read before the list is retired; a missing list counts as no choice.
  const S32 row = list ? list->getSelectedRow() : -1;
  if (list) list->mouseUnlock();
  // Cleared before the choice is reported, so a callback that calls closeMenu again finds nothing
  // open, and one that opens a menu is not disturbed.
  mBackground = nullptr;
  mTextList = nullptr;
  retire(background);
  if (menu && hasMenu(menu)) chooseItem(menu, visibleItemAt(menu->firstItem.get(), row));
}

void GuiMenuBar::rowHighlighted(S32 row, Point2I listPos, Point2I listExtent, Point2I cellSize) {
  Menu* menu = mMouseDownMenu;
  // Row -1 returns at once, so an open submenu stays up when the pointer leaves the rows.
  if (row < 0 || !menu) return;
  MenuItem* item = visibleItemAt(menu->firstItem.get(), row);
  // Moving within the parent row of the open submenu must not close and reopen it.
  if (item && item == mSubmenuParentItem && mSubmenuBackground) return;
  SimObjectPtr<GuiMenuBar> self(this);
  closeSubmenu();
  // A row without an item ends here, after the old submenu has closed, since menuHasItem is false
  // for null.
  if (!self || !hasMenu(menu) || !menuHasItem(menu, item)) return;
  if (item && item->isSubmenu && item->firstSubmenuItem) openSubmenu(item, row, listPos, listExtent, cellSize);
}

void GuiMenuBar::openSubmenu(MenuItem* item, S32 row, Point2I listPos, Point2I listExtent, Point2I cellSize) {
  Menu* menu = mMouseDownMenu;
  char itemId[16];
  std::snprintf(itemId, sizeof(itemId), "%d", item->id);
  const std::string itemText = item->text;
  SimObjectPtr<GuiMenuBar> self(this);
  Con::executef(this, 3, "onSubmenuSelect", itemId, itemText.c_str());
  // The callback may have closed the drop-down, removed the records or opened a submenu itself; in
  // each of these cases there is nothing left to open.
  if (!self || !menu || mMouseDownMenu != menu || !mBackground || !hasMenu(menu) || !menuHasItem(menu, item) ||
      mSubmenuBackground)
    return;
  bool anyVisible = false;
  for (MenuItem* i = item->firstSubmenuItem.get(); i; i = i->next.get()) anyVisible |= i->visible;
  GuiCanvas* root = getRoot();
  if (!anyVisible || !root) return;

  auto* list = new GuiMenuTextListCtrl;
  list->mMenuBar = this;
  list->mIsSubmenu = true;
  list->setControlProfile(mProfile);
  auto* background = new GuiSubmenuBackgroundCtrl;
  background->mMenuBar = this;
  background->mTextList = list;
  background->setControlProfile(mProfile);
  auto* container = new GuiControl;
  container->setControlProfile(mProfile);
  list->registerObject();
  background->registerObject();
  container->registerObject();
  fillList(list, item->firstSubmenuItem.get(), true);
  background->resize(Point2I(0, 0), root->getExtent());

  const Point2I sub = list->getExtent();
  const Point2I ext = sub + Point2I(6, 6);
  // Starts at the list's right edge, 6 above the parent row: a list at (100, 50), 158 wide with
  // cells 16 high, gives (258, 76) for row 2.
  Point2I pos(listPos.x + listExtent.x, listPos.y + row * cellSize.y - 6);
  // Too low, it is moved up to end near the row instead: from y 76, with a submenu list 51 high,
  // to 76 + 16 - 51 + 9 = 50.
  if (pos.y + ext.y > root->getHeight()) pos.y = pos.y + cellSize.y - sub.y + 9;
  // Too far right, it flips to the other side. With the parent list at x 500 and 158 wide, a
  // submenu list 90 wide moves from 658 to 404, and its frame of 96 ends at 500.
  if (pos.x + ext.x > root->getWidth()) pos.x = pos.x - sub.x - cellSize.x - 6;
  // Kept on the canvas.
  pos.x = std::max(0, pos.x);
  pos.y = std::max(0, pos.y);
  container->resize(pos, ext);
  list->resize(Point2I(3, 3), sub);
  container->addObject(list);
  background->addObject(container);
  // Set before the push for the same reason as in onAction; the parent item also tells
  // rowHighlighted which row is open.
  mSubmenuBackground = background;
  mSubmenuTextList = list;
  mSubmenuParentItem = item;
  root->pushDialogControl(background, getLayer() + 1);
  if (!self) return;
  if (GuiMenuTextListCtrl* l = mSubmenuTextList) l->setFirstResponder();
}

// Closes the submenu alone and leaves the pressed menu as it is. A selected row is reported as a
// choice, so callers that want none clear the selection first.
void GuiMenuBar::closeSubmenu() {
  GuiMenuBackgroundCtrl* background = mSubmenuBackground;
  if (!background) return;
  GuiMenuTextListCtrl* list = mSubmenuTextList;
  MenuItem* parent = mSubmenuParentItem;
  const S32 row = list ? list->getSelectedRow() : -1;
  if (list) list->mouseUnlock();
  mSubmenuBackground = nullptr;
  mSubmenuTextList = nullptr;
  mSubmenuParentItem = nullptr;
  retire(background);
  Menu* menu = mMouseDownMenu;
  // The parent item is searched for in the pressed menu before it is read; without a pressed menu
  // the row is dropped.
  if (!parent || !menu || !hasMenu(menu) || !menuHasItem(menu, parent)) return;
  MenuItem* chosen = visibleItemAt(parent->firstSubmenuItem.get(), row);
  if (chosen) chooseItem(parent->submenuParentMenu ? parent->submenuParentMenu : menu, chosen);
}

void GuiMenuBar::switchMenuUnderPointer(const GuiEvent& event) {
  Menu* hit = hitMenu(event.mousePoint);
  if (!hit || hit == mMouseDownMenu) return;
  // Sliding to another title must not choose the row that was selected in the old list.
  if (GuiMenuTextListCtrl* list = mTextList) list->setSelectedCell(Point2I(-1, -1));
  SimObjectPtr<GuiMenuBar> self(this);
  closeMenu();
  if (!self || !hasMenu(hit)) return;
  // closeMenu has cleared the pressed menu, so it is set again for onAction to open the new one.
  mMouseDownMenu = mMouseOverMenu = hit;
  setUpdate();
  onAction();
}

// ---------------------------------------------------------------------------
// The drop-down controls

void GuiMenuTextListCtrl::onMouseDown(const GuiEvent& event) {
  SimObjectPtr<GuiMenuTextListCtrl> self(this);
  // The parent's handling comes first, because closeMenu takes the choice from the selected row.
  Parent::onMouseDown(event);
  if (!self) return;
  if (GuiMenuBar* bar = mMenuBar) bar->closeMenu();
}

// A release acts like a press, so one can press a title, drag to a row and let go. If the press
// already closed the menu, mMenuBar is null and the release chooses nothing.
void GuiMenuTextListCtrl::onMouseUp(const GuiEvent& event) { onMouseDown(event); }

bool GuiMenuTextListCtrl::onKeyDown(const GuiEvent& event) {
  if (!mActive || !mVisible || !mAwake) return false;
  if (event.modifier) return Parent::onKeyDown(event);
  if (event.keyCode == KEY_RETURN) {
    // Return closes with the current selection, which makes that row the choice.
    if (GuiMenuBar* bar = mMenuBar) bar->closeMenu();
    return true;
  }
  if (event.keyCode == KEY_ESCAPE) {
    setSelectedCell(Point2I(-1, -1));
    if (GuiMenuBar* bar = mMenuBar) bar->closeMenu();
    return true;
  }
  return Parent::onKeyDown(event);
}

void GuiMenuTextListCtrl::onCellHighlighted(Point2I cell) {
  // Rows of a submenu open nothing further, so there is one submenu level.
  if (mIsSubmenu) return;
  GuiMenuBar* bar = mMenuBar;
  if (!bar) return;
  // The list's position is passed in canvas coordinates, as openSubmenu places its frame directly
  // on the canvas.
  bar->rowHighlighted(cell.y, localToGlobalCoord(Point2I(0, 0)), getExtent(), getCellDim());
}

void GuiMenuTextListCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) {
  const Entry* entry = getEntry(cell.y);
  if (!entry || !mProfile) return;
  const char* text = entry->text.c_str();
  if (std::strlen(text) < 3) return;
  // Index 3 is the first byte of the item text, after two codes and a tab. Only a text that is
  // exactly one dash matches; "-x" is drawn as a normal row. The length test above keeps index 3
  // within the string.
  if (text[3] == '-' && text[4] == '\t') {
    const S32 y = offset.y + mCellSize.y / 2;
    qglDrawLine(offset.x, y, offset.x + mCellSize.x, y, kSeparatorGrey);
    qglDrawLine(offset.x, y + 1, offset.x + mCellSize.x, y + 1, kSeparatorWhite);
    return;
  }
  Parent::onRenderCell(offset, cell, selected, mouseOver);
  GuiMenuBar* bar = mMenuBar;
  const U8 bitmapCode = U8(text[0]);
  if (bitmapCode != 1 && bitmapCode >= 2 && bar && bar->bitmapIndexValid(bitmapCode - 2)) {
    // Code 5 stands for bitmap 3 and so for rectangles 9 to 11: 9 is normal, 10 selected or
    // hovered, 11 disabled. Disabled wins over the other two.
    const S32 index = (bitmapCode - 2) * 3 + (!entry->active ? 2 : (selected || mouseOver) ? 1 : 0);
    const RectI& src = mProfile->mBitmapArrayRects[index];
    const S32 bx = offset.x + (bar->getBitmapWidth() - src.extent.x) / 2;
    const S32 by = offset.y + (bar->getBitmapHeight() - src.extent.y) / 2;
    qglClearModulationColor();
    qglDrawBitmapSubRect(mProfile->mTextureHandle.getObject(), Point2I(bx, by), src);
  }
  if (U8(text[1]) != 1) {
    const ColorI& c = (selected || mouseOver) ? mProfile->mFontColorHL : mProfile->mFontColor;
    const S32 x = offset.x + mCellSize.x - 12;
    const S32 y = offset.y + mCellSize.y / 2 - 4;
    // A right-pointing triangle, column by column.
    for (S32 col = 0; col <= 8; col++) {
      // Half heights run 4, 4, 3, 3, 2, 2, 1, 1, 0, so the columns shrink from 9 high on the left
      // to 1 at the tip, centred on y + 4.
      const S32 half = 4 - col / 2;
      if (half < 0) break;
      qglDrawRectFill(RectI(x + col, y + 4 - half, 1, 2 * half + 1), c);
    }
  }
}

void GuiMenuBackgroundCtrl::onMouseDown(const GuiEvent&) {
  // A click beside the list cancels: the selection is cleared before closeMenu reads it.
  if (GuiMenuTextListCtrl* list = mTextList) list->setSelectedCell(Point2I(-1, -1));
  if (GuiMenuBar* bar = mMenuBar) bar->closeMenu();
}

void GuiMenuBackgroundCtrl::onMouseMove(const GuiEvent& event) {
  GuiMenuBar* bar = mMenuBar;
  GuiCanvas* root = getRoot();
  if (!bar || !root) return;
  // The drop-down was pushed one layer above the bar, so the search starts one layer down to find
  // what the background covers. Only the bar itself causes a switch of menus.
  GuiControl* under = root->findHitControl(event.mousePoint, getLayer() - 1);
  if (under == bar) bar->switchMenuUnderPointer(event);
}

void GuiMenuBackgroundCtrl::onMouseDragged(const GuiEvent& event) { onMouseMove(event); }

// Counts as hit only where a visible child is, so the area around the submenu frame falls through
// to the drop-down below and its rows can still be highlighted.
bool GuiSubmenuBackgroundCtrl::pointInControl(const Point2I& parentCoordPoint) {
  // Children test points in their parent's coordinates, so the point is first made relative to
  // this control.
  const Point2I local = parentCoordPoint - getPosition();
  for (SimObject* obj : *this)
    if (auto* child = dynamic_cast<GuiControl*>(obj))
      if (child->isVisible() && child->pointInControl(local)) return true;
  return false;
}

void GuiSubmenuBackgroundCtrl::onMouseDown(const GuiEvent&) {
  if (GuiMenuTextListCtrl* list = mTextList) list->setSelectedCell(Point2I(-1, -1));
  // Closes the whole menu and not just the submenu; closeMenu takes the submenu down first.
  if (GuiMenuBar* bar = mMenuBar) bar->closeMenu();
}
