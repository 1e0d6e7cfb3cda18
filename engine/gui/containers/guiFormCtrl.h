#pragma once
// A titled form over a single content child: its title bar may drag it, it
// may carry a small menu bar, and its caption is shortened with "..." when
// the title is too narrow.
#include <string>

#include "core/resManager.h"
#include "gui/core/guiControl.h"

class GFont;

class GuiFormCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiFormCtrl();
  DECLARE_CONOBJECT(GuiFormCtrl);
  static void initPersistFields();

  bool onAdd() override;
  void addObject(SimObject* obj) override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onWake() override;
  void onSleep() override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;

  void setCaption(const char* caption);
  StringTableEntry getCaption() const { return mCaption; }
  // The caption as drawn: shortened with "..." when it does not fit.
  const char* getShownCaption() const { return mUseSmallCaption ? mSmallCaption.c_str() : mCaption; }
  GuiControl* getMenuBar() const { return mMenuBar; }
  const Point2I& getThumbSize() const { return mThumbSize; }

 protected:
  bool inTitle(const GuiEvent& event) const;
  // The longest prefix of the caption that fits the title with "...".
  void updateSmallCaption();

  StringTableEntry mCaption = nullptr;
  StringTableEntry mContentLibrary = nullptr;
  StringTableEntry mContent = nullptr;
  bool mMovable = false;
  bool mHasMenu = false;

  std::string mSmallCaption;
  bool mUseSmallCaption = false;
  Point2I mThumbSize{20, 20};
  SimObjectPtr<GuiControl> mMenuBar;
  bool mMouseMovingWin = false;
  Point2I mMouseDownPosition{0, 0};
  RectI mOrigBounds;
  bool mMouseOver = false;
  bool mDepressed = false;
  Resource<GFont> mFont;
};
