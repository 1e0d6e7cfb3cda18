#pragma once
// A titled pane: a header with a collapse arrow, the caption and a bar over
// one content child. Clicking the header collapses the pane to the header's
// height or restores it.
#include "core/resManager.h"
#include "gui/core/guiControl.h"

class GFont;

class GuiPaneControl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiPaneControl();
  DECLARE_CONOBJECT(GuiPaneControl);
  static void initPersistFields();

  // The caption from the language table: the variable holds the string's
  // number (-1 or unset: nothing changes).
  virtual void setCaptionID(const char* variableName);
  virtual void setCaptionID(S32 id);

  bool onAdd() override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onWake() override;
  void onSleep() override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;

  // Nothing without children or when not collapsable.
  void setCollapsed(bool collapsed);
  bool isCollapsed() const { return mCollapsed; }
  StringTableEntry getCaption() const { return mCaption; }
  const Point2I& getThumbSize() const { return mThumbSize; }

 protected:
  bool inHeader(const GuiEvent& event) const;
  GuiControl* firstChild() const;

  StringTableEntry mCaption = nullptr;
  StringTableEntry mCaptionID = nullptr;
  bool mCollapsable = true;
  bool mBarBehindText = true;

  bool mCollapsed = false;
  Point2I mOriginalExtent{10, 10};  // restored when expanding
  Point2I mThumbSize{20, 20};       // header cell width and header height
  bool mMouseOver = false;
  bool mDepressed = false;
  Resource<GFont> mFont;
};
