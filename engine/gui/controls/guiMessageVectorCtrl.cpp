/*
 * Shows the lines of an attached MessageVector as wrapped, coloured text with clickable links.
 * Vector callbacks add or drop one Layout for each message: findMatches marks the links, wrap cuts
 * the text into lines, and buildElements splits those lines into plain and link pieces. mLayout
 * and mFirstLine run in parallel, and the numbers in mFirstLine count from mLineBase, so drawing
 * and hit testing can find a message by binary search. Attaching needs an awake control, and going
 * to sleep detaches.
 */
#include "gui/controls/guiMessageVectorCtrl.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "core/unicode.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiFieldClamps.h"
#include "gui/core/guiLimits.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiMessageVectorCtrl);

namespace {
// One character of UTF-8 text at p: its code unit for the font (0 when the
// font cannot hold it) and its byte count, never 0.
UTF16 charAt(const char* p, U32& len) {
  U32 used = 0;
  const UTF32 c = oneUTF8toUTF32(reinterpret_cast<const UTF8*>(p), &used);
  // A count of at least 1 keeps the loop in wrap moving when the decoder consumes nothing.
  len = used ? used : 1;
  return c > 0xFFFF ? UTF16(0) : UTF16(c);
}

// The width steps of one character, as the precise string width counts
// them: the advance, and the overhang added when it is the last character.
void charWidth(GFont* font, UTF16 c, S32& advance, S32& overhang) {
  // A character the font cannot show has no width. For a glyph 9 wide with an increment of 7, the
  // advance is 7 and the overhang 2; a glyph narrower than its increment has overhang 0.
  advance = overhang = 0;
  if (c && (font->getRemap(c) != -1 || font->isValidChar(c))) {
    const CharInfo& info = font->getCharInfo(c);
    advance = info.xIncrement;
    overhang = std::max(0, S32(info.width) - info.xIncrement);
  } else if (c == '\t') {
    // A tab the font has no glyph for counts as three spaces.
    advance = 3 * font->getCharInfo(' ').xIncrement;
  }
}

// The colour that drawing the bytes would leave, without drawing them.
void applyColorCodes(const char* text, S32 start, S32 end, const ColorI* table, U32 maxIndex, const ColorI& anchor,
                     ColorI& running, ColorI& saved) {
  // Both ends are inclusive, so an empty range with end = start - 1 does nothing. Bytes of
  // multi-byte UTF-8 characters are 128 or more and cannot be mistaken for a code.
  for (S32 i = start; i <= end; i++) {
    const U8 ch = U8(text[i]);
    S32 index = -1;
    // The codes step around tab (9), newline (10) and carriage return (13): 1 to 7 give colours 0
    // to 6, 11 and 12 give 7 and 8, and 14 gives 9.
    if (ch >= 1 && ch <= 7) index = ch - 1;
    else if (ch == 11 || ch == 12) index = ch - 4;
    else if (ch == 14) index = 9;
    if (index >= 0) {
      // An index above the allowed maximum leaves the current colour as it was.
      if (U32(index) <= maxIndex) running = table[index];
    } else if (ch == 15) {
      running = anchor;
    } else if (ch == 16) {
      saved = running;
    } else if (ch == 17) {
      running = saved;
    }
  }
}

}  // namespace

GuiMessageVectorCtrl::GuiMessageVectorCtrl() {
  for (StringTableEntry& m : mAllowedMatches) m = StringTable->insert("");
}

GuiMessageVectorCtrl::~GuiMessageVectorCtrl() {
  // The vector knows this view by its address, so the key must equal the one given in attach.
  // After a detach mVector is null and nothing is left to undo.
  if (mVector) mVector->unregisterSpectator(uintptr_t(this));
}

void GuiMessageVectorCtrl::initPersistFields() {
  Parent::initPersistFields();
  // Kept to a range that line heights and their sums can hold.
  addProtectedField("lineSpacing", TypeS32, Offset(mLineSpacing, GuiMessageVectorCtrl),
                    &guiSetClampedS32<GuiMessageVectorCtrl, &GuiMessageVectorCtrl::mLineSpacing, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  addProtectedField("lineContinuedIndex", TypeS32, Offset(mLineContinuedIndex, GuiMessageVectorCtrl),
                    guiSpacingField<GuiMessageVectorCtrl, &GuiMessageVectorCtrl::mLineContinuedIndex>,
                    &defaultProtectedGetFn);
  addField("allowedMatches", TypeString, Offset(mAllowedMatches, GuiMessageVectorCtrl), MaxAllowedMatches);
  addField("matchColor", TypeColorI, Offset(mMatchColor, GuiMessageVectorCtrl));
  addField("maxColorIndex", TypeS32, Offset(mMaxColorIndex, GuiMessageVectorCtrl));
}

S32 GuiMessageVectorCtrl::getLineHeight() const {
  GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
  const S32 h = (font ? S32(font->getHeight()) : 0) + mLineSpacing;
  // The spacing may be negative: font height 12 with spacing -20 would give -8. The floor of 1
  // matters because onRender and hitTest divide by this value.
  return h < 1 ? 1 : h;
}

// ---- attachment

void GuiMessageVectorCtrl::spectatorCallback(uintptr_t key, MessageVector::SpectatorMessage message, U32 index) {
  // The key is the view's own address, as registered in attach.
  auto* view = reinterpret_cast<GuiMessageVectorCtrl*>(key);
  switch (message) {
    case MessageVector::LineAdded: view->messageInserted(index); break;
    case MessageVector::LineRemoved: view->messageDeleted(index); break;
    case MessageVector::VectorRemoved: view->vectorGone(); break;
  }
}

bool GuiMessageVectorCtrl::attach(MessageVector* vector) {
  // An awake control has passed the font check in onWake, and wrapping needs that font.
  if (!vector || !isAwake()) return false;
  if (mVector) {
    Con::warnf("GuiMessageVectorCtrl::attach: overriding attachment");
    detach();
  }
  // Set before registering, because messageInserted ignores lines while mVector is null and
  // callbacks made during the registration would be lost.
  mVector = vector;
  vector->registerSpectator(&spectatorCallback, uintptr_t(this));
  return true;
}

void GuiMessageVectorCtrl::detach() {
  if (!mVector) {
    Con::warnf("GuiMessageVectorCtrl::detach: not attached!");
    return;
  }
  MessageVector* vector = mVector;
  vector->unregisterSpectator(uintptr_t(this));
  mVector = nullptr;
  // Anything the unregistration did not take back goes now.
  mLayout.clear();
  mFirstLine.clear();
  mLineBase = 0;
  mTotalLines = 0;
}

bool GuiMessageVectorCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // Line heights, wrapping and drawing all measure with the font, so the control refuses to wake
  // without one.
  if (!mProfile || mProfile->mFont.isNull()) {
    Con::errorf("GuiMessageVectorCtrl::onWake: the profile has no font");
    return false;
  }
  resizeToLines();
  return true;
}

void GuiMessageVectorCtrl::onSleep() {
  // The attachment does not survive sleep; the owner must call attach again after the next wake.
  if (mVector) detach();
  Parent::onSleep();
}

// A view deleted while attached must not stay registered with the vector.
void GuiMessageVectorCtrl::onRemove() {
  if (mVector) detach();
  Parent::onRemove();
}

void GuiMessageVectorCtrl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  Parent::onParentResized(oldParentExtent, newParentExtent);
  // Line breaks depend on the control's width. detach throws away the old layout, and the
  // LineAdded callbacks after attach build it again at the new width. The local copy is needed
  // because detach clears mVector.
  if (MessageVector* vector = mVector) {
    detach();
    attach(vector);
  }
}

// ---- layout

void GuiMessageVectorCtrl::renumberFrom(U32 index) {
  U64 line = mLineBase;
  // Numbering goes on from the end of the message before. With a base of 0 and messages of 2, 1
  // and 3 lines, the first lines are 0, 2 and 3 and the total is 6.
  if (index > 0 && index - 1 < mLayout.size()) line = mFirstLine[index - 1] + mLayout[index - 1].lines.size();
  for (U32 i = index; i < mLayout.size(); i++) {
    mFirstLine[i] = line;
    line += mLayout[i].lines.size();
  }
  mTotalLines = U32(line - mLineBase);
}

// The total from the last message, when no number before it moved.
void GuiMessageVectorCtrl::countFromEnd() {
  // Without messages there is no last entry to read, and the base can go back to 0.
  if (mLayout.empty()) {
    mLineBase = 0;
    mTotalLines = 0;
    return;
  }
  mTotalLines = U32(mFirstLine.back() + mLayout.back().lines.size() - mLineBase);
}

void GuiMessageVectorCtrl::resizeToLines() {
  // An empty view keeps the height of one line. The product is taken in 64 bits and capped, so a
  // very long history cannot overflow the extent.
  const S64 h = S64(getLineHeight()) * std::max<S64>(mTotalLines, 1);
  resize(getPosition(), Point2I(getExtent().x, S32(std::min<S64>(h, 0x7FFFFFFF))));
}

void GuiMessageVectorCtrl::messageInserted(U32 index) {
  // An index equal to the layout count is an append; a larger one would leave a gap between the
  // layouts and the vector's lines.
  if (!mVector || index > mLayout.size() || index >= mVector->getNumLines()) return;
  GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
  bool atBottom = false;
  if (scroll) {
    const S32 bottom = getPosition().y + getExtent().y;
    // Measured before the layout grows, since resizeToLines moves the bottom edge. With content
    // position 0 and extent 200, a control at y -300 with height 500 ends at 200, so the view
    // counts as being at the bottom.
    atBottom = scroll->getContentPos().y + scroll->getContentExtent().y >= bottom;
  }
  const char* text = mVector->getLine(index).text.c_str();
  Layout layout;
  // buildElements reads both the matches and the lines, so it has to come last of the three steps.
  findMatches(text, layout);
  wrap(text, layout);
  buildElements(layout);
  mLayout.insert(mLayout.begin() + index, std::move(layout));
  // A placeholder that keeps the two arrays the same length; renumberFrom writes the real number.
  mFirstLine.insert(mFirstLine.begin() + index, 0);
  renumberFrom(index);
  resizeToLines();
  // A reader who has scrolled up is left in place. atBottom is true only when scroll was found, so
  // the pointer is valid here.
  if (atBottom) scroll->scrollTo(0, 0x7FFFFFFF);
}

void GuiMessageVectorCtrl::messageDeleted(U32 index) {
  if (index >= mLayout.size()) return;
  mLayout.erase(mLayout.begin() + index);
  mFirstLine.erase(mFirstLine.begin() + index);
  // Dropping the first or the last message moves no other number.
  if (index == 0 && !mFirstLine.empty()) mLineBase = mFirstLine.front();
  // After the erase, an index equal to the size means the last message went. A removal in the
  // middle shifts the later numbers and needs the full renumbering.
  if (index == 0 || index == mLayout.size()) countFromEnd();
  else renumberFrom(index);
  resizeToLines();
}

void GuiMessageVectorCtrl::vectorGone() {
  // The vector itself is going away, so the view only forgets it and does not unregister.
  mVector = nullptr;
  mLayout.clear();
  mFirstLine.clear();
  mLineBase = 0;
  mTotalLines = 0;
  resizeToLines();
}

void GuiMessageVectorCtrl::wrap(const char* text, Layout& layout) {
  GFont* font = mProfile ? mProfile->mFont.getPointer() : nullptr;
  const S32 len = S32(std::strlen(text));
  std::vector<Range> paragraphs;
  S32 from = 0;
  for (S32 i = 0; i <= len; i++) {
    if (i == len || text[i] == '\n') {
      // Ranges include both ends and leave out the newline. An empty paragraph becomes a range
      // whose end is one less than its start, so "ab\n" gives 0 to 1 and 3 to 2.
      paragraphs.push_back({from, i - 1});
      from = i + 1;
    }
  }
  if (len == 0) paragraphs.assign(1, {0, -1});
  const S32 width = getExtent().x;
  for (Range r : paragraphs) {
    for (;;) {
      // Only the first line of the whole message has the full width. Later lines are indented when
      // drawn, including those that start a new paragraph, so they must be narrower by the same
      // amount.
      const S32 limit = layout.lines.empty() ? width : width - mLineContinuedIndex;
      if (!font || r.start >= r.end) {
        layout.lines.push_back(r);
        break;
      }
      // Widths are summed character by character, so a long paragraph is
      // measured once, not prefix by prefix.
      S32 sum = 0, lastFit = -1, firstEnd = -1;
      bool over = false;
      for (S32 p = r.start; p <= r.end;) {
        U32 n;
        const UTF16 c = charAt(text + p, n);
        S32 adv, hang;
        charWidth(font, c, adv, hang);
        // Held to the paragraph's last byte, so a cut-off UTF-8 sequence cannot carry the line
        // past it.
        const S32 end = std::min(r.end, p + S32(n) - 1);
        if (firstEnd < 0) firstEnd = end;
        // The overhang counts only for the character being tested, as the possible last one on the
        // line; the running sum takes just the advance.
        if (sum + adv + hang > limit) {
          over = true;
          break;
        }
        sum += adv;
        lastFit = end;
        p = end + 1;
      }
      if (!over) {
        layout.lines.push_back(r);
        break;
      }
      // When not even one character fits, as with an indent wider than the control, the first is
      // taken anyway. Otherwise the range would not shrink and the loop would not end.
      if (lastFit < r.start) lastFit = firstEnd;  // every line keeps a character
      S32 brk = lastFit;
      // Goes back to the last space or tab, which stays on the upper line. With "ab cdef", 10
      // pixels a character, a limit of 50 and no indent, the fit ends at byte 4, the break falls
      // on byte 2, and the lines are 0 to 2 and 3 to 6. A word with no gap before it is cut at the
      // last fit.
      for (S32 s = lastFit; s >= r.start; s--) {
        if (text[s] == ' ' || text[s] == '\t') {
          brk = s;
          break;
        }
      }
      if (brk >= r.end) {
        layout.lines.push_back(r);
        break;
      }
      layout.lines.push_back({r.start, brk});
      r.start = brk + 1;
    }
  }
}

void GuiMessageVectorCtrl::findMatches(const char* text, Layout& layout) {
  std::string lower(text);
  // Changing only A to Z keeps every byte in place, so positions found in the copy also hold for
  // the original text.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  std::string patterns[MaxAllowedMatches];
  for (U32 k = 0; k < MaxAllowedMatches; k++) {
    const char* entry = mAllowedMatches[k];
    if (entry && *entry) patterns[k] = std::string(entry, strnlen(entry, 499)) + "://";
  }
  size_t pos = 0;
  while (pos < lower.size()) {
    S32 best = -1;
    size_t bestPos = std::string::npos;
    for (U32 k = 0; k < MaxAllowedMatches; k++) {
      if (patterns[k].empty()) continue;
      const size_t at = lower.find(patterns[k], pos);
      // The earliest hit of any pattern wins, and at equal positions the lower entry. Matches are
      // therefore stored from left to right without overlap, which buildElements relies on.
      if (at != std::string::npos && (best < 0 || at < bestPos)) {
        best = S32(k);
        bestPos = at;
      }
    }
    if (best < 0) break;
    size_t end = bestPos;
    while (end < lower.size() && lower[end] != ' ' && lower[end] != '\t' && lower[end] != '\n') end++;
    layout.matches.push_back({best, S32(bestPos), S32(end) - 1});
    pos = end;
  }
}

void GuiMessageVectorCtrl::buildElements(Layout& layout) {
  layout.elements.clear();
  layout.elements.reserve(layout.lines.size());
  for (const Range& line : layout.lines) {
    std::vector<Element> out;
    // A match of -1 marks plain text; other values index layout.matches. The element holds the
    // part of the line not yet split.
    Element e{-1, line.start, line.end};
    for (;;) {
      bool split = false;
      if (e.start <= e.end) {
        for (size_t m = 0; m < layout.matches.size(); m++) {
          const Match& match = layout.matches[m];
          if (match.start > e.end || match.end < e.start) continue;
          if (match.start > e.start) out.push_back({-1, e.start, match.start - 1});
          // Clipped to the line, so a link wrapped over two lines gives a piece on each with the
          // same match index, and either piece can be clicked.
          out.push_back({S32(m), std::max(e.start, match.start), std::min(e.end, match.end)});
          if (match.end < e.end) {
            e = {-1, match.end + 1, e.end};
            split = true;
          } else {
            e.start = e.end + 1;  // used up
          }
          break;
        }
      }
      if (split) continue;
      // An empty line still gets one element, with start past end, which drawing and hit testing
      // skip.
      if (e.start <= e.end || out.empty()) out.push_back(e);
      break;
    }
    layout.elements.push_back(std::move(out));
  }
}

// ---- drawing

void GuiMessageVectorCtrl::onRender(Point2I offset, const RectI& updateRect) {
  Parent::onRender(offset, updateRect);
  if (!mVector || !mProfile) return;
  GFont* font = mProfile->mFont.getPointer();
  if (!font || mLayout.empty()) return;
  const S32 lineH = getLineHeight();
  const S32 fontH = S32(font->getHeight());
  // The top is raised by one font height so that a line starting above the area but reaching into
  // it is still drawn.
  const S32 visTop = updateRect.point.y - fontH, visBottom = updateRect.point.y + updateRect.extent.y;
  const ColorI* table = mProfile->mFontColors;
  const U32 maxIndex = U32(maxColor());

  // The first message with a line at or below the top of the update area.
  S64 firstVisible = (S64(visTop) - offset.y) / lineH;
  if (firstVisible < 0) firstVisible = 0;
  size_t msg = size_t(std::upper_bound(mFirstLine.begin(), mFirstLine.end(),
                                            mLineBase + U32(std::min<S64>(firstVisible, 0xFFFFFFFF))) -
                      mFirstLine.begin());
  if (msg > 0) msg--;

  ColorI saved = mProfile->mFontColor;
  for (; msg < mLayout.size() && msg < mVector->getNumLines(); msg++) {
    const Layout& layout = mLayout[msg];
    const char* text = mVector->getLine(U32(msg)).text.c_str();
    // Each message starts in the profile's colour, so a colour code does not run on into the next
    // message.
    ColorI running = mProfile->mFontColor;
    const S64 firstY = S64(offset.y) + S64(getFirstLine(U32(msg))) * lineH;
    // Messages go downwards in order, so nothing after this one can be visible.
    if (firstY > visBottom) break;
    for (size_t l = 0; l < layout.elements.size(); l++) {
      const S64 y = firstY + S64(l) * lineH;
      const bool visible = y >= visTop && y <= visBottom;
      if (!visible) {
        // Colour codes in lines above the area still colour the lines below.
        if (y < visTop)
          for (const Element& e : layout.elements[l])
            if (e.match < 0) applyColorCodes(text, e.start, e.end, table, maxIndex, mProfile->mFontColor, running, saved);
        continue;
      }
      S32 x = offset.x + (l == 0 ? 0 : mLineContinuedIndex);
      for (const Element& e : layout.elements[l]) {
        if (e.start > e.end) continue;
        const U32 n = U32(e.end - e.start + 1);
        const Point2I at(x, S32(y));
        qglSetTextAnchorColor(toColorF(mProfile->mFontColor));
        if (e.match < 0) {
          qglSetModulationColor(toColorF(running));
          x += S32(qglDrawTextNUTF8(font, at, reinterpret_cast<const UTF8*>(text + e.start), n, table, maxIndex));
          // Drawing may have met colour codes, so the colour it ended with is read back for the
          // next plain piece or line.
          qglGetModulationColorI(&running);
        } else {
          qglSetModulationColor(toColorF(mMatchColor));
          // Links are drawn without the colour table and running is not updated, so the text after
          // a link goes on in the colour from before it. applyColorCodes is likewise called for
          // plain pieces only.
          const S32 w = S32(qglDrawTextNUTF8(font, at, reinterpret_cast<const UTF8*>(text + e.start), n));
          const S32 uy = S32(y) + S32(font->getBaseline()) + 1;
          qglDrawLine(x, uy, x + w, uy, mMatchColor);
          x += w;
        }
      }
    }
  }
  // Back to white, so that later drawing is not tinted by the last text colour.
  qglSetModulationColor(ColorF(1, 1, 1, 1));
}

// ---- mouse

Point2I GuiMessageVectorCtrl::hitTest(Point2I local) {
  // The result is the message index in x and the match index in y. Plain text gives a real message
  // with match -1; a miss gives -1 for both.
  const Point2I none(-1, -1);
  if (local.x < 0 || local.y < 0 || local.x >= getExtent().x || local.y >= getExtent().y) return none;
  if (!mVector || mLayout.empty() || !mProfile) return none;
  GFont* font = mProfile->mFont.getPointer();
  if (!font) return none;
  const U32 line = U32(local.y / getLineHeight());
  size_t msg =
      size_t(std::upper_bound(mFirstLine.begin(), mFirstLine.end(), mLineBase + line) - mFirstLine.begin());
  if (msg == 0) return none;
  msg--;
  const Layout& layout = mLayout[msg];
  const U32 within = line - getFirstLine(U32(msg));
  // A point below the last line still lands on the last message in the search, and this test turns
  // it away.
  if (within >= layout.elements.size() || msg >= mVector->getNumLines()) return none;
  const char* text = mVector->getLine(U32(msg)).text.c_str();
  S32 x = within == 0 ? 0 : mLineContinuedIndex;
  if (local.x < x) return none;
  for (const Element& e : layout.elements[within]) {
    if (e.start > e.end) continue;
    // x is the right edge of the pieces so far, and the first edge beyond the point decides. With
    // pieces 40 and 30 wide, a point at 55 passes 40 and is caught by 70, the second piece.
    x += S32(font->getStrNWidthUTF8(reinterpret_cast<const UTF8*>(text + e.start), U32(e.end - e.start + 1)));
    if (x > local.x) return Point2I(S32(msg), e.match);
  }
  return none;
}

void GuiMessageVectorCtrl::onMouseDown(const GuiEvent& event) {
  mouseUnlock();
  mMouseDown = true;
  const Point2I hit = hitTest(globalToLocalCoord(event.mousePoint));
  // Only what was pressed is remembered here; the click is decided on release.
  mMouseMessage = hit.x;
  mMouseMatch = hit.y;
}

void GuiMessageVectorCtrl::onMouseUp(const GuiEvent& event) {
  mouseUnlock();
  const bool wasDown = mMouseDown;
  const S32 message = mMouseMessage, match = mMouseMatch;
  // Cleared before the callback, which may delete this control.
  mMouseDown = false;
  mMouseMessage = mMouseMatch = -1;
  if (!wasDown || match < 0) return;
  const Point2I hit = hitTest(globalToLocalCoord(event.mousePoint));
  // A click counts only when press and release hit the same link of the same message. The fresh
  // hit also shows that the message index is within mLayout now.
  if (hit.x != message || hit.y != match || !mVector) return;
  const Layout& layout = mLayout[size_t(message)];
  if (size_t(match) >= layout.matches.size()) return;
  const Match& m = layout.matches[size_t(match)];
  // Taken from the original text, so capitals are kept. It is a copy, and so stays valid if the
  // script changes the vector during the callback.
  const std::string word = mVector->getLine(U32(message)).text.substr(size_t(m.start), size_t(m.end - m.start + 1));
  Con::executef(this, 2, "urlClickCallback", word.c_str());
}
