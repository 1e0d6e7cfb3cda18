#pragma once
// Shared appearance records of the GUI: control profiles (colours, font,
// border style, bitmap array, sounds and behaviour flags), mouse cursors and
// the console type that names a profile in a field.
#include "console/consoleTypes.h"
#include "console/simObject.h"
#include "core/color.h"
#include "core/resManager.h"
#include "core/tVector.h"
#include "math/mPoint.h"
#include "math/mRect.h"
#include "platform/types.h"
#include "qgl/textureManager.h"

class GFont;
class AudioProfile;

DefineConsoleType(TypeGuiProfile)

// A named mouse cursor bitmap with a hot spot; the canvas draws it.
class GuiCursor : public SimObject {
  typedef SimObject Parent;

 public:
  GuiCursor();
  ~GuiCursor() override;
  DECLARE_CONOBJECT(GuiCursor);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;

  // Draws the bitmap at pos, shifted up and left by renderOffset times its
  // size; loads the bitmap on first use.
  void render(const Point2I& pos);

  const Point2I& getHotSpot() const { return mHotSpot; }
  const Point2I& getExtent() const { return mExtent; }
  const Point2F& getRenderOffset() const { return mRenderOffset; }
  StringTableEntry getBitmapName() const { return mBitmapName; }
  const TextureHandle& getTexture() const { return mTextureHandle; }

 protected:
  StringTableEntry mBitmapName = nullptr;
  Point2I mHotSpot{0, 0};
  Point2F mRenderOffset{0.0f, 0.0f};
  Point2I mExtent{1, 1};
  TextureHandle mTextureHandle;
};

// Justification values of the "justify" field.
enum GuiJustify : S32 {
  GuiJustifyLeft = 0,
  GuiJustifyRight = 1,
  GuiJustifyCenter = 2,
};

class GuiControlProfile : public SimObject {
  typedef SimObject Parent;

 public:
  enum { FontColorCount = 10 };
  // Indices into mFontColors that have field aliases.
  enum FontColorIndex {
    FontColor = 0,
    FontColorHL = 1,
    FontColorNA = 2,
    FontColorSEL = 3,
    FontColorLink = 4,
    FontColorLinkHL = 5,
  };

  GuiControlProfile();
  ~GuiControlProfile() override;
  DECLARE_CONOBJECT(GuiControlProfile);
  static void initPersistFields();

  bool onAdd() override;

  // The first reference loads the font and bitmap; the last frees them.
  void incRefCount();
  void decRefCount();
  S32 getRefCount() const { return mRefCount; }

  // Cuts the bitmap into rectangles at its separator colour (once); returns
  // their number, 0 without a kept bitmap.
  S32 constructBitmapArray();

  S32 mRefCount = 0;

  bool mTabable = false;
  bool mCanKeyFocus = false;
  bool mModal = false;
  bool mOpaque = false;
  ColorI mFillColor{0, 0, 0, 0};
  ColorI mFillColorHL{0, 0, 0, 0};
  ColorI mFillColorNA{0, 0, 0, 0};
  S32 mBorder = 0;
  S32 mBorderThickness = 1;
  ColorI mBorderColor{0, 0, 0, 0};
  ColorI mBorderColorHL{0, 0, 0, 0};
  ColorI mBorderColorNA{0, 0, 0, 0};
  ColorI mBevelColorHL{0, 0, 0, 0};
  ColorI mBevelColorLL{0, 0, 0, 0};
  StringTableEntry mFontType = nullptr;
  S32 mFontSize = 0;
  ColorI mFontColors[FontColorCount];
  ColorI& mFontColor = mFontColors[FontColor];
  ColorI& mFontColorHL = mFontColors[FontColorHL];
  ColorI& mFontColorNA = mFontColors[FontColorNA];
  ColorI& mFontColorSEL = mFontColors[FontColorSEL];
  ColorI& mFontColorLink = mFontColors[FontColorLink];
  ColorI& mFontColorLinkHL = mFontColors[FontColorLinkHL];
  S32 mFontCharset = 0;
  Resource<GFont> mFont;
  S32 mAlignment = GuiJustifyLeft;  // the "justify" field
  bool mAutoSizeWidth = false;
  bool mAutoSizeHeight = false;
  bool mReturnTab = false;
  bool mNumbersOnly = false;
  bool mMouseOverSelected = false;
  ColorI mCursorColor{0, 0, 0, 0};
  Point2I mTextOffset{0, 0};
  StringTableEntry mBitmapName = nullptr;
  TextureHandle mTextureHandle;
  Vector<RectI> mBitmapArrayRects;
  // Cleared when the profile is deleted.
  SimObjectPtr<AudioProfile> mSoundButtonDown;
  SimObjectPtr<AudioProfile> mSoundButtonOver;
  SimObject* mProfileForChildren = nullptr;

  // Names the controls (and profiles) still using the profile.
  void onRemove() override;
  // A deleted "profileForChildren" gives way to the default profile.
  void onDeleteNotify(SimObject* object) override;

 private:
  void loadResources();
  void setProfileForChildren(SimObject* object);
  static bool setProfileForChildrenField(ConsoleObject* object, const char* data);
};

// The profile that takes the place of a deleted one: "GuiDefaultProfile"
// unless that is the one going (then null).
GuiControlProfile* guiProfileInPlaceOf(GuiControlProfile* gone);

// The profile a field or control falls back to: the named one when it
// exists, else "GuiDefaultProfile", else null.
GuiControlProfile* findGuiProfile(const char* name);
