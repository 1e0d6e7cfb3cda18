#pragma once
// A page of a tab book: a text control whose text is the tab's label and
// whose visibility the book switches.
#include "gui/controls/guiTextCtrl.h"

class GuiTabPageCtrl : public GuiTextCtrl {
  typedef GuiTextCtrl Parent;

 public:
  GuiTabPageCtrl();
  DECLARE_CONOBJECT(GuiTabPageCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  // A touch on a page goes to its book.
  bool onTouchDown(const GuiEvent& event, const Point2I& offset, U32 flags) override;
};
