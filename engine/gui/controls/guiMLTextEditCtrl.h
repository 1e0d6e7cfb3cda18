#pragma once
// A multi-line editor for markup text: tags are typed as plain characters
// and take effect in the layout. Keeps at least its parent's height so that
// clicks anywhere in a scroll view land in it.
#include "gui/controls/guiMLTextCtrl.h"

class GuiMLTextEditCtrl : public GuiMLTextCtrl {
  typedef GuiMLTextCtrl Parent;

 public:
  GuiMLTextEditCtrl();
  DECLARE_CONOBJECT(GuiMLTextEditCtrl);
  static void initPersistFields();

  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onKeyDown(const GuiEvent& event) override;

 private:
  bool typeCharacter(const GuiEvent& event);
  bool moveCursor(U8 keyCode);
  void insertUTF8(const char* text);

  StringTableEntry mEscapeCommand = nullptr;
};
