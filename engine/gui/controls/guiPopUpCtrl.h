#pragma once
// Drop-down selectors: a text control that shows the chosen entry and, when
// clicked, opens a list of its entries over the whole canvas. The list is a
// text list inside a scroll control inside a full-canvas background pushed
// on dialog layer 99; a click on the background closes it.
//
// GuiPopUpMenuBase holds everything the two selectors share (entries,
// schemes, opening, closing, drawing); GuiPopUpMenuCtrl and
// GuiPopUpMenuCtrlEx (guiPopUpCtrlEx.h) are the scriptable classes, each with
// its own background and list classes.
#include <string>
#include <vector>

#include "console/simObject.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "qgl/textureManager.h"

class GuiPopUpMenuBase;

// The full-canvas layer behind the open list: a press on it cancels.
class GuiPopUpBackgroundBase : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiPopUpBackgroundBase() { mActive = true; }
  void onRender(Point2I offset, const RectI& updateRect) override;
  void onMouseDown(const GuiEvent& event) override;

  SimObjectPtr<GuiPopUpMenuBase> mOwner;  // null once the list is closed
  bool mInHandler = false;
};

// The open list. Its rows are the owner's entries, possibly reversed.
class GuiPopupListBase : public GuiTextListCtrl {
  typedef GuiTextListCtrl Parent;

 public:
  void onCellSelected(Point2I cell) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;
  void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

  SimObjectPtr<GuiPopUpMenuBase> mOwner;  // null once the list is closed
  bool mInHandler = false;
};

class GuiPopUpBackgroundCtrl : public GuiPopUpBackgroundBase {
  typedef GuiPopUpBackgroundBase Parent;

 public:
  DECLARE_CONOBJECT(GuiPopUpBackgroundCtrl);
};

class GuiPopupTextListCtrl : public GuiPopupListBase {
  typedef GuiPopupListBase Parent;

 public:
  DECLARE_CONOBJECT(GuiPopupTextListCtrl);
};

class GuiPopUpMenuBase : public GuiTextCtrl {
  typedef GuiTextCtrl Parent;

 public:
  enum { MaxEntryText = 255 };

  struct Entry {
    std::string text;  // at most 255 bytes, cut on a character boundary
    S32 id = 0;
    U16 ascii = 0;     // the character after the first '~', 0 when none
    U16 scheme = 0;
    bool usesColorBox = false;
    ColorI colorbox{0, 0, 0, 255};
  };
  struct Scheme {
    S32 id = 0;
    ColorI fontColor, fontColorHL, fontColorSEL;
  };

  GuiPopUpMenuBase();
  ~GuiPopUpMenuBase() override;
  static void addPopUpFields();

  bool onAdd() override;
  bool onWake() override;
  void onSleep() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  const char* getScriptValue() override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;
  void onAction() override;

  // ---- virtual operations, after GuiTextCtrl's
  virtual void buildListControls();
  virtual void listContentChanged() {}
  virtual void closeList();

  // ---- entries and schemes
  void addEntry(const char* text, S32 id, U32 scheme);
  void addScheme(S32 id, ColorI fontColor, ColorI fontColorHL, ColorI fontColorSEL);
  void clear();
  void sort();
  void sortID();
  // Selects the first entry with the id (the extended selector's protocol
  // when `extendedProtocol`); an id no entry has selects nothing and reports
  // a cancel when notifying.
  void setSelected(S32 id, bool notify = true);
  void setFirstSelected();
  void setNoneSelected();
  void setEnumContent(const char* className, const char* fieldName);
  S32 getSelected() const;
  const char* getTextById(S32 id) const;
  S32 findText(const char* text) const;
  U32 getNumEntries() const { return U32(mEntries.size()); }
  const Entry* getEntry(S32 index) const {
    return index >= 0 && size_t(index) < mEntries.size() ? &mEntries[size_t(index)] : nullptr;
  }
  void replaceText(bool on) { mReplaceText = on; }
  void setBitmap(const char* name);
  ColorI entryTextColor(S32 entryIndex, bool selected, bool mouseOver) const;

  // The open list's controls are gone once a script deletes the dialog that
  // holds them (clearing the canvas's dialogs, say): the list is closed then.
  bool isOpen() const { return mIsOpen && mBackground; }
  S32 getSelectedIndex() const { return mSelIndex; }
  S32 getReverseBase() const { return mRevNum; }
  GuiPopupListBase* getOpenList() const { return mTl; }
  GuiScrollCtrl* getOpenScroll() const { return mSc; }
  GuiPopUpBackgroundBase* getOpenBackground() const { return mBackground; }
  bool hasCategories() const;

  // The entry a row of the open list shows, -1 for none.
  S32 rowToEntry(S32 row) const;

 protected:
  friend class GuiPopUpBackgroundBase;
  friend class GuiPopupListBase;

  // ---- what the extended selector changes
  virtual bool isExtended() const { return false; }
  virtual GuiPopupListBase* newList() const = 0;
  virtual GuiPopUpBackgroundBase* newBackground() const = 0;
  bool canUse() const { return isExtended() || (mVisible && mActive && mAwake); }

  // Runs the selection callbacks and Command after the list has closed.
  void notifyClosed(S32 index);
  // The list controls leave the canvas and the pop-up: deleted now, or after
  // the current event when one of them is inside its own handler.
  static void retireListControls(GuiPopUpBackgroundBase* bg, GuiScrollCtrl* sc, GuiPopupListBase* tl);
  void setTextRaw(const char* text);
  bool hasBitmapBorders() const;
  GuiControlProfile* childProfile() const;

  bool mBackgroundCancel = false;
  // Forgets a list whose dialog a script deleted, with no callback; true
  // while the list is open.
  bool listOpen();

  SimObjectPtr<GuiPopupListBase> mTl;
  SimObjectPtr<GuiScrollCtrl> mSc;
  SimObjectPtr<GuiPopUpBackgroundBase> mBackground;
  std::vector<Entry> mEntries;
  std::vector<Scheme> mSchemes;
  S32 mSelIndex = -1;
  S32 mMaxPopupHeight = 200;
  S32 mRevNum = 0;
  bool mIsOpen = false;
  bool mReplaceText = false;
  bool mMouseOver = false;
  bool mRenderScrollInNA = false;  // sbUsesNAColor
  bool mReverseTextList = false;
  StringTableEntry mBitmapName = nullptr;
  Point2I mBitmapBounds{16, 16};
  TextureHandle mTextureNormal;
  TextureHandle mTextureDepressed;
};

class GuiPopUpMenuCtrl : public GuiPopUpMenuBase {
  typedef GuiPopUpMenuBase Parent;

 public:
  DECLARE_CONOBJECT(GuiPopUpMenuCtrl);
  static void initPersistFields();

 protected:
  GuiPopupListBase* newList() const override { return new GuiPopupTextListCtrl; }
  GuiPopUpBackgroundBase* newBackground() const override { return new GuiPopUpBackgroundCtrl; }
};
