/*
 * Turns key events into edits and caret moves on the text buffer that the base class lays out and
 * draws. onKeyDown sorts keys by modifier, then sends characters to typeCharacter and the arrows,
 * Home and End to moveCursor; keys with no use here go to the parent. Edits happen at
 * mCursorPosition, an index into the buffer, after any selection has been deleted. Vertical moves
 * share an anchor x position, which horizontal moves and typed characters invalidate.
 */
#include "gui/controls/guiMLTextEditCtrl.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/core/guiTypes.h"
#include "platform/event.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiMLTextEditCtrl);

GuiMLTextEditCtrl::GuiMLTextEditCtrl() {
  mIsEditCtrl = true;
  mActive = true;
  mVertMoveAnchorValid = false;
  mEscapeCommand = StringTable->insert("");
}

void GuiMLTextEditCtrl::initPersistFields() {
  Parent::initPersistFields();
  addField("escapeCommand", TypeString, Offset(mEscapeCommand, GuiMLTextEditCtrl));
}

// A requested height of 120 under a parent 300 high becomes 300, while 450 stays 450; the width is
// taken as given.
void GuiMLTextEditCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  Point2I ext = newExtent;
  if (GuiControl* parent = getParent()) ext.y = std::max(ext.y, parent->getHeight());
  Parent::resize(newPosition, ext);
}

void GuiMLTextEditCtrl::onRender(Point2I offset, const RectI& updateRect) {
  Parent::onRender(offset, updateRect);
  if (!isFirstResponder()) return;
  Point2I top, bottom;
  ColorI color;
  getCaret(top, bottom, color);
  if (mProfile) color = mProfile->mCursorColor;
  qglDrawLine(offset.x + top.x, offset.y + top.y, offset.x + bottom.x, offset.y + bottom.y, color);
}

void GuiMLTextEditCtrl::insertUTF8(const char* text) {
  const StringBuffer units(text);
  insertAt(units.getPtr(), units.length(), mCursorPosition);
}

bool GuiMLTextEditCtrl::typeCharacter(const GuiEvent& event) {
  // A key with no character goes to the parent before the selection is touched, so it deletes
  // nothing.
  if (!event.ascii) return Parent::onKeyDown(event);
  deleteSelection();
  const UTF16 unit[2] = {event.ascii, 0};
  insertAt(unit, 1, mCursorPosition);
  mVertMoveAnchorValid = false;
  return true;
}

bool GuiMLTextEditCtrl::moveCursor(U8 keyCode) {
  mSelectionActive = false;
  SimObjectPtr<GuiMLTextEditCtrl> self(this);
  // The line lookups below need a current layout. The control may be gone after the reflow, so
  // self is tested before another member is read.
  if (mDirty) {
    reflow();
    if (!self) return true;
  }
  const U32 before = mCursorPosition;
  const U32 length = mTextBuffer.length();
  switch (keyCode) {
    case KEY_HOME:
    case KEY_END: {
      if (LayoutLine* line = cursorLine()) {
        // Home goes to the start of the line's first run when there is one, and otherwise to the
        // line's own start.
        if (keyCode == KEY_HOME) mCursorPosition = line->runs ? line->runs->textStart : line->textStart;
        else mCursorPosition = line->textStart + line->length;
        mCursorPosition = std::min(mCursorPosition, length);
      }
      mVertMoveAnchorValid = false;
      break;
    }
    case KEY_LEFT:
      if (mCursorPosition > 0) mCursorPosition--;
      mVertMoveAnchorValid = false;
      break;
    case KEY_RIGHT:
      if (mCursorPosition < length) mCursorPosition++;
      mVertMoveAnchorValid = false;
      break;
    case KEY_UP:
    case KEY_DOWN: {
      LayoutLine* line = cursorLine();
      if (!line) break;
      if (keyCode == KEY_UP && line == mLineList) break;
      if (keyCode == KEY_DOWN && !line->next) break;
      // The x position is recorded once and reused while it stays valid, so crossing a short line
      // does not by itself change the column aimed at next.
      if (!mVertMoveAnchorValid) {
        Point2I top, bottom;
        ColorI color;
        getCaret(top, bottom, color);
        mVertMoveAnchor = top.x;
        mVertMoveAnchorValid = true;
      }
      // Aims just outside the current line: with y 40 and height 16, Up probes 39 and Down probes
      // 57.
      const S32 y = keyCode == KEY_UP ? line->y - 1 : line->y + line->height + 1;
      const S32 p = S32(positionAtPoint(Point2I(mVertMoveAnchor, y)));
      if (!self) return true;
      if (setCursorPosition(p)) mVertMoveAnchorValid = false;
      break;
    }
    default:
      break;
  }
  if (mCursorPosition != before) setUpdate();
  scrollCursorIntoView();
  return true;
}

bool GuiMLTextEditCtrl::onKeyDown(const GuiEvent& event) {
  setUpdate();
  // Ctrl is tested before Shift, so a key held with both is handled as a Ctrl key.
  if (event.modifier & SI_CTRL) {
    switch (event.keyCode) {
      case KEY_C:
        if (mSelectionActive) {
          copySelection();
          // The selection end is inclusive: copying 3 to 7 puts the cursor at 8, or at the
          // buffer's end if that comes first.
          mCursorPosition = std::min(mSelectionEnd + 1, mTextBuffer.length());
        }
        return true;
      case KEY_X:
        if (mSelectionActive) {
          copySelection();
          deleteSelection();
        }
        return true;
      case KEY_V: {
        const char* clip = Platform::getClipboard();
        if (!clip || !*clip) return true;
        const std::string text(clip);  // the clipboard buffer may be reused
        deleteSelection();
        insertUTF8(text.c_str());
        return true;
      }
      default:
        return typeCharacter(event);
    }
  }
  if (event.modifier & SI_SHIFT) {
    if (event.keyCode == KEY_TAB) return Parent::onKeyDown(event);
    // Movement keys are ignored with Shift; other keys type.
    switch (event.keyCode) {
      case KEY_HOME:
      case KEY_END:
      case KEY_LEFT:
      case KEY_RIGHT:
      case KEY_UP:
      case KEY_DOWN:
        return true;
      default:
        return typeCharacter(event);
    }
  }
  switch (event.keyCode) {
    case KEY_BACKSPACE:
    case KEY_DELETE:
      if (mSelectionActive) {
        deleteSelection();
      } else if (event.keyCode == KEY_BACKSPACE) {
        if (mCursorPosition > 0) {
          // With the cursor at 5 this removes the unit at 4 and leaves the cursor at 4.
          const U32 at = mCursorPosition - 1;
          deleteRange(at, at + 1);
          mCursorPosition = at;
        }
      } else if (mCursorPosition < mTextBuffer.length()) {
        deleteRange(mCursorPosition, mCursorPosition + 1);
      }
      setUpdate();
      return true;
    case KEY_TAB:
    case KEY_RETURN: {
      deleteSelection();
      const UTF16 unit[2] = {UTF16(event.keyCode == KEY_TAB ? '\t' : '\n'), 0};
      insertAt(unit, 1, mCursorPosition);
      return true;
    }
    case KEY_ESCAPE:
      if (!mEscapeCommand || !mEscapeCommand[0]) return Parent::onKeyDown(event);
      // The script may delete this control, so no member is used after it.
      Con::evaluate(mEscapeCommand);
      return true;
    case KEY_END:
    case KEY_HOME:
    case KEY_LEFT:
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_DOWN:
      return moveCursor(event.keyCode);
    default:
      return typeCharacter(event);
  }
}
