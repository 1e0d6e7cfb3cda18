#pragma once
// A carrier for dragging something across the GUI. While it follows the
// pointer it tells the controls under the pointer, through script callbacks,
// that its payload (its first child) enters, moves over, leaves or is dropped
// on them.
#include "gui/core/guiControl.h"

class GuiDragAndDropControl : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiDragAndDropControl() = default;
  DECLARE_CONOBJECT(GuiDragAndDropControl);
  static void initPersistFields();

  bool onAdd() override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;

  // Takes the mouse (and the focus) with the pointer held at offset from the
  // control's corner.
  void startDragging(Point2I offset = Point2I(0, 0));
  GuiControl* getLastTarget() const { return mLastTarget; }

 protected:
  // The pointer in the parent's coordinates, where the control's position is.
  Point2I pointerInParent(const GuiEvent& event) const;
  // The control under the pointer, or its nearest ancestor, that defines the
  // callback as a script method; null when none does.
  GuiControl* findDragTarget(const GuiEvent& event, const char* method);
  // Raises the callback on the target with the payload's id and the centre.
  void sendDragEvent(GuiControl* target, const char* method);

  bool mDeleteOnMouseUp = false;
  Point2I mOffset{0, 0};
  SimObjectPtr<GuiControl> mLastTarget;
};
