/*
 * Implements a drop-down selector: a closed control showing the chosen text, and a list opened
 * over the canvas to change it. Entries live in mEntries, with mSelIndex as the index of the
 * chosen one. onAction builds list, scroll and background, places them below or above the control
 * and pushes the background as a dialog. A click or key there ends in closeList, which turns the
 * selected row back into an entry, detaches the list controls, runs the script callbacks and then
 * retires the controls. While mRevNum is above zero the rows run backwards, and rowToEntry
 * translates them.
 */
#include "gui/controls/guiPopUpCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/mathTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platformInput.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"

IMPLEMENT_CONOBJECT(GuiPopUpBackgroundCtrl);
IMPLEMENT_CONOBJECT(GuiPopupTextListCtrl);
IMPLEMENT_CONOBJECT(GuiPopUpMenuCtrl);

namespace {
const ColorI kBlack(0, 0, 0, 255);
const ColorI kPopUpWhite(255, 255, 255, 255);
const ColorI kGrey(128, 128, 128, 255);

// Bitmap names get "_n" or "_d" added; longer names are refused.
constexpr size_t kBitmapNameLimit = 1024;  // as the bitmap buttons

void setModulation(const ColorI& c) {
  qglSetModulationColor(ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f));
}

// Limits a parsed colour component to a byte: -5 gives 0 and 300 gives 255, where a plain cast
// would wrap.
U8 clampByte(long v) { return U8(v < 0 ? 0 : v > 255 ? 255 : v); }

// Deletes the retired list controls once the event that closed the list has
// been handled, so that no handler runs on in a deleted object.
class PopUpRetireEvent : public SimEvent {
 public:
  void process(SimObject* object) override { object->deleteObject(); }
};

// The filled down-pointing triangle of the closed control, row by row.
void drawDownTriangle(S32 left, S32 top, const ColorI& color) {
  // The widths run 8, 6, 6, 4, 4, 2, 2 from the top; the eighth row comes to 0 and is skipped.
  for (S32 row = 0; row < 8; row++) {
    const S32 inset = (row + 1) / 2;
    const S32 width = 8 - 2 * inset;
    if (width > 0) qglDrawRectFill(RectI(left + inset, top + row, width, 1), color);
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// The background and the list

void GuiPopUpBackgroundBase::onRender(Point2I offset, const RectI& updateRect) {
  // Invisible: only the list shows.
  renderChildControls(offset, updateRect);
}

// A click outside the list closes it. mBackgroundCancel silences the list's own onCellSelected
// until onAction opens the list again, but closeList still takes the highlighted row as the
// choice. mInHandler makes retireListControls postpone the deletion, because this method is still
// running in the object; self covers a callback that deletes it anyway.
void GuiPopUpBackgroundBase::onMouseDown(const GuiEvent&) {
  GuiPopUpMenuBase* owner = mOwner;
  if (!owner) return;
  SimObjectPtr<GuiPopUpBackgroundBase> self(this);
  mInHandler = true;
  owner->mBackgroundCancel = true;
  owner->closeList();
  if (self) mInHandler = false;
}

void GuiPopupListBase::onCellSelected(Point2I cell) {
  GuiPopUpMenuBase* owner = mOwner;
  // The list has its own onSelect and console command, separate from those of the selector, which
  // notifyClosed runs when the list closes.
  if (owner && owner->mBackgroundCancel) return;
  char x[32], y[32];
  std::snprintf(x, sizeof(x), "%g", double(cell.x));
  std::snprintf(y, sizeof(y), "%g", double(cell.y));
  SimObjectPtr<GuiPopupListBase> self(this);
  if (isMethod("onSelect")) Con::executef(this, 3, "onSelect", x, y);
  if (!self) return;
  StringTableEntry cmd = getConsoleCommand();
  if (cmd && cmd[0]) Con::evaluate(cmd, false);
}

// The press does nothing. Selection happens on release, when onMouseUp hands its event to
// GuiArrayCtrl::onMouseDown, so a row is picked and the list closed in one step.
void GuiPopupListBase::onMouseDown(const GuiEvent&) {}

void GuiPopupListBase::onMouseUp(const GuiEvent& event) {
  SimObjectPtr<GuiPopupListBase> self(this);
  // Set before the base handler, because its selection callbacks can already lead to closeList and
  // so to retireListControls, which must not delete this list while it is running.
  mInHandler = true;
  GuiArrayCtrl::onMouseDown(event);
  if (!self) return;
  // mOwner is read only now: closeList nulls it, so if a callback has already closed the list
  // there is nothing left to close.
  if (GuiPopUpMenuBase* owner = mOwner) owner->closeList();
  if (self) mInHandler = false;
}

bool GuiPopupListBase::onKeyDown(const GuiEvent& event) {
  if (!mVisible || !mActive || !mAwake) return false;
  if (event.modifier) return Parent::onKeyDown(event);
  if (event.keyCode != KEY_RETURN && event.keyCode != KEY_ESCAPE) return Parent::onKeyDown(event);
  SimObjectPtr<GuiPopupListBase> self(this);
  mInHandler = true;
  // With no cell selected, closeList finds row -1 and reports a cancel. Return leaves the
  // highlighted row in place, so that row becomes the choice.
  if (event.keyCode == KEY_ESCAPE) setSelectedCell(Point2I(-1, -1));
  if (GuiPopUpMenuBase* owner = mOwner) owner->closeList();
  if (self) mInHandler = false;
  return true;
}

void GuiPopupListBase::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) {
  GuiPopUpMenuBase* owner = mOwner;
  const Entry* row = getEntry(cell.y);
  if (!owner || !row || !mProfile) return;
  const bool extended = owner->isExtended();
  const bool category = extended && row->id == -1;
  const RectI box(offset, mCellSize);
  if (mouseOver && !category) qglDrawRectFill(box, kBlack);
  else if (selected) qglDrawRectFill(box, kGrey);

  // The row supplies text and id, but colour box and scheme are kept only in the selector's entry,
  // which sits at another index when the list is reversed.
  const S32 entryIndex = owner->rowToEntry(cell.y);
  const GuiPopUpMenuBase::Entry* entry = owner->getEntry(entryIndex);
  S32 x = offset.x + mProfile->mTextOffset.x;
  if (entry && entry->usesColorBox) {
    const RectI colorBox(x, offset.y + 2, 15, 10);
    qglDrawRectFill(colorBox, entry->colorbox);
    qglDrawRect(colorBox, kBlack);
    // Moves the text past the box: with a text offset of 4 the box starts at 4 and the text at 4 +
    // 4 + 15 = 23.
    x += mProfile->mTextOffset.x + 15;
  }
  // Painted after the selection fill and the colour box, so a category heading covers both; the
  // text follows on top.
  if (category) qglDrawRectFill(box, mProfile->mFillColorHL);

  setModulation(owner->entryTextColor(entryIndex, selected, mouseOver));
  if (mFont.isNull()) return;
  const char* text = row->text.c_str();
  const char* tab = std::strchr(text, '\t');
  // A tab splits the row into a left part and a right-aligned part. In a cell 200 wide with offset
  // 4, a right part 30 wide starts at 200 - 4 - 30 = 166. A tab with nothing after it leaves the
  // row as plain text.
  if (tab && tab[1]) {
    qglDrawTextNUTF8(mFont.getPointer(), Point2I(x, offset.y), text, U32(tab - text), mProfile->mFontColors);
    const S32 w = S32(mFont->getStrWidth(tab + 1));
    qglDrawText(mFont.getPointer(), Point2I(offset.x + mCellSize.x - mProfile->mTextOffset.x - w, offset.y), tab + 1,
                mProfile->mFontColors);
  } else {
    // Ordinary rows are indented under the category headings, but only if the selector has at
    // least one.
    if (extended && !category && owner->hasCategories()) x += 8;
    qglDrawText(mFont.getPointer(), Point2I(x, offset.y), text, mProfile->mFontColors);
  }
}

// ---------------------------------------------------------------------------
// The selector

GuiPopUpMenuBase::GuiPopUpMenuBase() {
  mActive = true;
  mBitmapName = StringTable->insert("");
}

GuiPopUpMenuBase::~GuiPopUpMenuBase() = default;

void GuiPopUpMenuBase::addPopUpFields() {
  addField("maxPopupHeight", TypeS32, Offset(mMaxPopupHeight, GuiPopUpMenuBase));
  addField("sbUsesNAColor", TypeBool, Offset(mRenderScrollInNA, GuiPopUpMenuBase));
  addField("reverseTextList", TypeBool, Offset(mReverseTextList, GuiPopUpMenuBase));
  addField("bitmap", TypeFilename, Offset(mBitmapName, GuiPopUpMenuBase));
  addField("bitmapBounds", TypePoint2I, Offset(mBitmapBounds, GuiPopUpMenuBase));
}

void GuiPopUpMenuCtrl::initPersistFields() {
  Parent::initPersistFields();
  addPopUpFields();
}

bool GuiPopUpMenuBase::onAdd() {
  if (!Parent::onAdd()) return false;
  mSelIndex = -1;
  mReplaceText = true;
  return true;
}

bool GuiPopUpMenuBase::onWake() {
  if (!Parent::onWake()) return false;
  // setBitmap only stores the name while the control is asleep, so the textures are loaded by
  // passing the stored name through it again here.
  setBitmap(mBitmapName);
  if (mProfile) {
    mProfile->constructBitmapArray();
    if (GuiControlProfile* child = dynamic_cast<GuiControlProfile*>(mProfile->mProfileForChildren))
      child->constructBitmapArray();
  }
  return true;
}

void GuiPopUpMenuBase::onSleep() {
  mTextureNormal.release();
  mTextureDepressed.release();
  // The list hangs in a dialog of its own on the canvas, not under this control, so it has to be
  // closed explicitly. self is checked first because closeList works on members.
  SimObjectPtr<GuiPopUpMenuBase> self(this);
  Parent::onSleep();
  if (self) closeList();
}

void GuiPopUpMenuBase::setBitmap(const char* name) {
  if (!name) name = "";
  // The name with its suffix must fit, or it would name another file.
  if (std::strlen(name) + 3 > kBitmapNameLimit) {
    // The 3 stands for the two suffix characters and the terminator, so 1021 bytes is the longest
    // name accepted. A refused name leaves the current bitmap in place.
    Con::errorf("%s::setBitmap - bitmap name too long (%u bytes, at most %u)", getClassName(),
                unsigned(std::strlen(name)), unsigned(kBitmapNameLimit - 3));
    return;
  }
  mBitmapName = StringTable->insert(name);
  if (!mAwake) return;
  if (*name) {
    const std::string base(name);
    mTextureNormal = TextureHandle((base + "_n").c_str(), BitmapTexture, true);
    mTextureDepressed = TextureHandle((base + "_d").c_str(), BitmapTexture, true);
    // The depressed image is optional; without it the open control shows the normal one.
    if (!mTextureDepressed) mTextureDepressed = mTextureNormal;
  } else {
    mTextureNormal.release();
    mTextureDepressed.release();
  }
  setUpdate();
}

const char* GuiPopUpMenuBase::getScriptValue() { return getText(); }

void GuiPopUpMenuBase::setTextRaw(const char* text) { GuiTextCtrl::setText(text); }

// ---- entries

void GuiPopUpMenuBase::addEntry(const char* text, S32 id, U32 scheme) {
  if (!text) return;
  Entry e;
  e.text.assign(text, GuiTextCtrl::cutLength(text, MaxEntryText));
  e.id = id;
  e.scheme = U16(scheme);
  // Keeps the character after the first tilde; if the tilde ends the text this stores the
  // terminator, 0.
  if (const char* tilde = std::strchr(e.text.c_str(), '~')) e.ascii = U8(tilde[1]);
  // Text of the form "name|red|green|blue" gives the entry a colour box. "Lava|300|80|-5" yields
  // the colour (255, 80, 0) and the text "Lava": strtol stops at the next bar and clampByte limits
  // the result. The offsets are used before resize cuts the string.
  const size_t bar1 = e.text.find('|');
  if (bar1 != std::string::npos) {
    const size_t bar2 = e.text.find('|', bar1 + 1);
    const size_t bar3 = bar2 == std::string::npos ? bar2 : e.text.find('|', bar2 + 1);
    if (bar3 != std::string::npos) {
      const char* s = e.text.c_str();
      e.colorbox.set(clampByte(std::strtol(s + bar1 + 1, nullptr, 10)), clampByte(std::strtol(s + bar2 + 1, nullptr, 10)),
                     clampByte(std::strtol(s + bar3 + 1, nullptr, 10)), 255);
      e.usesColorBox = true;
    }
    // One or two separators: the text still ends at the first.
    e.text.resize(bar1);
  }
  mEntries.push_back(e);

  if (listOpen()) {
    if (GuiPopupListBase* list = mTl) {
      // A reversed list shows the newest entry on top.
      if (mRevNum > 0) {
        list->insertEntry(e.id, e.text.c_str(), 0);
        // Keeps rowToEntry right for the new top row: with three entries mRevNum was 2, the fourth
        // makes it 3, and row 0 now maps to entry 3.
        mRevNum++;
      } else {
        list->addEntry(e.id, e.text.c_str());
      }
      listContentChanged();
    }
  }
}

void GuiPopUpMenuBase::addScheme(S32 id, ColorI fontColor, ColorI fontColorHL, ColorI fontColorSEL) {
  // Id 0 is reserved: an entry whose scheme is 0 takes its colours from the profile. If an id is
  // added twice, entryTextColor finds the first.
  if (id == 0) return;
  Scheme s;
  s.id = id;
  s.fontColor = fontColor;
  s.fontColorHL = fontColorHL;
  s.fontColorSEL = fontColorSEL;
  mSchemes.push_back(s);
}

void GuiPopUpMenuBase::clear() {
  // Called for its side effect: it drops the list state if the background has been deleted from
  // outside. A list that is still open stays open, but empty.
  listOpen();
  mEntries.clear();
  setTextRaw("");
  mSelIndex = -1;
  mRevNum = 0;
  if (GuiPopupListBase* list = mTl) list->clear();
}

namespace {
// Sorts a list of indices instead of the entries, so that the selection can be followed to its new
// place. For C, A, B with C selected (index 0) the order becomes 1, 2, 0 and the selection 2. The
// entries are moved only after sorting, because less reads them in place. A selection of -1
// matches nothing and stays -1.
template <typename Less>
void sortKeepingSelection(std::vector<GuiPopUpMenuBase::Entry>& entries, S32& selIndex, Less less) {
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(entries[a], entries[b]); });
  std::vector<GuiPopUpMenuBase::Entry> sorted;
  sorted.reserve(entries.size());
  S32 newSel = -1;
  for (size_t i = 0; i < order.size(); i++) {
    if (S32(order[i]) == selIndex) newSel = S32(i);
    sorted.push_back(std::move(entries[order[i]]));
  }
  entries.swap(sorted);
  selIndex = newSel;
}
}  // namespace

void GuiPopUpMenuBase::sort() {
  // Letter case is ignored, and texts that compare equal keep their previous order, since the sort
  // is stable.
  sortKeepingSelection(mEntries, mSelIndex,
                       [](const Entry& a, const Entry& b) { return strcasecmp(a.text.c_str(), b.text.c_str()) < 0; });
}

void GuiPopUpMenuBase::sortID() {
  sortKeepingSelection(mEntries, mSelIndex, [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

S32 GuiPopUpMenuBase::getSelected() const {
  const Entry* e = getEntry(mSelIndex);
  // Returns 0 when nothing is selected, which a caller cannot tell from an entry whose id is 0.
  return e ? e->id : 0;
}

const char* GuiPopUpMenuBase::getTextById(S32 id) const {
  for (const Entry& e : mEntries)
    if (e.id == id) return e.text.c_str();
  return "";
}

S32 GuiPopUpMenuBase::findText(const char* text) const {
  // The match is exact, including letter case, and the result is the id of the first match, not
  // its index. An entry with id -1 therefore looks the same as no match.
  if (!text) return -1;
  for (const Entry& e : mEntries)
    if (e.text == text) return e.id;
  return -1;
}

bool GuiPopUpMenuBase::hasCategories() const {
  for (const Entry& e : mEntries)
    if (e.id == -1) return true;
  return false;
}

S32 GuiPopUpMenuBase::rowToEntry(S32 row) const {
  if (row < 0) return -1;
  // A reversed list of four entries has mRevNum 3, so row 0 is entry 3 and row 3 is entry 0. A row
  // beyond the entries gives -1, which callers treat as no selection.
  const S32 index = mRevNum > 0 ? mRevNum - row : row;
  return getEntry(index) ? index : -1;
}

void GuiPopUpMenuBase::setSelected(S32 id, bool notify) {
  SimObjectPtr<GuiPopUpMenuBase> self(this);
  for (size_t i = 0; i < mEntries.size(); i++) {
    // With duplicate ids the first entry wins.
    if (mEntries[i].id != id) continue;
    mSelIndex = S32(i);
    // Copied, because the text is still needed for the callback after setTextRaw has run, and
    // script may change mEntries.
    const std::string text = mEntries[i].text;
    if (mReplaceText) setTextRaw(text.c_str());
    if (notify && isMethod("onSelect")) {
      char buf[16];
      std::snprintf(buf, sizeof(buf), "%d", id);
      Con::executef(this, 3, "onSelect", buf, text.c_str());
    }
    return;
  }
  if (mReplaceText) setTextRaw("");
  mSelIndex = -1;
  if (!notify) return;
  Con::executef(this, 1, "onCancel");
  // An id of -1 is a plain request to deselect: it runs onCancel but not the console command. Any
  // other id that was not found runs both, provided the callback left this control alive.
  if (!self || id == -1) return;
  StringTableEntry cmd = getConsoleCommand();
  if (cmd && cmd[0]) Con::evaluate(cmd, false);
}

void GuiPopUpMenuBase::setFirstSelected() {
  // With no entries this acts as a cancel: the selection is cleared, then onCancel and the console
  // command run. There is no notify switch here as in setSelected, so callers should expect script
  // to run.
  if (mEntries.empty()) {
    SimObjectPtr<GuiPopUpMenuBase> self(this);
    if (mReplaceText) setTextRaw("");
    mSelIndex = -1;
    Con::executef(this, 1, "onCancel");
    if (!self) return;
    StringTableEntry cmd = getConsoleCommand();
    if (cmd && cmd[0]) Con::evaluate(cmd, false);
    return;
  }
  mSelIndex = 0;
  const std::string text = mEntries[0].text;
  if (mReplaceText) setTextRaw(text.c_str());
  if (isMethod("onSelect")) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%d", mEntries[0].id);
    Con::executef(this, 3, "onSelect", buf, text.c_str());
  }
}

// The silent way to deselect: neither onCancel nor the console command runs.
void GuiPopUpMenuBase::setNoneSelected() {
  if (mReplaceText) setTextRaw("");
  mSelIndex = -1;
}

void GuiPopUpMenuBase::setEnumContent(const char* className, const char* fieldName) {
  AbstractClassRep* rep = nullptr;
  // Class and field names are compared without regard to case, and the first match is taken. A
  // failed lookup warns and leaves the entries untouched.
  for (AbstractClassRep* r = AbstractClassRep::getClassList(); r; r = r->getNextClass())
    if (strcasecmp(r->getClassName(), className) == 0) {
      rep = r;
      break;
    }
  if (!rep) {
    Con::warnf("failed to locate class rep for '%s'", className);
    return;
  }
  const AbstractClassRep::Field* field = nullptr;
  for (const AbstractClassRep::Field& f : rep->getFieldList())
    if (f.type >= 0 && f.pFieldname && strcasecmp(f.pFieldname, fieldName) == 0) {
      field = &f;
      break;
    }
  if (!field) {
    Con::warnf("failed to locate field '%s' for class '%s'", fieldName, className);
    return;
  }
  if (!field->table) {
    Con::warnf("field '%s' is not an enumeration for class '%s'", fieldName, className);
    return;
  }
  // Appends to the entries already there. The enumeration value becomes the id, so getSelected
  // returns the value itself.
  for (S32 i = 0; i < field->table->size; i++)
    addEntry(field->table->table[i].label, field->table->table[i].index, 0);
}

ColorI GuiPopUpMenuBase::entryTextColor(S32 entryIndex, bool selected, bool mouseOver) const {
  const Entry* e = getEntry(entryIndex);
  // A scheme takes precedence over the profile; an id that was not registered falls through to the
  // profile colours. In both, selected comes before mouse-over.
  if (e && e->scheme != 0) {
    for (const Scheme& s : mSchemes)
      if (s.id == e->scheme) return selected ? s.fontColorSEL : mouseOver ? s.fontColorHL : s.fontColor;
  }
  if (!mProfile) return kBlack;
  if (selected) return mProfile->mFontColorSEL;
  if (mouseOver) return mProfile->mFontColorHL;
  // A category heading uses the highlight colour even at rest, to match the highlight fill that
  // onRenderCell gives it.
  if (isExtended() && e && e->id == -1) return mProfile->mFontColorHL;
  return mProfile->mFontColorNA;
}

// ---- input

void GuiPopUpMenuBase::onMouseDown(const GuiEvent&) {
  if (canUse()) onAction();
}

void GuiPopUpMenuBase::onMouseUp(const GuiEvent&) {}

void GuiPopUpMenuBase::onMouseEnter(const GuiEvent&) {
  if (canUse()) {
    mMouseOver = true;
    setUpdate();
  }
}

void GuiPopUpMenuBase::onMouseLeave(const GuiEvent&) {
  if (canUse()) {
    mMouseOver = false;
    setUpdate();
  }
}

bool GuiPopUpMenuBase::onKeyDown(const GuiEvent& event) {
  if (!mVisible || !mActive || !mAwake) return false;
  if (event.keyCode == KEY_RETURN && event.modifier == 0) {
    onAction();
    return true;
  }
  return Parent::onKeyDown(event);
}

// ---- opening

GuiControlProfile* GuiPopUpMenuBase::childProfile() const {
  if (!mProfile) return nullptr;
  // Without a usable child profile the list is drawn with the selector's own.
  if (auto* child = dynamic_cast<GuiControlProfile*>(mProfile->mProfileForChildren)) return child;
  return mProfile;
}

// Creates the three controls separately, registered but not yet nested. onAction joins them only
// once the layout is settled, so until then each has to be deleted on its own if the opening
// fails.
void GuiPopUpMenuBase::buildListControls() {
  GuiControlProfile* prof = childProfile();
  GuiPopupListBase* list = newList();
  list->mOwner = this;
  list->setControlProfile(prof);
  list->registerObject();
  auto* scroll = new GuiScrollCtrl;
  scroll->setControlProfile(prof);
  scroll->setFieldByName("hScrollBar", "AlwaysOff");
  scroll->setFieldByName("vScrollBar", "dynamic");
  scroll->registerObject();
  GuiPopUpBackgroundBase* background = newBackground();
  background->mOwner = this;
  background->setControlProfile(mProfile);
  background->registerObject();
  mTl = list;
  mSc = scroll;
  mBackground = background;
}

// More than a query: if something else deleted the background while the list was open, this resets
// the open state, so the selector can open again. Methods that depend on the state call this
// instead of reading mIsOpen.
bool GuiPopUpMenuBase::listOpen() {
  if (mIsOpen && !mBackground) {
    mIsOpen = false;
    mRevNum = 0;
    mTl = nullptr;
    mSc = nullptr;
  }
  return mIsOpen;
}

void GuiPopUpMenuBase::onAction() {
  if (!canUse() || listOpen()) return;
  // A selector outside the canvas has nowhere to open.
  GuiCanvas* root = getRoot();
  if (!root) return;
  buildListControls();
  GuiPopupListBase* list = mTl;
  GuiScrollCtrl* scroll = mSc;
  GuiPopUpBackgroundBase* background = mBackground;
  background->resize(Point2I(0, 0), root->getExtent());

  GuiControlProfile* scrollProfile = scroll->getControlProfile();
  const S32 border = scrollProfile ? scrollProfile->mBorderThickness : 0;
  const Point2I margin = scroll->getChildMargin();
  const S32 textOffsetX = mProfile ? mProfile->mTextOffset.x : 0;
  GFont* font = getFont();
  S32 widest = 0;
  if (font)
    for (const Entry& e : mEntries) widest = std::max(widest, S32(font->getStrWidth(e.text.c_str())));
  // Width that is lost to margins, scroll bar and borders. With margin 2, bar 16 and border 1 it
  // is 22; a control 100 wide with text offset 4 then leaves 74, so a text 120 wide widens the
  // list to 4 + 22 + 120 = 146.
  const S32 frame = 2 * margin.x + scroll->getScrollBarThickness() + 2 * border;
  S32 width = getWidth();
  if (width - textOffsetX - frame < widest) width = textOffsetX + frame + widest + (margin.x == 0 ? 2 : 0);

  const S32 rowHeight = (font ? S32(font->getHeight()) : 0) + 2;
  list->setCellSize(Point2I(width, rowHeight));
  for (const Entry& e : mEntries) list->addEntry(e.id, e.text.c_str());

  const Point2I p = localToGlobalCoord(Point2I(0, 0));
  const S32 canvasH = root->getHeight();
  const S32 frameH = 2 * (border + margin.y);
  const S32 below = canvasH - getHeight() - p.y - frameH;
  // Multiplied as long long, since many entries could overflow an S32; the cap leaves room to add
  // frameH.
  const S32 listH = S32(std::min<long long>((long long)mEntries.size() * rowHeight, 0x3fffffff));
  mRevNum = 0;
  bool scrollToSelection = false;
  Point2I pos;
  S32 height;
  // Three cases: the whole list fits below, it is cut off below because there is at least as much
  // room there as above, or it goes above. On a canvas 600 high, with the control at y 500, 20
  // high, and a frame of 6, below is 74. Ten rows of 18 need 186, so the list opens above, at 500
  // - 186 = 314.
  if (below >= listH + frameH) {
    pos.set(p.x, p.y + getHeight());
    height = listH + frameH;
    if (mSelIndex >= 0) list->setSelectedCell(Point2I(0, mSelIndex));
  } else if (below >= p.y) {
    pos.set(p.x, p.y + getHeight());
    height = below;
    if (mSelIndex >= 0) {
      list->setSelectedCell(Point2I(0, mSelIndex));
      scrollToSelection = true;
    }
  } else {
    // Above the control, reversing puts the first entry at the bottom, next to the control.
    if (mReverseTextList) {
      list->clear();
      for (size_t i = mEntries.size(); i-- > 0;) list->addEntry(mEntries[i].id, mEntries[i].text.c_str());
      // The inverse of rowToEntry: with four entries, entry 1 is selected as row 2, and 3 - 2
      // leads back to 1.
      if (mSelIndex >= 0) list->setSelectedCell(Point2I(0, S32(mEntries.size()) - mSelIndex - 1));
      // A single entry gives 0, which reads as not reversed; for one row both orders are the same.
      mRevNum = S32(mEntries.size()) - 1;
    } else if (mSelIndex >= 0) {
      list->setSelectedCell(Point2I(0, mSelIndex));
    }
    const S32 h = listH + frameH;
    if (h <= p.y) {
      pos.set(p.x, p.y - h);
      height = h;
    } else {
      // Too tall even for the room above: the list fills the space from the canvas top to the
      // control and scrolls.
      pos.set(p.x, 0);
      height = p.y;
      scrollToSelection = true;
    }
  }
  // The list's own selection callbacks, and resizing, may have deleted some
  // of the list's controls: what is left goes.
  auto lost = [this]() {
    if (mTl && mSc && mBackground) return false;
    if (GuiPopUpBackgroundBase* bg = mBackground) bg->deleteObject();
    if (GuiScrollCtrl* sc = mSc) sc->deleteObject();
    if (GuiPopupListBase* tl = mTl) tl->deleteObject();
    mTl = nullptr;
    mSc = nullptr;
    mBackground = nullptr;
    mRevNum = 0;
    return true;
  };
  // Checked before scroll is used again below, as the raw pointers taken above do not notice a
  // deletion; resize calls for a second check.
  if (lost()) return;
  // Past the right edge, a list wider than the control moves left; never
  // past the left edge, and never shorter than one row.
  if (pos.x + width > root->getWidth() && width > getWidth()) pos.x -= width - getWidth();
  if (pos.x < 0) pos.x = 0;
  height = std::max(height, rowHeight + frameH);
  scroll->resize(pos, Point2I(width, height));
  if (lost()) return;

  scroll->addObject(list);
  background->addObject(scroll);
  // Both flags are set before the push, because waking the dialog may run script that closes the
  // list or deletes this control. The test after the push relies on them being current.
  mBackgroundCancel = false;
  mIsOpen = true;
  SimObjectPtr<GuiPopUpMenuBase> self(this);
  root->pushDialogControl(background, 99);
  if (!self || !mIsOpen) return;
  if (GuiPopupListBase* tl = mTl) {
    if (scrollToSelection) tl->scrollSelectionVisible();
    // Gives the keyboard to the list, so that Return and Escape reach its onKeyDown.
    tl->setFirstResponder();
  }
}

// ---- closing

void GuiPopUpMenuBase::closeList() {
  if (!listOpen()) return;
  SimObjectPtr<GuiPopupListBase> list(mTl);
  SimObjectPtr<GuiScrollCtrl> scroll(mSc);
  SimObjectPtr<GuiPopUpBackgroundBase> background(mBackground);
  const S32 row = list ? list->getSelectedCell().y : -1;
  // Translated before mRevNum is reset below; afterwards a reversed row would map to the wrong
  // entry.
  const S32 index = rowToEntry(row);
  mSelIndex = index;
  // Text and variable are updated before any callback, so script sees the new choice. If no row is
  // selected, mSelIndex becomes -1 while both keep their values.
  if (const Entry* e = getEntry(index)) {
    const S32 id = e->id;
    if (mReplaceText) setTextRaw(e->text.c_str());
    setIntVariable(id);
  }
  // Cleared before the callbacks, because onAction refuses to open while the list counts as open.
  mIsOpen = false;
  mRevNum = 0;
  if (list) list->mouseUnlock();

  // The list controls leave the canvas and the pop-up before any callback:
  // a callback may open the list again, clear the entries or delete us.
  mTl = nullptr;
  mSc = nullptr;
  mBackground = nullptr;
  // Cuts the way back to the selector: the list controls may outlive it until the deferred
  // deletion, and their handlers test mOwner before using it.
  if (list) list->mOwner = nullptr;
  if (background) {
    background->mOwner = nullptr;
    if (GuiCanvas* root = background->getRoot()) root->popDialogControl(background);
  }

  SimObjectPtr<GuiPopUpMenuBase> self(this);
  notifyClosed(index);
  // Nothing of ours is touched unless we still exist.
  retireListControls(background, scroll, list);
  // If a callback opened the list again, the keyboard focus stays with the new list.
  if (self && !self->mIsOpen) self->setFirstResponder();
}

void GuiPopUpMenuBase::notifyClosed(S32 index) {
  SimObjectPtr<GuiPopUpMenuBase> self(this);
  // The id and text are copied before script runs, as it may change or clear mEntries. The console
  // command follows in either case, after a choice as well as after a cancel.
  if (const Entry* e = getEntry(index)) {
    char id[16];
    std::snprintf(id, sizeof(id), "%d", e->id);
    const std::string text = e->text;
    if (isMethod("onSelect")) Con::executef(this, 3, "onSelect", id, text.c_str());
  } else if (isMethod("onCancel")) {
    Con::executef(this, 1, "onCancel");
  }
  if (!self) return;
  StringTableEntry cmd = getConsoleCommand();
  if (cmd && cmd[0]) Con::evaluate(cmd, false);
}

void GuiPopUpMenuBase::retireListControls(GuiPopUpBackgroundBase* bg, GuiScrollCtrl* sc, GuiPopupListBase* tl) {
  SimObjectPtr<GuiPopUpBackgroundBase> background(bg);
  SimObjectPtr<GuiScrollCtrl> scroll(sc);
  SimObjectPtr<GuiPopupListBase> list(tl);
  // Inside a handler of the list or the background they wait, owned by the
  // root group, until that event is over; otherwise they go now. The
  // background takes the scroll and the list with it, unless a script took
  // them apart.
  const bool defer = (background && background->mInHandler) || (list && list->mInHandler);
  auto retire = [defer](SimObject* obj) {
    // An object that is no longer registered is already on its way out and must not be deleted
    // again.
    if (!obj->isProperlyAdded()) return;
    if (!defer) {
      obj->deleteObject();
      return;
    }
    if (!obj->getGroup())
      if (SimGroup* rootGroup = Sim::getRootGroup()) rootGroup->addObject(obj);
    Sim::postCurrentEvent(obj, new PopUpRetireEvent);
  };
  if (background) retire(background);
  // Retired separately only if script moved it out of the background; otherwise it would be
  // deleted twice. After an immediate delete the guarded pointers are null for whatever went with
  // the background.
  if (scroll && (!background || scroll->getGroup() != background.getObject())) retire(scroll);
  if (list && (!scroll || list->getGroup() != scroll.getObject())) retire(list);
}

// ---- drawing

bool GuiPopUpMenuBase::hasBitmapBorders() const {
  return mProfile && mProfile->mProfileForChildren && mProfile->mBitmapArrayRects.size() > 0;
}

void GuiPopUpMenuBase::onRender(Point2I offset, const RectI& updateRect) {
  if (!mProfile) {
    renderChildControls(offset, updateRect);
    return;
  }
  const RectI r(offset, getExtent());
  const bool borders = hasBitmapBorders();
  const RectI bitmapRect(offset, mBitmapBounds);
  if (isOpen()) {
    // The border set follows the state: 3 while open, 2 under the mouse, 1 at rest.
    if (borders) renderFixedBitmapBordersFilled(r, 3, mProfile);
    else qglDrawRectFill(r, mProfile->mFillColor);
    TextureObject* tex = mTextureDepressed ? mTextureDepressed.getObject() : mTextureNormal.getObject();
    if (tex) {
      // Resets the tint left by earlier drawing, so that the bitmap shows its own colours.
      qglClearModulationColor();
      qglDrawBitmapStretch(tex, bitmapRect);
    }
  } else {
    if (borders) renderFixedBitmapBordersFilled(r, mMouseOver ? 2 : 1, mProfile);
    else qglDrawRectFill(r, mMouseOver ? mProfile->mFillColorHL : mProfile->mFillColorNA);
    if (TextureObject* tex = mTextureNormal.getObject()) {
      qglClearModulationColor();
      qglDrawBitmapStretch(tex, bitmapRect);
    }
  }
  if (!borders) {
    if (isOpen() || mMouseOver) {
      // The last pixel inside the rectangle. Left and top are drawn white, right and bottom in the
      // border colour, each of the latter starting one pixel in so that the white corners stay
      // whole.
      const S32 right = r.point.x + r.extent.x - 1, bottom = r.point.y + r.extent.y - 1;
      qglDrawLine(r.point.x, r.point.y, r.point.x, bottom, kPopUpWhite);
      qglDrawLine(r.point.x, r.point.y, right, r.point.y, kPopUpWhite);
      qglDrawLine(r.point.x + 1, bottom, right, bottom, mProfile->mBorderColor);
      qglDrawLine(right, r.point.y + 1, right, bottom - 1, mProfile->mBorderColor);
    } else {
      qglDrawRect(r, mProfile->mBorderColorNA);
    }
  }

  GFont* font = getFont();
  if (font) {
    // Room kept free at the right for the second piece of the border bitmaps; 0 when there is
    // none.
    const S32 piece2 = borders && mProfile->mBitmapArrayRects.size() > 1 ? mProfile->mBitmapArrayRects[1].extent.x : 0;
    const S32 textW = S32(font->getStrWidth(mText));
    S32 localY = (getHeight() - S32(font->getHeight())) / 2;
    S32 localX;
    switch (mProfile->mAlignment) {
      case GuiJustifyRight: localX = getWidth() - textW - piece2; break;
      case GuiJustifyCenter: localX = (getWidth() - textW - piece2) / 2; break;
      default:
        localX = mProfile->mTextOffset.x;
        // Text that is too wide is aligned by its end, so its tail stays visible. At width 100
        // without borders, a text 130 wide starts at 100 - 130 - 12 = -42 and ends 12 pixels
        // before the edge, where the triangle begins.
        if (textW > getWidth()) localX = borders ? getWidth() - piece2 - textW : getWidth() - textW - 12;
        break;
    }
    if (const Entry* sel = getEntry(mSelIndex); sel && sel->usesColorBox) {
      const RectI box(offset.x + mProfile->mTextOffset.x, offset.y + (getHeight() - 10) / 2, 15, 10);
      qglDrawRectFill(box, sel->colorbox);
      qglDrawRect(box, kBlack);
      localX += mProfile->mTextOffset.x + 15;
    }
    setModulation(mActive && isOpen() ? mProfile->mFontColor : mProfile->mFontColorNA);
    const char* tab = std::strchr(mText, '\t');
    if (tab && tab[1]) {
      qglDrawTextNUTF8(font, Point2I(offset.x + localX, offset.y + localY), mText, U32(tab - mText),
                       mProfile->mFontColors);
      const S32 w = S32(font->getStrWidth(tab + 1));
      // The part after the tab is set against the right edge, clear of the border piece or the
      // triangle.
      const S32 at = borders ? getWidth() - piece2 - w : getWidth() - 12 - w;
      qglDrawText(font, Point2I(offset.x + at, offset.y + localY), tab + 1, mProfile->mFontColors);
    } else {
      qglDrawText(font, Point2I(offset.x + localX, offset.y + localY), mText, mProfile->mFontColors);
    }
  }
  // The triangle is 8 wide and starts 12 from the right, which leaves a gap of 4. Bitmap borders
  // take its place when present.
  if (!borders) drawDownTriangle(offset.x + getWidth() - 12, offset.y + getHeight() / 2 - 4, mProfile->mFontColor);
  renderChildControls(offset, updateRect);
}
