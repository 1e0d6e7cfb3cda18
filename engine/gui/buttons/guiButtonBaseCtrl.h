#pragma once
// The clickable control every button derives from: the caption, the three
// button types (push, toggle, radio), the pressed/highlighted/on state, mouse,
// accelerator and key handling, the button sounds and the moment the command
// runs.
#include "core/color.h"
#include "gui/core/guiControl.h"

// Text and bitmaps draw modulated by this colour (bytes to 0..1).
void setDrawColor(const ColorI& color);

class GuiButtonBaseCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum ButtonType {
    ButtonTypePush = 0,
    ButtonTypeCheck = 1,  // "ToggleButton"
    ButtonTypeRadio = 2,
  };

  GuiButtonBaseCtrl();
  DECLARE_CONOBJECT(GuiButtonBaseCtrl);
  static void initPersistFields();

  bool onWake() override;
  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;
  void onRightMouseUp(const GuiEvent& event) override;
  void acceleratorKeyPress(U32 index) override;
  void acceleratorKeyRelease(U32 index) override;
  bool onKeyDown(const GuiEvent& event) override;
  bool onKeyUp(const GuiEvent& event) override;
  void onAction() override;
  void onMessage(GuiControl* sender, S32 message) override;

  void setText(const char* text);
  // String `id` of the control's language table; unchanged when it has none.
  void setTextID(S32 id);
  // The named global holds the string number; -1 (or unset) changes nothing.
  void setTextID(const char* varName);
  const char* getText() const { return mButtonText; }
  void setStateOn(bool on);

  bool isDepressed() const { return mDepressed; }
  bool isHighlighted() const { return mMouseOver; }
  bool getStateOn() const { return mStateOn; }
  S32 getButtonType() const { return mButtonType; }
  S32 getGroupNum() const { return mRadioGroup; }

 protected:
  // Plays one of the profile's sounds once, when it has that sound.
  void playSound(bool buttonDown);

  StringTableEntry mButtonText = nullptr;  // "text"
  StringTableEntry mButtonTextID = nullptr;  // "textID"
  S32 mRadioGroup = -1;  // "groupNum"
  S32 mButtonType = ButtonTypePush;  // "buttonType"
  bool mUseMouseEvents = false;  // "useMouseEvents"
  bool mDepressed = false;
  bool mMouseOver = false;  // highlighted
  bool mStateOn = false;
};
