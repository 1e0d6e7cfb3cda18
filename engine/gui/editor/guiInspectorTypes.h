#pragma once
// The inspector's rows for particular console types: a pop-up for
// enumerations and profiles, a check box for booleans, and a text edit with a
// "..." button that calls a script dialog for file names and colours. Each
// class names itself as its type's row class when the classes start up.
#include <string>

#include "gui/editor/guiInspectorField.h"

class GuiInspectorTypeEnum : public GuiInspectorField {
  typedef GuiInspectorField Parent;

 public:
  DECLARE_CONOBJECT(GuiInspectorTypeEnum);
  static void consoleInit();

  GuiControl* createEditControl() override;
  void showValue(const char* value) override;
  // Writes this row's element (no inspector hooks).
  void applyValue(const char* value) override;
  const char* readValue() override;

 protected:
  // The script that assigns the field from the pop-up and inspects again.
  std::string assignCommand(GuiControl* popup);
};

class GuiInspectorTypeGuiProfile : public GuiInspectorTypeEnum {
  typedef GuiInspectorTypeEnum Parent;

 public:
  DECLARE_CONOBJECT(GuiInspectorTypeGuiProfile);
  static void consoleInit();

  GuiControl* createEditControl() override;
};

class GuiInspectorTypeCheckBox : public GuiInspectorField {
  typedef GuiInspectorField Parent;

 public:
  DECLARE_CONOBJECT(GuiInspectorTypeCheckBox);
  static void consoleInit();

  GuiControl* createEditControl() override;
};

// A text edit and a "..." button whose command calls a script function
// (the C++ base of the file name and colour rows; scripts see them as rows).
class GuiInspectorBrowseField : public GuiInspectorField {
  typedef GuiInspectorField Parent;

 public:
  GuiControl* createEditControl() override;
  void showValue(const char* value) override;
  GuiControl* getBrowseButton() const { return mBrowseButton; }

 protected:
  void placeEditControl() override;
  // The browse button's script for the value now shown.
  virtual std::string browseCommand(const char* value);
  void updateBrowseCommand(const char* value);

  SimObjectPtr<GuiControl> mBrowseButton;
};

class GuiInspectorTypeFileName : public GuiInspectorBrowseField {
  typedef GuiInspectorBrowseField Parent;

 public:
  DECLARE_CONOBJECT(GuiInspectorTypeFileName);
  static void consoleInit();

 protected:
  std::string browseCommand(const char* value) override;
};

class GuiInspectorTypeColor : public GuiInspectorBrowseField {
  typedef GuiInspectorBrowseField Parent;

 public:
  DECLARE_CONOBJECT(GuiInspectorTypeColor);

 protected:
  std::string browseCommand(const char* value) override;
  StringTableEntry mColorCommand = nullptr;
};

class GuiInspectorTypeColorI : public GuiInspectorTypeColor {
  typedef GuiInspectorTypeColor Parent;

 public:
  GuiInspectorTypeColorI();
  DECLARE_CONOBJECT(GuiInspectorTypeColorI);
  static void consoleInit();
};

class GuiInspectorTypeColorF : public GuiInspectorTypeColor {
  typedef GuiInspectorTypeColor Parent;

 public:
  GuiInspectorTypeColorF();
  DECLARE_CONOBJECT(GuiInspectorTypeColorF);
  static void consoleInit();
};
