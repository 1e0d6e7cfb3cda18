/*
 * Handles Tab and the page keys itself and leaves the other keys to the text edit. Completion
 * works on a UTF-8 byte buffer while the edit counts its cursor in UTF-16 units, so the cursor is
 * converted on the way in and again on the way out. The scroll control is looked up at the first
 * page key and remembered.
 */
#include "gui/controls/guiConsoleEditCtrl.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simSet.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/event.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(GuiConsoleEditCtrl);

namespace {
// Byte offset in UTF-8 text of a cursor counted in UTF-16 units, and back.
U32 unitsToBytes(const std::string& s, S32 units) {
  U32 i = 0;
  while (units > 0 && i < s.size()) {
    const U8 lead = U8(s[i]);
    U32 len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    units -= lead >= 0xF0 ? 2 : 1;
    i += len;
  }
  return i > s.size() ? U32(s.size()) : i;
}
S32 bytesToUnits(const char* s, U32 bytes) {
  S32 units = 0;
  for (U32 i = 0; i < bytes && s[i];) {
    const U8 lead = U8(s[i]);
    U32 len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    units += lead >= 0xF0 ? 2 : 1;
    i += len;
  }
  return units;
}
}  // namespace

GuiConsoleEditCtrl::GuiConsoleEditCtrl() { mSinkAllKeyEvents = true; }

void GuiConsoleEditCtrl::initPersistFields() {
  Parent::initPersistFields();
  addGroup("GuiConsoleEditCtrl");
  addField("useSiblingScroller", TypeBool, Offset(mUseSiblingScroller, GuiConsoleEditCtrl));
  endGroup("GuiConsoleEditCtrl");
}

GuiScrollCtrl* GuiConsoleEditCtrl::getSiblingScroller() const {
  // onKeyDown() stores nothing but scroll controls here, which makes the downcast valid.
  return static_cast<GuiScrollCtrl*>(mSiblingScroller.getObject());
}

bool GuiConsoleEditCtrl::onKeyDown(const GuiEvent& event) {
  setUpdate();
  if (event.keyCode == KEY_TAB) {
    // The completion works on at most 1023 bytes, cut where a character
    // begins.
    std::string text = getTextUTF8();
    if (text.size() > 1023) {
      // If a two-byte character fills bytes 1022 and 1023, the cut moves back to 1022 and drops it
      // whole.
      size_t cut = 1023;
      while (cut > 0 && (U8(text[cut]) & 0xC0) == 0x80) cut--;
      text.resize(cut);
    }
    char buf[1024];
    std::memcpy(buf, text.c_str(), text.size() + 1);
    // A cursor beyond the cut lands at the end of the shortened text.
    U32 cursor = unitsToBytes(text, getCursorPos());
    cursor = Con::tabComplete(buf, cursor, 1024, (event.modifier & SI_SHIFT) != 0);
    buf[1023] = 0;
    setText(buf);
    // The position belongs to the completed text, so that is set first.
    setCursorPos(bytesToUnits(buf, cursor));
    return true;
  }
  if ((event.keyCode == KEY_PAGE_UP || event.keyCode == KEY_PAGE_DOWN) && mUseSiblingScroller) {
    if (GuiScrollCtrl* known = getSiblingScroller()) return known->onKeyDown(event);
    if (SimSet* parent = getParent()) {
      for (SimSetIterator it(parent); *it; ++it) {
        if (GuiScrollCtrl* found = dynamic_cast<GuiScrollCtrl*>(*it)) {
          mSiblingScroller = found;
          return found->onKeyDown(event);
        }
      }
    }
    // No scroll control was found: the search is not repeated, and page keys go to the text edit
    // from now on.
    mUseSiblingScroller = false;
  }
  return Parent::onKeyDown(event);
}
