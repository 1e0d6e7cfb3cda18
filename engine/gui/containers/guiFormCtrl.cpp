/*
 * Shows one content child under a title bar that carries a caption, may hold a menu bar and may
 * drag the form inside its parent. onAdd builds the menu bar, and addObject hands further content
 * children to the parent. onWake takes the font and measures the title into mThumbSize, which hit
 * testing, caption fitting and onRender share. setCaption and resize refit the caption while the
 * form is awake. A press on the title saves the bounds and pointer position from which every drag
 * step is worked out.
 */
#include "gui/containers/guiFormCtrl.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/controls/guiMenuBar.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiFormCtrl);

GuiFormCtrl::GuiFormCtrl() {
  mMinExtent.set(10, 10);
  mActive = true;
  mIsContainer = true;
  setCanSaveDynamicFields(true);
  mCaption = StringTable->insert("[none]");
  mContentLibrary = StringTable->insert("");
  mContent = StringTable->insert("");
}

void GuiFormCtrl::initPersistFields() {
  // The form's own fields come first.
  addField("Caption", TypeString, Offset(mCaption, GuiFormCtrl));
  addField("ContentLibrary", TypeString, Offset(mContentLibrary, GuiFormCtrl));
  addField("Content", TypeString, Offset(mContent, GuiFormCtrl));
  addField("Movable", TypeBool, Offset(mMovable, GuiFormCtrl));
  addField("HasMenu", TypeBool, Offset(mHasMenu, GuiFormCtrl));
  Parent::initPersistFields();
}

bool GuiFormCtrl::onAdd() {
  mBounds.extent = guiCheckedExtent(this, "GuiFormCtrl::onAdd", mBounds.extent);
  if (!Parent::onAdd()) return false;
  if (mHasMenu && !mMenuBar) {
    auto* bar = new GuiMenuBar;
    bar->setFieldByName("profile", "GuiFormMenuBarProfile");
    bar->setFieldByName("horizSizing", "right");
    bar->setFieldByName("vertSizing", "bottom");
    bar->setFieldByName("extent", "16 16");
    bar->setFieldByName("minExtent", "16 16");
    bar->setFieldByName("position", "0 0");
    bar->setFieldByName("class", "FormMenuBarClass");
    if (!bar->registerObject()) {
      delete bar;
      return true;
    }
    bar->setProcessTicks(true);
    // Set before addObject, which tells the bar from content by comparing with mMenuBar; otherwise
    // the bar would count as the form's one content child, or be sent to the parent when content
    // is already there.
    mMenuBar = bar;
    addObject(bar);
  }
  return true;
}

void GuiFormCtrl::addObject(SimObject* obj) {
  GuiControl* ctrl = dynamic_cast<GuiControl*>(obj);
  // Objects that are not GuiControls are dropped without a message.
  if (!ctrl || ctrl->getGroup() == this) return;
  bool hasContent = false;
  for (SimObject* child : *this)
    if (child != mMenuBar) hasContent = true;
  if (hasContent && ctrl != mMenuBar) {
    Con::warnf("GuiFormCtrl::addObject - Forms may only have one *direct* child - Placing on Parent!");
    // With no parent to take it, the control is not added anywhere.
    if (GuiControl* parent = getParent()) parent->addObject(ctrl);
    return;
  }
  // Waking the child runs script, which may delete it or the form.
  SimObjectPtr<GuiFormCtrl> self(this);
  SimObjectPtr<GuiControl> child(ctrl);
  Parent::addObject(ctrl);
  if (!self || !child) return;
  // Of the content, only a nested form is marked to be saved. The group is tested again because
  // script may have moved the control elsewhere.
  if (ctrl->getGroup() == this && ctrl != mMenuBar) ctrl->setCanSave(dynamic_cast<GuiFormCtrl*>(ctrl) != nullptr);
}

bool GuiFormCtrl::onWake() {
  if (!Parent::onWake()) return false;
  if (mProfile) {
    mFont = mProfile->mFont;
    mProfile->constructBitmapArray();
  }
  mThumbSize = guiHeaderThumbSize(mProfile, mFont.getPointer());
  return true;
}

void GuiFormCtrl::onSleep() {
  // Own teardown first: the script's "onSleep" may delete the control.
  mFont.purge();
  Parent::onSleep();
}

void GuiFormCtrl::setCaption(const char* caption) {
  mCaption = StringTable->insert(caption ? caption : "", true);
  updateSmallCaption();
}

void GuiFormCtrl::updateSmallCaption() {
  mUseSmallCaption = false;
  mSmallCaption.clear();
  GFont* font = mFont.getPointer();
  // Nothing can be measured in these cases, so getShownCaption gives the whole caption. Five
  // rectangles are needed because the next line reads index 4.
  if (!mAwake || !font || !mProfile || mProfile->mBitmapArrayRects.size() < 5) return;
  // A form 200 wide with a bitmap of 20 and a thumb of 20 leaves 160. A caption of exactly 160 is
  // shown whole, but a shortened one must stay under 160.
  const S32 available = getWidth() - mProfile->mBitmapArrayRects[4].extent.x - mThumbSize.x;
  const std::string caption = mCaption ? mCaption : "";
  auto width = [&](const std::string& text) { return S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text.c_str()))); };
  if (width(caption) <= available) return;
  mUseSmallCaption = true;
  // Goes from the whole caption down to the empty prefix, so the first one that fits is the
  // longest. If not even the dots fit, mSmallCaption stays empty while mUseSmallCaption is true,
  // and no title text is shown.
  for (size_t len = caption.size() + 1; len-- > 0;) {
    // Cut only at character starts, never inside a UTF-8 sequence.
    if (len < caption.size() && (U8(caption[len]) & 0xC0) == 0x80) continue;
    std::string candidate = caption.substr(0, len) + "...";
    if (width(candidate) < available) {
      mSmallCaption = candidate;
      return;
    }
  }
}

void GuiFormCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  // The children's callbacks may delete the form.
  SimObjectPtr<GuiFormCtrl> self(this);
  Parent::resize(newPosition, guiCheckedExtent(this, "GuiFormCtrl::resize", newExtent));
  if (!self) return;
  updateSmallCaption();
  callIfDefined("onResize");
}

// ---------------------------------------------------------------------------
// Mouse

bool GuiFormCtrl::inTitle(const GuiEvent& event) const {
  const Point2I p = globalToLocalCoord(event.mousePoint);
  return p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < mThumbSize.y;
}

void GuiFormCtrl::onMouseDown(const GuiEvent& event) {
  if (inTitle(event)) {
    mouseLock();
    mMouseMovingWin = mMovable;
    mDepressed = true;
    setUpdate();
  } else {
    mMouseMovingWin = false;
  }
  mOrigBounds = mBounds;
  mMouseDownPosition = event.mousePoint;
  // A press that starts a drag ends here. Any other, even on the title of a form that is not
  // movable, goes on to the child under the pointer.
  if (mMouseMovingWin) return;
  GuiControl* ctrl = findHitControl(globalToLocalCoord(event.mousePoint));
  if (ctrl && ctrl != this) ctrl->onMouseDown(event);
}

void GuiFormCtrl::onMouseDragged(const GuiEvent& event) {
  GuiControl* parent = getParent();
  if (!mMouseMovingWin || !getRoot() || !parent) return;
  // Measured from the press and added to the bounds saved there, so movement lost to the clamping
  // does not build up over later steps.
  const Point2I delta = event.mousePoint - mMouseDownPosition;
  const Point2I& room = parent->getExtent();
  Point2I pos;
  // A form at 50 with a delta of 70 wants 120, but at 200 wide in a parent of 300 it stops at 100.
  // If it is wider than the parent the limit is negative, and the outer max puts it at 0.
  pos.x = std::max(0, std::min(mOrigBounds.point.x + delta.x, room.x - getWidth()));
  pos.y = std::max(0, std::min(mOrigBounds.point.y + delta.y, room.y - getHeight()));
  setUpdate();
  resize(pos, getExtent());
}

void GuiFormCtrl::onMouseUp(const GuiEvent& event) {
  (void)event;
  if (!mActive) return;
  mMouseMovingWin = false;
  mDepressed = false;
  mouseUnlock();
  setUpdate();
}

void GuiFormCtrl::onMouseMove(const GuiEvent& event) {
  mMouseOver = inTitle(event);
  if (isMouseLocked()) mDepressed = mMouseOver;
}

void GuiFormCtrl::onMouseEnter(const GuiEvent& event) {
  (void)event;
  mMouseOver = true;
  if (isMouseLocked()) mDepressed = true;
  setUpdate();
}

void GuiFormCtrl::onMouseLeave(const GuiEvent& event) {
  (void)event;
  mMouseOver = false;
  mDepressed = false;
  setUpdate();
}

// ---------------------------------------------------------------------------
// Rendering

void GuiFormCtrl::onRender(Point2I offset, const RectI& updateRect) {
  if (mProfile) {
    const RectI content(offset.x, offset.y + mThumbSize.y, getWidth(), getHeight() - mThumbSize.y);
    if (mProfile->mOpaque) qglDrawRectFill(content, mProfile->mFillColor);
    if (mProfile->mBorder) renderBorder(content, mProfile);
    if (size() <= 1) {
      qglSetModulationColor(ColorF(0.0f, 0.0f, 0.0f, 1.0f));
      renderJustifiedText(content.point, content.extent, "[none]");
    }
    const Vector<RectI>& r = mProfile->mBitmapArrayRects;
    if (r.size() >= 5) {
      const S32 barStart = offset.x + (mHasMenu ? mThumbSize.x : mProfile->mBorderThickness + 1);
      guiRenderHeaderBar(mProfile, barStart, offset.x + getWidth(), offset.y, mThumbSize.y);
      qglSetModulationColor(guiColorF(mMouseOver ? mProfile->mFontColorHL : mProfile->mFontColor));
      // The text gets the same width that updateSmallCaption fits it to, so the two must change
      // together.
      renderJustifiedText(Point2I(offset.x + mThumbSize.x, offset.y),
                          Point2I(getWidth() - r[4].extent.x - mThumbSize.x, mThumbSize.y), getShownCaption());
    }
  }
  renderChildControls(offset, updateRect);
}

// ---------------------------------------------------------------------------
// Script methods

ConsoleMethod(GuiFormCtrl, getMenuID, S32, 0, 0, "() Id of the menu bar, 0 without one.") {
  GuiControl* menu = object->getMenuBar();
  return menu ? S32(menu->getId()) : 0;
}

ConsoleMethod(GuiFormCtrl, setCaption, void, 1, 1, "(text) Sets the title text.") { object->setCaption(argv[2]); }
