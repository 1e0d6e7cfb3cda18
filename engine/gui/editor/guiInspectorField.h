#pragma once
// One row of the inspector: the field's name drawn in the left column (half
// the row, wider for a name that needs it), an editor control right of it,
// bound to one field (or one element of an array field) of the inspected
// object.
#include <string>

#include "console/consoleObject.h"
#include "console/simObject.h"
#include "gui/core/guiControl.h"
#include "gui/editor/guiInspectorGroup.h"


class GuiInspectorField : public GuiControl {
  typedef GuiControl Parent;

 public:
  GuiInspectorField();
  GuiInspectorField(GuiInspectorGroup* group, SimObject* target, const AbstractClassRep::Field* field);
  DECLARE_CONOBJECT(GuiInspectorField);

  bool onAdd() override;
  bool onWake() override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  void onRender(Point2I offset, const RectI& updateRect) override;

  // ---- virtual operations, after GuiControl's
  virtual void setTarget(SimObject* target);
  virtual void setParentGroup(GuiInspectorGroup* group);
  // `arrayIndex` is the element's index as text, null for a plain field.
  virtual void bindField(const AbstractClassRep::Field* field, const char* arrayIndex);
  virtual GuiControl* createEditControl();
  virtual void showValue(const char* value);
  virtual const char* getRowName();
  // Writes the field between the target's inspector hooks.
  virtual void applyValue(const char* value);
  // The field's text ("" without a field or a target).
  virtual const char* readValue();

  // What the script method `apply` does: a text edit row ignores the very
  // text it last showed, so that leaving a row unedited (Validate runs on
  // every focus loss) never writes back a value the editor could only hold
  // in part.
  void applyFromEditor(const char* value);

  SimObject* getTarget() const { return mTarget; }
  GuiInspectorGroup* getParentGroup() const { return mParentGroup; }
  GuiControl* getEditControl() const { return mEditControl; }
  const AbstractClassRep::Field* getField() const { return mField; }

  // The caption column's width for a row this wide (half of it).
  static S32 labelWidthFor(S32 width) { return S32(S64(width) * 50 / 100); }
  // This row's caption column: half the row, or as wide as its name needs
  // while the editor keeps a usable width.
  virtual S32 captionWidth();
  static constexpr S32 kEditMinWidth = 40;
  // `text` escaped for use inside a quoted script string.
  static std::string escapedForScript(const char* text);
  // The registered name of an editor control: "IE_<class>_<target id>_<row>_<suffix>".
  std::string editorName(GuiControl* editor, const char* suffix);

 protected:
  // Places the value editor beside the caption column.
  virtual void placeEditControl();
  // Remembers what a text edit editor holds after showing a value.
  void noteShownText();

  StringTableEntry mRowName = nullptr;
  SimObjectPtr<GuiInspectorGroup> mParentGroup;
  SimObjectPtr<SimObject> mTarget;
  const AbstractClassRep::Field* mField = nullptr;
  StringTableEntry mArrayIndex = nullptr;
  SimObjectPtr<GuiControl> mEditControl;
  // The text the text edit held after the last showValue.
  std::string mShownText;
  bool mHasShownText = false;
};
