#pragma once
// A row for a data block field: a pop-up of every data block of the field's
// class or of a class derived from it.
#include "gui/editor/guiInspectorField.h"

class GuiInspectorDatablockField : public GuiInspectorField {
  typedef GuiInspectorField Parent;

 public:
  GuiInspectorDatablockField() = default;
  DECLARE_CONOBJECT(GuiInspectorDatablockField);

  GuiControl* createEditControl() override;
  // The pop-up shows the value too.
  void showValue(const char* value) override;
  // Finds the class by name, ignoring case; warns and keeps the old class
  // when there is none.
  void setClassName(const char* name);
  AbstractClassRep* getDatablockClass() const { return mDatablockClass; }

 protected:
  AbstractClassRep* mDatablockClass = nullptr;
};
