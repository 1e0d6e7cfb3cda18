#pragma once
// A control that shows one line of text in its profile's font, justified by
// the profile, optionally bound both ways to a console variable. The window
// control, the tab pages and the edit controls derive from it.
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
  bool onWake() override;
  void onSleep() override;
  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;

  // ---- virtual operations, after GuiControl's
  // Keeps up to 1024 bytes (cut on a character boundary), auto-sizes, writes
  // the bound variable and redraws; nothing before the control is added.
  virtual void setText(const char* text);
  // `variableName` holds an index into the language table; -1 or unset
  // changes nothing.
  virtual void setTextID(const char* variableName);
  virtual void setTextIDIndex(S32 index);

  const char* getText() const { return mText; }
  GFont* getFont() const;

  // The length of the longest prefix of `text` of at most `limit` bytes that
  // ends on a UTF-8 character boundary; `limit` is held to 0 .. 1024.
  static size_t cutLength(const char* text, S32 limit);

 protected:
  void takeProfileFont();
  void autoSize();
  static bool setTextField(ConsoleObject* obj, const char* data);
  static const char* getTextField(ConsoleObject* obj, const char* data);

  StringTableEntry mInitialText = nullptr;    // the "text" field as written
  StringTableEntry mInitialTextID = nullptr;  // the "textID" field
  UTF8 mText[MAX_STRING_LENGTH + 1] = {};
  S32 mMaxStrLen = MAX_STRING_LENGTH;
  Resource<GFont> mFont;
};
