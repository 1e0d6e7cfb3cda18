/*
 * Turns a string into a row-by-row set of character boxes in the object's local space, and does
 * cursor placement and editing on top of them. Changes to text, font or measures mark the layout
 * dirty, and getCharacterBoxes rebuilds it when the boxes are next needed. Only the first entry in
 * mFonts is used for measuring. Setting the text or font can resize and move the object, and the
 * position callback that follows may delete it, so code that continues after such a call first
 * checks a SimObjectPtr.
 */
#include "C2D/sprites/c2dTextObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(c2dTextObject);

namespace {
const EnumTable::Enums kTextAligns[] = {
    {c2dTextObject::Left, "Left"},
    {c2dTextObject::Center, "Center"},
    {c2dTextObject::Right, "Right"},
    {c2dTextObject::Justify, "Justify"},
};

// Zero counts as a separator so that the terminator ends the last word when the unit after the
// current one is inspected.
bool isWrapSeparator(UTF16 c) { return c == 0 || c == ' ' || c == '\t' || c == '\n'; }

const char* textFontCacheDirectory() { return Con::getVariable("$GUI::fontCacheDirectory"); }

// Row positions are built up by float addition, so rows are told apart with a small tolerance
// instead of by equality.
bool sameRow(F32 a, F32 b) { return std::fabs(a - b) < 0.0001f; }
}  // namespace

const EnumTable gTextAlignTable(kTextAligns);

// Goes through setText so that an empty object already has its two spare boxes. There are no fonts
// yet, so nothing is resized.
c2dTextObject::c2dTextObject() { setText(StringBuffer()); }

c2dTextObject::~c2dTextObject() { removeAllFontSizes(); }

//-----------------------------------------------------------------------------
// Fields

struct c2dTextObjectFields {
  typedef c2dTextObject O;
  static O* of(ConsoleObject* o) { return static_cast<O*>(o); }

  static bool text(ConsoleObject* o, const char* d) {
    of(o)->setText(d ? d : "");
    return false;
  }
  // Reads the live text, since the setter returns false and so leaves the field's own member
  // unwritten.
  static const char* getText(ConsoleObject* o, const char*) { return of(o)->mText.getPtr8(); }
  static bool font(ConsoleObject* o, const char* d) {
    of(o)->setFont(d ? d : "");
    return false;
  }
  static const char* getFont(ConsoleObject* o, const char*) {
    return of(o)->mFontName ? of(o)->mFontName : "";
  }
  static bool wordWrap(ConsoleObject* o, const char* d) {
    of(o)->setWordWrap(Platform::atob(d));
    return false;
  }
  // Returning true lets the console store the new value itself; only the layout has to be marked.
  // The setters that return false have done the storing already.
  static bool textAlign(ConsoleObject* o, const char*) {
    of(o)->mLayoutDirty = true;
    return true;
  }
  static bool lineHeight(ConsoleObject* o, const char* d) {
    of(o)->setLineHeight(Platform::atof(d));
    return false;
  }
  static bool aspectRatio(ConsoleObject* o, const char* d) {
    of(o)->setAspectRatio(Platform::atof(d));
    return false;
  }
  static bool markDirty(ConsoleObject* o, const char*) {
    of(o)->mLayoutDirty = true;
    return true;
  }
  static bool fontSizes(ConsoleObject* o, const char* d) {
    of(o)->setFontSizes(d ? d : "");
    return false;
  }
  static const char* getFontSizes(ConsoleObject* o, const char*) { return of(o)->getFontSizesText(); }
  // Takes three or four words and ignores any other count, keeping the old colour. "1 0 0" gives
  // opaque red, as the alpha starts at 1.
  static bool textColor(ConsoleObject* o, const char* d) {
    const U32 words = c2dGetStringElementCount(d);
    if (words != 3 && words != 4) return false;
    F32 c[4] = {0, 0, 0, 1};
    for (U32 i = 0; i < words; ++i) c[i] = Platform::atof(c2dGetStringElement(d, i));
    of(o)->setBlendColour(ColorF(c[0], c[1], c[2], c[3]));
    return false;
  }
};

void c2dTextObject::initPersistFields() {
  Parent::initPersistFields();
  typedef c2dTextObjectFields F;
  typedef c2dTextObject O;
  // Fixes the element count at 1 and puts the optional enum table last, so each entry below lists
  // only what differs.
  auto field = [](const char* name, S32 type, FieldOffset offset, AbstractClassRep::SetDataNotify set,
                  AbstractClassRep::GetDataNotify get, const char* docs, const EnumTable* table = nullptr) {
    addProtectedField(name, type, offset, set, get, 1, table, docs);
  };
  auto plain = &defaultProtectedSetFn;
  auto asIs = &defaultProtectedGetFn;
  field("text", TypeString, Offset(mTextField, O), &F::text, &F::getText, "The text that is displayed by the object.");
  field("font", TypeString, Offset(mFontName, O), &F::font, &F::getFont,
        "The name of the font to render the text with.");
  field("wordWrap", TypeBool, Offset(mWordWrap, O), &F::wordWrap, asIs,
        "Whether or not text should automatically wrap to the next line.");
  field("hideOverflow", TypeBool, Offset(mHideOverflow, O), plain, asIs,
        "Whether or not text outside the object bounds should be hidden.");
  field("textAlign", TypeEnum, Offset(mTextAlign, O), &F::textAlign, asIs,
        "The alignment of the text within the object bounds.<br>Possible Values<br> -Left: Each line begins at the "
        "left bounds of the object.<br> -Right: Each line ends at the right bounds of the object.<br> -Center: Each "
        "line of text is centered within the object bounds.<br> -Justify: Text on complete lines is spaced out to "
        "fill the object bounds.<br>",
        &gTextAlignTable);
  field("lineHeight", TypeF32, Offset(mLineHeight, O), &F::lineHeight, asIs,
        "The height, in world units, of each line. Normally this would be specified by the font size, but the text "
        "object is designed to scale with resolution changes, so this parameter becomes necessary.");
  field("aspectRatio", TypeF32, Offset(mAspectRatio, O), &F::aspectRatio, asIs,
        "The ratio of a characters width to its height.");
  field("lineSpacing", TypeF32, Offset(mLineSpacing, O), &F::markDirty, asIs,
        "The amount of extra space to include between each line.");
  field("characterSpacing", TypeF32, Offset(mCharacterSpacing, O), &F::markDirty, asIs,
        "The amount of extra space to include between each character.");
  field("autoSize", TypeBool, Offset(mAutoSize, O), plain, asIs,
        "Whether or not the object should be scaled when the text is changed.");
  field("fontSizes", TypeF32Vector, Offset(mFontSizesField, O), &F::fontSizes, &F::getFontSizes,
        "Space separated list of font sizes the text object should use.");
  field("textColor", TypeColorF, Offset(mBlendColour, O), &F::textColor, asIs, "The color of the text.");
  field("filter", TypeBool, Offset(mFilter, O), plain, asIs, "Whether or not the font is filtered");
  field("integerPrecision", TypeBool, Offset(mIntegerPrecision, O), plain, asIs,
        "Whether or not the font destination is clamped to integer values");
  field("noUnicode", TypeBool, Offset(mNoUnicode, O), plain, asIs,
        "Whether or not the text doesn't need to support Unicode conversions (ie. know that it is just numbers, "
        "etc.)");
}

//-----------------------------------------------------------------------------
// Fonts

bool c2dTextObject::addFontSize(S32 size) {
  if (!mFontName || !*mFontName) {
    Con::warnf("c2dTextObject::addFontSize - Unable to create font at size %d. The font name hasn't been set yet.",
               size);
    return false;
  }
  for (const textFontEntry& e : mFonts)
    if (e.size == size) {
      Con::warnf("c2dTextObject::addFontSize - Unable to create font at size %d. The font size already exists.", size);
      return false;
    }
  // A size below one pixel makes no font.
  Resource<GFont> font;
  if (size > 0) font = GFont::create(mFontName, U32(size), textFontCacheDirectory(), 0);
  if (font.isNull()) {
    Con::warnf("c2dTextObject::addFontSize - Unable to create font %s at size %d. Font generation failed.", mFontName,
               size);
    return false;
  }
  // The results are dropped: asking for codes 32 to 127 now means the font has dealt with the
  // common characters before any text is measured.
  for (UTF16 c = 32; c < 128; ++c) font->getCharInfo(c);
  textFontEntry entry;
  entry.font = font;
  entry.size = size;
  mFonts.push_back(std::move(entry));
  return true;
}

void c2dTextObject::removeFontSize(S32 size) {
  for (size_t i = 0; i < mFonts.size(); ++i) {
    if (mFonts[i].size != size) continue;
    // The last entry fills the gap, so the order is not kept: removing 12 from 12, 18, 24 leaves
    // 24, 18, and 24 becomes the size used for measuring. The test avoids moving an entry onto
    // itself.
    if (i + 1 != mFonts.size()) mFonts[i] = std::move(mFonts.back());
    mFonts.pop_back();
    return;
  }
  Con::warnf("c2dTextObject::removeFontSize - Unable to remove font size %d. This size doesn't exist.", size);
}

void c2dTextObject::removeAllFontSizes() { mFonts.clear(); }

// Replaces the whole list. Sizes that fail or repeat are skipped with addFontSize's warning, and
// the first that succeeds becomes the measuring font.
void c2dTextObject::setFontSizes(const char* text) {
  removeAllFontSizes();
  const U32 count = c2dGetStringElementCount(text);
  for (U32 i = 0; i < count; ++i) addFontSize(Platform::atoi(c2dGetStringElement(text, i)));
}

const char* c2dTextObject::getFontSizesText() const {
  // Eight bytes per size hold a separating space and up to seven digits, plus one byte for the
  // terminator. Sizes 12 and 24 get 17 bytes and need 6.
  const U32 size = U32(mFonts.size()) * 8 + 1;
  char* out = Con::getReturnBuffer(size);
  out[0] = 0;
  U32 used = 0;
  for (size_t i = 0; i < mFonts.size(); ++i) {
    const S32 n = Platform::sprintf(out + used, size - used, "%s%d", i ? " " : "", mFonts[i].size);
    // A size that does not fit ends the list here, so used never passes the end of the buffer.
    if (n < 0 || U32(n) >= size - used) break;
    used += U32(n);
  }
  return out;
}

// Stores the name and makes every existing size again in the new font. With no sizes yet it
// returns false although the name has been stored, ready for addFontSize.
bool c2dTextObject::setFont(const char* name) {
  mFontName = StringTable->insert(name ? name : "");
  if (mFonts.empty()) return false;
  // The sizes are copied out because the list must be emptied first: addFontSize would refuse each
  // one as a duplicate.
  std::vector<S32> sizes;
  for (const textFontEntry& e : mFonts) sizes.push_back(e.size);
  mFonts.clear();
  bool any = false;
  // The call stands before the || so that it runs for every size; the other way round, the first
  // success would skip the rest.
  for (S32 s : sizes) any = addFontSize(s) || any;
  mLayoutDirty = true;
  if (!any) mFontName = StringTable->insert("");
  // Last: the new size may move the text onto its position target, whose
  // callback may delete it.
  if (mAutoSize) autoSizeToText();
  // The result is a local, so returning it touches no member of an object the callback may have
  // deleted.
  return any;
}

//-----------------------------------------------------------------------------
// Text

void c2dTextObject::setText(const StringBuffer& text) {
  // Two boxes more than the text has units: box n holds the cursor position after the last
  // character, and aligning the last line also reaches box n + 1.
  mCharacterBoxes.assign(text.length() + 2, characterBox());
  mText = text;
  mLayoutDirty = true;
  // Any new text puts the cursor at its end and drops the selection. Editing methods that want
  // another position must set it after this call.
  mCursor = S32(mText.length());
  mSelectionEnd = -1;
  // Last, as in setFont.
  if (!mFonts.empty() && !mWordWrap) autoSizeToText();
}

void c2dTextObject::setText(const char* text) { setText(StringBuffer(text ? text : "")); }

void c2dTextObject::insertText(const UTF16* text) {
  if (!text) return;
  // The insertion goes into a copy at a cursor held inside the text, and setText then installs the
  // result as a whole.
  const S32 cursor = std::clamp<S32>(mCursor, 0, S32(mText.length()));
  StringBuffer next(mText);
  next.insert(U32(cursor), text);
  const U32 inserted = next.length() - mText.length();
  SimObjectPtr<c2dTextObject> self(this);
  setText(next);
  // setText moved the cursor to the end, so it is put back behind the insertion: three units
  // inserted at 2 leave it at 5. The check comes first because the object may be gone.
  if (self) mCursor = cursor + S32(inserted);
}

//-----------------------------------------------------------------------------
// Measures and sizing

F32 c2dTextObject::effectiveLineHeight() const {
  if (mLineHeight > 0.0f) return mLineHeight;
  return mPhysics.getSize().y / F32(lineCount());
}

// Counts only the newlines in the text, not wrapped rows, and never returns 0, so
// effectiveLineHeight can divide by it. lineOf does count wrapped rows.
U32 c2dTextObject::lineCount() const {
  U32 lines = 1;
  const UTF16* p = mText.getPtr();
  for (U32 i = 0; i < mText.length(); ++i)
    if (p[i] == '\n') ++lines;
  return lines;
}

F32 c2dTextObject::longestLineWidth(GFont* font) const {
  if (!font) return 0.0f;
  const UTF16* p = mText.getPtr();
  S32 longest = 0, line = 0;
  // Runs one step past the text on purpose: the terminating zero closes the last line, which would
  // otherwise not be compared.
  for (U32 i = 0; i <= mText.length(); ++i) {
    const UTF16 c = p[i];
    if (c == 0 || c == '\n') {
      longest = std::max(longest, line);
      line = 0;
    } else if (c == '\t') {
      // A tab is as wide as three spaces, and layoutText uses the same width.
      line += 3 * font->getCharInfo(' ').xIncrement;
    } else {
      line += font->getCharInfo(c).xIncrement;
    }
  }
  return F32(longest);
}

void c2dTextObject::autoSizeToText() {
  // Wrapped text takes its width from the object, so sizing the object from the text applies only
  // without wrapping.
  if (mFonts.empty() || mWordWrap) return;
  GFont* font = mFonts[0].font.getPointer();
  if (!font || font->getHeight() == 0) return;
  // World units per font pixel. A line height of 10 with a 20 pixel font gives 0.5, so a longest
  // line of 200 pixels at aspect ratio 1 becomes 100 units wide.
  const F32 scale = effectiveLineHeight() / F32(font->getHeight());
  const Point2F old = mPhysics.getSize();
  const F32 width = longestLineWidth(font) * mAspectRatio * scale;
  const F32 height = F32(lineCount()) * (mLineHeight + mLineSpacing);
  Point2F position = mPhysics.getPosition();
  switch (mTextAlign) {
    case Left:
    case Justify:
      // The position is the object's centre, so moving it by half the growth keeps the left edge
      // in place: from width 40 to 60 the centre moves right by 10. Right alignment moves it the
      // other way to hold the right edge.
      position.x += (width - old.x) / 2.0f;
      break;
    case Right:
      position.x -= (width - old.x) / 2.0f;
      break;
    default:
      break;
  }
  // The same rule for height: y grows downward, so the top edge stays put while lines are added
  // below.
  if (mTextAlign >= Left && mTextAlign <= Justify) position.y += (height - old.y) / 2.0f;
  // Calls the base version because this class's setSize would treat the change as a stretch and
  // alter the aspect ratio and line height.
  c2dSceneObject::setSize(Point2F(width, height));
  mAutoSize = true;
  // A reached position target's callback comes last; it may delete the text.
  holdBodyCallbacks();
  setPosition(position);
  updateSpatialConfig(true);
  // Nothing may follow this line that uses the object.
  releaseBodyCallbacks();
}

void c2dTextObject::setSize(const Point2F& size) {
  const Point2F old = mPhysics.getSize();
  Parent::setSize(size);
  mLayoutDirty = true;
  // The size is read back rather than taken from the argument, so the factors follow what the
  // parent really stored.
  const Point2F now = mPhysics.getSize();
  const F32 rx = now.x / old.x, ry = now.y / old.y;
  // The text stretches with the object; a factor that is no number keeps it.
  if (!(std::isfinite(rx / ry) && std::isfinite(ry) && rx > 0.0f && ry > 0.0f)) return;
  // Stretching 100 by 50 to 200 by 50 gives rx 2 and ry 1: the aspect ratio doubles and the line
  // height stays. Equal factors change only the line height.
  mAspectRatio *= rx / ry;
  mLineHeight *= ry;
}

void c2dTextObject::setLineHeight(F32 height) {
  // Existing unwrapped text is scaled on both axes, since character width follows line height too.
  // Going from 10 to 20 doubles the object. A previous height of 0 gives no factor, so the value
  // is then only stored.
  if (!mWordWrap && mIntegrated && mLineHeight != 0.0f) {
    const F32 factor = height / mLineHeight;
    if (std::isfinite(factor)) {
      c2dSceneObject::setSize(mPhysics.getSize() * factor);
      updateSpatialConfig(true);
    }
  }
  mLineHeight = height;
  mLayoutDirty = true;
}

void c2dTextObject::setAspectRatio(F32 ratio) {
  if (!mWordWrap && mIntegrated && mAspectRatio != 0.0f) {
    const F32 factor = ratio / mAspectRatio;
    if (std::isfinite(factor)) {
      const Point2F size = mPhysics.getSize();
      // Only the width depends on the aspect ratio. The base setSize is used so that the ratio is
      // not multiplied a second time by this class's own.
      c2dSceneObject::setSize(Point2F(size.x * factor, size.y));
      updateSpatialConfig(true);
    }
  }
  mAspectRatio = ratio;
  mLayoutDirty = true;
}

void c2dTextObject::setWordWrap(bool on) {
  mWordWrap = on;
  // Marked before any sizing, because autoSizeToText may run a callback that deletes the object.
  mLayoutDirty = true;
  if (on)
    mAutoSize = false;
  else
    autoSizeToText();
}

//-----------------------------------------------------------------------------
// Layout

F32 c2dTextObject::advance(GFont* font, UTF16 unit) const {
  return font ? F32(font->getCharInfo(unit).xIncrement) : 0.0f;
}

// The way to reach the boxes from outside the layout code: it rebuilds them when they are stale.
// The reference is good only until the text changes.
const std::vector<c2dTextObject::characterBox>& c2dTextObject::getCharacterBoxes() {
  if (mLayoutDirty) layoutText();
  return mCharacterBoxes;
}

// Walks the text once, giving each unit a box at the pen position, and aligns each line when it
// ends. Coordinates are relative to the object's centre, unrotated, with y growing downward.
void c2dTextObject::layoutText() {
  const U32 n = mText.length();
  if (mCharacterBoxes.size() < n + 2) mCharacterBoxes.assign(n + 2, characterBox());
  GFont* font = mFonts.empty() ? nullptr : mFonts[0].font.getPointer();
  const F32 fontHeight = font ? F32(font->getHeight()) : 0.0f;
  // sy turns font pixels into world units vertically and sx adds the aspect ratio for widths.
  // Without a usable font both are 0, which avoids a division by zero.
  const F32 sy = fontHeight > 0.0f ? effectiveLineHeight() / fontHeight : 0.0f;
  const F32 sx = mAspectRatio * sy;
  const Point2F half = mPhysics.getHalfSize();
  const UTF16* text = mText.getPtr();
  const F32 space = advance(font, ' ');
  const F32 lineAdvance = mLineHeight + mLineSpacing * sy;

  F32 x = -half.x, y = -half.y;
  U32 lineStart = 0;
  // True until the line's first separator. While it holds, the line is a single word so far, and
  // only such a word may be broken between characters.
  bool fresh = true;
  // Unit i still belongs to the line being closed; the next line starts at i + 1.
  auto newLine = [&](U32 i) {
    alignLine(lineStart, i);
    lineStart = i + 1;
    fresh = true;
    y += lineAdvance;
    x = -half.x;
  };
  for (U32 i = 0; i < n; ++i) {
    const UTF16 c = text[i];
    characterBox& box = mCharacterBoxes[i];
    box = {x, y, 0.0f, mLineHeight};
    if (isWrapSeparator(c)) fresh = false;
    if (c == '\t') {
      box.width = 3.0f * space * sx;
      x += box.width;
      continue;
    }
    // The newline keeps a box of zero width at the end of its line, which gives the cursor a place
    // there.
    if (c == '\n') {
      newLine(i);
      continue;
    }
    const F32 adv = advance(font, c);
    box.width = adv * sx;
    if (mWordWrap && isWrapSeparator(c)) {
      // The next word: the units after this one up to a separator. Its
      // width is measured without its last unit; an empty word measures
      // the rest of the text.
      U32 end = i + 1;
      while (end < n && !isWrapSeparator(text[end])) ++end;
      const U32 count = end - (i + 1);
      F32 w = 0.0f;
      if (text[i + 1] != '\n' && font) w = F32(font->getStrNWidth(text + i + 1, count - 1));
      // Decides at the separator whether the following word still fits. With half.x 50, sx 1, x
      // 40, a word of 8 and a space of 4, 52 is past the edge, so the line ends and the separator
      // stays on it.
      if (x + (w + space) * sx > half.x)
        newLine(i);
      else
        x += (adv + mCharacterSpacing) * sx;
    } else if (mWordWrap && fresh && i + 1 < n && !isWrapSeparator(text[i + 1])) {
      // A word longer than the line breaks between characters.
      if (x + adv * sx + advance(font, text[i + 1]) * sx > half.x)
        newLine(i);
      else
        x += (adv + mCharacterSpacing) * sx;
    } else {
      x += (adv + mCharacterSpacing) * sx;
    }
  }
  // The extra box after the last character, where the cursor stands at the end of the text.
  mCharacterBoxes[n] = {x, y, 0.0f, mLineHeight};
  alignLine(lineStart, n + 1);
  mLayoutDirty = false;
}

// Shifts the boxes of one line after its x positions are known. The box at end does not count
// towards the line's width.
void c2dTextObject::alignLine(U32 start, U32 end) {
  const U32 n = mText.length();
  if (start > n + 1 || end > n + 1 || end < start) return;
  std::vector<characterBox>& b = mCharacterBoxes;
  const F32 left = b[start].x;
  // An empty line has start equal to end and so width 0; without this case, box end - 1 would
  // belong to the line before.
  const F32 right = start == end ? left : b[end - 1].x + b[end - 1].width;
  const F32 lineWidth = right - left;
  const F32 width = mPhysics.getSize().x;
  const F32 hw = mPhysics.getHalfSize().x;
  const UTF16* text = mText.getPtr();
  F32 d = 0.0f;
  switch (mTextAlign) {
    case Left:
      d = -hw - left;
      break;
    case Center:
      // In an object 100 wide, a line of 60 starting at -50 is moved by 40 / 2 - 50 + 50 = 20,
      // which leaves 20 free on either side.
      d = (width - lineWidth) / 2.0f - hw - left;
      break;
    case Right:
      d = hw - right;
      break;
    case Justify: {
      // The text's last line and lines ended by a newline are not stretched and stay at the left.
      if (end >= n || text[end] == '\n') return;
      const F32 slack = width - lineWidth;
      if (slack < 0.0f) return;
      U32 spaces = 0;
      for (U32 k = start; k < end; ++k)
        if (text[k] == ' ') ++spaces;
      if (spaces) {
        // The free width is shared among the spaces: 20 over 4 spaces is 5 each, and acc carries
        // the total, so characters after the second space move by 10.
        const F32 per = slack / F32(spaces);
        F32 acc = 0.0f;
        for (U32 k = start + 1; k < end; ++k) {
          b[k].x += acc;
          if (text[k] == ' ') acc += per;
        }
      } else if (end - start > 1) {
        // Without spaces the gaps between characters take the free width: 12 over five characters
        // is 3 for each of the four gaps. The first character stays where it is.
        const F32 per = slack / F32(end - start - 1);
        for (U32 k = start + 1; k < end; ++k) b[k].x += F32(k - start) * per;
      }
      return;
    }
    default:
      break;
  }
  // The box at end moves too, so that a cursor standing there stays with its line.
  for (U32 k = start; k <= end; ++k) b[k].x += d;
}

//-----------------------------------------------------------------------------
// Editing

void c2dTextObject::setCursor(S32 index) {
  mCursor = std::clamp<S32>(index, 0, S32(mText.length()));
  mSelectionEnd = -1;
}

void c2dTextObject::setCursorAt(const Point2F& worldPoint) { setCursor(charIndexAt(worldPoint)); }

// Stores a selection as mCursor up to but not including mSelectionEnd, with the lower index first:
// select(5, 2) gives cursor 2 and end 5. A negative b only places the cursor.
void c2dTextObject::select(S32 a, S32 b) {
  if (0 <= b && b < a) std::swap(a, b);
  const S32 n = S32(mText.length());
  mCursor = std::clamp<S32>(a, 0, n);
  // An end below 0 is no selection.
  mSelectionEnd = b < 0 ? -1 : std::min(b, n);
  // An empty range is stored as no selection, so a selection that exists holds at least one unit.
  if (mSelectionEnd == mCursor) mSelectionEnd = -1;
}

void c2dTextObject::deleteSelection() {
  if (mSelectionEnd < 0 || mSelectionEnd <= mCursor) return;
  // Saved because setText moves mCursor to the end of the shortened text; it is restored below if
  // the object still exists.
  const S32 cursor = mCursor;
  StringBuffer next(mText);
  next.cut(U32(cursor), U32(mSelectionEnd - cursor));
  SimObjectPtr<c2dTextObject> self(this);
  setText(next);
  if (!self) return;
  mCursor = cursor;
  mSelectionEnd = -1;
}

void c2dTextObject::deleteBackward() {
  // Without a selection the unit before the cursor is selected: at 3 that is 2 to 3. At 0 both
  // ends clamp to 0, which counts as no selection, so nothing is deleted.
  if (mSelectionEnd < 0) select(mCursor - 1, mCursor);
  deleteSelection();
}

void c2dTextObject::deleteForward() {
  // At the end of the text the range clamps to an empty one, and the deletion does nothing.
  if (mSelectionEnd < 0) select(mCursor, mCursor + 1);
  deleteSelection();
}

// Maps a world point to a cursor index from 0 to the text length: first by the box hit, then by
// the row, and finally by the start or end of the text.
S32 c2dTextObject::charIndexAt(const Point2F& worldPoint) {
  const std::vector<characterBox>& boxes = getCharacterBoxes();
  const S32 n = S32(mText.length());
  // Turning the offset by the negative angle brings the point into the unrotated space in which
  // the boxes are laid out.
  const F32 a = -mPhysics.getRenderTickRotation() * F32(M_PI) / 180.0f;
  const Point2F d = worldPoint - mPhysics.getRenderTickPosition();
  const Point2F p(std::cos(a) * d.x - std::sin(a) * d.y, std::sin(a) * d.x + std::cos(a) * d.y);
  for (S32 i = 0; i < n; ++i) {
    const characterBox& b = boxes[i];
    // The right half of a character means the position after it, so the cursor goes to the nearer
    // side.
    if (p.x >= b.x && p.x <= b.x + b.width && p.y >= b.y && p.y <= b.y + b.height)
      return p.x > b.x + b.width / 2.0f ? i + 1 : i;
  }
  const F32 hh = mPhysics.getHalfSize().y;
  if (p.y <= -hh) return 0;
  if (p.y >= hh) return n;
  // No character was hit, so the first box at the point's height stands for its row: a point left
  // of it gets that index, any other the row's last index. The extra box n takes part, so an empty
  // last row can be found.
  for (S32 i = 0; i <= n; ++i) {
    const characterBox& b = boxes[i];
    if (!(p.y >= b.y && p.y <= b.y + b.height)) continue;
    if (p.x < b.x) return i;
    S32 last = i;
    while (last < n && sameRow(boxes[last + 1].y, b.y)) ++last;
    return last;
  }
  return n;
}

// Rows are counted from 1 by changes of y between neighbouring boxes, so wrapped rows count as
// well. An index out of range is clamped to the text.
S32 c2dTextObject::lineOf(S32 index) {
  const std::vector<characterBox>& boxes = getCharacterBoxes();
  const S32 last = std::clamp<S32>(index, 0, S32(mText.length()));
  S32 line = 1;
  for (S32 i = 1; i <= last; ++i)
    if (!sameRow(boxes[i].y, boxes[i - 1].y)) ++line;
  return line;
}

// The reverse of lineOf: the first index on a row counted from 1. A row of 1 or less gives 0, and
// one past the last row gives the text length.
S32 c2dTextObject::firstCharOfLine(S32 line) {
  if (line <= 1) return 0;
  const std::vector<characterBox>& boxes = getCharacterBoxes();
  const S32 n = S32(mText.length());
  S32 row = 1;
  for (S32 i = 1; i <= n; ++i) {
    if (!sameRow(boxes[i].y, boxes[i - 1].y)) ++row;
    if (row == line) return i;
  }
  return n;
}

//-----------------------------------------------------------------------------
// Scene object

void c2dTextObject::copyTo(SimObject* object) {
  Parent::copyTo(object);
  auto* dest = dynamic_cast<c2dTextObject*>(object);
  if (!dest) return;
  dest->mAutoSize = false;
  // Setting the text and then the font may each run a callback that deletes the destination, so it
  // is checked after both.
  SimObjectPtr<c2dTextObject> kept(dest);
  dest->setText(mText);
  if (kept) dest->setFont(mFontName);
  if (!kept) return;
  // The members are copied directly, since the setters for wrapping, line height and aspect ratio
  // could resize the destination.
  dest->mWordWrap = mWordWrap;
  dest->mHideOverflow = mHideOverflow;
  dest->mTextAlign = mTextAlign;
  dest->mLineHeight = mLineHeight;
  dest->mAspectRatio = mAspectRatio;
  dest->mLineSpacing = mLineSpacing;
  dest->mCharacterSpacing = mCharacterSpacing;
  dest->mAutoSize = mAutoSize;
  dest->mFilter = mFilter;
  dest->mIntegerPrecision = mIntegerPrecision;
  dest->mNoUnicode = mNoUnicode;
  // Sizes the destination already has are refused by addFontSize with a warning, so the list gets
  // no duplicates.
  for (const textFontEntry& e : mFonts) dest->addFontSize(e.size);
  dest->mLayoutDirty = true;
}

void c2dTextObject::integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  // The parent's step may delete this object, so the blink members are touched only if it still
  // exists.
  SimObjectPtr<c2dTextObject> self(this);
  Parent::integrateObject(sceneTime, elapsed, stats);
  if (!self) return;
  mBlinkTimer += elapsed;
  if (mBlinkTimer > 0.75f) {
    // Flips the alpha between 1 and 0 each time more than 0.75 has built up. The timer restarts at
    // 0, so a long step causes one flip, not several.
    mCursorColour.alpha = 1.0f - mCursorColour.alpha;
    mBlinkTimer = 0.0f;
  }
}

//-----------------------------------------------------------------------------
// Script interface
