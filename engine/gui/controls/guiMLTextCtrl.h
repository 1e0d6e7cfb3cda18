#pragma once
// A control that shows text with inline markup tags (fonts, colours, shadows,
// links, bitmaps, margins, justification, clipping, tab stops, line tags).
// The text is laid out by `reflow` into lines of runs and floating bitmaps;
// the control then takes the content height, usually inside a scroll control.
#include <unordered_set>

#include "core/blockAllocator.h"
#include "core/color.h"
#include "core/resManager.h"
#include "core/stringBuffer.h"
#include "gui/core/guiControl.h"
#include "qgl/textureManager.h"

class GFont;
class AudioProfile;

class GuiMLTextCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  // ---- layout records (all in the two bump stores)
  struct FontEntry {
    char* faceName;
    U32 faceNameLength;
    S32 size;
    Resource<GFont> font;
    FontEntry* next;
  };
  struct BitmapEntry {
    char* name;
    U32 nameLength;
    TextureHandle texture;
    BitmapEntry* next;
  };
  struct TextStyle {
    ColorI color, shadowColor, linkColor, linkColorHL;
    Point2I shadowOffset;
    FontEntry* font;
    bool used;
    TextStyle* next;
  };
  struct LinkRegion {
    bool pressed;
    U32 textStart, length;
    bool noUnderline;
  };
  struct TextRun {
    U32 textStart, length;
    S32 x, y;
    U32 width, baseline, descent;
    TextStyle* style;
    bool clipped;
    LinkRegion* link;
    TextRun* next;
  };
  struct LayoutLine {
    S32 y, height;
    S32 divStyle;
    U32 textStart, length;
    TextRun* runs;
    LayoutLine* next;
  };
  struct BitmapPlacement {
    RectI rect;
    BitmapPlacement* nextBlocker;
    BitmapEntry* bitmap;
    BitmapPlacement* next;
  };
  struct LineTag {
    S32 id;
    S32 y;
    LineTag* next;
  };

  enum : S32 { kStoreBlockSize = 16376 };
  // Bounds on what a text can make a control load.
  enum : U32 { kMaxBitmapNameLength = 255, kMaxFontEntries = 32, kMaxBitmapEntries = 64, kMaxFailedLookups = 32 };

  GuiMLTextCtrl();
  ~GuiMLTextCtrl() override;
  DECLARE_CONOBJECT(GuiMLTextCtrl);
  static void initPersistFields();

  bool onAdd() override;
  void inspectPostApply() override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onWake() override;
  void onSleep() override;
  void onPreRender() override;
  const char* getScriptValue() override;
  void setScriptValue(const char* value) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;

  // ---- virtual operations, after GuiControl's
  // One whole layout pass. Raises "onResize", which may delete the control:
  // callers hold a SimObjectPtr across it.
  virtual void reflow();

  // ---- text operations
  void setText(const char* text, U32 byteLength);
  void addText(const char* text, U32 byteLength, bool reformat);
  // Inserts up to `count` units; false (and the denied sound) when none fit.
  bool insertAt(const UTF16* text, U32 count, U32 position);
  // Removes units start..end-1, held within the text.
  void deleteRange(U32 start, U32 end);
  // True when `position` had to be clamped to 0..length.
  bool setCursorPosition(S32 position);
  // Text position under a local point (0..length); lays out first when dirty.
  U32 positionAtPoint(const Point2I& localPoint);
  TextRun* findHitRun(const Point2I& localPoint);
  void getCaret(Point2I& top, Point2I& bottom, ColorI& color);
  void scrollCursorIntoView();
  void scrollToTag(S32 id);
  void scrollToTop();
  void scrollToBottom();
  void setAlpha(F32 alpha);
  F32 getAlpha() const { return mAlpha; }

  // Finds or loads the font of that face and size (null when it cannot be
  // made, or when the control already holds its limit of fonts).
  FontEntry* findOrCreateFont(const char* face, U32 length, S32 size);
  BitmapEntry* findOrCreateBitmap(const char* name, U32 length);
  // A bitmap name that stays inside the game's folders.
  static bool isSafeBitmapName(const char* name, U32 length);

  // The UTF-8 text, at most 63 bytes, without control characters or the tags
  // of the markup language.
  static void stripControlChars(const char* text, char* out, U32 outSize);

  // ---- state, for the edit control, drawing and tests
  StringBuffer& getTextBuffer() { return mTextBuffer; }
  U32 getTextLength() const { return mTextBuffer.length(); }
  U32 getCursorPosition() const { return mCursorPosition; }
  bool isSelectionActive() const { return mSelectionActive; }
  U32 getSelectionStart() const { return mSelectionStart; }
  U32 getSelectionEnd() const { return mSelectionEnd; }
  bool isDirty() const { return mDirty; }
  void setDirty() { mDirty = true; }
  LayoutLine* getLines() const { return mLineList; }
  BitmapPlacement* getPlacements() const { return mBitmapList; }
  LineTag* getLineTags() const { return mTagList; }
  S32 getContentHeight() const { return mContentHeight; }
  U32 getFontEntryCount() const;
  S32 getLineSpacing() const { return mLineSpacing; }
  S32 getMaxChars() const { return mMaxChars; }

 protected:
  // ---- layout pass
  struct PassState;
  void freeLayout();
  void freeResources();
  bool layoutText(PassState& s);
  TextStyle* editStyle(PassState& s);
  void emitTextRun(PassState& s, U32 start, U32 length);
  void flushPendingRuns(PassState& s);
  TextRun* fitRuns(PassState& s, TextRun* runs, S32 gapWidth);
  void finishLine(PassState& s, U32 endPosition);
  void placeBitmap(PassState& s, BitmapEntry* bitmap, U32 position, bool breakFirst);
  void finishLinesPastBitmaps(PassState& s, U32 endPosition);
  void addLineTag(PassState& s, S32 id);
  bool scanTag(PassState& s);
  void raiseResize();

  // ---- helpers
  void deleteSelection();
  void copySelection();
  LayoutLine* lineAtY(S32 y) const;
  LayoutLine* cursorLine() const;
  void drawRunPiece(TextRun* run, LayoutLine* line, U32 start, U32 end, bool selected, Point2I offset);
  void playDeniedSound();

  // Fields
  S32 mLineSpacing = 2;
  bool mAllowColorChars = false;
  S32 mMaxChars = -1;
  SimObjectPtr<AudioProfile> mDeniedSound;
  StringTableEntry mInitialText = nullptr;

  StringBuffer mTextBuffer;
  U32 mCursorPosition = 0;
  bool mSelectionActive = false;
  U32 mSelectionStart = 0, mSelectionEnd = 0;
  S32 mSelectionAnchor = 0;
  Point2I mSelectionAnchorDropped{0, 0};
  S32 mVertMoveAnchor = 0;
  bool mVertMoveAnchorValid = false;
  LinkRegion* mHitURL = nullptr;
  bool mIsEditCtrl = false;
  F32 mAlpha = 1.0f;
  bool mDirty = true;
  bool mInReflow = false;

  // Layout results
  BlockAllocator mResourceStore{kStoreBlockSize};
  BlockAllocator mViewStore{kStoreBlockSize};
  FontEntry* mFontList = nullptr;
  BitmapEntry* mBitmapEntries = nullptr;
  LayoutLine* mLineList = nullptr;
  BitmapPlacement* mBitmapList = nullptr;
  LineTag* mTagList = nullptr;
  // The ids in mTagList, so that a duplicate is found without walking it.
  std::unordered_set<S32> mTagIds;
  S32 mContentHeight = 0;
  // Lines in order, for finding them by y when drawing a long text.
  Vector<LayoutLine*> mLineIndex;
  U32 mFailedLookups = 0;
  bool mWarnedFonts = false;
};
