/*
 * Draws a header over one content child and shrinks to the height of that header when a click
 * toggles the collapsed state. onWake takes the font from the profile and measures the header, and
 * layout, hit test and drawing all use that size. A press in the header locks the mouse, and a
 * release there calls setCollapsed, which changes the flag and then goes through resize to place
 * the child below the header. While the pane is collapsed, mOriginalExtent keeps the height to
 * return to.
 */
#include "gui/containers/guiPaneControl.h"

#include <algorithm>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiChildPlacing.h"
#include "gui/containers/guiContainerUtil.h"
#include "gui/core/guiLimits.h"
#include "qgl/dgl.h"
#include "platform/platformString.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiPaneControl);

GuiPaneControl::GuiPaneControl() {
  mMinExtent.set(10, 10);
  mActive = true;
  mIsContainer = true;
  mCaption = StringTable->insert("A Pane");
  mCaptionID = StringTable->insert("");
}

void GuiPaneControl::initPersistFields() {
  Parent::initPersistFields();
  addField("caption", TypeString, Offset(mCaption, GuiPaneControl));
  addField("captionID", TypeString, Offset(mCaptionID, GuiPaneControl));
  addField("collapsable", TypeBool, Offset(mCollapsable, GuiPaneControl));
  addField("barBehindText", TypeBool, Offset(mBarBehindText, GuiPaneControl));
}

bool GuiPaneControl::onAdd() {
  mBounds.extent = guiCheckedExtent(this, "GuiPaneControl::onAdd", mBounds.extent);
  return Parent::onAdd();
}

bool GuiPaneControl::onWake() {
  if (!Parent::onWake()) return false;
  if (mProfile) mFont = mProfile->mFont;
  // Looked up anew at each wake, so the caption follows a variable that changed while the pane
  // slept.
  if (mCaptionID && *mCaptionID) setCaptionID(mCaptionID);
  if (mProfile) mProfile->constructBitmapArray();
  mThumbSize = guiHeaderThumbSize(mProfile, mFont.getPointer());
  return true;
}

void GuiPaneControl::onSleep() {
  // Own teardown first: the script's "onSleep" may delete the control.
  mFont.purge();
  Parent::onSleep();
}

// Once the variable yields a number its name is kept in mCaptionID, and onWake uses that name to
// look the text up again.
void GuiPaneControl::setCaptionID(const char* variableName) {
  const S32 id = Con::getIntVariable(variableName, -1);
  if (id == -1) return;
  mCaptionID = StringTable->insert(variableName);
  setCaptionID(id);
}

void GuiPaneControl::setCaptionID(S32 id) {
  if (const UTF8* text = getLocalizedString(id)) mCaption = StringTable->insert(reinterpret_cast<const char*>(text), true);
}

GuiControl* GuiPaneControl::firstChild() const {
  return empty() ? nullptr : dynamic_cast<GuiControl*>(first());
}

void GuiPaneControl::setCollapsed(bool collapsed) {
  if (empty() || !mCollapsable || collapsed == mCollapsed) return;
  // The resize runs script, which may delete the pane or the child, or
  // move the child elsewhere.
  SimObjectPtr<GuiPaneControl> self(this);
  SimObjectPtr<GuiControl> child(firstChild());
  if (!collapsed) {
    // Cleared before the resize, because resize places the child only while the pane is not
    // collapsed.
    mCollapsed = false;
    resize(getPosition(), mOriginalExtent);
  } else {
    // Saved before the pane shrinks. A pane of 200 by 150 with a header 20 high stores 150, goes
    // to 200 by 20 and gets the 150 back on expanding, since resize rewrites just the x of this
    // extent.
    mOriginalExtent = getExtent();
    mCollapsed = true;
    resize(getPosition(), Point2I(getWidth(), mThumbSize.y));
  }
  if (self && child && child->getParent() == this) child->setVisible(!collapsed);
}

void GuiPaneControl::resize(const Point2I& newPosition, const Point2I& requested) {
  // Held within the coordinate range, as GuiControl::resize holds them.
  const Point2I newExtent = guiClampCoord(guiCheckedExtent(this, "GuiPaneControl::resize", requested));
  setUpdate();
  mBounds.point = guiClampCoord(newPosition);
  mBounds.extent = guiClampCoord(Point2I(std::max(newExtent.x, mMinExtent.x), std::max(newExtent.y, mMinExtent.y)));
  // The width is followed in the collapsed state too, so a pane widened while collapsed expands to
  // its new width and old height.
  mOriginalExtent.x = getWidth();
  // The parent's handling may run script that deletes the pane.
  SimObjectPtr<GuiPaneControl> self(this);
  if (GuiControl* parent = getParent()) parent->onChildResized(this);
  if (!self) return;
  setUpdate();
  GuiChildPlacing placing(this, true);
  // A collapsed pane leaves the child's bounds alone. Otherwise a request of 200 by 150 with a
  // header 20 high puts the child at y 20 with a height of 130; a request lower than the header
  // gives height 0.
  if (placing && !mCollapsed)
    if (GuiControl* child = firstChild())
      child->resize(Point2I(0, mThumbSize.y), Point2I(newExtent.x, std::max(0, newExtent.y - mThumbSize.y)));
}

// ---------------------------------------------------------------------------
// Mouse

bool GuiPaneControl::inHeader(const GuiEvent& event) const {
  const Point2I p = globalToLocalCoord(event.mousePoint);
  return p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < mThumbSize.y;
}

void GuiPaneControl::onMouseDown(const GuiEvent& event) {
  if (!mCollapsable || !inHeader(event)) return;
  mouseLock();
  mDepressed = true;
  setUpdate();
}

void GuiPaneControl::onMouseUp(const GuiEvent& event) {
  if (!mActive || !mCollapsable) return;
  mouseUnlock();
  setUpdate();
  // Decided before mDepressed is cleared. The toggle comes last because its resize runs script
  // that may delete the pane, so no member may be touched after it.
  const bool toggle = mDepressed && inHeader(event);
  mDepressed = false;
  if (toggle) setCollapsed(!mCollapsed);
}

void GuiPaneControl::onMouseMove(const GuiEvent& event) {
  mMouseOver = inHeader(event);
  // While the button is held, leaving the header disarms the toggle and coming back arms it again.
  if (isMouseLocked()) mDepressed = mMouseOver;
}

void GuiPaneControl::onMouseEnter(const GuiEvent& event) {
  (void)event;
  mMouseOver = true;
  if (isMouseLocked()) mDepressed = true;
  setUpdate();
}

void GuiPaneControl::onMouseLeave(const GuiEvent& event) {
  (void)event;
  mMouseOver = false;
  mDepressed = false;
  setUpdate();
}

// ---------------------------------------------------------------------------
// Rendering

void GuiPaneControl::onRender(Point2I offset, const RectI& updateRect) {
  GFont* font = mFont.getPointer();
  if (mProfile) {
    const Vector<RectI>& r = mProfile->mBitmapArrayRects;
    TextureObject* texture = mProfile->mTextureHandle.getObject();
    if (mCollapsable && r.size() >= 2 && texture) {
      qglClearModulationColor();
      qglDrawBitmapSubRect(texture, offset, r[mCollapsed ? 0 : 1]);
    }
    S32 barStart = offset.x + mThumbSize.x;
    auto drawCaption = [&]() {
      if (!font) return;
      qglSetModulationColor(guiColorF(mMouseOver ? mProfile->mFontColorHL : mProfile->mFontColor));
      qglDrawText(font, Point2I(offset.x + mThumbSize.x, offset.y), reinterpret_cast<const UTF8*>(mCaption),
                  mProfile->mFontColors);
    };
    // Here the caption is drawn first and pushes the start of the bar past its own width;
    // otherwise the bar starts at the caption's left edge and the text is drawn over it.
    if (!mBarBehindText) {
      drawCaption();
      if (font) barStart += S32(font->getStrWidth(reinterpret_cast<const UTF8*>(mCaption)));
    }
    if (r.size() >= 5) guiRenderHeaderBar(mProfile, barStart, offset.x + getWidth(), offset.y, mThumbSize.y);
    if (mBarBehindText) drawCaption();
  }
  if (!mCollapsed) renderChildControls(offset, updateRect);
}

// ---------------------------------------------------------------------------
// Script methods

ConsoleMethod(GuiPaneControl, setCollapsed, void, 1, 1, "(bool) Collapses or expands the pane.") {
  object->setCollapsed(Platform::atob(argv[2]));
}
