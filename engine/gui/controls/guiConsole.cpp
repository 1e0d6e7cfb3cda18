/*
 * Keeps a one-row-per-line grid in step with the log and draws each row straight from it. Before a
 * frame, onPreRender() compares the log's counts with those of the last layout, measures the new
 * lines, resizes the grid and scrolls if the view was at the end. onRenderCell() then looks its
 * entry up by row. Log entries are touched only between getLockLog() and unlockLog(), and the font
 * is held only while awake.
 */
#include "gui/controls/guiConsole.h"

#include "console/console.h"
#include "console/consoleLog.h"
#include "gui/containers/guiScrollCtrl.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiConsole);

GuiConsole::GuiConsole() {
  mBounds.extent.set(64, 64);
  // Small on purpose: a measured line is at least 6 wide, so the first one replaces this size and
  // brings in the font height.
  mCellSize.set(1, 1);
  mSize.set(1, 0);
}

GuiConsole::~GuiConsole() { mConsoleFont.purge(); }

bool GuiConsole::onWake() {
  if (!Parent::onWake()) return false;
  // Without a profile (GuiDefaultProfile deleted) the log draws nothing.
  if (mProfile) mConsoleFont = mProfile->mFont;
  return true;
}

void GuiConsole::onSleep() {
  mConsoleFont.purge();
  Parent::onSleep();
}

void GuiConsole::onPreRender() {
  // Rows already laid out (the grid's row count: the extent before the first
  // pass says nothing) and lines added since: at the log's bound the count
  // stays while old lines give way to new ones, and only the new ones are
  // measured.
  const S32 rows = mSize.y;
  const U32 added = Con::getLogLinesAdded();
  ConsoleLogEntry* log = nullptr;
  U32 count = 0;
  // Only the count is wanted here; the entries are fetched again under a new lock before they are
  // read.
  Con::getLockLog(log, count);
  Con::unlockLog();
  if (rows == S32(count) && added == mLinesSeen) return;
  // Going from 1000 to 1012 added lines gives 12 to measure. A total lower than the one seen means
  // counting restarted, so all lines are measured.
  U32 fresh = added >= mLinesSeen ? added - mLinesSeen : count;
  if (rows >= 0 && U32(rows) < count && count - U32(rows) > fresh) fresh = count - U32(rows);
  // More lines may have been added than the log still keeps.
  if (fresh > count) fresh = count;
  mLinesSeen = added;

  // Judged before the resize below, which moves the grid's bottom edge away from the view.
  bool atBottom = false;
  if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent())) {
    const S32 childBottom = getPosition().y + getExtent().y;
    atBottom = childBottom <= scroll->getContentPos().y + scroll->getContentExtent().y;
  }

  GFont* font = mConsoleFont.getPointer();
  if (font && fresh > 0) {
    S32 widest = 0;
    Con::getLockLog(log, count);
    for (U32 i = count - fresh; i < count; i++) {
      const S32 w = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(log[i].mString)));
      if (w > widest) widest = w;
    }
    Con::unlockLog();
    // Three pixels on each side; onRenderCell() draws the text 3 in from the left.
    const S32 width = widest + 6;
    // The width only grows, so lines that have left the log need no new measuring.
    if (width > mCellSize.x) mCellSize.set(width, S32(font->getHeight()));
  }

  setSize(Point2I(1, S32(count)));
  resize(getPosition(), Point2I(mCellSize.x, spanOf(S32(count), cellH(), 0)));
  if (atBottom && count) scrollCellVisible(Point2I(0, S32(count) - 1));
}

void GuiConsole::onRenderCell(Point2I offset, Point2I cell, bool, bool) {
  GFont* font = mConsoleFont.getPointer();
  if (!font || !mProfile) return;
  ConsoleLogEntry* log = nullptr;
  U32 count = 0;
  Con::getLockLog(log, count);
  // The log may have changed since the rows were laid out.
  if (cell.y >= 0 && U32(cell.y) < count) {
    const ConsoleLogEntry& e = log[cell.y];
    ColorI c = mProfile->mFontColor;
    if (e.mLevel == ConsoleLogEntry::Warning) c = mProfile->mFontColorHL;
    else if (e.mLevel == ConsoleLogEntry::Error) c = mProfile->mFontColorNA;
    qglSetModulationColor(ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
    qglDrawText(font, Point2I(offset.x + 3, offset.y), reinterpret_cast<const UTF8*>(e.mString),
                mProfile->mFontColors);
  }
  Con::unlockLog();
}
