#pragma once
// The single-line text field: a text control that takes keyboard focus and
// edits its text in place as UTF-16 units, with a cursor, a selection, insert
// and overwrite, one level of undo, the clipboard, a history of entered
// lines, a password mode and a blinking cursor. The console's command line
// and the numeric spin edit derive from it.
#include <string>
#include <vector>

#include "console/simObject.h"
#include "core/stringBuffer.h"
#include "gui/controls/guiTextCtrl.h"

class AudioProfile;

class GuiTextEditCtrl : public GuiTextCtrl {
  typedef GuiTextCtrl Parent;

 public:
  // History lines keep at most this many units.
  enum { HISTORY_LINE_UNITS = 1023 };

  GuiTextEditCtrl();
  ~GuiTextEditCtrl() override;
  DECLARE_CONOBJECT(GuiTextEditCtrl);
  static void initPersistFields();

  bool onAdd() override;
  void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onWake() override;
  void onSleep() override;
  void onPreRender() override;
  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  using GuiTextCtrl::setFirstResponder;
  void setFirstResponder() override;
  void onLoseFirstResponder() override;
  bool onKeyDown(const GuiEvent& event) override;

  // Non-empty text also goes through the text control (size, variable);
  // empty text only empties the edit buffer.
  void setText(const char* text) override;
  // ---- virtual operations, after GuiTextCtrl's
  virtual void setTextUTF16(const UTF16* text);
  virtual void renderText(RectI box, bool focused);

  // The text as UTF-8, at most 1024 bytes cut on a character boundary.
  std::string getTextUTF8();
  S32 getCursorPos() const { return mCursorPos; }
  void setCursorPos(S32 pos);
  void selectAllText();
  void forceValidateText();

  // Runs Command, then writes the bound variable. False when the control
  // is gone afterwards.
  bool notifyTextChanged();
  void saveUndo();
  void swapUndo();
  void addHistoryLine(const UTF16* text, bool moveIndex);
  void copySelection(bool cut);
  // False when the paste was refused.
  bool pasteClipboard();
  void denyInput();

  // Tests and derived controls.
  StringBuffer& textBuffer() { return mTextBuffer; }
  S32 getBlockStart() const { return mBlockStart; }
  S32 getBlockEnd() const { return mBlockEnd; }
  void setSelection(S32 start, S32 end) {
    mBlockStart = start;
    mBlockEnd = end;
  }
  bool isInsertMode() const { return mInsertOn; }
  Point2I getTextOrigin() const { return mTextOrigin; }
  bool isCursorShown() const { return mCursorOn; }
  S32 getHistoryIndex() const { return mHistoryIndex; }
  S32 getHistoryLast() const { return mHistoryLast; }
  AudioProfile* getDeniedSound() const;
  // Text edits awake in the process.
  static U32 awakeCount() { return smNumAwake; }

  // Canvas point to a cursor index: -1 left of the control, -2 right of it.
  S32 cursorIndexAtPoint(Point2I globalPoint);

 protected:
  // The length limit in units (a negative maxLength counts as 0).
  S32 maxUnits() const { return mMaxStrLen < 0 ? 0 : mMaxStrLen; }
  // Whether `ch` may be typed at `pos` under the profile's numbersOnly.
  bool numberCharAllowed(UTF16 ch, S32 pos, bool insert, const UTF16* text, S32 len) const;
  void cutSelection();
  void changed(bool& alive);
  bool typeCharacter(const GuiEvent& event);
  bool handleReturn();
  bool historyStep(S32 direction, const GuiEvent& event);
  // The string drawn: the text, or the mask once per character.
  std::vector<UTF16> drawnUnits(S32& unitsPerChar);
  void blinkAndScroll(S32 scrollLimit);

  StringBuffer mTextBuffer;
  StringTableEntry mValidateCommand = nullptr;
  StringTableEntry mEscapeCommand = nullptr;
  SimObjectPtr<AudioProfile> mDeniedSound;
  S32 mNumFramesElapsed = 0;
  U32 mTimeLastCursorFlipped = 0;
  bool mCursorOn = false;
  bool mInsertOn = true;
  S32 mMouseDragStart = 0;
  Point2I mTextOrigin{0, 0};
  bool mTextOriginReset = true;
  bool mDragHit = false;  // the mouse went down here and is still down
  bool mTabComplete = false;
  S32 mScrollDir = 0;
  StringBuffer mUndoText;
  S32 mUndoBlockStart = 0;
  S32 mUndoBlockEnd = 0;
  S32 mUndoCursorPos = 0;
  S32 mBlockStart = 0;
  S32 mBlockEnd = 0;
  S32 mCursorPos = 0;
  bool mHistoryDirty = false;
  S32 mHistoryLast = -1;
  S32 mHistoryIndex = 0;
  S32 mHistorySize = 0;
  bool mPasswordText = false;
  StringTableEntry mPasswordMask = nullptr;
  bool mSinkAllKeyEvents = false;
  // The lines of the history, newest last; the count fixed by onAdd. Lines
  // take memory only once they hold text.
  std::vector<std::vector<UTF16>> mHistoryBuf;  // each line ends in a 0 unit
  S32 mHistoryCapacity = 0;
  bool mCountedAwake = false;

  static U32 smNumAwake;
};
