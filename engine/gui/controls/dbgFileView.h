#pragma once
// The script debugger's source pane: one grid row per line of a script file,
// with breakpoint marks in a left margin, the current execution line, a mouse
// text selection, text search, and the script variable under the pointer,
// which it reports to the debugger scripts every frame.
#include <string>

#include <vector>
#include "gui/controls/guiArrayCtrl.h"

class DbgFileView : public GuiArrayCtrl {
  typedef GuiArrayCtrl Parent;

 public:
  struct FileLine {
    bool breakable = false;
    bool breakpoint = false;
    std::string text;
  };
  // Pixels from a cell's left edge.
  enum { textOffset = 44, breakMarkOffset = 4, pcMarkOffset = 12, marginWidth = 12 };
  // Longest variable name and search text kept.
  static constexpr U32 maxNameLength = 255;

  DbgFileView();
  ~DbgFileView() override;
  DECLARE_CONOBJECT(DbgFileView);

  bool onWake() override;
  void onPreRender() override;
  void onMouseUp(const GuiEvent& event) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseDragged(const GuiEvent& event) override;
  void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

  void addLine(const char* text, U32 length);
  bool openFile(const char* fileName);
  void clearBreakPositions();
  void setBreakPosition(S32 line);
  void setBreakPointStatus(S32 line, bool set);
  void setCurrentLine(S32 line, bool selected);
  const char* getCurrentLine();
  bool findString(const char* text);
  void scrollToLine(S32 line);

  S32 charIndexAt(const char* text, S32 x);
  bool findMouseOverVariable();

  U32 getLineCount() const { return U32(mLines.size()); }
  const FileLine* getLine(S32 row) const {
    return row >= 0 && row < S32(mLines.size()) ? &mLines[row] : nullptr;
  }
  const char* getMouseOverVariable() const { return mMouseOverVariable.c_str(); }
  S32 getBlockStart() const { return mBlockStart; }
  S32 getBlockEnd() const { return mBlockEnd; }

 private:
  void recalcCellSize();
  void clearLines();

  std::vector<FileLine> mLines;
  StringTableEntry mOpenFileName = nullptr;
  StringTableEntry mPCFileName = nullptr;
  S32 mPCLine = -1;
  bool mSelecting = false;
  S32 mSelectAnchor = 0;
  S32 mBlockStart = -1;
  S32 mBlockEnd = -1;
  std::string mMouseOverVariable;
  S32 mVarStart = 0;
  S32 mVarEnd = 0;
  std::string mFindText;
  S32 mFindLine = -1;
};
