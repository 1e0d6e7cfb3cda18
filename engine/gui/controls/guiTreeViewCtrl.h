#pragma once
// A tree of items shown as the rows of a one-column grid. Plain items carry
// a text and a value that script gives them; object items stand for a
// SimObject, and a tree opened on a set mirrors its membership, so tools
// can pick, inspect and move objects between sets.
#include <unordered_map>
#include <vector>

#include "console/simObject.h"
#include "gui/controls/guiArrayCtrl.h"
#include "qgl/textureManager.h"

class SimSet;

class GuiTreeViewCtrl : public GuiArrayCtrl {
  typedef GuiArrayCtrl Parent;

 public:
  struct TreeItem {
    enum : U32 {
      Selected = 1u << 0,
      Expanded = 1u << 1,
      HoverGlyph = 1u << 3,
      HoverText = 1u << 4,
      InspectorData = 1u << 5,
      SetContainer = 1u << 6,
    };
    U32 state = 0;
    SimObjectPtr<GuiControlProfile> profile;
    S16 id = 0;
    U16 tabLevel = 0;
    TreeItem* parent = nullptr;
    TreeItem* firstChild = nullptr;
    TreeItem* nextSibling = nullptr;
    TreeItem* prevSibling = nullptr;
    S32 icon = 0;
    S32 textWidth = 0;
    S8 normalImage = 0;
    S8 expandedImage = 0;
    char* text = nullptr;
    char* value = nullptr;
    SimObjectPtr<SimObject> object;

    bool isInspectorData() const { return (state & InspectorData) != 0; }
    // The accessors print a misuse line for the wrong kind of item.
    const char* getText() const;
    void setText(const char* t);
    const char* getValue() const;
    void setValue(const char* v);
    S8 getNormalImage() const;
    S8 getExpandedImage() const;
    void setNormalImage(S8 image);
    void setExpandedImage(S8 image);
    SimObject* getObject() const;
    void setObject(SimObject* obj);
    // Display text: the plain text, or the object's id, class and name.
    const char* getDisplayText(char* buf, U32 size) const;
    void measure();
  };

  enum TreeFlags : U32 {
    RebuildPending = 1u << 0,
    MovesEnabled = 1u << 2,
    ShowTreeLines = 1u << 3,
    Rebuilding = 1u << 4,
  };
  // Hit test zones.
  enum : U32 { OnIndent = 1, OnGlyph = 2, OnText = 4, OnRow = 8 };
  enum { MaxItems = 32767, IconCount = 32, DefaultIcon = 29 };

  GuiTreeViewCtrl();
  ~GuiTreeViewCtrl() override;
  DECLARE_CONOBJECT(GuiTreeViewCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onSleep() override;
  void onRemove() override;
  void onPreRender() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;
  bool onKeyDown(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;
  void onRightMouseDown(const GuiEvent& event) override;
  void onMiddleMouseDown(const GuiEvent& event) override;

  // ---- virtual operations, after GuiArrayCtrl's
  virtual bool refreshObjectChildren(TreeItem* item, bool force);
  virtual bool onItemExpanding(TreeItem* item);
  virtual bool onItemCollapsing(TreeItem* item);
  virtual void notifyItemSelected(TreeItem* item);

  // ---- items
  TreeItem* getItem(S32 id) const {
    return id > 0 && size_t(id) <= mItems.size() ? mItems[size_t(id) - 1] : nullptr;
  }
  bool isValidId(S32 id) const { return getItem(id) != nullptr; }
  S32 getItemCount() const { return mItemCount; }
  S32 getIdTableSize() const { return S32(mItems.size()); }
  TreeItem* getRootItem() const { return mRoot; }
  const std::vector<TreeItem*>& getVisibleItems() const { return mVisibleItems; }
  const std::vector<TreeItem*>& getSelectedItems() const { return mSelectedItems; }
  S32 getSelectedIdsText(char* buf, U32 size) const;
  S32 getLastSelectedItemId() const { return mLastSelectedItemId; }
  U32 getTreeFlags() const { return mTreeFlags; }
  S32 getItemHeight() const { return mItemHeight < 1 ? 1 : mItemHeight; }

  S32 insertItem(S32 parentId, const char* text, const char* value, const char* className, S8 normalImage,
                 S8 expandedImage);
  bool editItem(S32 id, const char* text, const char* value);
  bool removeItem(S32 id);
  void removeAllChildren(S32 id);
  void clearTree();
  bool moveItemUp(S32 id);
  bool moveItemDown(S32 id);
  bool setItemExpanded(S32 id, bool expand);
  void buildVisibleTree(bool force);
  bool isParent(const TreeItem* item) const;
  bool isExpanded(const TreeItem* item) const;
  S32 findItemByName(const char* text) const;
  S32 findItemByObjectId(S32 objectId) const;
  const char* getTextToRoot(S32 id, const char* delimiter);

  // ---- selection
  void addSelection(S32 id);
  void removeSelection(S32 id);
  bool setItemSelected(S32 id, bool select);
  void clearSelection();
  void deleteSelection();
  void lockSelection(bool lock);
  bool scrollVisible(TreeItem* item);
  S32 scrollVisibleByObjectId(S32 objectId);

  // ---- object browsing and icons
  void open(SimSet* set, bool movesEnabled);
  bool buildIconTable(const char* icons);
  const TextureHandle& getIcon(S32 i) const { return mIconTable[i]; }
  static S32 iconForClass(const char* className);

  // Canvas point to item and zone bits; null when it misses a row item.
  TreeItem* hitTest(Point2I globalPoint, U32& zones);

 protected:
  struct SelectedId {
    S32 id;
    bool isObject;  // named a live object (not an item) when it was added
    U64 serial;     // that object's: only it is ever deleted for the entry
  };

  TreeItem* createItem(S32 icon);
  // Frees the record; objects go on mPendingDeletes when the tree browses
  // the group that owns them.
  void freeItem(TreeItem* item);
  void destroyRecord(TreeItem* item);
  void freeDescendants(TreeItem* item);
  void deletePending();
  void unlink(TreeItem* item);
  void appendChild(TreeItem* parent, TreeItem* item);
  void insertBefore(TreeItem* target, TreeItem* item);
  void insertAfter(TreeItem* target, TreeItem* item);
  void addItemToVisible(TreeItem* item, S32 level, bool force);
  void syncSelection();
  void setExpandedFlag(TreeItem* item, bool on);
  TreeItem* findObjectItem(S32 objectId) const;
  TreeItem* addObjectItem(TreeItem* parent, SimObject* object);
  bool subtreeHas(TreeItem* root, SimObject* object) const;
  void noteObject(TreeItem* item);
  void forgetObject(TreeItem* item);
  void removeSelectedIdEntry(S32 id, const TreeItem* item);
  // An id that is no item counts as an object's only when it names a live
  // object now (any number would do otherwise, -1 naming the root group).
  void insertSelectedId(S32 id, bool mayBeObject);
  void eraseSelected(const TreeItem* item);
  bool inSelected(const TreeItem* item) const;
  // The set of the item's object, or of its nearest object-item ancestor.
  SimSet* owningSet(TreeItem* from) const;
  void transferSubtree(TreeItem* start, SimSet* oldSet, SimSet* newSet);
  static bool setRefuses(SimSet* newSet, SimObject* obj);
  bool moveObjectToSet(SimObject* obj, SimSet* oldSet, SimSet* newSet);
  void clearHover(S32 row);
  void setHover(TreeItem* item, U32 zones, S32 row);
  bool bitmapRect(S32 n, RectI& rect) const;
  S32 bitmapWidth(S32 n) const;
  bool keyAltMove(TreeItem* item, U8 keyCode);
  bool keyNavigate(TreeItem* item, const GuiEvent& event);
  void performDrop();
  void raise(const char* name);
  void raise(const char* name, S32 arg);

  std::vector<TreeItem*> mItems;
  std::vector<TreeItem*> mVisibleItems;
  std::vector<TreeItem*> mSelectedItems;
  std::vector<SelectedId> mSelectedIds;
  S32 mItemCount = 0;
  TreeItem* mFreeList = nullptr;
  TreeItem* mRoot = nullptr;
  S32 mInstantGroupItemId = 0;
  S32 mMaxTextWidth = 0;
  S32 mLastSelectedItemId = 0;
  U32 mTreeFlags = ShowTreeLines;
  TextureHandle mIconTable[IconCount];
  S32 mTabSize = 16;
  S32 mTextOffset = 2;
  bool mFullRowSelect = false;
  S32 mItemHeight = 20;
  bool mDestroyOnSleep = true;
  bool mSupportMouseDragging = true;
  bool mMultipleSelections = true;
  bool mDeleteObjectAllowed = true;
  bool mDragToItemAllowed = true;
  S32 mDropCell = 0, mDragCell = 0, mHoverCell = 0, mDropPosition = 0;
  bool mDragging = false;
  S32 mRefreshTicks = 0, mRefreshInterval = 30;

  // Object id to the items that show it: the refresh asks whether a member
  // already has an item without walking the subtree.
  std::unordered_multimap<SimObjectId, S32> mObjectItems;
  std::vector<SimObjectPtr<SimObject>> mPendingDeletes;
};
