#pragma once
// A container that divides its area into a grid of frames separated by
// draggable dividers. The children fill the cells in list order, row by row.
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/tVector.h"
#include "gui/core/guiControl.h"

class GuiFrameSetCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum FrameState : S32 {
    FRAME_STATE_ON = 0,  // "alwaysOn"
    FRAME_STATE_OFF = 1,  // "alwaysOff"
    FRAME_STATE_AUTO = 2,  // "dynamic"
  };
  enum Region : S32 {
    VERTICAL_DIVIDER = 0,
    HORIZONTAL_DIVIDER = 1,
    DIVIDER_INTERSECTION = 2,
    NONE = 3,
  };

  // What the frame set keeps for each child.
  struct FrameDetail {
    S32 borderWidth = 4;
    ColorI borderColor{0, 0, 0, 255};  // kept, not drawn
    S32 borderEnable = FRAME_STATE_AUTO;  // kept, not used by layout or drawing
    S32 borderMovable = FRAME_STATE_AUTO;
    Point2I minExtent{0, 0};
  };

  GuiFrameSetCtrl();
  ~GuiFrameSetCtrl() override;
  DECLARE_CONOBJECT(GuiFrameSetCtrl);
  static void initPersistFields();
  static bool setBorderWidth(ConsoleObject* obj, const char* data);

  void addObject(SimObject* obj) override;
  void removeObject(SimObject* obj) override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  bool onWake() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& lastGuiEvent) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;

  // Lays the children out; balance spreads the offsets evenly first.
  void computeSizes(bool balance = false);

  void addColumn();
  void addRow();
  bool removeColumn();
  bool removeRow();
  S32 getColumnCount() const { return S32(mColumnOffsets.size()); }
  S32 getRowCount() const { return S32(mRowOffsets.size()); }
  const Vector<S32>& getColumnOffsets() const { return mColumnOffsets; }
  const Vector<S32>& getRowOffsets() const { return mRowOffsets; }
  // False with a console error for a bad index or offset.
  bool setColumnOffset(S32 index, S32 offset);
  bool setRowOffset(S32 index, S32 offset);

  // Detail of the frame at this child index, null when there is none.
  FrameDetail* getFrameDetail(S32 index);
  void frameBorderEnable(S32 index, const char* state);
  void frameBorderMovable(S32 index, const char* state);
  void frameMinExtent(S32 index, const Point2I& extent);

  // Region under a local point; remembers the divider hit and the pointer's
  // place on it.
  Region findHitRegion(const Point2I& point);
  Region getCurHitRegion() const { return mCurHitRegion; }

 protected:
  struct Frame {
    SimObject* child;
    std::unique_ptr<FrameDetail> detail;  // null for a child that is not a control
  };

  FrameDetail* detailFor(const SimObject* child);
  // Detail of the frame in this cell, null when the cell is empty.
  FrameDetail* cellDetail(S32 row, S32 col);
  bool offsetsValid(const Vector<S32>& offsets, S32 extent) const;
  void balanceOffsets(Vector<S32>& offsets, S32 extent) const;
  bool columnMovable(S32 col);
  bool rowMovable(S32 row);
  void moveColumn(S32 col, S32 offset);
  void moveRow(S32 row, S32 offset);
  void endDrag();

  Vector<S32> mColumnOffsets;
  Vector<S32> mRowOffsets;
  S32 mBorderWidth = 4;
  ColorI mBorderColor{0, 0, 0, 255};
  S32 mBorderEnable = FRAME_STATE_AUTO;
  S32 mBorderMovable = FRAME_STATE_AUTO;
  bool mAutoBalance = false;
  S32 mFudgeFactor = 0;

  std::vector<Frame> mFrames;
  Region mCurHitRegion = NONE;
  S32 mCurHitCol = -1;
  S32 mCurHitRow = -1;
  Point2I mLocOnDivider{0, 0};
};
