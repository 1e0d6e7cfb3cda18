/*
 * Turns a script file into rows of text that the debugger scripts can mark, scroll and search.
 * openFile fills mLines, and the mouse, search and drawing code all work from that array, so byte
 * offsets refer to its stored text, not to the file's bytes. Line numbers passed in by scripts
 * start at 1, grid rows at 0. A dragged block, a search hit and a double-clicked variable share
 * mBlockStart and mBlockEnd, so each replaces the last.
 */
#include "gui/controls/dbgFileView.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/stringStack.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "console/scriptPath.h"
#include "core/stringTable.h"
#include "core/wholeFile.h"
#include "platform/platformFile.h"
#include "gui/core/guiCanvas.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(DbgFileView);

namespace {
// The colon keeps a qualified name such as $a::b in one piece. The cast matters because isalnum is
// undefined for negative char values, which UTF-8 bytes can be.
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }

void setColor(const ColorI& c) {
  qglSetModulationColor(ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
}

// Calls the debugger scripts' cursor hook when they define it.
void cursorWatch(const char* variable) {
  if (Con::isFunction("DbgSetCursorWatch")) Con::executefGlobal(2, "DbgSetCursorWatch", variable);
}
}  // namespace

DbgFileView::DbgFileView() {
  mSize.set(1, 0);
}

DbgFileView::~DbgFileView() = default;

void DbgFileView::clearLines() { mLines.clear(); }

// Tabs become three spaces and carriage returns are dropped, so "a", tab, "b" is stored as five
// bytes and later offsets count the expanded text.
void DbgFileView::addLine(const char* text, U32 length) {
  FileLine line;
  line.text.reserve(length);
  for (U32 i = 0; i < length; i++) {
    if (text[i] == '\t') line.text += "   ";
    else if (text[i] != '\r') line.text += text[i];
  }
  mLines.push_back(std::move(line));
}

bool DbgFileView::openFile(const char* fileName) {
  if (!fileName || !fileName[0]) return false;
  StringTableEntry name = StringTable->insert(fileName);
  // Both names come from the string table, so comparing pointers is enough. A file that is already
  // open is not read again and keeps its breakpoint marks.
  if (name == mOpenFileName) return true;
  // The size comes from the open stream: a file written since the folder
  // was scanned has no size recorded until it is opened.
  // As for script file reads, a per-user copy takes the place of the
  // shipped file.
  char expanded[1024];
  const char* path = fileName;
  if (Con::expandScriptPath(expanded, sizeof(expanded), fileName) && expanded[0]) path = expanded;
  StringTableEntry prefs = getPrefsPath(path);
  if (ResourceManager && prefs && ResourceManager->find(prefs)) path = prefs;
  Stream* stream = ResourceManager ? ResourceManager->openStream(path) : nullptr;
  if (!stream || stream->getStreamSize() == 0) {
    if (stream) ResourceManager->closeStream(stream);
    Con::printf("DbgFileView: unable to open file %s.", fileName);
    return false;
  }
  WholeFile::Text whole;
  // Whatever arrived is shown.
  const bool refused = WholeFile::read(*stream, whole, "DbgFileView::open", path) == WholeFile::Result::TooLarge;
  ResourceManager->closeStream(stream);
  if (refused) return false;
  std::string text(whole.c_str(), whole.size);
  // Frees the read buffer before the lines are built, so the file's text is not held in one more
  // copy than needed.
  whole = WholeFile::Text();

  // Every failure returns above this point, so a failed open leaves the previous file on display.
  mOpenFileName = name;
  clearLines();
  setSize(Point2I(1, 0));
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    addLine(text.data() + start, U32(nl - start));
  // A last line without a newline still gets a row, while a final newline adds no empty one:
  // "a\n\nb\n" gives the three rows "a", "" and "b".
  if (start < text.size()) addLine(text.data() + start, U32(text.size() - start));
  recalcCellSize();
  setSize(Point2I(1, S32(mLines.size())));
  return true;
}

// The single column is as wide as the widest line plus the space left of the text. Without a font
// nothing can be measured and the old cell size stays; onWake measures again.
void DbgFileView::recalcCellSize() {
  if (mFont.isNull()) return;
  S32 width = 1;
  for (const FileLine& line : mLines)
    width = std::max(width, S32(mFont->getStrNWidthUTF8(line.text.c_str(), U32(line.text.size()))) + textOffset);
  mCellSize.set(width, S32(mFont->getHeight()) + 2);
  setSize(mSize);
}

bool DbgFileView::onWake() {
  if (!Parent::onWake()) return false;
  mMouseOverVariable.clear();
  mSelecting = false;
  recalcCellSize();
  setSize(Point2I(1, S32(mLines.size())));
  return true;
}

void DbgFileView::clearBreakPositions() {
  for (FileLine& line : mLines) line.breakable = line.breakpoint = false;
}

void DbgFileView::setBreakPosition(S32 line) {
  if (line >= 1 && line <= S32(mLines.size())) mLines[line - 1].breakable = true;
}

void DbgFileView::setBreakPointStatus(S32 line, bool set) {
  if (line >= 1 && line <= S32(mLines.size())) mLines[line - 1].breakpoint = set;
}

void DbgFileView::scrollToLine(S32 line) {
  GuiControl* parent = getParent();
  if (!parent) return;
  // The debugger may send any number: scroll as if to the nearest line, in
  // wide arithmetic.
  const long long count = static_cast<long long>(mLines.size());
  const long long at = std::max(1LL, std::min<long long>(line, std::max(count, 1LL)));
  const long long h = cellH();
  const long long rowTop = getPosition().y + h * (at - 1);
  const long long parentH = parent->getHeight();
  // Scrolls only when the row starts above the parent's top edge or too low to fit wholly inside
  // it, so stepping through visible lines does not move the text.
  if (rowTop < 0 || rowTop >= parentH - h) {
    long long newY = h * (5 - at);
    newY = std::max(newY, parentH - getHeight());
    newY = std::min(newY, 0LL);
    resize(Point2I(getPosition().x, S32(newY)), getExtent());
  }
  // Unlike the scrolling, the selection uses the number as given, so a line outside the file
  // clears it.
  if (line >= 1 && line <= count) selectCell(0, line - 1);
  else selectCell(-1, -1);
}

// With selected set, the line becomes the execution point in the file now open, so that file must
// be opened first. A negative line removes the point without scrolling. Without selected, the view
// only scrolls and selects.
void DbgFileView::setCurrentLine(S32 line, bool selected) {
  if (selected) {
    mPCFileName = mOpenFileName;
    mPCLine = line;
    mBlockStart = mBlockEnd = -1;
    if (line < 0) return;
  }
  scrollToLine(line);
}

const char* DbgFileView::getCurrentLine() {
  // The 16 extra bytes hold the tab, up to 11 characters of a 32-bit number and the terminator.
  char* buf = Con::getReturnBuffer(std::strlen(mPCFileName ? mPCFileName : "") + 16);
  std::snprintf(buf, std::strlen(mPCFileName ? mPCFileName : "") + 16, "%s\t%d", mPCFileName ? mPCFileName : "",
                mPCLine);
  return buf;
}

// Measures longer and longer prefixes until one reaches past x, which counts from the start of the
// text. With 8 pixel characters, x = 20 first falls inside the 3-byte prefix (24 pixels), giving
// index 2. Returns -1 when no measured prefix reaches past x; only the first 511 bytes are
// considered.
S32 DbgFileView::charIndexAt(const char* text, S32 x) {
  if (!text || !text[0] || mFont.isNull()) return -1;
  const U32 len = U32(std::min<size_t>(std::strlen(text), 511));
  const U32 last = len > 1 ? len - 1 : 1;
  for (U32 k = 1; k <= last; k++)
    if (x < S32(mFont->getStrNWidthUTF8(text, k))) return S32(k) - 1;
  return -1;
}

bool DbgFileView::findMouseOverVariable() {
  GuiCanvas* root = getRoot();
  if (root) {
    const Point2I p = globalToLocalCoord(root->getCursorPos());
    // Division rounds toward zero, so without the sign test a point just above the view would
    // count as row 0.
    const S32 row = p.y < 0 ? -1 : p.y / cellH();
    if (p.x >= 0 && row >= 0 && row < S32(mLines.size())) {
      const std::string& text = mLines[row].text;
      const S32 c = charIndexAt(text.c_str(), p.x - textOffset);
      if (c >= 0) {
        // Walks left to the $ or %, then right to the end of the name. In "  $abc = 1" with the
        // pointer on index 4, i stops at 2 and end at 6, giving "$abc". The left walk can run off
        // the start, hence the check on i before text[i] is read.
        S32 i = c;
        while (i >= 0 && isIdentChar(text[i])) i--;
        if (i >= 0 && (text[i] == '$' || text[i] == '%')) {
          size_t end = size_t(i) + 1;
          while (end < text.size() && isIdentChar(text[end])) end++;
          // Names past the debugger's limit are not reported.
          if (end - size_t(i) <= maxNameLength) {
            mVarStart = i;
            mVarEnd = S32(end);
            mMouseOverVariable.assign(text, size_t(i), end - size_t(i));
            return true;
          }
        }
      }
    }
  }
  mMouseOverVariable.clear();
  return false;
}

void DbgFileView::onPreRender() {
  setUpdate();
  const std::string previous = mMouseOverVariable;
  // Without a variable or an execution line the hook gets an empty name on every call; a variable
  // is passed on only when its name differs, ignoring case, from the previous one.
  if (!findMouseOverVariable() || mPCLine < 0) cursorWatch("");
  else if (strcasecmp(previous.c_str(), mMouseOverVariable.c_str()) != 0) {
    // The hook gets a local copy, because the member string would go away with the view.
    const std::string variable = mMouseOverVariable;
    cursorWatch(variable.c_str());
  }
  // The hook may have deleted the view: nothing here touches it afterwards.
}

void DbgFileView::onMouseDown(const GuiEvent& event) {
  if (!mActive) {
    Parent::onMouseDown(event);
    return;
  }
  const Point2I p = globalToLocalCoord(event.mousePoint);
  const S32 row = p.y < 0 ? -1 : p.y / cellH();
  if (p.x < 0 || row < 0 || row >= S32(mLines.size())) {
    Parent::onMouseDown(event);
    return;
  }
  // A click in the margin only asks the scripts to set or remove a breakpoint, and only on a
  // breakable line. The mark changes when they call back through setBreakPointStatus.
  if (p.x <= marginWidth) {
    const FileLine& line = mLines[row];
    if (line.breakable) {
      char number[16];
      std::snprintf(number, sizeof(number), "%d", row + 1);
      Con::executef(this, 2, line.breakpoint ? "onRemoveBreakPoint" : "onSetBreakPoint", number);
    }
    return;
  }
  // Read before the base class handles the click and can move the selection: a double click sets a
  // watch only on a row that was already selected.
  const S32 before = mSelectedCell.y;
  SimObjectPtr<DbgFileView> self(this);
  Parent::onMouseDown(event);
  if (!self) return;
  mBlockStart = mBlockEnd = -1;
  if (before == row && event.mouseClickCount > 1 && !mMouseOverVariable.empty()) {
    // Copied first, since the callback may change these members or delete the view. The variable
    // is highlighted only after the view is known to have survived.
    const std::string variable = mMouseOverVariable;
    const S32 start = mVarStart, end = mVarEnd;
    Con::executef(this, 2, "onSetWatch", variable.c_str());
    if (!self) return;
    mBlockStart = start;
    mBlockEnd = end;
    return;
  }
  // The selection callback may have replaced the lines.
  const FileLine* line = getLine(row);
  if (!line) return;
  const S32 c = charIndexAt(line->text.c_str(), p.x - textOffset);
  if (c < 0) return;
  mouseLock();
  setFirstResponder();
  mSelectAnchor = c;
  mSelecting = true;
}

// The block stays on the selected row, its end is exclusive and the anchor character is always
// included: from anchor 5, dragging to 2 gives 2 to 6, and dragging to 8 gives 5 to 9.
void DbgFileView::onMouseDragged(const GuiEvent& event) {
  if (!mSelecting) return;
  const FileLine* line = getLine(mSelectedCell.y);
  if (!line) return;
  const Point2I p = globalToLocalCoord(event.mousePoint);
  const S32 c = charIndexAt(line->text.c_str(), p.x - textOffset);
  if (c < 0) {
    mBlockStart = mSelectAnchor;
    mBlockEnd = S32(line->text.size()) + 1;
  } else if (c < mSelectAnchor) {
    mBlockStart = c;
    mBlockEnd = mSelectAnchor + 1;
  } else {
    mBlockStart = mSelectAnchor;
    mBlockEnd = c + 1;
  }
}

void DbgFileView::onMouseUp(const GuiEvent&) {
  mouseUnlock();
  mSelecting = false;
}

// Repeating the same text, ignoring case, continues after the last hit; a different text starts at
// the top. The search does not wrap, but a miss resets mFindLine, so the next call starts over.
bool DbgFileView::findString(const char* text) {
  if (!text || !text[0]) return false;
  S32 start = 0;
  if (mFindLine < 0 || strcasecmp(text, mFindText.c_str()) != 0) {
    mFindLine = -1;
  } else {
    start = mFindLine;
  }
  // Keep at most maxNameLength bytes, not splitting a UTF-8 character.
  size_t keep = std::min(std::strlen(text), size_t(maxNameLength));
  while (keep > 0 && keep < std::strlen(text) && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) keep--;
  mFindText.assign(text, keep);

  const size_t n = std::strlen(text);
  for (S32 row = start; row < S32(mLines.size()); row++) {
    const std::string& line = mLines[row].text;
    // Starts one byte past the last hit so that it is not found again: for "foo" in "foo foo", the
    // first hit is at 0 and the next search starts at 1 and finds 4.
    size_t pos = (row == mFindLine && mBlockStart >= 0) ? size_t(mBlockStart) + 1 : 0;
    pos = std::min(pos, line.size());
    for (; pos + n <= line.size(); pos++) {
      if (strncasecmp(line.c_str() + pos, text, n) != 0) continue;
      mFindLine = row;
      SimObjectPtr<DbgFileView> self(this);
      scrollToLine(row + 1);
      if (!self) return true;
      mBlockStart = S32(pos);
      mBlockEnd = S32(pos + n);
      return true;
    }
  }
  mBlockStart = mBlockEnd = mFindLine = -1;
  mSelectedCell.set(-1, -1);
  return false;
}

void DbgFileView::onRenderCell(Point2I offset, Point2I cell, bool selected, bool) {
  const FileLine* line = getLine(cell.y);
  if (!line || !mProfile || mFont.isNull()) return;
  GFont* font = mFont.getPointer();
  if (line->breakpoint) {
    setColor(mProfile->mFontColorHL);
    qglDrawText(font, Point2I(offset.x + breakMarkOffset, offset.y), "#");
  } else if (line->breakable) {
    setColor(mProfile->mFontColor);
    qglDrawText(font, Point2I(offset.x + breakMarkOffset, offset.y), "-");
  }
  // The arrow needs both the file and the line to match, so it disappears while another file is
  // open.
  if (mOpenFileName && mOpenFileName == mPCFileName && cell.y == mPCLine - 1) {
    setColor(mProfile->mFontColorHL);
    qglDrawText(font, Point2I(offset.x + pcMarkOffset, offset.y), "=>");
  }
  if (selected) {
    const S32 len = S32(line->text.size());
    // No block means the whole row is highlighted; otherwise only the block is. The fill is drawn
    // before the text, which would be covered by it.
    if (mBlockStart == -1) {
      qglDrawRectFill(RectI(offset.x + textOffset - 2, offset.y - 3, mCellSize.x + 4, mCellSize.y + 6),
                      mProfile->mFillColorHL);
    } else if (mBlockStart >= 0 && mBlockStart < mBlockEnd && mBlockEnd <= len + 1) {
      // A block may end one past the text (a drag beyond it).
      const S32 w0 = S32(font->getStrNWidthUTF8(line->text.c_str(), U32(mBlockStart)));
      const S32 w1 = S32(font->getStrNWidthUTF8(line->text.c_str(), U32(std::min(mBlockEnd, len))));
      qglDrawRectFill(RectI(offset.x + textOffset + w0, offset.y - 3, w1 - w0 + 2, mCellSize.y + 6),
                      mProfile->mFillColorHL);
    }
  }
  setColor(line->breakpoint ? mProfile->mFontColorHL : mProfile->mFontColor);
  qglDrawTextNUTF8(font, Point2I(offset.x + textOffset, offset.y), line->text.c_str(), U32(line->text.size()));
}
