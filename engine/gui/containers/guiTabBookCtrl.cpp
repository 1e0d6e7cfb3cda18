/*
 * Turns a list of page headers into a strip of tabs along one side and gives the rest of the book
 * to the pages. Adding or removing a page updates mPages, computeTabRects then wraps the tabs into
 * lines and sets mTabRect and mPageRect, and resize hands mPageRect to the children. The mouse
 * handlers look points up in those rectangles and end in selectPage, and onRender draws from them.
 * Showing, hiding or resizing a page can run script that deletes pages or the book, so the
 * selecting code walks a held copy of the list and tests its pointers as it goes.
 */
#include "gui/containers/guiTabBookCtrl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/controls/guiTabPageCtrl.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiLimits.h"
#include "gui/editor/guiEditCtrl.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiTabBookCtrl);

namespace {
const EnumTable::Enums kTabPositions[] = {
    {GuiTabBookCtrl::AlignTop, "Top"},
    {GuiTabBookCtrl::AlignBottom, "Bottom"},
    {GuiTabBookCtrl::AlignLeft, "Left"},
    {GuiTabBookCtrl::AlignRight, "Right"},
};
const EnumTable gTabPositionTable(kTabPositions);

// Any position other than top or bottom counts as vertical, where tab lengths are measured along
// y.
bool horizontalTabs(S32 position) {
  return position == GuiTabBookCtrl::AlignTop || position == GuiTabBookCtrl::AlignBottom;
}
}  // namespace

GuiTabBookCtrl::GuiTabBookCtrl() {
  mBounds.extent.set(400, 300);
  mIsContainer = true;
  mPages.reserve(12);
}

void GuiTabBookCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("TabPosition", TypeEnum, Offset(mTabPosition, GuiTabBookCtrl), 1, &gTabPositionTable);
  // Tab sizes are kept to a range the layout can add up.
  addProtectedField("TabHeight", TypeS32, Offset(mTabHeight, GuiTabBookCtrl),
                    &guiSetClampedS32<GuiTabBookCtrl, &GuiTabBookCtrl::mTabHeight, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  // The lower bound is negative too, so a margin below zero is accepted and makes tabs shorter
  // than their text, down to the minimum width.
  addProtectedField("TabMargin", TypeS32, Offset(mTabMargin, GuiTabBookCtrl),
                    &guiSetClampedS32<GuiTabBookCtrl, &GuiTabBookCtrl::mTabMargin, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  addProtectedField("MinTabWidth", TypeS32, Offset(mMinTabWidth, GuiTabBookCtrl),
                    &guiSetClampedS32<GuiTabBookCtrl, &GuiTabBookCtrl::mMinTabWidth, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
}

// ---------------------------------------------------------------------------
// Pages

void GuiTabBookCtrl::onChildAdded(GuiControl* child) {
  Parent::onChildAdded(child);
  // The header must exist before computeTabRects runs, and the page is sized before it is shown,
  // so its first appearance already has the final rectangle. The new page becomes the active one.
  if (auto* page = dynamic_cast<GuiTabPageCtrl*>(child)) {
    TabHeaderInfo header;
    header.page = page;
    mPages.push_back(header);
    computeTabRects();
    // The page's children may delete it or the book when they are resized.
    SimObjectPtr<GuiTabBookCtrl> self(this);
    SimObjectPtr<GuiTabPageCtrl> alive(page);
    page->resize(mPageRect.point, mPageRect.extent);
    // The page may have been moved elsewhere by the callbacks without being deleted, hence the
    // parent test besides the two pointers.
    if (self && alive && page->getParent() == this) selectPage(page);
    return;
  }
  // Only pages belong in the book; anything else goes onto the active page.
  Con::warnf("GuiTabBookCtrl::onChildAdded - attempting to add NON GuiTabPageCtrl as child page");
  if (mActivePage) {
    mActivePage->addObject(child);
    return;
  }
  Con::warnf(
      "GuiTabBookCtrl::onChildAdded - unable to find active page to reassign ownership of new child control to, "
      "placing on parent");
  // With no page to take it, the stray control goes to the group that holds the book, not back
  // into the book.
  if (SimGroup* group = getGroup()) group->addObject(child);
}

// Reached from both onChildRemoved and removeObject. Whichever comes second finds no header and
// returns, so a double call is harmless. The object is compared by address and not used otherwise,
// which matters when it is on its way to being deleted.
void GuiTabBookCtrl::removeHeader(SimObject* obj) {
  S32 index = -1;
  for (S32 i = 0; i < S32(mPages.size()); ++i)
    if (mPages[i].page == obj) index = i;
  if (index < 0) return;
  mPages.erase(U32(index));
  if (mActivePage == obj) mActivePage = nullptr;
  if (mHoverTab == obj) mHoverTab = nullptr;
  // The first page takes over, still hidden, until a page is selected.
  if (!mPages.empty() && !mActivePage) mActivePage = mPages[0].page;
  computeTabRects();
}

void GuiTabBookCtrl::onChildRemoved(GuiControl* child) {
  Parent::onChildRemoved(child);
  removeHeader(child);
}

void GuiTabBookCtrl::removeObject(SimObject* obj) {
  // A page taken out of the book without being deleted loses its tab too.
  // Putting it to sleep runs script, which may delete the book.
  SimObjectPtr<GuiTabBookCtrl> self(this);
  Parent::removeObject(obj);
  if (self) removeHeader(obj);
}

// The pages held safely: showing or hiding one tells the book, which
// resizes it, and its children's callbacks may delete pages or the book.
std::vector<SimObjectPtr<GuiTabPageCtrl>> GuiTabBookCtrl::pagesHeld() const {
  std::vector<SimObjectPtr<GuiTabPageCtrl>> pages;
  pages.reserve(mPages.size());
  for (const TabHeaderInfo& header : mPages) pages.emplace_back(header.page);
  return pages;
}

// Walks the held pages once, showing the chosen one and hiding the rest. mActivePage and the
// callback depend on the page being met as a child of the book; otherwise the active page stays as
// it was.
bool GuiTabBookCtrl::selectPage(GuiTabPageCtrl* page) {
  SimObjectPtr<GuiTabBookCtrl> self(this);
  SimObjectPtr<GuiTabPageCtrl> chosen(page);
  bool found = false;
  for (const SimObjectPtr<GuiTabPageCtrl>& held : pagesHeld()) {
    if (!self) return false;
    if (!held || held->getParent() != this) continue;
    if (held == page) {
      // Set before the page is shown, so code run by setVisible already sees it as active.
      mActivePage = page;
      held->setVisible(true);
      found = true;
    } else {
      held->setVisible(false);
    }
  }
  if (!self) return false;
  // Raised last: the script may add or delete pages.
  if (found && chosen && isMethod("onTabSelected")) {
    // The text is copied because the script may rename or delete the page while its argument is
    // still in use.
    const std::string text = page->getText();
    Con::executef(this, 2, "onTabSelected", text.c_str());
  }
  // Tests the book once more, since onTabSelected itself may have deleted it.
  return self;
}

// With three pages, indexes 0 to 2 pass, while -1 and 3 are refused. A valid index gives true
// whatever the callbacks do; no member is touched after the inner call, so the book may be gone by
// then.
bool GuiTabBookCtrl::selectPage(S32 index) {
  if (index < 0 || index >= S32(mPages.size())) {
    Con::errorf("GuiTabBookCtrl::selectPage - no page %d (the book has %d)", index, S32(mPages.size()));
    return false;
  }
  selectPage(mPages[index].page);
  return true;
}

bool GuiTabBookCtrl::selectPageName(const char* name) {
  bool any = false;
  for (const TabHeaderInfo& header : mPages)
    if (Platform::strICmp(header.page->getText(), name) == 0) any = true;
  // A name no page has would hide every page.
  if (!any) {
    Con::errorf("GuiTabBookCtrl::selectPageName - no page named \"%s\"", name);
    return false;
  }
  const std::string wanted = name;  // the name may live in a page's text
  SimObjectPtr<GuiTabBookCtrl> self(this);
  // Texts are gathered first and announced after the walk, so that the script sees the final
  // visibility of the pages. Several pages may share the name: each is shown and announced, and
  // the last one in page order ends up as mActivePage.
  std::vector<std::string> selected;
  for (const SimObjectPtr<GuiTabPageCtrl>& page : pagesHeld()) {
    if (!self) return true;
    if (!page || page->getParent() != this) continue;
    if (Platform::strICmp(page->getText(), wanted.c_str()) == 0) {
      mActivePage = page;
      selected.push_back(page->getText());
      page->setVisible(true);
    } else {
      page->setVisible(false);
    }
  }
  if (!self) return true;
  if (isMethod("onTabSelected"))
    for (const std::string& text : selected) {
      // The list and its strings are local, so they outlive the book; the test after the call
      // stops further calls on a deleted object.
      Con::executef(this, 2, "onTabSelected", text.c_str());
      if (!self) break;
    }
  return true;
}

GuiTabPageCtrl* GuiTabBookCtrl::addPage() {
  auto* page = new GuiTabPageCtrl;
  page->setFieldByName("profile", "GuiTabPageProfile");
  // A page that failed to register is still owned here and is deleted directly.
  if (!page->registerObject()) {
    delete page;
    Con::errorf("GuiTabBookCtrl::addPage - could not register the page");
    return nullptr;
  }
  char name[64];
  // Both ids go into the name to keep it unique: page 1501 in book 1500 becomes
  // TabBookPage1500_1501.
  Platform::sprintf(name, sizeof(name), "TabBookPage%d_%d", S32(getId()), S32(page->getId()));
  page->assignName(name);
  addObject(page);
  return page;
}

// ---------------------------------------------------------------------------
// Layout

S32 GuiTabBookCtrl::tabLength(GuiTabPageCtrl* page) {
  S32 textWidth = mFallbackTabWidth;
  const char* text = page->getText();
  if (text && text[0] && mProfile && mProfile->mFont) textWidth = S32(mProfile->mFont->getStrWidth(text));
  return std::max(mMinTabWidth, textWidth + 2 * mTabMargin);
}

// Called by computeTabRects when a line is closed by a wrap, so the last line keeps its natural
// lengths. Three tabs of 64 in a book 200 wide leave 8 pixels: each grows by 8 / 3 = 2, they start
// at 0, 66 and 132, and the last 2 pixels stay empty.
void GuiTabBookCtrl::widenRow(S32 first, S32 end, bool horizontal) {
  const S32 count = end - first;
  if (count <= 0) return;
  S32 total = 0;
  for (S32 i = first; i < end; ++i) total += horizontal ? mPages[i].tabRect.extent.x : mPages[i].tabRect.extent.y;
  const S32 room = horizontal ? getWidth() : getHeight();
  // Negative when a single tab is longer than the book, which cuts it back to fit: a 300 pixel tab
  // in 200 pixels gets -100.
  const S32 extra = (room - total) / count;
  for (S32 k = 0; k < count; ++k) {
    RectI& rect = mPages[first + k].tabRect;
    if (horizontal) {
      // The tabs before this one have each grown by extra, so it moves by that much times their
      // number.
      rect.point.x += k * extra;
      rect.extent.x += extra;
    } else {
      rect.point.y += k * extra;
      rect.extent.y += extra;
    }
  }
}

// Fills one line at a time and starts another when the next tab would cross the edge. The page
// rectangle can be worked out only after the loop, when the number of lines is known. With no
// pages the rectangles keep their last values.
void GuiTabBookCtrl::computeTabRects() {
  if (mPages.empty()) return;
  const S32 width = getWidth();
  const S32 height = getHeight();
  if (mTabHeight <= 0) {
    // No strip: the pages take the whole book.
    mTabRect.set(0, 0, 0, 0);
    mPageRect.set(0, 0, width, height);
    return;
  }
  const bool horizontal = horizontalTabs(mTabPosition);
  const S32 room = horizontal ? width : height;
  S32 along = 0;  // x for rows of tabs, y for columns
  S32 line = 0;   // row or column
  S32 lineStart = 0;
  for (S32 i = 0; i < S32(mPages.size()); ++i) {
    TabHeaderInfo& header = mPages[i];
    const S32 length = tabLength(header.page);
    // A tab longer than the book stays on its line when it is the first
    // there: a line always holds a tab, and the widening divides by their
    // number.
    if (along + length > room && i > lineStart) {
      widenRow(lineStart, i, horizontal);
      ++line;
      along = 0;
      lineStart = i;
    }
    header.tabRow = horizontal ? line : 0;
    header.tabColumn = horizontal ? i - lineStart : line;
    switch (mTabPosition) {
      case AlignBottom:
        header.tabRect.set(along, height - (line + 1) * mTabHeight, length, mTabHeight);
        break;
      case AlignLeft:
        header.tabRect.set(line * mTabHeight, along, mTabHeight, length);
        break;
      case AlignRight:
        header.tabRect.set(width - (line + 1) * mTabHeight, along, mTabHeight, length);
        break;
      default:
        header.tabRect.set(along, line * mTabHeight, length, mTabHeight);
        break;
    }
    along += length;
  }
  // Two lines of 24 make a strip of 48, which leaves a top-tabbed book 300 high a page rectangle
  // from y 48 that is 252 high.
  const S32 strip = (line + 1) * mTabHeight;
  switch (mTabPosition) {
    case AlignBottom:
      mTabRect.set(0, height - strip, width, strip);
      mPageRect.set(0, 0, width, height - strip);
      break;
    case AlignLeft:
      mTabRect.set(0, 0, strip, height);
      mPageRect.set(strip, 0, width - strip, height);
      break;
    case AlignRight:
      mTabRect.set(width - strip, 0, strip, height);
      mPageRect.set(0, 0, width - strip, height);
      break;
    default:
      mTabRect.set(0, 0, width, strip);
      mPageRect.set(0, strip, width, height - strip);
      break;
  }
}

void GuiTabBookCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // Every child takes the page rectangle: the sizing rules would only
  // resize each one a second time (twice per level of nesting).
  const Point2I oldExtent = getExtent();
  if (!resizeOwnBounds(newPosition, newExtent)) return;
  // Must come before the children are visited, because they are given the mPageRect computed here.
  computeTabRects();
  GuiChildPlacing placing(this, getExtent() != oldExtent);
  if (!placing) return;
  // A child's resize may run script: the walk skips children that went and
  // ends when the book itself goes.
  forEachChild([this](GuiControl* child) {
    if (child->getBounds() != mPageRect) child->resize(mPageRect.point, mPageRect.extent);
  });
}

void GuiTabBookCtrl::onChildResized(GuiControl* child) {
  Parent::onChildResized(child);
  // Puts back a child that changed its own size. The comparison ends the exchange: once the child
  // has the page rectangle it is not resized again.
  if (child->getBounds() != mPageRect) child->resize(mPageRect.point, mPageRect.extent);
}

// Recomputing with each repaint request lets a changed page text, margin or minimum width reach
// the tab rectangles that drawing and hit tests use. computeTabRects does not request a repaint
// itself, so this does not recurse.
void GuiTabBookCtrl::setUpdate() {
  Parent::setUpdate();
  computeTabRects();
}

void GuiTabBookCtrl::onPreRender() {
  // The remembered values start out equal to the defaults, so an untouched book leaves here from
  // its first frame on.
  if (mTabPosition == mLastTabPosition && mTabHeight == mLastTabHeight &&
      mFallbackTabWidth == mLastFallbackTabWidth)
    return;
  if (mTabHeight < 0 && mTabHeight != mLastTabHeight)
    Con::errorf("GuiTabBookCtrl::onPreRender - TabHeight %d is negative: no tabs", mTabHeight);
  // Remembered before the layout, so the error above appears once per changed height, and because
  // resize may run script that deletes the book, after which no member may be touched.
  mLastTabPosition = mTabPosition;
  mLastTabHeight = mTabHeight;
  mLastFallbackTabWidth = mFallbackTabWidth;
  computeTabRects();
  resize(getPosition(), getExtent());
}

bool GuiTabBookCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // Records just that there are some pieces; the drawing methods check that there are enough for
  // what they draw.
  mHasTexture = mProfile && mProfile->constructBitmapArray() > 0;
  return true;
}

// ---------------------------------------------------------------------------
// Input

GuiTabPageCtrl* GuiTabBookCtrl::findHitTab(const Point2I& localPoint) {
  for (const TabHeaderInfo& header : mPages)
    if (header.tabRect.pointInRect(localPoint)) return header.page;
  return nullptr;
}

void GuiTabBookCtrl::onMouseDown(const GuiEvent& event) {
  const Point2I local = globalToLocalCoord(event.mousePoint);
  // The strip is tested first: with no tab height mTabRect is empty while the headers still hold
  // the rectangles of their last layout.
  if (!mTabRect.pointInRect(local)) return;
  if (GuiTabPageCtrl* page = findHitTab(local)) selectPage(page);
}

void GuiTabBookCtrl::onMouseMove(const GuiEvent& event) {
  const Point2I local = globalToLocalCoord(event.mousePoint);
  if (mTabRect.pointInRect(local)) {
    GuiTabPageCtrl* hover = findHitTab(local);
    // A repaint, and the new layout that goes with it, is requested when the pointer changes tabs
    // and not at each move.
    if (hover != mHoverTab) {
      mHoverTab = hover;
      setUpdate();
    }
  }
  Parent::onMouseMove(event);
}

void GuiTabBookCtrl::onMouseLeave(const GuiEvent& event) {
  Parent::onMouseLeave(event);
  if (mHoverTab) {
    mHoverTab = nullptr;
    setUpdate();
  }
}

bool GuiTabBookCtrl::onEditorMouseDown(const GuiEvent& event, const Point2I&) {
  const Point2I local = globalToLocalCoord(event.mousePoint);
  if (!mTabRect.pointInRect(local)) return false;
  GuiTabPageCtrl* page = findHitTab(local);
  if (!page) return false;
  // False means a callback deleted the book, so the click counts as handled and no member is read
  // again.
  if (!selectPage(page)) return true;
  // In the GUI editor the page shown becomes the selection.
  GuiEditCtrl* editor = GuiEditCtrl::getActive();
  if (editor && editor->isAwake() && editor->getCurrentAddSet() == this && mActivePage)
    editor->setSelection(mActivePage);
  return true;
}

// ---------------------------------------------------------------------------
// Drawing

void GuiTabBookCtrl::renderTab(const RectI& rect, const TabHeaderInfo& header) {
  const bool active = header.page == mActivePage;
  const bool hover = !active && header.page == mHoverTab;
  const bool horizontal = horizontalTabs(mTabPosition);
  if (mHasTexture && mProfile->mBitmapArrayRects.size() >= 9) {
    // Being active wins over hovering. Vertical tabs use the next three states, so a hovered tab
    // in a left strip draws with 3 + 3 = 6.
    const S32 state = active ? 1 : hover ? 3 : 2;
    renderFixedBitmapBordersFilled(rect, horizontal ? state : state + 3, mProfile);
  } else {
    qglDrawRectFill(rect, active ? mProfile->mFillColor : hover ? mProfile->mFillColorHL : mProfile->mFillColorNA);
  }

  const char* text = header.page->getText();
  GFont* font = mProfile->mFont.getPointer();
  if (!font || !text || !text[0]) return;
  const S32 textWidth = S32(font->getStrWidth(text));
  const S32 fontHeight = S32(font->getHeight());
  // Offset of the text within the given room. For 40 pixels of text in 100 it is 60 to the right,
  // 30 centred and 0 otherwise; a text too long for the room starts at 0, so its beginning stays
  // in view.
  auto justified = [&](S32 room) {
    if (textWidth > room) return 0;
    switch (mProfile->mAlignment) {
      case GuiJustifyRight:
        return room - textWidth;
      case GuiJustifyCenter:
        return (room - textWidth) / 2;
      default:
        return 0;
    }
  };
  Point2I at = rect.point + mProfile->mTextOffset;
  F32 spin = 0.0f;
  if (horizontal) {
    at.x += justified(rect.extent.x);
    at.y += (rect.extent.y - fontHeight) / 2;
  } else {
    // The turned text runs down the tab and takes up its font height leftwards from the starting
    // point, so the start lies one font height further right. A 14 pixel font in a 24 pixel tab
    // starts at 5 + 14 = 19, with 5 pixels free on either side.
    at.x += (rect.extent.x - fontHeight) / 2 + fontHeight;
    at.y += justified(rect.extent.y);
    spin = -90.0f;
  }
  const ColorI& c = mProfile->mFontColor;
  qglSetModulationColor(ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
  qglDrawText(font, at, text, mProfile->mFontColors, 9, spin);
}

void GuiTabBookCtrl::onRender(Point2I offset, const RectI& updateRect) {
  ColorF saved;
  // renderTab leaves the font colour set as modulation, so the caller's colour is kept here and
  // put back at the end. White lets the bitmaps show in their own colours.
  qglGetModulationColorF(&saved);
  qglSetModulationColor(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
  if (mProfile) {
    const RectI bounds(offset, getExtent());
    if (mHasTexture && mProfile->mBitmapArrayRects.size() >= 20)
      renderSizableBitmapBordersFilledIndex(bounds, 19, mProfile);
    else
      qglDrawRectFill(bounds, mProfile->mFillColor);
    if (mTabHeight > 0)
      for (const TabHeaderInfo& header : mPages)
        renderTab(RectI(offset + header.tabRect.point, header.tabRect.extent), header);
  }
  renderChildControls(offset, updateRect);
  qglSetModulationColor(saved);
}

// ---------------------------------------------------------------------------
// Script methods

ConsoleMethod(GuiTabBookCtrl, addPage, void, 0, 0, "") { object->addPage(); }
// Script arguments start at argv[2], after the method name and the object. From script a page is
// chosen by index or by text.
ConsoleMethod(GuiTabBookCtrl, selectPage, void, 1, 1, "") { object->selectPage(Platform::atoi(argv[2])); }
ConsoleMethod(GuiTabBookCtrl, selectPageName, void, 1, 1, "") { object->selectPageName(argv[2]); }
