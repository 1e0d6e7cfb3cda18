#pragma once
// Shows the lines of a MessageVector, usually inside a scroll control: each
// message wrapped to the width (continuation lines indented), colour codes
// honoured, and link-like words ("prefix://rest") drawn in the match colour,
// underlined, raising urlClickCallback when clicked.
#include <deque>
#include <string>
#include <vector>

#include "gui/core/guiControl.h"
#include "gui/utility/messageVector.h"

class GFont;

class GuiMessageVectorCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  static constexpr U32 MaxAllowedMatches = 16;

  struct Range {
    S32 start, end;  // inclusive byte indices
  };
  struct Match {
    S32 pattern;  // which allowedMatches entry
    S32 start, end;
  };
  struct Element {
    S32 match;  // index into the message's matches, -1 plain text
    S32 start, end;
  };
  struct Layout {
    std::vector<Range> lines;
    std::vector<Match> matches;
    std::vector<std::vector<Element>> elements;  // per wrapped line
  };

  GuiMessageVectorCtrl();
  ~GuiMessageVectorCtrl() override;
  DECLARE_CONOBJECT(GuiMessageVectorCtrl);
  static void initPersistFields();

  bool onWake() override;
  void onSleep() override;
  void onRemove() override;
  void onRender(Point2I offset, const RectI& updateRect) override;
  void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
  void onMouseDown(const GuiEvent& event) override;
  void onMouseUp(const GuiEvent& event) override;

  // ---- virtual operations, after GuiControl's
  virtual void messageInserted(U32 index);
  virtual void messageDeleted(U32 index);
  virtual void vectorGone();

  bool attach(MessageVector* vector);
  void detach();
  bool isAttached() const { return mVector != nullptr; }
  MessageVector* getVector() const { return mVector; }

  S32 getLineHeight() const;
  U32 getTotalLines() const { return mTotalLines; }
  const Layout& getLayout(U32 message) const { return mLayout[message]; }
  U32 getFirstLine(U32 message) const { return U32(mFirstLine[message] - mLineBase); }
  // (message, match) under a local point; (-1, -1) for none.
  Point2I hitTest(Point2I local);

 private:
  static void spectatorCallback(uintptr_t key, MessageVector::SpectatorMessage message, U32 index);
  void wrap(const char* text, Layout& layout);
  void findMatches(const char* text, Layout& layout);
  void buildElements(Layout& layout);
  void renumberFrom(U32 index);
  void countFromEnd();
  void resizeToLines();
  S32 maxColor() const { return mMaxColorIndex < 0 ? 0 : mMaxColorIndex > 9 ? 9 : mMaxColorIndex; }

  S32 mLineSpacing = 0;
  S32 mLineContinuedIndex = 10;
  StringTableEntry mAllowedMatches[MaxAllowedMatches];
  ColorI mMatchColor{0, 0, 255, 255};
  S32 mMaxColorIndex = 9;

  MessageVector* mVector = nullptr;
  bool mMouseDown = false;
  S32 mMouseMessage = -1;
  S32 mMouseMatch = -1;

  // Parallel to the vector's lines; deques, so that a chat log dropping its
  // oldest line stays cheap. First line numbers count from mLineBase, which
  // moves on when the first message goes instead of renumbering the rest.
  std::deque<Layout> mLayout;
  std::deque<U64> mFirstLine;
  U64 mLineBase = 0;
  U32 mTotalLines = 0;
};
