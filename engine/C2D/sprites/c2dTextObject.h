#pragma once
// Text shown inside a scene object's area and measured in world units: a
// line is `lineHeight` units high and a character's width follows from its
// font advance, the line height and the aspect ratio, so the text scales
// with the object and the camera. Glyphs come from one face rasterised at
// one or more pixel sizes; the first lays the text out, the best match for
// the line height on the screen is drawn.
#include <vector>

#include "C2D/scene/c2dSceneObject.h"
#include "core/resManager.h"
#include "core/stringBuffer.h"
#include "qgl/gFont.h"

class c2dTextObject : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  enum TextAlign : S32 { Left = 0, Center = 1, Right = 2, Justify = 3 };

  struct textFontEntry {
    Resource<GFont> font;
    S32 size = 0;
  };
  // One unit's box in the object's frame: relative to the render position,
  // before the render rotation; x, y is the top left.
  struct characterBox {
    F32 x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  };

  c2dTextObject();
  ~c2dTextObject() override;
  DECLARE_CONOBJECT(c2dTextObject);
  static void initPersistFields();

  // ---- fonts ---------------------------------------------------------------------
  virtual bool setFont(const char* name);
  bool addFontSize(S32 size);
  void removeFontSize(S32 size);
  void removeAllFontSizes();
  void setFontSizes(const char* text);
  // "12 24 48"
  const char* getFontSizesText() const;
  const std::vector<textFontEntry>& getFonts() const { return mFonts; }
  StringTableEntry getFontName() const { return mFontName; }

  // ---- text ----------------------------------------------------------------------
  virtual void setText(const StringBuffer& text);
  // UTF-8 text; a byte that is no part of a character becomes U+FFFD.
  virtual void setText(const char* text);
  virtual void insertText(const UTF16* text);
  StringBuffer& getText() { return mText; }
  U32 getCharCount() const { return mText.length(); }

  // ---- measures and sizing ------------------------------------------------------
  F32 effectiveLineHeight() const;
  U32 lineCount() const;
  // The widest line in pixels of the font.
  F32 longestLineWidth(GFont* font) const;
  void autoSizeToText();
  void setSize(const Point2F& size) override;
  void setLineHeight(F32 height);
  void setAspectRatio(F32 ratio);
  void setWordWrap(bool on);
  void setTextAlign(S32 align) {
    mTextAlign = align;
    mLayoutDirty = true;
  }
  void setLineSpacing(F32 spacing) {
    mLineSpacing = spacing;
    mLayoutDirty = true;
  }
  void setCharacterSpacing(F32 spacing) {
    mCharacterSpacing = spacing;
    mLayoutDirty = true;
  }
  void setHideOverflow(bool on) { mHideOverflow = on; }
  void setFilter(bool on) { mFilter = on; }
  void setIntegerPrecision(bool on) { mIntegerPrecision = on; }
  F32 getLineHeight() const { return mLineHeight; }
  F32 getAspectRatio() const { return mAspectRatio; }
  F32 getLineSpacing() const { return mLineSpacing; }
  S32 getTextAlign() const { return mTextAlign; }
  bool getWordWrap() const { return mWordWrap; }
  bool getAutoSize() const { return mAutoSize; }
  bool getHideOverflow() const { return mHideOverflow; }

  // ---- layout --------------------------------------------------------------------
  void layoutText();
  void alignLine(U32 start, U32 end);
  // The laid-out boxes (laid out first when dirty): one per unit, the
  // end-of-text box and one spare.
  const std::vector<characterBox>& getCharacterBoxes();
  bool getLayoutDirty() const { return mLayoutDirty; }

  // ---- editing (C++ only) -----------------------------------------------------------
  void setCursor(S32 index);
  void setCursorAt(const Point2F& worldPoint);
  void select(S32 a, S32 b);
  void deleteSelection();
  void deleteBackward();
  void deleteForward();
  S32 charIndexAt(const Point2F& worldPoint);
  S32 lineOf(S32 index);
  S32 firstCharOfLine(S32 line);
  S32 getCursor() const { return mCursor; }
  S32 getSelectionEnd() const { return mSelectionEnd; }
  void setCursorVisible(bool on) { mCursorVisible = on; }
  void setSelectionAlpha(F32 alpha) { mSelectionAlpha = alpha; }

  // ---- scene object ----------------------------------------------------------------
  void copyTo(SimObject* object) override;
  void integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;

  // ---- drawing ---------------------------------------------------------------------
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;
  virtual void renderText(GFont* font);
  virtual void renderCursor(GFont* font);
  // The entry to draw at a line height of `pixelSize` pixels on the screen.
  const textFontEntry* chooseFont(S32 pixelSize) const;

 protected:
  friend struct c2dTextObjectFields;
  F32 advance(GFont* font, UTF16 unit) const;

  bool mLayoutDirty = true;
  bool mWordWrap = false;
  bool mHideOverflow = true;
  S32 mTextAlign = Left;
  F32 mLineHeight = 12.0f;
  F32 mAspectRatio = 1.0f;
  F32 mLineSpacing = 0.0f;
  F32 mCharacterSpacing = 0.0f;
  std::vector<textFontEntry> mFonts;
  StringBuffer mText;
  std::vector<characterBox> mCharacterBoxes;
  StringTableEntry mFontName = nullptr;
  S32 mCursor = 0;
  S32 mSelectionEnd = -1;
  bool mCursorVisible = false;
  ColorF mCursorColour{0.0f, 0.0f, 0.0f, 1.0f};
  F32 mBlinkTimer = 0.0f;
  bool mAutoSize = true;
  F32 mSelectionAlpha = 1.0f;
  bool mFilter = false;
  bool mIntegerPrecision = false;
  bool mNoUnicode = false;
  // Storage the "text" and "fontSizes" fields nominally write; their hooks
  // do the work.
  StringTableEntry mTextField = nullptr;
  Vector<F32> mFontSizesField;
};

extern const EnumTable gTextAlignTable;
