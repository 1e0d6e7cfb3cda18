#pragma once
// A control that shows one line of text in its profile's font, justified by
// the profile. The window control and the tab pages derive from it.
#include "core/resManager.h"
#include "gui/core/guiControl.h"

class GFont;

class GuiTextCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum { MAX_STRING_LENGTH = 1024 };

  GuiTextCtrl();
  ~GuiTextCtrl() override;
  DECLARE_CONOBJECT(GuiTextCtrl);
  static void initPersistFields();

  bool onAdd() override;
  void inspectPostApply() override;
  // Takes the profile's font; without one the wake fails.
  bool onWake() override;
  void onSleep() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;

  // Stores at most maxLength (or 1024) bytes, cut at a character boundary.
  virtual void setText(const char* text);
  // The text of entry `id` of the control's language table.
  void setTextID(S32 id);
  void setTextID(const char* id);
  const char* getText() const { return mText; }
  GFont* getFont() const;

 protected:
  StringTableEntry mInitialText = nullptr;  // the "text" field
  StringTableEntry mInitialTextID = nullptr;  // the "textID" field
  UTF8 mText[MAX_STRING_LENGTH + 1] = {};
  S32 mMaxStrLen = MAX_STRING_LENGTH;
  Resource<GFont> mFont;
};
