#pragma once
// A dynamic field's row: a box that renames the field, the value editor and
// a button that removes the field. The row keeps the field's name and looks
// its entry up on every use, since any field change may free the entry.
#include "gui/editor/guiInspectorField.h"

class GuiInspectorDynamicField : public GuiInspectorField {
  typedef GuiInspectorField Parent;

 public:
  GuiInspectorDynamicField();
  GuiInspectorDynamicField(GuiInspectorGroup* group, SimObject* target, StringTableEntry fieldName);
  DECLARE_CONOBJECT(GuiInspectorDynamicField);

  bool onAdd() override;
  void resize(const Point2I& newPosition, const Point2I& newExtent) override;
  const char* getRowName() override;
  // The name is edited in a box of half the row, whatever its length.
  S32 captionWidth() override { return labelWidthFor(getWidth()); }
  // Writes the value editor's text (escapes collapsed) straight into the
  // dynamic fields; an empty value removes the field. No inspector hooks.
  void applyValue(const char* value) override;
  const char* readValue() override;
  // ---- virtual operations, after GuiInspectorField's
  virtual GuiControl* createRenameControl();

  void renameField(const char* newName);
  StringTableEntry getFieldName() const { return mFieldName; }
  GuiControl* getRenameControl() const { return mRenameControl; }

 protected:
  // The field's entry now, or null.
  SimFieldDictionary::Entry* entry() const;
  void placeRenameControl();

  StringTableEntry mFieldName = nullptr;
  SimObjectPtr<GuiControl> mRenameControl;
};
