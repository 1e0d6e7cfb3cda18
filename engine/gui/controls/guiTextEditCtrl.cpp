/*
 * Edits one line of text: keys, mouse and clipboard change a UTF-16 buffer, and the cursor and
 * selection are unit positions in it. The selection runs from mBlockStart up to but not including
 * mBlockEnd, and mBlockEnd at 0 means there is none. onKeyDown picks an editing step, which
 * typically saves the single undo state, changes the buffer and then runs script callbacks that
 * may delete the control. Drawing sets mTextOrigin and mouse hit tests read it back. Return, loss
 * of focus and the up and down keys share the history list.
 */
#include "gui/controls/guiTextEditCtrl.h"

#include <algorithm>
#include <cstring>

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "core/unicode.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiTextEditCtrl);

// Counts the awake edit controls: the first to wake enables the IME and the last to sleep disables
// it.
U32 GuiTextEditCtrl::smNumAwake = 0;

namespace {

bool isEmptyText(const char* s) { return !s || !*s; }
bool isHighSurrogate(UTF16 u) { return u >= 0xD800 && u <= 0xDBFF; }

// How many of the first `n` units to keep so that no surrogate pair is split.
U32 unitsOnBoundary(const UTF16* text, U32 n) {
  // A high surrogate in last place would lose its partner, so it is dropped too. With n = 5 and a
  // high surrogate at index 4, 4 units are kept.
  if (n > 0 && isHighSurrogate(text[n - 1])) n--;
  return n;
}


}  // namespace

GuiTextEditCtrl::GuiTextEditCtrl() {
  mActive = true;
  mValidateCommand = StringTable->insert("");
  mEscapeCommand = StringTable->insert("");
  mPasswordMask = StringTable->insert("*");
  AudioProfile* denied = nullptr;
  // When no object has this name the pointer stays empty and denyInput makes no sound.
  if (Sim::findObject("InputDeniedSound", denied)) mDeniedSound = denied;
}

GuiTextEditCtrl::~GuiTextEditCtrl() = default;

void GuiTextEditCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("validate", TypeString, Offset(mValidateCommand, GuiTextEditCtrl));
  addField("escapeCommand", TypeString, Offset(mEscapeCommand, GuiTextEditCtrl));
  addField("historySize", TypeS32, Offset(mHistorySize, GuiTextEditCtrl));
  addField("password", TypeBool, Offset(mPasswordText, GuiTextEditCtrl));
  addField("tabComplete", TypeBool, Offset(mTabComplete, GuiTextEditCtrl));
  addField("deniedSound", TypeAudioProfilePtr, Offset(mDeniedSound, GuiTextEditCtrl));
  addField("sinkAllKeyEvents", TypeBool, Offset(mSinkAllKeyEvents, GuiTextEditCtrl));
  addField("passwordMask", TypeString, Offset(mPasswordMask, GuiTextEditCtrl));
}

AudioProfile* GuiTextEditCtrl::getDeniedSound() const { return mDeniedSound.getObject(); }

// ---------------------------------------------------------------------------
// Text

void GuiTextEditCtrl::setText(const char* text) {
  if (!isEmptyText(text)) {
    // The base class keeps its own UTF-8 copy, which also writes the bound variable; the buffer
    // set next is what gets edited and drawn.
    Parent::setText(text);
    mTextBuffer.set(text);
  } else {
    mTextBuffer.set("");
  }
  const U32 max = U32(maxUnits());
  // The base class limits bytes, while this limit counts UTF-16 units, so the buffer needs a cut
  // of its own.
  if (mTextBuffer.length() > max) {
    const U32 keep = unitsOnBoundary(mTextBuffer.getPtr(), max);
    mTextBuffer.cut(keep, mTextBuffer.length() - keep);
  }
  mCursorPos = S32(mTextBuffer.length());
}

void GuiTextEditCtrl::setTextUTF16(const UTF16* text) {
  if (text && *text) {
    UTF8* utf8 = createUTF8String(text);
    Parent::setText(utf8);
    delete[] utf8;
    mTextBuffer.set(text);
  } else {
    Parent::setText("");
    mTextBuffer.set("");
  }
  const U32 max = U32(maxUnits());
  if (mTextBuffer.length() > max) {
    const U32 keep = unitsOnBoundary(mTextBuffer.getPtr(), max);
    mTextBuffer.cut(keep, mTextBuffer.length() - keep);
  }
  mCursorPos = S32(mTextBuffer.length());
}

void GuiTextEditCtrl::setScriptValue(const char* value) {
  mTextBuffer.set(value ? value : "");
  mCursorPos = S32(mTextBuffer.length());
}

// The returned pointer refers to a string table entry, so later edits of the buffer do not change
// what the script received.
const char* GuiTextEditCtrl::getScriptValue() { return StringTable->insert(mTextBuffer.getPtr8(), true); }

std::string GuiTextEditCtrl::getTextUTF8() {
  const char* text = mTextBuffer.getPtr8();
  // The limit counts bytes, not units: 1000 characters of three bytes each make 3000 bytes, and
  // cutLength reduces them to 1023, which is 341 whole characters.
  return std::string(text, cutLength(text, MAX_STRING_LENGTH));
}

void GuiTextEditCtrl::setCursorPos(S32 pos) {
  const S32 len = S32(mTextBuffer.length());
  pos = std::clamp(pos, 0, len);
  if (pos != mCursorPos) {
    mCursorPos = pos;
    setUpdate();
  }
}

void GuiTextEditCtrl::selectAllText() {
  // The whole edit buffer, in units: the text last handed to setText may be
  // longer than what is left after typing, or counted in bytes.
  mBlockStart = 0;
  mBlockEnd = S32(mTextBuffer.length());
  setUpdate();
}

void GuiTextEditCtrl::forceValidateText() {
  if (isEmptyText(mValidateCommand)) return;
  // The script learns from $ThisControl which control is being validated. It may delete that
  // control, so no member is used after the evaluation.
  Con::setVariable("$ThisControl", getIdString());
  Con::evaluate(mValidateCommand);
}

// Runs the console command, then writes the bound variable. Returns false when the command deleted
// the control; the caller must then leave all members alone.
bool GuiTextEditCtrl::notifyTextChanged() {
  SimObjectPtr<GuiTextEditCtrl> self(this);
  if (!isEmptyText(mConsoleCommand)) {
    execConsoleCallback();
    if (!self) return false;
  }
  if (!isEmptyText(mConsoleVariable)) Con::setVariable(mConsoleVariable, mTextBuffer.getPtr8());
  return true;
}

void GuiTextEditCtrl::changed(bool& alive) {
  // Marks text that the history does not hold yet, for historyStep to store. This is set before
  // the callbacks because the control may be gone after them.
  mHistoryDirty = true;
  alive = notifyTextChanged();
}

// There is one undo level, so each call overwrites the state saved before. Selection and cursor
// are saved with the text because they are positions in it.
void GuiTextEditCtrl::saveUndo() {
  mUndoText.set(&mTextBuffer);
  mUndoBlockStart = mBlockStart;
  mUndoBlockEnd = mBlockEnd;
  mUndoCursorPos = mCursorPos;
}

// Exchanges the current state with the saved one, so a second undo works as a redo. After typing c
// behind "ab", the first swap shows "ab" and keeps "abc", and the next one brings "abc" back.
void GuiTextEditCtrl::swapUndo() {
  StringBuffer text(mTextBuffer);
  mTextBuffer.set(&mUndoText);
  mUndoText.set(&text);
  std::swap(mBlockStart, mUndoBlockStart);
  std::swap(mBlockEnd, mUndoBlockEnd);
  std::swap(mCursorPos, mUndoCursorPos);
}

void GuiTextEditCtrl::addHistoryLine(const UTF16* text, bool moveIndex) {
  if (!text || mHistoryCapacity <= 0) return;
  // A password typed into the field never goes into the history, where up
  // would bring it back in clear.
  if (!mPasswordText) {
    // Long lines are stored shortened, again without splitting a surrogate pair. The zero added
    // below is needed because historyStep passes the bare pointer to setTextUTF16.
    const U32 n = unitsOnBoundary(text, std::min<U32>(strlenUTF16(text), HISTORY_LINE_UNITS));
    std::vector<UTF16> line(text, text + n);
    line.push_back(0);
    // Only a repeat of the newest line is skipped. The test for a negative mHistoryLast comes
    // first because back() must not be called on an empty list.
    if (mHistoryLast < 0 || mHistoryBuf.back() != line) {
      // A full list drops its oldest line and mHistoryLast stays put. With a capacity of 2, adding
      // "c" to "a", "b" leaves "b", "c"; the index moves down by one to keep pointing at the same
      // line.
      if (mHistoryLast == mHistoryCapacity - 1) {
        mHistoryBuf.erase(mHistoryBuf.begin());
        if (mHistoryIndex > 0) mHistoryIndex--;
      } else {
        mHistoryLast++;
      }
      mHistoryBuf.push_back(std::move(line));
    }
  }
  // One past the newest line is the resting place, from which a step up reaches the newest line.
  if (moveIndex) mHistoryIndex = mHistoryLast + 1;
}

// Callers check mBlockEnd > 0 first. The clamps keep the cut inside the buffer even if the text
// has become shorter since the selection was made. Cutting 2..4 from "abcdef" leaves "abef" with
// the cursor at 2.
void GuiTextEditCtrl::cutSelection() {
  const S32 len = S32(mTextBuffer.length());
  const S32 start = std::clamp(mBlockStart, 0, len);
  const S32 end = std::clamp(mBlockEnd, start, len);
  mTextBuffer.cut(U32(start), U32(end - start));
  mCursorPos = start;
  mBlockStart = mBlockEnd = 0;
}

void GuiTextEditCtrl::copySelection(bool cut) {
  // Masked text must not reach the clipboard, where it would be readable, so both copy and cut do
  // nothing in password mode.
  if (mPasswordText || mBlockEnd <= 0) return;
  const S32 len = S32(mTextBuffer.length());
  if (mBlockStart < 0 || mBlockStart >= mBlockEnd || mBlockEnd > len) return;
  saveUndo();
  UTF8* text = mTextBuffer.createSubstring8(U32(mBlockStart), U32(mBlockEnd - mBlockStart));
  Platform::setClipboard(text);
  delete[] text;
  if (cut) {
    mTextBuffer.cut(U32(mBlockStart), U32(mBlockEnd - mBlockStart));
    mCursorPos = mBlockStart;
  }
  mBlockStart = mBlockEnd = 0;
}

// Digits may go anywhere, a minus sign only at position 0. When inserting, a second minus in front
// of an existing one is refused; when overwriting it is accepted, since it replaces that
// character.
bool GuiTextEditCtrl::numberCharAllowed(UTF16 ch, S32 pos, bool insert, const UTF16* text, S32 len) const {
  if (ch >= '0' && ch <= '9') return true;
  if (ch != '-' || pos != 0) return false;
  return !insert || len == 0 || text[0] != '-';
}

// Returns false when nothing was changed, so that the caller skips the change callbacks. The check
// runs on a copy with the selection already removed, which lets a refused paste leave text,
// selection and undo state as they were.
bool GuiTextEditCtrl::pasteClipboard() {
  const char* clip = Platform::getClipboard();
  if (isEmptyText(clip)) return false;
  StringBuffer pasted(clip);
  const S32 count = S32(pasted.length());

  // The text and cursor as they will be once the selection is gone.
  StringBuffer after(mTextBuffer);
  S32 at = mCursorPos;
  if (mBlockEnd > 0) {
    const S32 len = S32(after.length());
    const S32 start = std::clamp(mBlockStart, 0, len);
    after.cut(U32(start), U32(std::clamp(mBlockEnd, start, len) - start));
    at = start;
  }
  at = std::clamp(at, 0, S32(after.length()));
  // A numbers-only field takes a paste only when each character could have
  // been typed at its place.
  if (mProfile && mProfile->mNumbersOnly) {
    for (S32 i = 0; i < count; i++) {
      // Pasting "-5" at the start of "12" passes, because the minus lands on position 0. Pasting
      // "5-3" is refused as a whole, because its minus would land on position 1.
      if (!numberCharAllowed(pasted.getChar(U32(i)), at + i, true, after.getPtr(), S32(after.length()))) {
        denyInput();
        return false;
      }
    }
  }

  saveUndo();
  if (mBlockEnd > 0) cutSelection();
  mCursorPos = std::clamp(mCursorPos, 0, S32(mTextBuffer.length()));
  const S32 room = std::max(0, maxUnits() - S32(mTextBuffer.length()));
  // Text that does not fit is shortened rather than refused: with room for 3 units, pasting
  // "abcde" inserts "abc".
  const U32 n = unitsOnBoundary(pasted.getPtr(), U32(std::min(count, room)));
  if (n == 0) return true;
  mTextBuffer.insert(U32(mCursorPos), pasted.getPtr(), n);
  mCursorPos += S32(n);
  return true;
}

void GuiTextEditCtrl::denyInput() {
  if (AudioProfile* sound = mDeniedSound.getObject()) alxPlayHandle(alxCreateSourceFromProfile(sound));
}

// ---------------------------------------------------------------------------
// Lifecycle and focus

bool GuiTextEditCtrl::onAdd() {
  if (!Parent::onAdd()) return false;
  // The history's size is fixed from here on; lines are made as they fill.
  mHistoryCapacity = std::max(0, mHistorySize);
  // The base onAdd has copied the "text" field into mText. Passing it through setText fills the
  // edit buffer, applies the length limit and puts the cursor at the end.
  if (mText[0]) setText(mText);
  return true;
}

void GuiTextEditCtrl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  Parent::onParentResized(oldParentExtent, newParentExtent);
  // A long text keeps its scroll position between frames; the flag makes the next renderText start
  // again from the justified position.
  mTextOriginReset = true;
}

bool GuiTextEditCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // The flag ties each decrement in onSleep to one increment here, so repeated wakes or an
  // unmatched sleep cannot unbalance the shared count.
  if (!mCountedAwake) {
    mCountedAwake = true;
    if (smNumAwake++ == 0) Platform::enableIME();
  }
  return true;
}

void GuiTextEditCtrl::onSleep() {
  if (mCountedAwake) {
    mCountedAwake = false;
    if (--smNumAwake == 0) Platform::disableIME();
  }
  Parent::onSleep();
}

void GuiTextEditCtrl::setFirstResponder() {
  SimObjectPtr<GuiTextEditCtrl> alive(this);
  Parent::setFirstResponder();
  if (!alive) return;
  const Point2I at = localToGlobalCoord(Point2I(0, 0));
  // Passes the control's place on the screen to the platform, in global coordinates.
  Platform::enableIME(at.x, at.y, getWidth(), getHeight());
}

void GuiTextEditCtrl::onLoseFirstResponder() {
  SimObjectPtr<GuiTextEditCtrl> self(this);
  Platform::disableIME();
  // The text goes into the history before the validation scripts run, since they may change it or
  // delete the control.
  addHistoryLine(mTextBuffer.getPtr(), true);
  if (!isEmptyText(mValidateCommand)) {
    Con::setVariable("$ThisControl", getIdString());
    Con::evaluate(mValidateCommand);
    if (!self) return;
  }
  if (isMethod("onValidate")) {
    Con::executef(this, 1, "onValidate");
    if (!self) return;
  }
  setUpdate();
}

// ---------------------------------------------------------------------------
// Keys

bool GuiTextEditCtrl::handleReturn() {
  SimObjectPtr<GuiTextEditCtrl> self(this);
  const bool returnTab = mProfile && mProfile->mReturnTab;
  if (returnTab) {
    // With mReturnTab set, the text is validated before the return callbacks run. The history line
    // added again below is dropped as a repeat unless a script changed the text.
    onLoseFirstResponder();
    if (!self) return true;
  }
  addHistoryLine(mTextBuffer.getPtr(), true);
  mHistoryDirty = false;
  execAltConsoleCallback();
  if (!self) return true;
  if (isMethod("onReturn")) {
    Con::executef(this, 1, "onReturn");
    if (!self) return true;
  }
  if (returnTab)
    if (GuiCanvas* root = getRoot()) root->tabNext();
  return true;
}

bool GuiTextEditCtrl::historyStep(S32 direction, const GuiEvent& event) {
  // A field without a history has no line to step to: the key is its
  // parent's (a menu moves with it), and what was typed stays.
  if (mHistoryCapacity <= 0) return GuiControl::onKeyDown(event);
  // Text typed since the last step is stored first so that it can be reached again. With "a", "b"
  // stored and the index at 2, typing "c" and pressing up stores "c" and shows "b"; down then
  // shows "c", and one more down clears the field.
  if (mHistoryDirty) {
    addHistoryLine(mTextBuffer.getPtr(), false);
    mHistoryDirty = false;
  }
  mHistoryIndex += direction;
  if (direction < 0) {
    if (mHistoryIndex < 0) {
      mHistoryIndex = 0;
      return true;
    }
    if (mHistoryIndex <= mHistoryLast) setTextUTF16(mHistoryBuf[size_t(mHistoryIndex)].data());
    return true;
  }
  if (mHistoryIndex <= mHistoryLast) {
    setTextUTF16(mHistoryBuf[size_t(mHistoryIndex)].data());
  } else {
    mHistoryIndex = mHistoryLast + 1;
    setText("");
  }
  return true;
}

bool GuiTextEditCtrl::typeCharacter(const GuiEvent& event) {
  const UTF16 ch = event.ascii;
  GFont* font = getFont();
  // A key without a drawable character goes to GuiControl for its default handling, unless the
  // field is set to swallow all keys.
  if (ch == 0 || !font || !font->isValidChar(ch)) return mSinkAllKeyEvents ? true : GuiControl::onKeyDown(event);

  const S32 len = S32(mTextBuffer.length());
  if (mProfile && mProfile->mNumbersOnly &&
      !numberCharAllowed(ch, mCursorPos, mInsertOn, mTextBuffer.getPtr(), len)) {
    // Refused before saveUndo, so the earlier undo state survives a wrong key.
    denyInput();
    return true;
  }
  saveUndo();
  if (mBlockEnd > 0) cutSelection();
  mCursorPos = std::clamp(mCursorPos, 0, S32(mTextBuffer.length()));
  // The limit is tested against the length before the selection went.
  const bool accepted = mInsertOn ? len < maxUnits() : mCursorPos < maxUnits();
  if (accepted) {
    const S32 now = S32(mTextBuffer.length());
    // Overwriting removes the unit under the cursor first; at the end of the text there is none,
    // so the character is appended. A full field can still be overwritten: with a limit of 5, a
    // character typed at position 2 of "hello" replaces the first l.
    if (mCursorPos < now && !mInsertOn) mTextBuffer.cut(U32(mCursorPos), 1);
    mTextBuffer.insert(U32(mCursorPos), &ch, 1);
    mCursorPos++;
  } else {
    denyInput();
  }
  bool alive = true;
  changed(alive);
  return true;
}

bool GuiTextEditCtrl::onKeyDown(const GuiEvent& event) {
  if (!mActive) return false;
  setUpdate();
  SimObjectPtr<GuiTextEditCtrl> self(this);
  const S32 len = S32(mTextBuffer.length());
  // The buffer may have been replaced since the last key, so the cursor is brought back into range
  // before any step uses it.
  mCursorPos = std::clamp(mCursorPos, 0, len);
  bool alive = true;

  auto deleteKey = [&]() {
    saveUndo();
    if (mBlockEnd > 0) {
      cutSelection();
      changed(alive);
    } else if (mCursorPos < len) {
      mTextBuffer.cut(U32(mCursorPos), 1);
      // The callback may have deleted the control, so the step returns at once without using
      // another member.
      changed(alive);
    }
    return true;
  };
  auto clearAll = [&]() {
    saveUndo();
    mTextBuffer.set("");
    mCursorPos = 0;
    mBlockStart = mBlockEnd = 0;
    notifyTextChanged();
    return true;
  };
  auto home = [&]() {
    mCursorPos = 0;
    mBlockStart = mBlockEnd = 0;
    return true;
  };
  auto end = [&]() {
    mCursorPos = len;
    mBlockStart = mBlockEnd = 0;
    return true;
  };
  auto left = [&]() {
    mBlockStart = mBlockEnd = 0;
    if (mCursorPos > 0) mCursorPos--;
    return true;
  };
  auto right = [&]() {
    mBlockStart = mBlockEnd = 0;
    if (mCursorPos < len) mCursorPos++;
    return true;
  };
  // Tab, and escape, up and down with shift, reach here too.
  auto defaultPath = [&]() -> bool {
    switch (event.keyCode) {
      case KEY_TAB:
        if (mTabComplete) {
          Con::executef(this, 2, "onTabComplete", "0");
          return true;
        }
        return GuiControl::onKeyDown(event);
      case KEY_ESCAPE:
      case KEY_UP:
      case KEY_DOWN:
        return GuiControl::onKeyDown(event);
      default:
        return typeCharacter(event);
    }
  };

  if (event.keyCode == KEY_BACKSPACE) {
    saveUndo();
    if (mBlockEnd > 0) {
      cutSelection();
      changed(alive);
    } else if (mCursorPos > 0) {
      mTextBuffer.cut(U32(mCursorPos - 1), 1);
      mCursorPos--;
      changed(alive);
    }
    return true;
  }

  // Each case in this branch returns, so a key held with both shift and ctrl never reaches the
  // ctrl commands below.
  if (event.modifier & SI_SHIFT) {
    switch (event.keyCode) {
      case KEY_TAB:
        if (mTabComplete) {
          Con::executef(this, 2, "onTabComplete", "1");
          return true;
        }
        return defaultPath();
      case KEY_END:
        mBlockStart = mCursorPos;
        mBlockEnd = len;
        mCursorPos = len;
        return true;
      case KEY_HOME:
        mBlockStart = 0;
        mBlockEnd = mCursorPos;
        mCursorPos = 0;
        return true;
      case KEY_LEFT:
        if (mCursorPos > 0 && len > 0) {
          const S32 old = mCursorPos--;
          // The cursor is the edge that moves. If it stood at the selection's end, the selection
          // shrinks: 2..4 with the cursor at 4 becomes 2..3. Otherwise it grows to the left: with
          // nothing selected and the cursor at 5, the result is 4..5.
          if (mBlockEnd > 0 && old == mBlockEnd) {
            mBlockEnd = mCursorPos;
            if (mBlockEnd <= mBlockStart) mBlockStart = mBlockEnd = 0;
          } else {
            const bool hadSelection = mBlockEnd > 0;
            mBlockStart = mCursorPos;
            if (!hadSelection) mBlockEnd = old;
          }
        }
        return true;
      case KEY_RIGHT:
        if (mCursorPos < len) {
          // Mirrors shift and left: from the selection's start the selection shrinks, otherwise
          // its end moves on. From position 2 with nothing selected, the result is 2..3.
          if (mBlockEnd > 0 && mCursorPos == mBlockStart) {
            mCursorPos++;
            mBlockStart++;
            if (mBlockStart >= mBlockEnd) mBlockStart = mBlockEnd = 0;
          } else {
            if (mBlockEnd <= 0) mBlockStart = mBlockEnd = mCursorPos;
            mCursorPos++;
            mBlockEnd++;
          }
        }
        return true;
      default:
        return defaultPath();
    }
  }

  if (event.modifier & SI_CTRL) {
    switch (event.keyCode) {
      case KEY_A:
        // Selects the whole text, so that what is typed next replaces it.
        mBlockStart = 0;
        mBlockEnd = mCursorPos = S32(mTextBuffer.length());
        if (mBlockEnd == 0) mBlockStart = mBlockEnd = 0;
        return true;
      case KEY_B: return left();
      case KEY_C: copySelection(false); return true;
      case KEY_D: return deleteKey();
      case KEY_E: return end();
      case KEY_F: return right();
      case KEY_N: return historyStep(1, event);
      case KEY_P: return historyStep(-1, event);
      case KEY_U: return clearAll();
      case KEY_V:
        if (pasteClipboard()) notifyTextChanged();
        return true;
      case KEY_X: copySelection(true); return true;
      case KEY_Z:
        if (mDragHit) return clearAll();
        swapUndo();
        return true;
      case KEY_DELETE: return clearAll();
      // Reports the key as not handled, so that other ctrl combinations are not typed as text.
      default: return false;
    }
  }

  switch (event.keyCode) {
    case KEY_RETURN:
    case KEY_NUMPADENTER:
      return handleReturn();
    case KEY_ESCAPE:
      if (!isEmptyText(mEscapeCommand)) {
        Con::evaluate(mEscapeCommand);
        return true;
      }
      return GuiControl::onKeyDown(event);
    case KEY_END: return end();
    case KEY_HOME: return home();
    case KEY_LEFT: return left();
    case KEY_RIGHT: return right();
    case KEY_UP: return historyStep(-1, event);
    case KEY_DOWN: return historyStep(1, event);
    case KEY_INSERT:
      mInsertOn = !mInsertOn;
      return true;
    case KEY_DELETE: return deleteKey();
    default: return defaultPath();
  }
}

// ---------------------------------------------------------------------------
// Mouse

S32 GuiTextEditCtrl::cursorIndexAtPoint(Point2I globalPoint) {
  const Point2I origin = localToGlobalCoord(Point2I(0, 0));
  setUpdate();
  if (globalPoint.x - origin.x < 0) return -1;
  if (globalPoint.x - origin.x >= getWidth()) return -2;
  const S32 x = globalPoint.x - mTextOrigin.x;
  const S32 len = S32(mTextBuffer.length());
  GFont* font = getFont();
  // In password mode every character is drawn as the mask's first character.
  UTF16 mask = '*';
  if (mPasswordText && !isEmptyText(mPasswordMask)) mask = oneUTF32toUTF16(oneUTF8toUTF32(mPasswordMask));
  S32 sum = 0;
  for (S32 i = 0; i < len; i++) {
    const UTF16 ch = mPasswordText ? mask : mTextBuffer.getChar(U32(i));
    if (font && font->isValidChar(ch)) sum += font->getCharInfo(ch).xIncrement;
    // Picks the first character whose right edge lies beyond the point, so a click puts the cursor
    // before the character it hits. With widths of 8 and x = 10, the sums 8 and 16 give index 1.
    if (sum > x) return i;
  }
  return len;
}

void GuiTextEditCtrl::onMouseDown(const GuiEvent& event) {
  mDragHit = false;
  mBlockStart = 0;
  if (event.mouseClickCount < 2) {
    mBlockEnd = 0;
  } else {
    // A double click selects the whole text.
    mBlockEnd = S32(mTextBuffer.length());
    setUpdate();
  }
  S32 i = cursorIndexAtPoint(event.mousePoint);
  if (i == -1) i = 0;
  else if (i == -2) i = S32(mTextBuffer.length());
  mCursorPos = mMouseDragStart = i;
  mouseLock();
  mDragHit = true;
  // This comes last because taking the focus can run code that deletes the control, as the guard
  // in setFirstResponder shows.
  setFirstResponder();
}

void GuiTextEditCtrl::onMouseDragged(const GuiEvent& event) {
  const S32 i = cursorIndexAtPoint(event.mousePoint);
  if (i == -1) {
    // Outside the control only the direction is noted; blinkAndScroll then moves the cursor step
    // by step, even while the mouse rests.
    mScrollDir = -1;
  } else if (i == -2) {
    mScrollDir = 1;
  } else {
    mScrollDir = 0;
    mCursorPos = i;
  }
  // The selection spans the drag start and the cursor in either direction: started at 5 and
  // dragged back to 2, it is 2..5.
  mBlockStart = std::max(0, std::min(mCursorPos, mMouseDragStart));
  mBlockEnd = std::max(mCursorPos, mMouseDragStart);
  if (mBlockStart >= mBlockEnd) mBlockStart = mBlockEnd = 0;
}

void GuiTextEditCtrl::onMouseUp(const GuiEvent&) {
  mDragHit = false;
  mScrollDir = 0;
  mouseUnlock();
}

// ---------------------------------------------------------------------------
// Drawing

void GuiTextEditCtrl::blinkAndScroll(S32 scrollLimit) {
  if (!isFirstResponder()) return;
  mNumFramesElapsed++;
  const U32 now = Platform::getVirtualMilliseconds();
  // The unsigned difference stays right when the clock wraps. The frame count keeps each cursor
  // phase visible for several frames when drawing is slow.
  if (now - mTimeLastCursorFlipped > 500 && mNumFramesElapsed > 3) {
    mCursorOn = !mCursorOn;
    mTimeLastCursorFlipped = now;
    mNumFramesElapsed = 0;
    setUpdate();
  }
  if (mDragHit) {
    if (mScrollDir < 0 && mCursorPos > 0) mCursorPos--;
    else if (mScrollDir > 0 && mCursorPos < scrollLimit) mCursorPos++;
  }
}

// Leaves out the base version, which would copy the bound variable over the text being edited
// before each frame.
void GuiTextEditCtrl::onPreRender() { blinkAndScroll(S32(mTextBuffer.length())); }

void GuiTextEditCtrl::onRender(Point2I offset, const RectI& updateRect) {
  const RectI box(offset, getExtent());
  const bool focused = isFirstResponder();
  if (mProfile) {
    if (mProfile->mOpaque) qglDrawRectFill(box, focused ? mProfile->mFillColorHL : mProfile->mFillColor);
    if (mProfile->mBorder) renderBorder(box, mProfile);
  }
  renderText(box, focused);
  renderChildControls(offset, updateRect);
}

// Builds the units to draw and reports how many stand for one buffer unit. With the mask "**" and
// three units typed it returns six and sets unitsPerChar to 2, so cursor position 2 is drawn unit
// 4.
std::vector<UTF16> GuiTextEditCtrl::drawnUnits(S32& unitsPerChar) {
  const S32 len = S32(mTextBuffer.length());
  if (!mPasswordText) {
    unitsPerChar = 1;
    return std::vector<UTF16>(mTextBuffer.getPtr(), mTextBuffer.getPtr() + len);
  }
  UTF16* mask = createUTF16String(isEmptyText(mPasswordMask) ? "" : mPasswordMask);
  const S32 maskLen = S32(strlenUTF16(mask));
  std::vector<UTF16> out;
  out.reserve(size_t(len) * size_t(maskLen));
  for (S32 i = 0; i < len; i++) out.insert(out.end(), mask, mask + maskLen);
  delete[] mask;
  unitsPerChar = maskLen;
  return out;
}

void GuiTextEditCtrl::renderText(RectI box, bool focused) {
  GFont* font = getFont();
  if (!mProfile || !font) return;
  const S32 len = S32(mTextBuffer.length());
  // The cursor indexes the drawn units further down, so it must lie within the text before any
  // width is measured.
  if (mCursorPos > len) mCursorPos = len;
  if (mCursorPos < 0) mCursorPos = 0;
  S32 per = 1;
  const std::vector<UTF16> drawn = drawnUnits(per);
  const UTF16* str = drawn.data();
  const U32 drawnLen = U32(drawn.size());

  const S32 insetX = mProfile->mTextOffset.x ? mProfile->mTextOffset.x : 3;
  const S32 insetY = mProfile->mTextOffset.y;
  const S32 fontHeight = S32(font->getHeight());
  const S32 textTop = box.point.y + insetY + (box.extent.y - 2 * insetY - fontHeight) / 2;
  const S32 w = drawnLen ? S32(font->getStrNWidth(str, drawnLen)) : 0;
  const S32 rightEdge = box.point.x + box.extent.x - insetX;
  const bool fits = w < box.extent.x - insetX;
  S32 justified = box.point.x + insetX;
  if (fits) {
    if (mProfile->mAlignment == GuiJustifyRight) justified = rightEdge - w;
    else if (mProfile->mAlignment == GuiJustifyCenter) justified = box.point.x + (box.extent.x - w) / 2;
  }

  mTextOrigin.y = textTop;
  if (mTextOriginReset) {
    mTextOrigin.x = justified;
    mTextOriginReset = false;
  }
  if (fits) {
    mTextOrigin.x = justified;
  } else if (mProfile->mAlignment == GuiJustifyRight || mProfile->mAlignment == GuiJustifyCenter) {
    // Keeps a long right-aligned or centred text from leaving a gap at the right edge after it has
    // been shortened.
    if (mTextOrigin.x + w < rightEdge) mTextOrigin.x = rightEdge - w;
  }

  const U32 cursorUnits = U32(mCursorPos * per);
  S32 cursorX = 0;
  if (focused) {
    const S32 c = cursorUnits ? S32(font->getStrNWidth(str, cursorUnits)) : 0;
    const S32 k = cursorUnits < drawnLen ? S32(font->getCharInfo(str[cursorUnits]).width) : insetX;
    const S32 quarter = box.extent.x / 4;
    // Scrolls a quarter of the box when the cursor would pass the right edge. With a box 100 wide
    // at x = 0, inset 3, text width 200, origin 3, cursor offset 95 and character width 8, 106 is
    // past 97, so the origin becomes -22 and the cursor is drawn at 73. Near the text's end it
    // goes straight to the end.
    if (mTextOrigin.x + c + k >= rightEdge) {
      mTextOrigin.x = (c + quarter > w) ? rightEdge - w : mTextOrigin.x - quarter;
    } else if (mTextOrigin.x + c < box.point.x + insetX) {
      mTextOrigin.x = (c - quarter < 0) ? box.point.x + insetX : mTextOrigin.x + quarter;
    }
    cursorX = mTextOrigin.x + c;
  } else {
    // The selection lasts only while the control has the focus; the first frame without it clears
    // both ends.
    mBlockStart = mBlockEnd = 0;
  }
  // A selection that no longer fits the text is dropped, because its ends are used as offsets into
  // the drawn units.
  if (mBlockStart > len || mBlockEnd > len || mBlockStart > mBlockEnd || mBlockStart < 0)
    mBlockStart = mBlockEnd = 0;

  const ColorI& normal = mActive ? mProfile->mFontColor : mProfile->mFontColorNA;
  Point2I pen = mTextOrigin;
  const U32 blockStart = U32(mBlockStart * per), blockEnd = U32(mBlockEnd * per);
  auto drawPart = [&](U32 from, U32 to, const ColorI& colour) {
    if (to <= from) return;
    qglSetModulationColor(toColorF(colour));
    // The pen moves on by the drawn width, so the parts must be drawn from left to right. A
    // selection 2..4 in six characters gives 0..2, 2..4 and 4..6.
    pen.x += S32(qglDrawTextN(font, pen, str + from, to - from, mProfile->mFontColors));
  };
  if (mBlockEnd > 0) {
    drawPart(0, blockStart, normal);
    const S32 selW = S32(font->getStrNWidth(str + blockStart, blockEnd - blockStart));
    // The highlight is filled before its text is drawn, otherwise it would cover the text.
    qglDrawRectFill(RectI(pen.x, box.point.y, selW, box.extent.y - 1), mProfile->mFillColorHL);
    drawPart(blockStart, blockEnd, mProfile->mFontColorHL);
    drawPart(blockEnd, drawnLen, normal);
  } else {
    drawPart(0, drawnLen, normal);
  }

  if (focused && mCursorOn) {
    S32 top = textTop, bottom = textTop + fontHeight;
    // With a font as tall as the control or taller, the cursor line is limited to the box.
    if (fontHeight >= box.extent.y) {
      top = box.point.y;
      bottom = box.point.y + box.extent.y;
    }
    qglDrawLine(cursorX, top, cursorX, bottom, mProfile->mCursorColor);
  }
}
