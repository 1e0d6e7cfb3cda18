/*
 * Implements the GUI's cursors and profiles and the console type that stores a profile in a
 * control's field. Assigning a profile through that type moves a reference from the old profile to
 * the new one; the first reference loads font and bitmap, the last frees them. Bitmap-framed
 * profiles then have their picture cut into rectangles at a separator colour. New profiles copy
 * GuiDefaultProfile, which also stands in when a named profile is unknown or a watched one is
 * deleted. The child-profile pointer is paired with a delete notice, so it must change through its
 * setter.
 */
#include "gui/core/guiTypes.h"

#include <cstdio>

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "gui/core/guiLimits.h"
#include "console/mathTypes.h"
#include "qgl/dgl.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"

// ---------------------------------------------------------------------------
// Cursors

IMPLEMENT_CONOBJECT(GuiCursor);

GuiCursor::GuiCursor() { mBitmapName = StringTable->insert(""); }

GuiCursor::~GuiCursor() = default;

void GuiCursor::initPersistFields() {
  Parent::initPersistFields();
  addField("hotSpot", TypePoint2I, Offset(mHotSpot, GuiCursor));
  addField("renderOffset", TypePoint2F, Offset(mRenderOffset, GuiCursor));
  addField("bitmapName", TypeFilename, Offset(mBitmapName, GuiCursor));
}

// The cursor joins the GUI data group only once the base class has accepted it; a missing group is
// not an error.
bool GuiCursor::onAdd() {
  if (!Parent::onAdd()) return false;
  if (SimGroup* group = Sim::getGuiDataGroup()) group->addObject(this);
  return true;
}

void GuiCursor::onRemove() { Parent::onRemove(); }

// The hot spot plays no part in this shift; only the render offset moves the bitmap.
void GuiCursor::render(const Point2I& pos) {
  // A failed load leaves the handle empty, so the next draw tries again, and nothing is drawn
  // meanwhile.
  if (!mTextureHandle && mBitmapName && *mBitmapName) {
    mTextureHandle = TextureHandle(mBitmapName, BitmapTexture);
    // Until a load succeeds the extent keeps its initial 1 by 1.
    if (mTextureHandle) mExtent.set(S32(mTextureHandle.getWidth()), S32(mTextureHandle.getHeight()));
  }
  if (!mTextureHandle) return;
  // The shift is truncated to whole pixels: a 32 by 15 bitmap with offset (0.5, 0.5) at (100, 80)
  // shifts by 16 and 7 and lands at (84, 73).
  const Point2I at(pos.x - S32(F32(mExtent.x) * mRenderOffset.x), pos.y - S32(F32(mExtent.y) * mRenderOffset.y));
  qglClearModulationColor();
  qglDrawBitmap(mTextureHandle.getObject(), at);
}

// ---------------------------------------------------------------------------
// Profiles

IMPLEMENT_CONOBJECT(GuiControlProfile);

namespace {
// mFontCharset holds these numbers while the field is given by name. HANGEUL and HANGUL are
// separate values, 3 and 4.
const EnumTable::Enums kCharsetEnums[] = {
    {0, "ANSI"},        {1, "SYMBOL"},   {2, "SHIFTJIS"},   {3, "HANGEUL"},    {4, "HANGUL"},
    {5, "GB2312"},      {6, "CHINESEBIG5"}, {7, "OEM"},     {8, "JOHAB"},      {9, "HEBREW"},
    {10, "ARABIC"},     {11, "GREEK"},   {12, "TURKISH"},   {13, "VIETNAMESE"}, {14, "THAI"},
    {15, "EASTEUROPE"}, {16, "RUSSIAN"}, {17, "MAC"},       {18, "BALTIC"},
};
const EnumTable kCharsetTable(kCharsetEnums);

const EnumTable::Enums kJustifyEnums[] = {
    {GuiJustifyLeft, "left"},
    {GuiJustifyRight, "right"},
    {GuiJustifyCenter, "center"},
};
const EnumTable kJustifyTable(kJustifyEnums);
}  // namespace

GuiControlProfile::GuiControlProfile() {
  mFontType = StringTable->insert("");
  mBitmapName = nullptr;

  // With no such profile yet, as when the first default one is being constructed, the initial
  // values from the class declaration stay. The cast also turns away an object of another class
  // that has this name.
  GuiControlProfile* def = dynamic_cast<GuiControlProfile*>(Sim::findObject("GuiDefaultProfile"));
  if (!def) return;
  // A new profile starts as a copy of the default one (its persistent
  // fields only; the selection flag starts off).
  mTabable = def->mTabable;
  mCanKeyFocus = def->mCanKeyFocus;
  mModal = def->mModal;
  mOpaque = def->mOpaque;
  mFillColor = def->mFillColor;
  mFillColorHL = def->mFillColorHL;
  mFillColorNA = def->mFillColorNA;
  mBorder = def->mBorder;
  mBorderThickness = def->mBorderThickness;
  mBorderColor = def->mBorderColor;
  mBorderColorHL = def->mBorderColorHL;
  mBorderColorNA = def->mBorderColorNA;
  mBevelColorHL = def->mBevelColorHL;
  mBevelColorLL = def->mBevelColorLL;
  mFontType = def->mFontType;
  mFontSize = def->mFontSize;
  mFontCharset = def->mFontCharset;
  // The named colour members are references into this object's own array, so copying the ten
  // entries updates them too.
  for (S32 i = 0; i < FontColorCount; i++) mFontColors[i] = def->mFontColors[i];
  mAlignment = def->mAlignment;
  mTextOffset = def->mTextOffset;
  mAutoSizeWidth = def->mAutoSizeWidth;
  mAutoSizeHeight = def->mAutoSizeHeight;
  mReturnTab = def->mReturnTab;
  mNumbersOnly = def->mNumbersOnly;
  mCursorColor = def->mCursorColor;
  mBitmapName = def->mBitmapName;
  mSoundButtonDown = def->mSoundButtonDown;
  mSoundButtonOver = def->mSoundButtonOver;
  // Copying the bare pointer would leave this profile without its own delete notice, and the
  // pointer would dangle once the child profile was deleted.
  setProfileForChildren(def->mProfileForChildren);
}

GuiControlProfile::~GuiControlProfile() {
  mBitmapArrayRects.clear();
  mTextureHandle.release();
  mFont.purge();
}

void GuiControlProfile::initPersistFields() {
  Parent::initPersistFields();
  addField("tab", TypeBool, Offset(mTabable, GuiControlProfile));
  addField("canKeyFocus", TypeBool, Offset(mCanKeyFocus, GuiControlProfile));
  addField("mouseOverSelected", TypeBool, Offset(mMouseOverSelected, GuiControlProfile));
  addField("modal", TypeBool, Offset(mModal, GuiControlProfile));
  addField("opaque", TypeBool, Offset(mOpaque, GuiControlProfile));
  addField("fillColor", TypeColorI, Offset(mFillColor, GuiControlProfile));
  addField("fillColorHL", TypeColorI, Offset(mFillColorHL, GuiControlProfile));
  addField("fillColorNA", TypeColorI, Offset(mFillColorNA, GuiControlProfile));
  // Values -1 and -2 also make loadResources cut the bitmap into rectangles.
  addField("border", TypeS32, Offset(mBorder, GuiControlProfile));
  // Kept to a range that the controls' layout can add up.
  addProtectedField("borderThickness", TypeS32, Offset(mBorderThickness, GuiControlProfile),
                    &guiSetClampedS32<GuiControlProfile, &GuiControlProfile::mBorderThickness, -kGuiMaxSpacing,
                                      kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  addField("borderColor", TypeColorI, Offset(mBorderColor, GuiControlProfile));
  addField("borderColorHL", TypeColorI, Offset(mBorderColorHL, GuiControlProfile));
  addField("borderColorNA", TypeColorI, Offset(mBorderColorNA, GuiControlProfile));
  addField("bevelColorHL", TypeColorI, Offset(mBevelColorHL, GuiControlProfile));
  addField("bevelColorLL", TypeColorI, Offset(mBevelColorLL, GuiControlProfile));
  // The font and bitmap fields are plain stores: a change made while the profile is referenced
  // shows only after the count has dropped to zero and risen again, since that is when
  // loadResources reads them.
  addField("fontType", TypeString, Offset(mFontType, GuiControlProfile));
  addField("fontSize", TypeS32, Offset(mFontSize, GuiControlProfile));
  addField("fontCharset", TypeEnum, Offset(mFontCharset, GuiControlProfile), 1, &kCharsetTable);
  addField("fontColors", TypeColorI, Offset(mFontColors, GuiControlProfile), FontColorCount);
  // These aliases share storage with the array above, so setting fontColorHL also changes
  // fontColors[1]. Entries 6 to 9 have no alias.
  addField("fontColor", TypeColorI, Offset(mFontColors[FontColor], GuiControlProfile));
  addField("fontColorHL", TypeColorI, Offset(mFontColors[FontColorHL], GuiControlProfile));
  addField("fontColorNA", TypeColorI, Offset(mFontColors[FontColorNA], GuiControlProfile));
  addField("fontColorSEL", TypeColorI, Offset(mFontColors[FontColorSEL], GuiControlProfile));
  addField("fontColorLink", TypeColorI, Offset(mFontColors[FontColorLink], GuiControlProfile));
  addField("fontColorLinkHL", TypeColorI, Offset(mFontColors[FontColorLinkHL], GuiControlProfile));
  addField("justify", TypeEnum, Offset(mAlignment, GuiControlProfile), 1, &kJustifyTable);
  addProtectedField("textOffset", TypePoint2I, Offset(mTextOffset, GuiControlProfile),
                    &guiSetClampedPoint2I<GuiControlProfile, &GuiControlProfile::mTextOffset, -kGuiMaxSpacing,
                                          kGuiMaxSpacing>,
                    &defaultProtectedGetFn);
  addField("autoSizeWidth", TypeBool, Offset(mAutoSizeWidth, GuiControlProfile));
  addField("autoSizeHeight", TypeBool, Offset(mAutoSizeHeight, GuiControlProfile));
  addField("returnTab", TypeBool, Offset(mReturnTab, GuiControlProfile));
  addField("numbersOnly", TypeBool, Offset(mNumbersOnly, GuiControlProfile));
  addField("cursorColor", TypeColorI, Offset(mCursorColor, GuiControlProfile));
  addField("bitmap", TypeFilename, Offset(mBitmapName, GuiControlProfile));
  addField("soundButtonDown", TypeAudioProfilePtr, Offset(mSoundButtonDown, GuiControlProfile));
  addField("soundButtonOver", TypeAudioProfilePtr, Offset(mSoundButtonOver, GuiControlProfile));
  addProtectedField("profileForChildren", TypeSimObjectPtr, Offset(mProfileForChildren, GuiControlProfile),
                    &setProfileForChildrenField, &defaultProtectedGetFn);
}

bool GuiControlProfile::onAdd() {
  if (!Parent::onAdd()) return false;
  if (SimGroup* group = Sim::getGuiDataGroup()) group->addObject(this);
  return true;
}

bool GuiControlProfile::setProfileForChildrenField(ConsoleObject* object, const char* data) {
  GuiControlProfile* profile = static_cast<GuiControlProfile*>(object);
  // The text is converted into a local, so the member still holds the old object when the setter
  // compares and drops its notice.
  SimObject* chosen = profile->mProfileForChildren;
  Con::setData(TypeSimObjectPtr, &chosen, 0, 1, &data);
  profile->setProfileForChildren(chosen);
  // False tells the field code not to store the value itself, which would bypass the setter.
  return false;
}

void GuiControlProfile::setProfileForChildren(SimObject* object) {
  SimObject* old = mProfileForChildren;
  // Setting the same object again must not register a second notice for one pointer.
  if (old == object) return;
  mProfileForChildren = object;
  if (old) clearNotify(old);
  if (object) deleteNotify(object);
}

void GuiControlProfile::onRemove() {
  // Each user is told (onDeleteNotify) after this and takes the default
  // profile; one line says so for all of them.
  U32 users = 0;
  // Only entries of the kind left by objects watching this profile count; the list can hold other
  // kinds.
  for (Notify* n = mNotifyList; n; n = n->next)
    if (n->type == Notify::WatchedBy) users++;
  // Everything goes at shutdown, profiles before their users: no news then.
  if (users && !Sim::isShuttingDown()) {
    // This is null when the default profile is itself the one going, and the message then says "no
    // profile".
    GuiControlProfile* fallback = guiProfileInPlaceOf(this);
    Con::warnf("GuiControlProfile: %s was deleted while %u control%s or profile%s used it; they use %s instead.",
               getName() ? getName() : getIdString(), users, users == 1 ? "" : "s", users == 1 ? "" : "s",
               fallback ? "GuiDefaultProfile" : "no profile");
  }
  Parent::onRemove();
}

void GuiControlProfile::onDeleteNotify(SimObject* object) {
  if (object && object == mProfileForChildren) {
    // The deleted object's watch went with it.
    mProfileForChildren = nullptr;
    GuiControlProfile* fallback = nullptr;
    // The pointer was cleared first, so the setter does not try to drop a notice on the dying
    // object. If the default profile is missing, going or already removed, the pointer stays null.
    if (Sim::findObject("GuiDefaultProfile", fallback) && fallback != object && !fallback->isRemoved())
      setProfileForChildren(fallback);
  }
  Parent::onDeleteNotify(object);
}

GuiControlProfile* guiProfileInPlaceOf(GuiControlProfile* gone) {
  GuiControlProfile* profile = nullptr;
  // A profile being deleted may still be found by name, hence the checks against the one going and
  // against removed ones.
  if (!Sim::findObject("GuiDefaultProfile", profile) || profile == gone || profile->isRemoved()) return nullptr;
  return profile;
}

void GuiControlProfile::incRefCount() {
  // The count is already 1 while the resources load. Later references only add to it.
  if (mRefCount++ == 0) loadResources();
}

void GuiControlProfile::decRefCount() {
  // A surplus release is ignored; going below zero would make a later first reference skip the
  // load.
  if (mRefCount == 0) return;
  if (--mRefCount == 0) {
    // The cut rectangles are kept here; only the font and texture go.
    mFont.purge();
    mTextureHandle.release();
  }
}

void GuiControlProfile::loadResources() {
  const char* cacheDir = Con::getVariable("$GUI::fontCacheDirectory");
  mFont.purge();
  const char* face = mFontType ? mFontType : "";
  // A negative size is passed as 0, since the unsigned conversion would turn it into a huge
  // number.
  mFont = GFont::create(face, U32(mFontSize > 0 ? mFontSize : 0), cacheDir, 0);
  if (mFont.isNull())
    Con::errorf("Failed to load/create profile font (%s/%d)", face, mFontSize);

  const char* bitmap = mBitmapName ? mBitmapName : "";
  // The keep type leaves the pixels in memory, which constructBitmapArray needs to read after the
  // texture is made.
  if (*bitmap) mTextureHandle = TextureHandle(bitmap, BitmapKeepTexture, false);
  // A named bitmap that does not load is always an error; a profile without
  // one is normal, and a game that says so ($Con::notices = false) hears
  // nothing about it.
  if (!mTextureHandle && (*bitmap || Con::getBoolVariable("$Con::notices", true)))
    Con::errorf("Failed to load profile bitmap (%s)", bitmap);

  // Must follow the texture load, because the cutting reads its bitmap.
  if (mBorder == -1 || mBorder == -2) constructBitmapArray();
}

S32 GuiControlProfile::constructBitmapArray() {
  // A filled list is returned as it stands, so repeated calls do not append duplicates.
  if (!mBitmapArrayRects.empty()) return S32(mBitmapArrayRects.size());
  if (!mTextureHandle) return 0;
  GBitmap* bmp = mTextureHandle.getBitmap();
  if (!bmp) return 0;

  // The top left pixel defines the separator colour, so it can never be part of a picture.
  ColorI sepColor;
  if (!bmp->getColor(0, 0, sepColor)) {
    Con::errorf("Failed to create bitmap array from %s for profile %s - couldn't ascertain seperator color!",
                mBitmapName ? mBitmapName : "", getName() ? getName() : "");
    return 0;
  }

  const S32 width = S32(bmp->getWidth());
  const S32 height = S32(bmp->getHeight());
  auto isSeparator = [&](S32 x, S32 y) {
    ColorI c;
    // A pixel that cannot be read counts as separator, which ends a run instead of extending it.
    return !bmp->getColor(U32(x), U32(y), c) || c == sepColor;
  };

  S32 curY = 0;
  while (curY < height) {
    // Bands are found down column 0 alone: a row whose first pixel is separator is skipped even if
    // pictures lie further right.
    if (isSeparator(0, curY)) {
      curY++;
      continue;
    }
    // Row curY begins a band: each run of picture pixels along it starts a
    // rectangle whose height is the run down its first column.
    for (S32 curX = 0; curX < width;) {
      if (isSeparator(curX, curY)) {
        curX++;
        continue;
      }
      S32 w = 0;
      while (curX + w < width && !isSeparator(curX + w, curY)) w++;
      S32 h = 0;
      while (curY + h < height && !isSeparator(curX, curY + h)) h++;
      // Example: in a 7 by 5 bitmap, row 0, row 4 and column 3 are separator except that rows 1 to
      // 3 hold pictures in columns 0 to 2 and 4 to 6. Row 1 gives (0, 1, 3, 3) and (4, 1, 3, 3),
      // then the scan moves to row 4 and ends with 2 rectangles.
      mBitmapArrayRects.push_back(RectI(curX, curY, w, h));
      curX += w;
    }
    while (curY < height && !isSeparator(0, curY)) curY++;
  }
  return S32(mBitmapArrayRects.size());
}

// An unknown name falls back without a message, and the result carries no reference; a caller that
// keeps it must take one.
GuiControlProfile* findGuiProfile(const char* name) {
  GuiControlProfile* profile = nullptr;
  if (name && *name && Sim::findObject(name, profile)) return profile;
  Sim::findObject("GuiDefaultProfile", profile);
  return profile;
}

// ---------------------------------------------------------------------------
// The profile field type: assigning a profile holds a reference on it.

ConsoleType(TypeGuiProfile, sizeof(GuiControlProfile*), "GuiProfile")

ConsoleSetType(TypeGuiProfile) {
  GuiControlProfile* profile = nullptr;
  if (argc == 1) Sim::findObject(argv[0], profile);
  if (!profile) {
    // Only a non-empty name that was not found is reported; an empty one takes the default
    // quietly.
    if (argc == 1 && argv[0] && *argv[0])
      Con::errorf("TypeGuiProfile: unknown profile \"%s\", using GuiDefaultProfile", argv[0]);
    Sim::findObject("GuiDefaultProfile", profile);
  }
  GuiControlProfile** slot = static_cast<GuiControlProfile**>(dptr);
  // Without this, reassigning a profile whose only reference is this slot would drop it to zero,
  // then free and reload its font and bitmap.
  if (*slot == profile) return;
  if (*slot) (*slot)->decRefCount();
  *slot = profile;
  // With no default profile either, the slot ends up null and holds no reference.
  if (profile) profile->incRefCount();
}

// Gives the name, or the numeric id for an unnamed profile, so the text can be used to find it
// again. Names over 255 characters are cut to fit the buffer.
ConsoleGetType(TypeGuiProfile) {
  GuiControlProfile* profile = *static_cast<GuiControlProfile**>(dptr);
  char* buffer = Con::getConversionBuffer(256);
  if (!profile) buffer[0] = 0;
  else if (profile->getName() && *profile->getName()) std::snprintf(buffer, 256, "%s", profile->getName());
  else std::snprintf(buffer, 256, "%u", profile->getId());
  return buffer;
}
