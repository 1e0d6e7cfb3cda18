#pragma once
// The GUI editor: laid over a tree of ordinary controls (its root), it
// selects, moves, sizes and re-parents them with the mouse, snaps them to a
// grid and trashes them. Every edit is announced to its script.
#include "console/simObject.h"
#include "console/simSet.h"
#include "core/tVector.h"
#include "gui/core/guiControl.h"

class UndoManager;
class GuiCursor;

class GuiEditCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  enum EditMouseMode { Idle = 0, Moving = 1, Sizing = 2, RubberBand = 3 };
  enum SizingEdge { EdgeNone = 0, EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8 };

  GuiEditCtrl();
  ~GuiEditCtrl() override;
  DECLARE_CONOBJECT(GuiEditCtrl);

  bool onAdd() override;
  void onRemove() override;
  void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& lastGuiEvent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  bool onWake() override;
  void onSleep() override;
  void onPreRender() override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onRightMouseDown(const GuiEvent& event) override;
  bool onKeyDown(const GuiEvent& event) override;
  // While editing, the editor takes every press on the edited controls.
  GuiControl* findHitControl(const Point2I& pt, S32 initialLayer = -1) override;

  void setEditing(bool on);
  // "onClearSelected", then the control alone is selected ("onAddSelected");
  // the root becomes the add set instead.
  void setSelection(GuiControl* ctrl);
  const Vector<GuiControl*>& getSelected() const { return mSelectedControls; }
  GuiControl* getCurrentAddSet() const { return mCurrentAddSet; }
  GuiControl* getRoot() const { return mRoot; }
  // "onClearSelected" and an empty selection when the control differs.
  void setCurrentAddSet(GuiControl* ctrl);

  // ---- commands
  void setRoot(GuiControl* ctrl);
  void addNewCtrl(GuiControl* ctrl);
  void addSelection(GuiControl* ctrl);
  void removeSelection(GuiControl* ctrl);
  void clearSelection();  // no callback
  void select(GuiControl* ctrl);
  void justifySelection(S32 mode);
  void bringToFront();
  void pushToBack();
  void deleteSelection();
  void moveSelection(S32 dx, S32 dy);
  void saveSelection(const char* fileName);
  void loadSelection(const char* fileName);
  void selectAll();
  void setSnapToGrid(S32 size) { mGridSnap.set(size, size); }
  const Point2I& getGridSnap() const { return mGridSnap; }

  // The script-visible helpers, made again when a script deleted one.
  SimSet* getSelectedSet();
  SimSet* getSelectedSetUpdated() {
    updateSelectedSet();
    return getSelectedSet();
  }
  SimGroup* getTrash();
  UndoManager* getUndoManager();

  // Call the script methods of the same names with the control's id.
  void onControlInspectPreApply(GuiControl* ctrl);
  void onControlInspectPostApply(GuiControl* ctrl);

  // Knob value (OR of SizingEdge bits) under the point, 0 for none.
  static S32 hitSizingKnob(const Point2I& pt, const RectI& box);
  // Truncating snap of one value to a step; steps of 0 or less leave it.
  static S32 snapValue(S64 v, S32 step);
  // Directional snap for a nudge by delta.
  static S32 snapNudge(S64 v, S32 step, S32 delta);

  // The awake editor, or null.
  static GuiEditCtrl* getActive() { return smEditorHandle; }

  void onDeleteNotify(SimObject* object) override;
  EditMouseMode getMouseMode() const { return mMouseMode; }

 private:
  // Runs a script callback when defined; false when the editor went away.
  bool callback(const char* name, const char* arg = nullptr);
  bool callbackSet(const char* name);
  void updateSelectedSet();
  void setRootPtr(GuiControl* ctrl);
  void setAddSetPtr(GuiControl* ctrl);
  void appendSelected(GuiControl* ctrl);
  void removeSelectedAt(U32 index);
  void emptySelection();
  bool isSelected(GuiControl* ctrl) const { return mSelectedControls.contains(ctrl); }
  // A control the editor may add to its add set without making a cycle or
  // editing itself.
  bool canAdopt(GuiControl* ctrl, const char* caller);
  RectI editorRect(GuiControl* ctrl) const;
  GuiControl* hitInRoot(const Point2I& editorPoint, S32 initialLayer);
  void scrollToward(const Point2I& canvasPoint);
  RectI rubberBandRect() const;
  void offsetSelection(const Point2I& delta);
  void reparentSelection(GuiControl* target);
  bool loadCursors();
  void drawSelectionKnobs(const RectI& box, const ColorI& outline, const ColorI& fill);
  void drawGrid(const RectI& updateRect);

  GuiControl* mRoot = nullptr;
  GuiControl* mCurrentAddSet = nullptr;
  Vector<GuiControl*> mSelectedControls;
  Point2I mLastMousePoint{0, 0};
  Point2I mRubberBandAnchor{0, 0};
  Point2I mGridSnap{0, 0};
  Point2I mDragBeginPoint{-1, -1};
  Vector<Point2I> mDragBeginPoints;
  SimObjectPtr<UndoManager> mUndoManager;
  SimObjectPtr<SimGroup> mTrash;
  SimObjectPtr<SimSet> mSelectedSet;
  SimObjectPtr<GuiCursor> mDefaultCursor, mLeftRightCursor, mUpDownCursor, mNWSECursor, mNESWCursor, mMoveCursor;
  EditMouseMode mMouseMode = Idle;
  S32 mSizingEdges = EdgeNone;
};
