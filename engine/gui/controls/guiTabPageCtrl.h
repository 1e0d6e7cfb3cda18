#pragma once
// A page of a tab book: a container whose text is the tab's label (drawn by
// the book) and whose visibility the book switches. Tab navigation wraps
// inside the page.
#include "gui/controls/guiTextCtrl.h"

class GuiTabPageCtrl : public GuiTextCtrl {
  typedef GuiTextCtrl Parent;

 public:
  GuiTabPageCtrl();
  DECLARE_CONOBJECT(GuiTabPageCtrl);
  static void initPersistFields();

  void setText(const char* text) override;
  bool onWake() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  GuiControl* findHitControl(const Point2I& pt, S32 initialLayer = -1) override;
  void onMouseDown(const GuiEvent& event) override;
  GuiControl* findNextTabable(GuiControl* curResponder, bool firstCall = true) override;
  GuiControl* findPrevTabable(GuiControl* curResponder, bool firstCall = true) override;
  // In the GUI editor a click on a page selects it; the editor goes on.
  bool onEditorMouseDown(const GuiEvent& event, const Point2I& editorOffset) override;
};
