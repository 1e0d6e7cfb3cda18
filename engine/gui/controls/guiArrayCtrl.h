#pragma once
// A grid of equally sized cells, meant to sit inside a scroll control, with
// optional row and column header strips, a selected cell and the cell under
// the mouse. Subclasses draw the cells; this class does the geometry, the
// mouse and the keys. The text list, the pop-up lists and the tree view
// derive from it.
#include "core/resManager.h"
#include "gui/core/guiControl.h"

class GFont;

class GuiArrayCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiArrayCtrl();
  ~GuiArrayCtrl() override;
  DECLARE_CONOBJECT(GuiArrayCtrl);

  bool onWake() override;
  void onSleep() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseMove(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseEnter(const GuiEvent& event) override;
  void onMouseLeave(const GuiEvent& event) override;
  void onRightMouseDown(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;

  // ---- virtual operations, after GuiControl's
  virtual void onCellSelected(Point2I cell);
  virtual void onCellHighlighted(Point2I cell);
  virtual void setSize(Point2I newSize);
  virtual void onRenderColumnHeaders(Point2I offset, Point2I parentOffset, Point2I headerDim);
  virtual void onRenderRowHeader(Point2I offset, Point2I parentOffset, Point2I headerDim, Point2I cell);
  virtual void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver);

  // Selects the cell and raises onCellSelected; out of range clears the
  // selection and gives false.
  bool selectCell(S32 x, S32 y);
  void setSelectedCell(Point2I cell) { selectCell(cell.x, cell.y); }
  Point2I getSelectedCell() const { return mSelectedCell; }
  void scrollSelectionVisible();
  void scrollCellVisible(Point2I cell);
  void getScrollDimensions(S32& cellSize, S32& rowCount) const {
    cellSize = mCellSize.y;
    rowCount = mSize.y;
  }
  Point2I getGridSize() const { return mSize; }
  Point2I getCellDim() const { return mCellSize; }
  Point2I getHeaderDim() const { return mHeaderDim; }
  Point2I getMouseOverCell() const { return mMouseOverCell; }
  void setHeaderDim(Point2I dim) { mHeaderDim = dim; }
  void setCellSizeDirect(Point2I size) { mCellSize = size; }

  // The cell under a canvas point (column, row); -1 left of or above the
  // cells. In range when 0 <= x < size.x and 0 <= y < size.y.
  Point2I hitCell(Point2I globalPoint, Point2I* local = nullptr) const;
  bool cellInRange(Point2I cell) const {
    return cell.x >= 0 && cell.x < mSize.x && cell.y >= 0 && cell.y < mSize.y;
  }

 protected:
  // Cell sizes below 1 count as 1 wherever the code divides by them.
  S32 cellW() const { return mCellSize.x < 1 ? 1 : mCellSize.x; }
  S32 cellH() const { return mCellSize.y < 1 ? 1 : mCellSize.y; }
  // count * cell + header, computed wide and held to the S32 range.
  static S32 spanOf(S32 count, S32 cell, S32 header);
  RectI cellRect(Point2I cell) const;
  S32 pageSize() const;
  // Moves the selection by (dx, dy), clamped to the grid.
  void moveSelection(S32 dx, S32 dy);

  Point2I mHeaderDim{0, 0};
  Point2I mSize{5, 30};
  Point2I mCellSize{80, 30};
  Point2I mSelectedCell{-1, -1};
  Point2I mMouseOverCell{-1, -1};
  Resource<GFont> mFont;
};
