/*
 * Turns marked-up text into positioned lines, text runs, bitmaps, links and line tags, then draws
 * them and answers mouse, cursor and scroll requests from that layout. Text changes only edit
 * mTextBuffer and set mDirty; the next onPreRender or hit test calls reflow, which rebuilds the
 * layout. Within a pass, layoutText splits the text, scanTag applies the tags, runs wait in a
 * pending list, fitRuns places them between the bitmaps, and finishLine stacks the lines. Layout
 * objects live in mViewStore and last until the next pass, while fonts and textures in
 * mResourceStore last until sleep. A pass ends in a script callback that may delete the control,
 * so callers hold a SimObjectPtr to themselves across it.
 */
#include "gui/controls/guiMLTextCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "core/unicode.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiLimits.h"
#include "gui/core/guiTypes.h"
#include "platform/event.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiMLTextCtrl);

namespace {
const UTF16 kEllipsis[] = {'.', '.', '.', 0};

// Lines of at least one pixel: a negative line spacing must still move the
// layout down, or a loop waiting to pass a bitmap never ends.
constexpr S32 kMinLineHeight = 1;

// Height of the blocker that bounds every line at the control width.
constexpr S32 kSentinelHeight = 0x7FFFFF;

// Folds only A to Z, for example 'A' (65) to 'a' (97). That is enough because the keywords it is
// compared with are plain ASCII.
UTF16 lowerAscii(UTF16 c) { return (c >= 'A' && c <= 'Z') ? UTF16(c + 32) : c; }

// "gamelink" at the start of a target, in any case.
bool startsWithGamelink(const UTF16* p, U32 n) {
  static const char kw[] = "gamelink";
  if (n < 8) return false;
  for (U32 i = 0; i < 8; i++)
    if (lowerAscii(p[i]) != UTF16(kw[i])) return false;
  return true;
}

// Joins a high and a low surrogate into one code point before encoding. For example D83D DE00
// becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, written as the four bytes F0 9F 98 80.
std::string toUTF8(const UTF16* p, U32 n) {
  std::string out;
  out.reserve(n);
  for (U32 i = 0; i < n; i++) {
    U32 c = p[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
      i++;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

U32 ellipsisWidth(GFont* font) { return font->getStrNWidthPrecise(kEllipsis, 3); }

// The font is reached through the run's style, so a run can be measured only while both the layout
// store and the font entries exist.
GFont* fontOf(const GuiMLTextCtrl::TextRun* r) { return r->style->font->font.getPointer(); }

ColorF toF(const ColorI& c) { return ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f); }

// intersect needs somewhere to put the overlap; only its yes or no answer is wanted here.
bool meets(const RectI& a, const RectI& b) {
  RectI out;
  return a.intersect(b, out);
}
}  // namespace

// ---------------------------------------------------------------------------
// Pass state

struct GuiMLTextCtrl::PassState {
  // The state of one layout pass, held on reflow's stack. The text pointer is borrowed from
  // mTextBuffer, so the buffer must not change while the pass runs.
  const UTF16* text = nullptr;
  U32 textLength = 0;
  S32 width = 0;
  // The style for new runs and the top of the <spush> stack, which is linked through next.
  TextStyle* style = nullptr;
  S32 leftMargin = 0, rightMargin = 0;
  S32 justify = 0;
  S32 divStyle = 0;
  S32 curY = 0;
  // The x at which clipped text must end; 0 means no clipping.
  S32 clipX = 0;
  // The pen: the x where the next run or bitmap may start.
  S32 curX = 0;
  U32 scanPos = 0;
  // Index of the first character not yet given to a finished line.
  U32 lineStart = 0;
  // Given to each run as it is emitted; null outside a link.
  LinkRegion* link = nullptr;
  U32* tabStops = nullptr;
  U32 tabStopCount = 0;
  U32 nextTab = 0;
  // Runs that are emitted but have no x yet. They must be flushed before anything that changes the
  // room they are to be placed in.
  TextRun* pending = nullptr;
  TextRun* pendingTail = nullptr;
  // Runs already placed on the line that finishLine will close next.
  TextRun* lineRuns = nullptr;
  TextRun* lineRunsTail = nullptr;
  // Bitmaps that still reach into the current line, ordered from left to right and ending in the
  // sentinel. The gap searches rely on that order.
  BitmapPlacement* blockers = nullptr;
  BitmapPlacement* sentinel = nullptr;
  LayoutLine* lastLine = nullptr;

  UTF16 at(U32 i) const { return i < textLength ? text[i] : 0; }
  bool onlySentinel() const { return blockers == sentinel; }
};

// ---------------------------------------------------------------------------
// Construction and fields

GuiMLTextCtrl::GuiMLTextCtrl() {
  mActive = true;
  mInitialText = StringTable->insert("");
  AudioProfile* denied = nullptr;
  if (Sim::findObject("InputDeniedSound", denied)) mDeniedSound = denied;
}

// The fonts and textures were built in raw store memory, so their destructors run only through
// freeResources.
GuiMLTextCtrl::~GuiMLTextCtrl() { freeResources(); }

void GuiMLTextCtrl::initPersistFields() {
  Parent::initPersistFields();
  // Kept to a range that line heights and their sums can hold.
  addProtectedField("lineSpacing", TypeS32, Offset(mLineSpacing, GuiMLTextCtrl),
                    &guiSetClampedS32<GuiMLTextCtrl, &GuiMLTextCtrl::mLineSpacing, -kGuiMaxSpacing, kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  addField("allowColorChars", TypeBool, Offset(mAllowColorChars, GuiMLTextCtrl));
  addField("maxChars", TypeS32, Offset(mMaxChars, GuiMLTextCtrl));
  addField("deniedSound", TypeAudioProfilePtr, Offset(mDeniedSound, GuiMLTextCtrl));
  addField("text", TypeCaseString, Offset(mInitialText, GuiMLTextCtrl));
}

// ---------------------------------------------------------------------------
// Lifecycle

bool GuiMLTextCtrl::onAdd() {
  if (!Parent::onAdd()) return false;
  // Text that was put into the buffer before registration wins over the "text" field.
  if (mTextBuffer.length() == 0 && mInitialText && mInitialText[0])
    setText(mInitialText, U32(std::strlen(mInitialText)));
  return true;
}

void GuiMLTextCtrl::inspectPostApply() {
  // The parent's handler may delete this control, so no member is touched before the pointer has
  // been checked. An empty "text" field leaves the current text as it is.
  SimObjectPtr<GuiMLTextCtrl> self(this);
  Parent::inspectPostApply();
  if (!self) return;
  if (mInitialText && mInitialText[0]) setText(mInitialText, U32(std::strlen(mInitialText)));
}

// Does not mark the layout dirty. reflow itself calls this with the new height, so a flag set here
// would bring a fresh pass at every pre-render.
void GuiMLTextCtrl::resize(const Point2I& newPosition, const Point2I& newExtent) {
  Parent::resize(newPosition, newExtent);
}

void GuiMLTextCtrl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
  Parent::onParentResized(oldParentExtent, newParentExtent);
  // The parent's handler may have changed the width, and every line break depends on it.
  mDirty = true;
}

bool GuiMLTextCtrl::onWake() {
  if (!Parent::onWake()) return false;
  // onSleep dropped the layout and the fonts, so they have to be built again before drawing.
  mDirty = true;
  return true;
}

void GuiMLTextCtrl::onSleep() {
  freeResources();
  Parent::onSleep();
}

// Layout happens here so that onRender only has to read finished lists.
void GuiMLTextCtrl::onPreRender() {
  if (mDirty) reflow();
}

const char* GuiMLTextCtrl::getScriptValue() {
  const UTF8* t = mTextBuffer.getPtr8();
  return t ? t : "";
}

void GuiMLTextCtrl::setScriptValue(const char* value) {
  if (!value) value = "";
  setText(value, U32(std::strlen(value)));
}

// The list heads, the line index and mHitURL all point into mViewStore, so they are cleared
// together with its blocks. A pointer that was left over would dangle.
void GuiMLTextCtrl::freeLayout() {
  mViewStore.freeBlocks();
  mLineList = nullptr;
  mBitmapList = nullptr;
  mTagList = nullptr;
  mTagIds.clear();
  mHitURL = nullptr;
  mLineIndex.clear();
  mDirty = true;
}

void GuiMLTextCtrl::freeResources() {
  // Styles in the layout store point at the font entries: both go together.
  for (FontEntry* f = mFontList; f; f = f->next) f->font.~Resource<GFont>();
  // The store frees memory without running destructors, so each texture is destroyed by hand while
  // the list can still be walked.
  for (BitmapEntry* b = mBitmapEntries; b; b = b->next) b->texture.~TextureHandle();
  mFontList = nullptr;
  mBitmapEntries = nullptr;
  mResourceStore.freeBlocks();
  freeLayout();
}

U32 GuiMLTextCtrl::getFontEntryCount() const {
  U32 n = 0;
  for (FontEntry* f = mFontList; f; f = f->next) n++;
  return n;
}

// ---------------------------------------------------------------------------
// Resources

GuiMLTextCtrl::FontEntry* GuiMLTextCtrl::findOrCreateFont(const char* face, U32 length, S32 size) {
  // Looks for the same face, byte for byte, and the same size. When nothing matches, count has
  // become the number of entries, which the limit below uses.
  U32 count = 0;
  for (FontEntry* f = mFontList; f; f = f->next, count++)
    if (f->faceNameLength == length && f->size == size && std::memcmp(f->faceName, face, length) == 0) return f;
  if (count >= kMaxFontEntries) {
    // One warning per pass is enough; reflow resets the flag.
    if (!mWarnedFonts) {
      Con::warnf("GuiMLTextCtrl - too many fonts: more than %u faces and sizes are ignored", kMaxFontEntries);
      mWarnedFonts = true;
    }
    return nullptr;
  }
  if (size <= 0) return nullptr;
  // The face comes with a length and need not end in a zero, so a terminated copy is made for the
  // font call.
  const std::string name(face, length);
  Resource<GFont> font = GFont::create(name.c_str(), U32(size), Con::getVariable("$GUI::fontCacheDirectory"), 0);
  if (font.isNull()) return nullptr;
  auto* e = static_cast<FontEntry*>(mResourceStore.alloc(sizeof(FontEntry)));
  e->faceName = static_cast<char*>(mResourceStore.alloc(S32(length + 1)));
  std::memcpy(e->faceName, face, length);
  e->faceName[length] = 0;
  e->faceNameLength = length;
  e->size = size;
  // Store memory is raw, so the Resource is constructed in place. freeResources holds the matching
  // destructor call.
  new (&e->font) Resource<GFont>(std::move(font));
  e->next = mFontList;
  mFontList = e;
  return e;
}

// Accepts only relative names: not empty, with no leading slash or backslash and no drive prefix.
// Two dots in a row are refused anywhere, so "a..b" fails as well as "../b".
bool GuiMLTextCtrl::isSafeBitmapName(const char* name, U32 length) {
  if (length == 0) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (length >= 2 && name[1] == ':') return false;  // a drive prefix
  for (U32 i = 0; i + 1 < length; i++)
    if (name[i] == '.' && name[i + 1] == '.') return false;
  // A zero inside the name would end the path early when it is passed on as a C string.
  for (U32 i = 0; i < length; i++)
    if (name[i] == 0) return false;
  return true;
}

GuiMLTextCtrl::BitmapEntry* GuiMLTextCtrl::findOrCreateBitmap(const char* name, U32 length) {
  U32 count = 0;
  // Names that are already loaded are answered first, so the limits below restrict new textures
  // only.
  for (BitmapEntry* b = mBitmapEntries; b; b = b->next, count++)
    if (b->nameLength == length && std::memcmp(b->name, name, length) == 0) return b;
  if (length > kMaxBitmapNameLength || !isSafeBitmapName(name, length)) return nullptr;
  // Every failed look-up goes to the disk again: bound them per pass.
  if (count >= kMaxBitmapEntries || mFailedLookups >= kMaxFailedLookups) return nullptr;
  const std::string path(name, length);
  TextureHandle tex(TextureManager::loadTexture(path.c_str(), BitmapTexture, false));
  if (tex.isNull()) {
    // A failed name is not remembered in the list, so each use of it in the text counts again.
    mFailedLookups++;
    return nullptr;
  }
  auto* e = static_cast<BitmapEntry*>(mResourceStore.alloc(sizeof(BitmapEntry)));
  e->name = static_cast<char*>(mResourceStore.alloc(S32(length + 1)));
  std::memcpy(e->name, name, length);
  e->name[length] = 0;
  e->nameLength = length;
  new (&e->texture) TextureHandle(tex);
  e->next = mBitmapEntries;
  mBitmapEntries = e;
  return e;
}

// ---------------------------------------------------------------------------
// Layout pass

void GuiMLTextCtrl::reflow() {
  // A text set inside "onResize" is laid out by the next pass, not a nested one.
  if (mInReflow) return;
  // Cleared before the work starts, so that text set by the "onResize" script can raise it again
  // and get its own pass.
  mDirty = false;
  // Only the layout goes. Font and bitmap entries stay, and the new pass finds them by name.
  mViewStore.freeBlocks();
  mLineList = nullptr;
  mBitmapList = nullptr;
  mTagList = nullptr;
  mTagIds.clear();
  mHitURL = nullptr;
  mLineIndex.clear();
  mContentHeight = 0;
  mFailedLookups = 0;
  mWarnedFonts = false;

  PassState s;
  s.text = mTextBuffer.getPtr();
  s.textLength = mTextBuffer.length();
  s.width = getWidth();
  // Without a profile or a usable font there is nothing to measure with; the lists stay empty and
  // "onResize" is not raised.
  if (!mProfile || !mProfile->mFontType) return;
  FontEntry* def = findOrCreateFont(mProfile->mFontType, U32(std::strlen(mProfile->mFontType)), mProfile->mFontSize);
  if (!def) return;
  // The bottom of the style stack. Its null next is what stops an unmatched <spop>.
  auto* style = static_cast<TextStyle*>(mViewStore.alloc(sizeof(TextStyle)));
  style->color = mProfile->mFontColor;
  style->shadowColor = mProfile->mFontColor;
  style->linkColor = mProfile->mFontColorLink;
  style->linkColorHL = mProfile->mFontColorLinkHL;
  style->shadowOffset = Point2I(0, 0);
  style->font = def;
  style->used = false;
  style->next = nullptr;
  s.style = style;
  s.leftMargin = 0;
  s.rightMargin = std::max(s.width, 0);
  // A blocker of no width at the right edge of the control. With it, every search for a gap has
  // something to end at and the blocker list is not empty.
  s.sentinel = static_cast<BitmapPlacement*>(mViewStore.alloc(sizeof(BitmapPlacement)));
  s.sentinel->rect = RectI(s.rightMargin, 0, 0, kSentinelHeight);
  s.sentinel->nextBlocker = nullptr;
  s.sentinel->bitmap = nullptr;
  s.sentinel->next = nullptr;
  s.blockers = s.sentinel;

  mInReflow = true;
  layoutText(s);
  mInReflow = false;

  // The same lines as the list, in an array that lineAtY can search by halves.
  for (LayoutLine* l = mLineList; l; l = l->next) mLineIndex.push_back(l);
  // Keeps the position and width and takes the height from the content, which is what a
  // surrounding scroll control needs.
  resize(getPosition(), Point2I(getWidth(), mContentHeight));
  raiseResize();
}

// Tells the script the new size, then brings the cursor into view. It comes last in a pass because
// the script may change the text or delete the control.
void GuiMLTextCtrl::raiseResize() {
  SimObjectPtr<GuiMLTextCtrl> self(this);
  char w[16], h[16];
  std::snprintf(w, sizeof(w), "%d", getWidth());
  std::snprintf(h, sizeof(h), "%d", mContentHeight);
  // While this is set, a reflow that the script causes returns at once, so the lists are not
  // rebuilt underneath the running pass.
  mInReflow = true;
  Con::executef(this, 3, "onResize", w, h);
  // The script deleted the control; even resetting the flag would write to freed memory.
  if (!self) return;
  mInReflow = false;
  scrollCursorIntoView();
}

bool GuiMLTextCtrl::layoutText(PassState& s) {
  while (s.scanPos < s.textLength && s.text[s.scanPos] != 0) {
    const UTF16 c = s.text[s.scanPos];
    if (c == '\n') {
      // The line is closed at the index of the newline itself, after the waiting runs have been
      // placed on it.
      const U32 at = s.scanPos++;
      flushPendingRuns(s);
      finishLine(s, at);
      s.divStyle = 0;
      continue;
    }
    if (c == '\t') {
      s.scanPos++;
      // The waiting text must be placed first, because the tab is measured from where that text
      // ends.
      flushPendingRuns(s);
      if (s.tabStopCount) {
        // A tab moves only forward, but uses up its stop either way. With stops 50 and 100 and the
        // pen at 60, the first tab leaves it at 60 and the second moves it to 100. Without stops a
        // tab has no width.
        if (s.nextTab < s.tabStopCount && s.curX < S32(s.tabStops[s.nextTab])) s.curX = S32(s.tabStops[s.nextTab]);
        s.nextTab++;
      }
      continue;
    }
    // When scanTag refuses, the '<' falls through and becomes the first character of an ordinary
    // text run.
    if (c == '<' && scanTag(s)) continue;
    // A text run: this character whatever it is, then up to the next tab, tag
    // start, newline or end.
    const U32 start = s.scanPos++;
    while (s.scanPos < s.textLength) {
      const UTF16 d = s.text[s.scanPos];
      if (d == 0 || d == '\t' || d == '<' || d == '\n') break;
      s.scanPos++;
    }
    emitTextRun(s, start, s.scanPos - start);
  }
  // The last line is closed even if nothing is on it, so an empty text still yields one line for
  // the cursor.
  flushPendingRuns(s);
  finishLine(s, s.scanPos);
  return true;
}

// Copies a style on its first change after use. Runs hold a pointer to their style, so changing a
// used one in place would recolour text already laid out. The copy keeps next, so <spop> still
// finds the saved style.
GuiMLTextCtrl::TextStyle* GuiMLTextCtrl::editStyle(PassState& s) {
  if (s.style->used) {
    auto* copy = static_cast<TextStyle*>(mViewStore.alloc(sizeof(TextStyle)));
    *copy = *s.style;
    copy->used = false;
    s.style = copy;
  }
  return s.style;
}

void GuiMLTextCtrl::emitTextRun(PassState& s, U32 start, U32 length) {
  // No room between the margins: the text is dropped instead of waiting for a line that could hold
  // it.
  if (s.rightMargin <= s.leftMargin) return;
  auto* r = static_cast<TextRun*>(mViewStore.alloc(sizeof(TextRun)));
  // From here on the style belongs to a run, and editStyle will copy it before changing it.
  s.style->used = true;
  r->textStart = start;
  r->length = length;
  // fitRuns sets x and width, and finishLine sets y once the baseline of the whole line is known.
  r->x = r->y = 0;
  r->width = 0;
  GFont* font = s.style->font->font.getPointer();
  r->baseline = font->getBaseline();
  r->descent = font->getDescent();
  r->style = s.style;
  r->clipped = false;
  r->link = s.link;
  r->next = nullptr;
  if (s.pendingTail) s.pendingTail->next = r;
  else s.pending = r;
  s.pendingTail = r;
}

void GuiMLTextCtrl::flushPendingRuns(PassState& s) {
  bool retried = false;
  while (s.pending) {
    TextRun* runs = s.pending;
    bool placedAny = false;
    for (BitmapPlacement* b = s.blockers; b && runs; b = b->nextBlocker) {
      const S32 right = b->rect.point.x + b->rect.extent.x;
      if (s.curX >= right) continue;
      // The pen stands inside a blocker, so it moves to the blocker's right edge and the next
      // blocker is tried.
      if (s.curX >= b->rect.point.x) {
        s.curX = right;
        continue;
      }
      // The gap ends at the blocker, the right margin or the clip edge, whichever comes first.
      S32 gapEnd = std::min(b->rect.point.x, s.rightMargin);
      if (s.clipX && s.clipX < gapEnd) gapEnd = s.clipX;
      if (gapEnd <= s.curX) break;
      TextRun* rest = fitRuns(s, runs, gapEnd - s.curX);
      // fitRuns hands back the same head only when it placed nothing.
      if (rest != runs) placedAny = true;
      runs = rest;
      if (runs) s.curX = std::max(s.curX, right);
    }
    s.pending = runs;
    if (!runs) break;
    // Nothing fitted although no bitmap was in the way. One more line is tried, since the pen may
    // have stood far to the right; a second failure drops the text, or the loop would not end.
    if (s.onlySentinel() && !placedAny) {
      if (retried) {
        s.pending = nullptr;  // fits nowhere, even on an empty line
        break;
      }
      retried = true;
    }
    finishLine(s, s.scanPos);
  }
  s.pending = s.pendingTail = nullptr;
}

// Places as many runs as the gap holds and returns the first one left over. When wrapping, a run
// is split and its rest is returned. When clipping, runs that do not fit are shortened or emptied,
// so they do not wrap to the next line.
GuiMLTextCtrl::TextRun* GuiMLTextCtrl::fitRuns(PassState& s, TextRun* runs, S32 gapWidth) {
  S32 used = 0;
  TextRun* placedHead = nullptr;
  TextRun* placedTail = nullptr;
  TextRun* lastWhole = nullptr;
  bool overflowed = false;
  TextRun* run = runs;
  const bool clipping = s.clipX != 0;
  while (run) {
    const S32 avail = std::max(gapWidth - used, 0);
    GFont* font = fontOf(run);
    const UTF16* p = s.text + run->textStart;
    U32 n;
    TextRun* split = nullptr;
    if (clipping) {
      n = font->getBreakPos(p, run->length, U32(avail), false);
      // The whole run fits. It is remembered, because a later run may need an ellipsis put here.
      if (n >= run->length) {
        run->width = font->getStrNWidthPrecise(p, run->length);
        lastWhole = run;
      } else {
        const S32 ell = S32(ellipsisWidth(font));
        // The text is measured again with room kept for the ellipsis: of 50 pixels and an ellipsis
        // of 12, the characters get 38.
        if (n > 0) n = avail > ell ? font->getBreakPos(p, run->length, U32(avail - ell), false) : 0;
        // Not one character fits beside the ellipsis, so the run becomes empty and the last whole
        // run is shortened for it below.
        if (n == 0) {
          run->length = 0;
          run->width = 0;
          overflowed = true;
        } else {
          run->length = n;
          run->clipped = true;
          // Takes up all the remaining width, which leaves later runs no room, and clearing
          // lastWhole prevents a second ellipsis.
          run->width = U32(avail);
          lastWhole = nullptr;
        }
      }
    } else {
      n = font->getBreakPos(p, run->length, U32(avail), true);
      if (n == 0) break;
      // The break falls inside a word and the gap already holds something, so the run is left
      // whole for the next gap. As the first run in a gap it is split anyway, or a very long word
      // would make no progress.
      if (n < run->length && p[n - 1] != ' ' && placedHead) break;
      run->width = font->getStrNWidthPrecise(p, n);
      if (n < run->length) {
        // The rest keeps the style, link and font heights. If 6 of 11 characters starting at 20
        // fit, the run covers 20 to 25 and the split starts at 26 with 5.
        split = static_cast<TextRun*>(mViewStore.alloc(sizeof(TextRun)));
        *split = *run;
        split->textStart = run->textStart + n;
        split->length = run->length - n;
        split->width = 0;
        split->clipped = false;
        run->length = n;
      }
    }
    TextRun* following = run->next;
    // Unlinked before it joins the placed list, or the runs that were not placed would be drawn
    // with it.
    run->next = nullptr;
    if (placedTail) placedTail->next = run;
    else placedHead = run;
    placedTail = run;
    used += S32(run->width);
    if (split) {
      // The rest goes in front of the runs that have not been tried, which keeps the text in
      // order.
      split->next = following;
      run = split;
      break;
    }
    run = following;
    if (used > gapWidth) break;
  }
  if (!placedHead) return runs;

  // Shortens the last whole run to make room for the ellipsis. A run 80 wide with an ellipsis of
  // 12 keeps the text that fits in 68; its width stays 80, so nothing after it moves.
  if (overflowed && lastWhole && lastWhole->length) {
    GFont* font = fontOf(lastWhole);
    const S32 room = S32(lastWhole->width) - S32(ellipsisWidth(font));
    const U32 n = room > 0 ? font->getBreakPos(s.text + lastWhole->textStart, lastWhole->length, U32(room), false) : 0;
    if (n >= 1) {
      lastWhole->length = n;
      lastWhole->clipped = true;
    }
  }
  // Text is aligned within its gap, not the whole line. With a gap of 200 and 140 used, centring
  // moves the runs by 30 and right alignment by 60.
  if (gapWidth > used) {
    if (s.justify == 2) s.curX += (gapWidth - used) / 2;
    else if (s.justify == 1) s.curX += gapWidth - used;
  }
  for (TextRun* r = placedHead; r; r = r->next) {
    r->x = s.curX;
    s.curX += S32(r->width);
  }
  if (s.lineRunsTail) s.lineRunsTail->next = placedHead;
  else s.lineRuns = placedHead;
  s.lineRunsTail = placedTail;
  return run;
}

// Closes the current line, stacks it below the last one and moves the pen to the left margin. It
// is also called with no runs, to leave an empty line or to get below bitmaps.
void GuiMLTextCtrl::finishLine(PassState& s, U32 endPosition) {
  // Clipping does not outlive the line it began on.
  s.clipX = 0;
  auto* line = static_cast<LayoutLine*>(mViewStore.alloc(sizeof(LayoutLine)));
  line->y = s.curY;
  // Holds for a line without runs; a line with runs gets its height from them below.
  line->height = S32(s.style->font->font->getHeight());
  line->divStyle = s.divStyle;
  line->textStart = s.lineStart;
  // The indices are unsigned, so an end before the start counts as an empty line instead of
  // wrapping round to a huge length.
  line->length = endPosition >= s.lineStart ? endPosition - s.lineStart : 0;
  s.lineStart = std::max(endPosition, s.lineStart);
  line->runs = s.lineRuns;
  line->next = nullptr;
  if (s.lastLine) s.lastLine->next = line;
  else mLineList = line;
  s.lastLine = line;
  s.curX = s.leftMargin;
  s.nextTab = 0;
  if (line->runs) {
    U32 baseline = 0, descent = 0;
    TextRun* last = nullptr;
    // Fonts on one line share a baseline. With baselines 12 and 20 and descents 3 and 5, the line
    // is 25 high plus the spacing, and the smaller text is set 8 pixels lower.
    for (TextRun* r = line->runs; r; r = r->next) {
      baseline = std::max(baseline, r->baseline);
      descent = std::max(descent, r->descent);
      last = r;
    }
    line->height = mLineSpacing + S32(baseline + descent);
    // With runs, the line ends where its last run ends. The next line starts there, which is how
    // wrapped text gets its character range.
    const U32 end = last->textStart + last->length;
    line->length = end >= line->textStart ? end - line->textStart : 0;
    s.lineStart = end;
    for (TextRun* r = line->runs; r; r = r->next) r->y = s.curY + S32(baseline) - S32(r->baseline);
  }
  if (line->height < kMinLineHeight) line->height = kMinLineHeight;
  s.curY += line->height;
  s.lineRuns = s.lineRunsTail = nullptr;
  // Blockers that the new y has passed leave; the sentinel always stays.
  BitmapPlacement** link = &s.blockers;
  // Walks by the address of each link, so removing the first blocker needs no special case. Only
  // the blocker list is changed; mBitmapList still holds the bitmap for drawing.
  while (*link) {
    BitmapPlacement* b = *link;
    if (b != s.sentinel && b->rect.point.y + b->rect.extent.y <= s.curY) *link = b->nextBlocker;
    else link = &b->nextBlocker;
  }
  // A bitmap may already reach lower than this line, so the height only grows.
  mContentHeight = std::max(mContentHeight, s.curY);
}

void GuiMLTextCtrl::finishLinesPastBitmaps(PassState& s, U32 endPosition) {
  // Every finished line moves y down, so the bitmaps are passed in the end.
  while (!s.onlySentinel()) finishLine(s, endPosition);
}

void GuiMLTextCtrl::placeBitmap(PassState& s, BitmapEntry* bitmap, U32 position, bool breakFirst) {
  const S32 w = bitmap->texture ? S32(bitmap->texture.getWidth()) : 0;
  const S32 h = bitmap->texture ? S32(bitmap->texture.getHeight()) : 0;
  // Wider than the space between the margins: no line could take it, so the tag has no effect.
  if (s.rightMargin <= s.leftMargin || s.rightMargin - s.leftMargin < w) return;
  if (breakFirst) finishLinesPastBitmaps(s, position);
  for (;;) {
    // Moves x over the blockers until the space before the next one is wide enough. With the pen
    // at 0, a blocker from 20 to 70 and a width of 40, the first gap of 20 is too small and the
    // search goes on from 70.
    S32 x = s.curX;
    BitmapPlacement* prev = nullptr;
    BitmapPlacement* found = nullptr;
    S32 gap = 0;
    for (BitmapPlacement* b = s.blockers; b; prev = b, b = b->nextBlocker) {
      if (b->rect.point.x > x) {
        gap = std::min(b->rect.point.x, s.rightMargin) - x;
        if (gap >= w) {
          found = b;
          break;
        }
      }
      x = std::max(x, b->rect.point.x + b->rect.extent.x);
    }
    if (found) {
      auto* p = static_cast<BitmapPlacement*>(mViewStore.alloc(sizeof(BitmapPlacement)));
      S32 px = x;
      // The bitmap is aligned within the gap. A gap of 230 starting at 70 puts a bitmap 40 wide at
      // 165 when centred and at 260 when right aligned.
      if (s.justify == 2) px += (gap - w) / 2;
      else if (s.justify == 1) px += gap - w;
      p->rect = RectI(px, s.curY, w, h);
      p->bitmap = bitmap;
      p->next = mBitmapList;
      mBitmapList = p;
      // Put directly before the blocker that ended the gap, which keeps the list ordered. The pen
      // stays where it is; later text steps around the bitmap in flushPendingRuns.
      p->nextBlocker = found;
      if (prev) prev->nextBlocker = p;
      else s.blockers = p;
      mContentHeight = std::max(mContentHeight, s.curY + h);
      return;
    }
    // A finished line that leaves only the sentinel and still no gap: the
    // margins leave no room; give up rather than finish lines for ever.
    const bool wasOnlySentinel = s.onlySentinel();
    finishLine(s, position);
    if (wasOnlySentinel) return;
  }
}

void GuiMLTextCtrl::addLineTag(PassState& s, S32 id) {
  // insert reports whether the id was new, so the first tag with an id keeps its place and later
  // ones are only warned about.
  if (!mTagIds.insert(id).second) {
    Con::warnf("GuiMLTextCtrl - can't add duplicate line tags!");
    return;
  }
  auto* t = static_cast<LineTag*>(mViewStore.alloc(sizeof(LineTag)));
  t->id = id;
  t->y = s.curY;
  t->next = mTagList;
  mTagList = t;
}

// ---------------------------------------------------------------------------
// Tags

namespace {

// Whether the keyword (ASCII, lower case) stands at `pos`, in any case.
bool keywordAt(const UTF16* text, U32 length, U32 pos, const char* kw) {
  for (U32 i = 0; kw[i]; i++) {
    if (pos + i >= length) return false;
    if (lowerAscii(text[pos + i]) != UTF16(kw[i])) return false;
  }
  return true;
}

// Index of `sought` searched from `start`; -1 at end of text, newline, or a
// ':' or '>' that is not the one sought, and when found at `start` itself.
S64 findArgEnd(const UTF16* text, U32 length, U32 start, UTF16 sought) {
  for (U32 i = start; i < length; i++) {
    const UTF16 c = text[i];
    // Tested before the stop characters, so a sought ':' or '>' is not taken for a stray one.
    if (c == sought) return i == start ? -1 : S64(i);
    if (c == 0 || c == '\n' || c == ':' || c == '>') return -1;
  }
  return -1;
}

// Signed decimal from the leading digits (none gives 0), held to S32.
S32 readNumber(const UTF16* text, U32 start, U32 end) {
  U32 i = start;
  bool neg = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) {
    neg = text[i] == '-';
    i++;
  }
  S64 v = 0;
  for (; i < end && text[i] >= '0' && text[i] <= '9'; i++) {
    v = v * 10 + (text[i] - '0');
    // Held down inside the loop, so that even a very long row of digits cannot overflow v.
    // "3000000000" gives 2147483647, and "12px" stops at the 'p' and gives 12.
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  }
  return S32(neg ? -v : v);
}

S32 hexDigit(UTF16 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

bool readMarkupColor(const UTF16* text, U32 start, U32 end, ColorI& out) {
  const U32 n = end - start;
  if (n != 6 && n != 8) return false;
  // Six digits leave alpha at 255, so "ff8000" gives 255, 128, 0, 255; eight digits set it too.
  U8 v[4] = {0, 0, 0, 255};
  for (U32 i = 0; i < n / 2; i++)
    v[i] = U8(hexDigit(text[start + 2 * i]) * 16 + hexDigit(text[start + 2 * i + 1]));
  out = ColorI(v[0], v[1], v[2], v[3]);
  return true;
}
}  // namespace

// Applies the tag at scanPos. True means it was consumed and scanPos moved behind it; false leaves
// the state untouched, so the caller shows the '<' as text. Tags that change the geometry flush
// the waiting runs first, so earlier text keeps the old margins, alignment and clipping. Style and
// link tags need no flush, as each run has its own pointers.
bool GuiMLTextCtrl::scanTag(PassState& s) {
  const UTF16* t = s.text;
  const U32 len = s.textLength;
  const U32 p = s.scanPos + 1;  // after '<'
  auto kw = [&](const char* k) { return keywordAt(t, len, p, k); };
  auto argEnd = [&](U32 start, UTF16 c) { return findArgEnd(t, len, start, c); };

  if (kw("br>")) {
    flushPendingRuns(s);
    finishLine(s, s.scanPos);
    s.divStyle = 0;
    s.scanPos = p + 3;
    return true;
  }
  if (kw("font:")) {
    const U32 a = p + 5;
    const S64 colon = argEnd(a, ':');
    if (colon < 0) return false;
    const S64 close = argEnd(U32(colon + 1), '>');
    if (close < 0) return false;
    const S32 size = readNumber(t, U32(colon + 1), U32(close));
    // A size outside 1 to 64 makes the tag plain text, while a font that cannot be had is consumed
    // and leaves the style alone.
    if (size < 1 || size > 64) return false;
    s.scanPos = U32(close + 1);
    const std::string face = toUTF8(t + a, U32(colon) - a);
    if (face.size() <= 255) {
      if (FontEntry* f = findOrCreateFont(face.c_str(), U32(face.size()), size)) editStyle(s)->font = f;
    }
    return true;
  }
  if (kw("tag:")) {
    const S64 close = argEnd(p + 4, '>');
    if (close < 0) return false;
    addLineTag(s, readNumber(t, p + 4, U32(close)));
    s.scanPos = U32(close + 1);
    return true;
  }
  // Pairs each keyword with the style member it sets, so one loop serves the four colour tags.
  struct ColorTag {
    const char* keyword;
    ColorI TextStyle::*field;
  } static const colorTags[] = {{"color:", &TextStyle::color},
                                {"shadowcolor:", &TextStyle::shadowColor},
                                {"linkcolor:", &TextStyle::linkColor},
                                {"linkcolorhl:", &TextStyle::linkColorHL}};
  for (const ColorTag& ct : colorTags) {
    if (!kw(ct.keyword)) continue;
    const U32 a = p + U32(std::strlen(ct.keyword));
    const S64 close = argEnd(a, '>');
    ColorI c;
    if (close < 0 || !readMarkupColor(t, a, U32(close), c)) return false;
    editStyle(s)->*ct.field = c;
    s.scanPos = U32(close + 1);
    return true;
  }
  if (kw("shadow:")) {
    const U32 a = p + 7;
    const S64 colon = argEnd(a, ':');
    if (colon < 0) return false;
    const S64 close = argEnd(U32(colon + 1), '>');
    if (close < 0) return false;
    editStyle(s)->shadowOffset = Point2I(readNumber(t, a, U32(colon)), readNumber(t, U32(colon + 1), U32(close)));
    s.scanPos = U32(close + 1);
    return true;
  }
  if (kw("bitmap")) {
    U32 a = p + 6;
    // The extra 'k' asks for the bitmap to start below the bitmaps already beside the text.
    const bool breakFirst = a < len && lowerAscii(t[a]) == 'k';
    if (breakFirst) a++;
    if (a >= len || t[a] != ':') return false;
    a++;
    const S64 close = argEnd(a, '>');
    if (close < 0) return false;
    s.scanPos = U32(close + 1);
    flushPendingRuns(s);
    const U32 n = U32(close) - a;
    // A name over the limit is consumed and has no effect.
    if (n > kMaxBitmapNameLength) return true;
    const std::string name = toUTF8(t + a, n);
    if (name.size() > kMaxBitmapNameLength) return true;
    if (BitmapEntry* b = findOrCreateBitmap(name.c_str(), U32(name.size()))) placeBitmap(s, b, a, breakFirst);
    return true;
  }
  if (kw("spush>")) {
    // The copy becomes current and the old style waits behind next. Later changes touch only the
    // copy, so <spop> brings back the old values.
    auto* copy = static_cast<TextStyle*>(mViewStore.alloc(sizeof(TextStyle)));
    *copy = *s.style;
    copy->used = false;
    copy->next = s.style;
    s.style = copy;
    s.scanPos = p + 6;
    return true;
  }
  if (kw("spop>")) {
    // The bottom style stays, so an extra <spop> has no effect.
    if (s.style->next) s.style = s.style->next;
    s.scanPos = p + 5;
    return true;
  }
  if (kw("sbreak>")) {
    s.scanPos = p + 7;
    flushPendingRuns(s);
    finishLinesPastBitmaps(s, s.scanPos);
    return true;
  }
  // The position in this table is the justify value that fitRuns and placeBitmap test: 0 left, 1
  // right, 2 centre.
  static const char* const justs[] = {"just:left>", "just:right>", "just:center>"};
  for (S32 j = 0; j < 3; j++) {
    if (!kw(justs[j])) continue;
    flushPendingRuns(s);
    s.justify = j;
    s.scanPos = p + U32(std::strlen(justs[j]));
    return true;
  }
  if (kw("a:")) {
    const S64 close = argEnd(p + 2, '>');
    if (close < 0) return false;
    auto* link = static_cast<LinkRegion*>(mViewStore.alloc(sizeof(LinkRegion)));
    link->pressed = false;
    // The target is kept as a range in the text, not as a copy, so it is valid only while the text
    // matches the layout.
    link->textStart = p + 2;
    link->length = U32(close) - (p + 2);
    link->noUnderline = startsWithGamelink(t + p + 2, link->length);
    s.link = link;
    s.scanPos = U32(close + 1);
    return true;
  }
  if (kw("/a>")) {
    s.link = nullptr;
    s.scanPos = p + 3;
    return true;
  }
  const bool lm = kw("lmargin%:") || kw("lmargin:");
  const bool rm = !lm && (kw("rmargin%:") || kw("rmargin:"));
  if (lm || rm) {
    // Both keywords start with seven letters, so the next character tells the forms apart. The
    // argument begins at 9 with the percent sign and at 8 without; 25 percent of a width of 400
    // gives 100.
    const bool percent = t[p + 7] == '%';
    const U32 a = p + (percent ? 9 : 8);
    const S64 close = argEnd(a, '>');
    if (close < 0) return false;
    S64 v = readNumber(t, a, U32(close));
    // Margins are held within the control: a margin past its edge would
    // leave a gap that no bitmap can ever fill.
    if (percent) v = std::clamp<S64>(v, 0, 100) * s.width / 100;
    v = std::clamp<S64>(v, 0, std::max(s.width, 0));
    s.scanPos = U32(close + 1);
    flushPendingRuns(s);
    if (lm) {
      S32 m = S32(v);
      // Keeps the left margin at least one pixel short of the control's edge.
      if (m >= s.width) m = std::max(s.width - 1, 0);
      // A pen still at the old margin moves with it, in either direction. After text on the line,
      // the pen is only pushed right, so that nothing overlaps.
      const bool atMargin = s.curX == s.leftMargin;
      s.leftMargin = m;
      if (atMargin) s.curX = m;
      if (s.curX < s.leftMargin) s.curX = s.leftMargin;
    } else {
      s.rightMargin = S32(v);
      if (s.clipX > s.rightMargin) s.clipX = s.rightMargin;
    }
    return true;
  }
  if (kw("clip:")) {
    const S64 close = argEnd(p + 5, '>');
    if (close < 0) return false;
    const S32 n = readNumber(t, p + 5, U32(close));
    s.scanPos = U32(close + 1);
    flushPendingRuns(s);
    if (n == 0) s.clipX = 0;
    else s.clipX = S32(std::min<S64>(S64(s.curX) + n, s.rightMargin));
    return true;
  }
  if (kw("/clip>")) {
    s.scanPos = p + 6;
    flushPendingRuns(s);
    s.clipX = 0;
    return true;
  }
  if (kw("div:")) {
    const S64 close = argEnd(p + 4, '>');
    if (close < 0) return false;
    // finishLine copies this into each line, so the fill covers wrapped lines too, until a newline
    // or <br> resets it.
    s.divStyle = readNumber(t, p + 4, U32(close));
    s.scanPos = U32(close + 1);
    return true;
  }
  if (kw("tab:")) {
    const S64 close = argEnd(p + 4, '>');
    if (close < 0) return false;
    // One stop more than there are commas, which gives the array its size before it is filled.
    U32 count = 1;
    for (U32 i = p + 4; i < U32(close); i++)
      if (t[i] == ',') count++;
    s.tabStops = static_cast<U32*>(mViewStore.alloc(S32(count * sizeof(U32))));
    s.tabStopCount = count;
    U32 start = p + 4, k = 0;
    // Runs up to and including the '>', which ends the last number as a comma ends the others.
    for (U32 i = p + 4; i <= U32(close); i++) {
      if (i == U32(close) || t[i] == ',') {
        s.tabStops[k++] = U32(readNumber(t, start, i));
        start = i + 1;
      }
    }
    s.scanPos = U32(close + 1);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Text operations

void GuiMLTextCtrl::setText(const char* text, U32 byteLength) {
  if (!text) text = "";
  U32 n = U32(strnlen(text, byteLength));
  if (mMaxChars > 0 && n > U32(mMaxChars)) {
    n = U32(mMaxChars);
    // Never keep half a character.
    while (n > 0 && (U8(text[n]) & 0xC0) == 0x80) n--;
  }
  const std::string kept(text, n);
  mTextBuffer.set(kept.c_str());
  // The old positions belong to the old text, so selection and cursor start afresh.
  mSelectionActive = false;
  mSelectionStart = mSelectionEnd = 0;
  mCursorPosition = 0;
  mDirty = true;
  if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent())) scroll->scrollTo(0, 0);
}

void GuiMLTextCtrl::addText(const char* text, U32 byteLength, bool reformat) {
  if (!text) text = "";
  const std::string added(text, strnlen(text, byteLength));
  if (mMaxChars > 0) {
    // The same limit insertAt applies: the whole text in characters.
    const StringBuffer probe(added.c_str());
    // Text that would pass the limit is refused whole, not cut.
    if (U64(mTextBuffer.length()) + probe.length() > U64(mMaxChars)) return;
  }
  mTextBuffer.append(added.c_str());
  mDirty = true;
  // Appending leaves earlier positions valid, so selection and cursor are reset only on request.
  if (reformat) {
    mSelectionActive = false;
    mSelectionStart = mSelectionEnd = 0;
    mCursorPosition = 0;
    if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent())) scroll->scrollTo(0, 0);
  }
}

void GuiMLTextCtrl::playDeniedSound() {
  if (AudioProfile* sound = mDeniedSound.getObject()) alxPlayHandle(alxCreateSourceFromProfile(sound));
}

// Inserts as much as the limit allows. With a limit of 10 and 8 characters present, 2 out of 5 go
// in and the result is still true; false means that nothing was inserted.
bool GuiMLTextCtrl::insertAt(const UTF16* text, U32 count, U32 position) {
  S64 room = count;
  const U32 length = mTextBuffer.length();
  if (mMaxChars > 0 && S64(length) + count > mMaxChars) room = S64(mMaxChars) - length;
  if (room <= 0) {
    if (count > 0) playDeniedSound();
    return false;
  }
  position = std::min(position, length);
  mTextBuffer.insert(position, text, U32(room));
  // A cursor at or behind the insertion point moves along, so it stays beside the same character.
  if (mCursorPosition >= position) mCursorPosition += U32(room);
  mDirty = true;
  return true;
}

// Removes start up to but not including end. After deleting 3 to 7, a cursor at 5 goes to 3 and
// one at 10 goes to 6.
void GuiMLTextCtrl::deleteRange(U32 start, U32 end) {
  const U32 length = mTextBuffer.length();
  end = std::min(end, length);
  if (start >= end) return;
  mTextBuffer.cut(start, end - start);
  if (mCursorPosition > start && mCursorPosition < end) mCursorPosition = start;
  else if (mCursorPosition >= end) mCursorPosition -= end - start;
  mDirty = true;
}

// True tells that the cursor now stands at the end of the text or was held at 0 from a negative
// position.
bool GuiMLTextCtrl::setCursorPosition(S32 position) {
  const U32 length = mTextBuffer.length();
  if (position < 0) {
    mCursorPosition = 0;
    return true;
  }
  if (U32(position) >= length) {
    mCursorPosition = length;
    return true;
  }
  mCursorPosition = U32(position);
  return false;
}

// Gives the character index under a point in control coordinates. Left of a run gives the run's
// start, right of the last run gives the end of the line, and below the last line gives the last
// character.
U32 GuiMLTextCtrl::positionAtPoint(const Point2I& pt) {
  if (mDirty) {
    // The pass raises "onResize", whose script may delete this control.
    SimObjectPtr<GuiMLTextCtrl> self(this);
    reflow();
    if (!self) return 0;
  }
  // The callback may have shortened the text after it was laid out, so every index taken from the
  // layout is held to the present length.
  const U32 length = mTextBuffer.length();
  const UTF16* text = mTextBuffer.getPtr();
  for (LayoutLine* line = mLineList; line; line = line->next) {
    if (pt.y < line->y) return std::min(line->textStart, length);
    if (pt.y >= line->y + line->height) continue;
    for (TextRun* r = line->runs; r; r = r->next) {
      if (pt.x < r->x) return std::min(r->textStart, length);
      if (pt.x < r->x + S32(r->width)) {
        if (r->textStart >= length) return length;
        const U32 n = std::min(r->length, length - r->textStart);
        return r->textStart + fontOf(r)->getBreakPos(text + r->textStart, n, U32(pt.x - r->x), false);
      }
    }
    return std::min(line->textStart + line->length, length);
  }
  return length > 0 ? length - 1 : 0;
}

// Finds only a run that really covers the point and gives null in the gaps. The pointer is good
// only until the next pass frees the layout store.
GuiMLTextCtrl::TextRun* GuiMLTextCtrl::findHitRun(const Point2I& pt) {
  if (mDirty) {
    SimObjectPtr<GuiMLTextCtrl> self(this);
    reflow();
    if (!self) return nullptr;
  }
  for (LayoutLine* line = mLineList; line; line = line->next) {
    if (pt.y < line->y) return nullptr;
    if (pt.y >= line->y + line->height) continue;
    for (TextRun* r = line->runs; r; r = r->next) {
      if (pt.x < r->x) return nullptr;
      if (pt.x < r->x + S32(r->width)) return r;
    }
    return nullptr;
  }
  return nullptr;
}

// The first line whose end reaches the cursor. At a wrap, where one line's end is the next one's
// start, the upper line wins; a cursor beyond every line gets the last.
GuiMLTextCtrl::LayoutLine* GuiMLTextCtrl::cursorLine() const {
  LayoutLine* last = nullptr;
  for (LayoutLine* l = mLineList; l; l = l->next) {
    if (l->textStart + l->length >= mCursorPosition) return l;
    last = l;
  }
  return last;
}

// Gives the caret as a vertical line in control coordinates, as tall as its line. Without any
// lines it stands at the origin with the profile font's height.
void GuiMLTextCtrl::getCaret(Point2I& top, Point2I& bottom, ColorI& color) {
  S32 x = 0, y = 0, height = 0;
  color = mProfile ? mProfile->mCursorColor : ColorI(0, 0, 0, 255);
  if (mProfile && !mProfile->mFont.isNull()) height = S32(mProfile->mFont->getHeight());
  if (LayoutLine* line = cursorLine()) {
    y = line->y;
    height = line->height;
    const U32 length = mTextBuffer.length();
    const UTF16* text = mTextBuffer.getPtr();
    for (TextRun* r = line->runs; r; r = r->next) {
      if (mCursorPosition < r->textStart) {
        x = r->x;
        break;
      }
      if (mCursorPosition <= r->textStart + r->length) {
        const U32 n = r->textStart < length ? std::min(mCursorPosition, length) - r->textStart : 0;
        x = r->x + S32(fontOf(r)->getStrNWidth(text + std::min(r->textStart, length), n));
        color = r->style->color;
        break;
      }
      // The cursor lies behind this run, so its right edge serves unless a later run takes over.
      x = r->x + S32(r->width);
    }
  }
  top = Point2I(x, y);
  bottom = Point2I(x, y + height);
}

void GuiMLTextCtrl::scrollCursorIntoView() {
  auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
  if (!scroll) return;
  Point2I top, bottom;
  ColorI color;
  getCaret(top, bottom, color);
  scroll->scrollRectVisible(RectI(top.x, top.y, 1, bottom.y - top.y));
}

// Searches the tags of the latest layout and does not start a pass, so tags in text that has just
// been set are not known yet.
void GuiMLTextCtrl::scrollToTag(S32 id) {
  auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
  if (!scroll) return;
  for (LineTag* t = mTagList; t; t = t->next)
    if (t->id == id) {
      scroll->scrollRectVisible(RectI(0, t->y, 1, 1));
      return;
    }
  Con::warnf("GuiMLTextCtrl::scrollToTag - tag id %d not found!", id);
}

void GuiMLTextCtrl::scrollToTop() {
  if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent())) scroll->scrollRectVisible(RectI(0, 0, 0, 0));
}

void GuiMLTextCtrl::scrollToBottom() {
  if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
    scroll->scrollRectVisible(RectI(0, getTop() + getHeight(), 1, 1));
}

void GuiMLTextCtrl::setAlpha(F32 alpha) {
  // Infinity and NaN count as opaque, which keeps the clamp below to ordinary numbers.
  if (!std::isfinite(alpha)) alpha = 1.0f;
  mAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Drawing

GuiMLTextCtrl::LayoutLine* GuiMLTextCtrl::lineAtY(S32 y) const {
  // The first line whose bottom lies below y.
  auto it = std::upper_bound(mLineIndex.begin(), mLineIndex.end(), y,
                             [](S32 v, const LayoutLine* l) { return v < l->y + l->height; });
  // The search relies on lines running downwards without overlap, which finishLine ensures; below
  // the last line the answer is null.
  return it == mLineIndex.end() ? nullptr : *it;
}

// Draws the characters from start up to end of one run. onRender calls it up to three times for a
// run, so that the selected part can look different.
void GuiMLTextCtrl::drawRunPiece(TextRun* run, LayoutLine* line, U32 start, U32 end, bool selected,
                                 Point2I offset) {
  const U32 length = mTextBuffer.length();
  const UTF16* text = mTextBuffer.getPtr();
  start = std::min(start, length);
  end = std::min(end, length);
  if (end < start) return;
  GFont* font = fontOf(run);
  const U32 runStart = std::min(run->textStart, length);
  // The piece starts as far right as the text before it in the run is wide.
  const U32 before = start > runStart ? start - runStart : 0;
  const Point2I at(offset.x + run->x + S32(font->getStrNWidth(text + runStart, before)), offset.y + run->y);
  const U32 n = end - start;
  const ColorI* table = mAllowColorChars && mProfile ? mProfile->mFontColors : nullptr;
  ColorI color = run->link ? (run->link->pressed ? run->style->linkColorHL : run->style->linkColor) : run->style->color;
  const S32 pieceWidth = S32(font->getStrNWidthPrecise(text + start, n));
  auto scaled = [&](ColorI c) {
    c.alpha = U8(F32(c.alpha) * mAlpha);
    return c;
  };
  if (selected) {
    // The highlight has the height of the line, not the run, so it is even across fonts of
    // different sizes.
    qglDrawRectFill(RectI(at.x, offset.y + line->y, S32(font->getStrNWidth(text + start, n)) + 1, line->height + 1),
                    mProfile->mFillColorHL);
    qglSetModulationColor(toF(mProfile->mFontColorHL));
    qglDrawTextN(font, at, text + start, n, table, 9);
  } else {
    // The shadow goes first so that the text covers it; an offset of 0, 0 draws none.
    if (run->style->shadowOffset.x != 0 || run->style->shadowOffset.y != 0) {
      qglSetModulationColor(toF(scaled(run->style->shadowColor)));
      qglDrawTextN(font, at + run->style->shadowOffset, text + start, n, table, 9);
    }
    color = scaled(color);
    qglSetModulationColor(toF(color));
    qglDrawTextN(font, at, text + start, n, table, 9);
  }
  // The dots are not part of the text buffer, so they are drawn separately behind the piece.
  if (run->clipped) qglDrawTextN(font, Point2I(at.x + pieceWidth, at.y), kEllipsis, 3, table, 9);
  if (run->link && !run->link->noUnderline) {
    const S32 y = at.y + S32(run->baseline) + 2;
    qglDrawLine(at.x, y, at.x + pieceWidth, y, color);
  }
}

void GuiMLTextCtrl::onRender(Point2I offset, const RectI& updateRect) {
  Parent::onRender(offset, updateRect);
  if (!mProfile) return;
  // Bitmaps are drawn before the lines, so text and line fills appear on top of them.
  for (BitmapPlacement* p = mBitmapList; p; p = p->next) {
    RectI r(offset + p->rect.point, p->rect.extent);
    if (!meets(r, updateRect) || !p->bitmap->texture) continue;
    qglSetModulationColor(ColorF(1, 1, 1, 1));
    qglDrawBitmap(p->bitmap->texture.getObject(), r.point);
  }
  // Turns the screen area to be drawn into content coordinates. Drawing starts at the first line
  // that reaches into it and stops at the first one below, so a long text costs only its visible
  // lines.
  const S32 top = updateRect.point.y - offset.y;
  const S32 bottom = top + updateRect.extent.y;
  for (LayoutLine* line = lineAtY(top); line && line->y < bottom; line = line->next) {
    RectI lr(offset.x, offset.y + line->y, getWidth(), line->height);
    if (!meets(lr, updateRect)) continue;
    if (line->divStyle) qglDrawRectFill(lr, mProfile->mFillColorHL);
    for (TextRun* r = line->runs; r; r = r->next) {
      const U32 rs = r->textStart, re = r->textStart + r->length;
      if (mSelectionActive && mSelectionEnd >= rs && mSelectionStart < re) {
        // mSelectionEnd is the last selected character, hence the + 1. With a run from 10 to 20
        // and 12 to 14 selected, the pieces are 10 to 12, 12 to 15 and 15 to 20.
        const U32 a = std::max(mSelectionStart, rs);
        const U32 b = std::min(mSelectionEnd + 1, re);
        if (a > rs) drawRunPiece(r, line, rs, a, false, offset);
        drawRunPiece(r, line, a, b, true, offset);
        if (b < re) drawRunPiece(r, line, b, re, false, offset);
      } else {
        drawRunPiece(r, line, rs, re, false, offset);
      }
    }
  }
  qglSetModulationColor(ColorF(1, 1, 1, 1));
}

// ---------------------------------------------------------------------------
// Mouse and keys

void GuiMLTextCtrl::onMouseDown(const GuiEvent& event) {
  if (!mActive) return;
  // Both hit tests below may start a pass and with it a script, so the pointer is checked after
  // each one.
  SimObjectPtr<GuiMLTextCtrl> self(this);
  const Point2I local = globalToLocalCoord(event.mousePoint);
  TextRun* run = findHitRun(local);
  if (!self) return;
  // In an edit control a click on a link only places the selection anchor.
  if (run && !mIsEditCtrl) {
    mouseLock();
    mHitURL = run->link;
    if (mHitURL) mHitURL->pressed = true;
  }
  setFirstResponder();
  mouseLock();
  mSelectionActive = false;
  const U32 pos = positionAtPoint(local);
  if (!self) return;
  mSelectionAnchor = S32(std::min(pos, mTextBuffer.length()));
  // Kept in the event's own coordinates, which onMouseUp compares to tell a click from a drag.
  mSelectionAnchorDropped = event.mousePoint;
  mVertMoveAnchorValid = false;
  setUpdate();
}

void GuiMLTextCtrl::onMouseDragged(const GuiEvent& event) {
  if (!mActive || !isMouseLocked()) return;
  SimObjectPtr<GuiMLTextCtrl> self(this);
  const Point2I local = globalToLocalCoord(event.mousePoint);
  if (mHitURL) {
    TextRun* run = findHitRun(local);
    if (!self) return;
    // Asked again because a pass inside findHitRun clears mHitURL. The link looks pressed only
    // while the pointer is over it.
    if (mHitURL) mHitURL->pressed = run && run->link == mHitURL;
  } else {
    const U32 p = std::min(positionAtPoint(local), mTextBuffer.length());
    if (!self) return;
    const U32 anchor = U32(std::max(mSelectionAnchor, 0));
    if (p == anchor) {
      mSelectionActive = false;
    } else {
      mSelectionActive = true;
      mSelectionStart = std::min(anchor, p);
      // The end is inclusive: an anchor at 5 with the pointer at 9 selects 5 to 8, and with the
      // pointer at 2 it selects 2 to 4.
      mSelectionEnd = std::max(anchor, p) - 1;
    }
    mCursorPosition = p;
    mDirty = true;
  }
  setUpdate();
}

void GuiMLTextCtrl::onMouseUp(const GuiEvent& event) {
  if (!mActive || !isMouseLocked()) return;
  mouseUnlock();
  SimObjectPtr<GuiMLTextCtrl> self(this);
  const Point2I local = globalToLocalCoord(event.mousePoint);
  TextRun* run = findHitRun(local);
  if (!self) return;
  if (mHitURL && run && run->link == mHitURL && mHitURL->pressed) {
    mHitURL->pressed = false;
    // The target is copied out and mHitURL cleared before the script runs, because "onURL" may
    // replace the text or delete the control. Nothing is touched after the call.
    const std::string target = toUTF8(mTextBuffer.getPtr() + std::min(mHitURL->textStart, mTextBuffer.length()),
                                      std::min(mHitURL->length, mTextBuffer.length() - std::min(mHitURL->textStart, mTextBuffer.length())));
    mHitURL = nullptr;
    setUpdate();
    Con::executef(this, 2, "onURL", target.c_str());
    return;
  }
  const Point2F d(F32(event.mousePoint.x - mSelectionAnchorDropped.x), F32(event.mousePoint.y - mSelectionAnchorDropped.y));
  // A pointer that moved less than 3 pixels counts as a click and leaves no selection.
  if (std::sqrt(d.x * d.x + d.y * d.y) < 3.0f) mSelectionActive = false;
  const U32 p = positionAtPoint(local);
  if (!self) return;
  mCursorPosition = std::min(p, mTextBuffer.length());
  mVertMoveAnchorValid = false;
  setUpdate();
}

void GuiMLTextCtrl::copySelection() {
  if (!mSelectionActive) return;
  const U32 length = mTextBuffer.length();
  const U32 start = std::min(mSelectionStart, length);
  // The stored end is the last selected character, so one is added. Both bounds are held to the
  // length because the text may have shrunk since.
  const U32 end = std::min(mSelectionEnd + 1, length);
  if (end <= start) return;
  const std::string text = toUTF8(mTextBuffer.getPtr() + start, end - start);
  Platform::setClipboard(text.c_str());
}

void GuiMLTextCtrl::deleteSelection() {
  if (!mSelectionActive) return;
  mSelectionActive = false;
  // setText from script may have shortened the text under the selection.
  const U32 length = mTextBuffer.length();
  const U32 start = std::min(mSelectionStart, length);
  deleteRange(start, std::min(mSelectionEnd + 1, length));
  // The cursor goes to where the removed text began, wherever it stood before.
  mCursorPosition = start;
}

bool GuiMLTextCtrl::onKeyDown(const GuiEvent& event) {
  if ((event.modifier & SI_CTRL) && event.keyCode == KEY_C) {
    if (mSelectionActive) {
      copySelection();
      setUpdate();
    }
    // The key counts as handled even with nothing selected, so it does not go on to the parent.
    return true;
  }
  return Parent::onKeyDown(event);
}

// ---------------------------------------------------------------------------
// Stripping markup

void GuiMLTextCtrl::stripControlChars(const char* text, char* out, U32 outSize) {
  if (!outSize) return;
  // At most 63 bytes are written plus the ending zero, even when the buffer is larger.
  const U32 limit = std::min<U32>(outSize - 1, 63);
  U32 o = 0;
  const U8* p = reinterpret_cast<const U8*>(text ? text : "");
  // Length of a UTF-8 character from its first byte. A byte that cannot start one counts as a
  // single byte, so the loop still moves on.
  auto charLen = [](U8 c) -> U32 {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
  };
  auto kwAt = [](const U8* q, const char* kw) {
    for (U32 i = 0; kw[i]; i++) {
      U8 c = q[i];
      // The end of the text stops the comparison, so nothing behind the terminator is read.
      if (!c) return false;
      if (c >= 'A' && c <= 'Z') c = U8(c + 32);
      if (c != U8(kw[i])) return false;
    }
    return true;
  };
  // Index of `sought` from q: -1 on end, newline, or another ':' / '>'.
  auto argEnd = [](const U8* q, U32 start, U8 sought) -> S64 {
    for (U32 i = start;; i++) {
      const U8 c = q[i];
      if (c == sought) return i == start ? -1 : S64(i);
      if (c == 0 || c == '\n' || c == ':' || c == '>') return -1;
    }
  };
  auto isColor = [](const U8* q, U32 a, S64 close) {
    const S64 n = close - a;
    (void)q;
    return n == 6 || n == 8;
  };
  // Length of the tag at q ('<'), or 0 when none of the tag table's forms.
  auto tagLength = [&](const U8* q) -> U32 {
    const U8* k = q + 1;
    if (kwAt(k, "br>")) return 4;
    static const char* const bare[] = {"spush>",      "spop>",        "sbreak>", "just:left>",
                                       "just:right>", "just:center>", "/a>",     "/clip>"};
    for (const char* b : bare)
      if (kwAt(k, b)) return 1 + U32(std::strlen(b));
    if (kwAt(k, "font:") || kwAt(k, "shadow:")) {
      const U32 a = kwAt(k, "font:") ? 5 : 7;
      const S64 colon = argEnd(k, a, ':');
      if (colon < 0) return 0;
      const S64 close = argEnd(k, U32(colon + 1), '>');
      // Indices count from the character after '<', so the whole tag is close + 2 long. For
      // "<tag:5>" close is 5 and the length is 7.
      return close < 0 ? 0 : U32(close + 2);
    }
    static const char* const colors[] = {"color:", "shadowcolor:", "linkcolor:", "linkcolorhl:"};
    for (const char* c : colors) {
      if (!kwAt(k, c)) continue;
      const U32 a = U32(std::strlen(c));
      const S64 close = argEnd(k, a, '>');
      return close < 0 || !isColor(k, a, close) ? 0 : U32(close + 2);
    }
    static const char* const oneArg[] = {"bitmap:", "bitmapk:", "tag:",     "a:",    "lmargin%:", "lmargin:",
                                         "rmargin%:", "rmargin:", "clip:", "div:", "tab:"};
    for (const char* c : oneArg) {
      if (!kwAt(k, c)) continue;
      const S64 close = argEnd(k, U32(std::strlen(c)), '>');
      return close < 0 ? 0 : U32(close + 2);
    }
    return 0;
  };
  while (*p) {
    if (*p == '<') {
      if (const U32 n = tagLength(p)) {
        p += n;
        continue;
      }
    }
    U32 n = charLen(*p);
    // A character cut off by the end of the text is shortened to the bytes that are there, so p
    // cannot jump over the terminator.
    for (U32 i = 1; i < n; i++)
      if (!p[i]) n = i;
    // Control characters, tabs and newlines among them, are left out and take no room in the
    // output.
    if (*p < 32) {
      p += n;
      continue;
    }
    // Stops before a character that does not fit whole, so the result does not end in half of one.
    if (o + n > limit) break;
    std::memcpy(out + o, p, n);
    o += n;
    p += n;
  }
  out[o] = 0;
}
