// The message vector's spectators (catch-up, order of notifications, a
// spectator dropping another mid-notification) and the message view on the
// DejaVu face: wrapping, links and their clicks, following the bottom of a
// scroll control, and views or vectors deleted while attached.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiMessageVectorCtrl.h"
#include "gui/utility/messageVector.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"

namespace guiMessageVectorTest {
using namespace corvex::test;
using Lines = std::vector<std::string>;

// True only for an entry whose whole text equals the argument; a longer message that merely
// contains it does not count.
bool saw(const ConsoleCapture& c, const std::string& text) {
  for (const auto& l : c.entries())
    if (l.text == text) return true;
  return false;
}

// ---- spectators

Lines gHeard;
// Shared with heard(), which needs it to drop a spectator from inside a notification. Null once
// the vector has been deleted.
MessageVector* gVector = nullptr;
uintptr_t gDropOnFirst = 0;  // a key the first spectator unregisters when called

void heard(uintptr_t key, MessageVector::SpectatorMessage m, U32 index) {
  static const char* kinds[] = {"add", "remove", "gone"};
  gHeard.push_back(std::to_string(key) + " " + kinds[m] + " " + std::to_string(index));
  if (key == 1 && gDropOnFirst && gVector) {
    // Copied and zeroed before the call because unregisterSpectator comes back into heard() for
    // the dropped key, and so that later notifications to key 1 do not try the same drop again.
    const uintptr_t drop = gDropOnFirst;
    gDropOnFirst = 0;
    gVector->unregisterSpectator(drop);
  }
}

// The callback is a plain function, so its log and switches are globals that outlive a test. SetUp
// resets them, and the vector is deleted before the base fixture is torn down.
class Spectators : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    gHeard.clear();
    gDropOnFirst = 0;
    gVector = make<MessageVector>("Vec");
  }
  void TearDown() override {
    // A test that deletes the vector itself must null the pointer, or this would delete it twice.
    // Spectators still registered are told of the deletion here, which leaves entries in the log
    // for the next SetUp to clear.
    if (gVector) gVector->deleteObject();
    gVector = nullptr;
    SimTest::TearDown();
  }
  // Swapping empties the log, so each expectation sees only what was heard since the previous
  // take().
  Lines take() {
    Lines out;
    out.swap(gHeard);
    return out;
  }
};

TEST_F(Spectators, CatchUpOrderAndRemoval) {
  gVector->insertLine(0, "a", 1);
  gVector->insertLine(1, "b", 2);
  gVector->registerSpectator(heard, 1);
  // A new spectator is told of the lines already there, in ascending order, as if they were being
  // inserted now.
  EXPECT_EQ(take(), (Lines{"1 add 0", "1 add 1"}));
  gVector->registerSpectator(heard, 1);
  EXPECT_TRUE(take().empty()) << "a second registration does nothing";

  gVector->registerSpectator(heard, 2);
  // Throws away key 2's own catch-up, so that the next expectation holds the insertion alone.
  take();
  gVector->insertLine(2, "c", 3);
  EXPECT_EQ(take(), (Lines{"1 add 2", "2 add 2"}));
  call(gVector, "clear");
  // Lines go from the last to the first, and both spectators hear of one line before the next is
  // removed. Each index is therefore still the line's position at that moment.
  EXPECT_EQ(take(), (Lines{"1 remove 2", "2 remove 2", "1 remove 1", "2 remove 1", "1 remove 0", "2 remove 0"}));

  gVector->insertLine(0, "x", 0);
  gVector->insertLine(1, "y", 0);
  take();
  gVector->unregisterSpectator(2);
  // Leaving mirrors the catch-up: a removal for each line, last first, but no "gone", since the
  // vector itself lives on.
  EXPECT_EQ(take(), (Lines{"2 remove 1", "2 remove 0"}));
  // Cleared so that the message found below can only come from the second unregistration.
  capture.clear();
  gVector->unregisterSpectator(2);
  EXPECT_TRUE(saw(capture, "MessageVector::unregisterSpectator: tried to unregister a spectator that isn't subscribed!"));

  gVector->deleteObject();
  gVector = nullptr;
  // Key 2 has left, so key 1 alone hears the removals, and "gone" comes after them with index 0.
  EXPECT_EQ(take(), (Lines{"1 remove 1", "1 remove 0", "1 gone 0"}));
}

TEST_F(Spectators, ASpectatorDroppedMidNotificationIsSkipped) {
  gVector->registerSpectator(heard, 1);
  gVector->registerSpectator(heard, 2);
  gVector->registerSpectator(heard, 3);
  // Key 1 is called first and drops key 2 while the insertion is still being announced. The line
  // is already in the vector by then, so key 2 gets a removal for a line it never heard added, and
  // key 3 must still get its turn although the list has shrunk.
  gDropOnFirst = 2;
  gVector->insertLine(0, "a", 0);
  // 2 hears its catch-down from the unregistration, never the insertion.
  EXPECT_EQ(take(), (Lines{"1 add 0", "2 remove 0", "3 add 0"}));
}

// ---- the view

class MessageView : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    rec = std::make_unique<GLRecorder>();
    // The codes \x02 and \x03 in a message select fontColors[1] and fontColors[2], red and green;
    // text without a code is drawn in fontColor, black.
    pieceProfile("ViewProfile", 0,
                 "fontColor = \"0 0 0 255\"; fontColors[1] = \"255 0 0 255\"; fontColors[2] = \"0 200 0 255\";");
    // With both scroll bars off the view keeps the full 200 pixels to wrap in, and 60 pixels of it
    // show at a time. The view's own height of 10 is not kept, as it follows the number of lines.
    Con::evaluate(
        "new GuiScrollCtrl(ViewScroll) { profile = \"PlainProfile\"; position = \"0 0\"; extent = \"200 60\";"
        " hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\"; };"
        "new GuiMessageVectorCtrl(View) { profile = \"ViewProfile\"; extent = \"200 10\"; allowedMatches[0] = \"abc\";"
        " allowedMatches[1] = \"HTTP\"; };"
        "new MessageVector(Msgs);");
    scroll = object<GuiScrollCtrl>("ViewScroll");
    view = object<GuiMessageVectorCtrl>("View");
    vec = object<MessageVector>("Msgs");
    content->addObject(scroll);
    scroll->addObject(view);
    // attach() refuses a view that is asleep, so the view must be in the awake control tree first.
    ASSERT_TRUE(view->isAwake());
    ASSERT_TRUE(view->attach(vec));
    font = view->getControlProfile()->mFont.getPointer();
    ASSERT_TRUE(font);
  }
  void TearDown() override {
    rec.reset();
    GuiWindowTest::TearDown();
  }
  // A negative n measures the whole string.
  S32 width(const char* s, S32 n = -1) {
    return S32(font->getStrNWidthPreciseUTF8(reinterpret_cast<const UTF8*>(s), n < 0 ? U32(strlen(s)) : U32(n)));
  }
  // The end offset is inclusive, hence the + 1: a line with start 0 and end 5 is six bytes long,
  // such as "alpha ".
  std::string lineText(U32 message, U32 line) {
    const auto& r = view->getLayout(message).lines[line];
    return vec->getLine(message).text.substr(size_t(r.start), size_t(r.end - r.start + 1));
  }
  std::unique_ptr<GLRecorder> rec;
  GuiScrollCtrl* scroll = nullptr;
  GuiMessageVectorCtrl* view = nullptr;
  MessageVector* vec = nullptr;
  GFont* font = nullptr;
};

TEST_F(MessageView, OneLineHighWhenEmpty) {
  EXPECT_EQ(view->getHeight(), view->getLineHeight());
  EXPECT_EQ(view->getLineHeight(), S32(font->getHeight()));
}

TEST_F(MessageView, WrapsAtTheLastSpaceThatFits) {
  const char* text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
  vec->insertLine(0, text, 0);
  const auto& layout = view->getLayout(0);
  ASSERT_GE(layout.lines.size(), 2u);
  std::string joined;
  for (U32 l = 0; l < layout.lines.size(); l++) {
    const std::string s = lineText(0, l);
    joined += s;
    // The first line may use all 200 pixels; later ones are indented by 10 and have 190 left.
    const S32 limit = l == 0 ? 200 : 190;
    EXPECT_LE(width(s.c_str()), limit) << s;
    if (l + 1 < layout.lines.size()) {
      EXPECT_EQ(s.back(), ' ') << "breaks after a space: " << s;
      // The next word would not have fitted.
      const std::string next = lineText(0, l + 1);
      // The space stays with the line it ends, so the next line opens with a word. If that word is
      // the last of the text, find() returns npos and substr() takes all that remains.
      const std::string withNext = s + next.substr(0, next.find(' '));
      EXPECT_GT(width(withNext.c_str()), limit) << withNext;
    }
  }
  // The wrapped lines put end to end give back the message, with no byte lost or repeated.
  EXPECT_EQ(joined, text);
  EXPECT_EQ(view->getHeight(), S32(layout.lines.size()) * view->getLineHeight());

  // Continuation lines start 10 pixels in: the hit test sees nothing left of it.
  const S32 y = view->getLineHeight() + 1;
  EXPECT_EQ(view->hitTest(Point2I(5, y)), Point2I(-1, -1));
  // Past the indent the hit is message 0, with -1 for the match because the text holds no link.
  EXPECT_EQ(view->hitTest(Point2I(12, y)), Point2I(0, -1));
}

TEST_F(MessageView, BreaksFallOnCharacterBoundaries) {
  // No spaces: the break falls inside the run, and never inside a character.
  std::string text;
  for (int i = 0; i < 80; i++) text += "\xc3\xa9";  // two bytes each
  vec->insertLine(0, text.c_str(), 0);
  const auto& layout = view->getLayout(0);
  ASSERT_GE(layout.lines.size(), 2u);
  for (const auto& r : layout.lines) {
    // Character n fills bytes 2n and 2n + 1, so a line must start on an even offset and end,
    // inclusively, on an odd one.
    EXPECT_EQ(r.start % 2, 0);
    EXPECT_EQ(r.end % 2, 1);
  }
}

TEST_F(MessageView, MatchesAreLowerCasedTextAgainstEntriesAsWritten) {
  const struct {
    const char* text;
    const char* matched;  // "" for none
  } cases[] = {
      {"see abc://q1 now", "abc://q1"},
      {"see ABC://q1 now", "ABC://q1"},
      {"see http://x.y now", ""},  // the entry is in capitals
      {"abc:/q1 abcq1", ""},
  };
  for (const auto& c : cases) {
    vec->insertLine(0, c.text, 0);
    const auto& layout = view->getLayout(0);
    if (!*c.matched) {
      EXPECT_TRUE(layout.matches.empty()) << c.text;
    } else {
      ASSERT_EQ(layout.matches.size(), 1u) << c.text;
      const auto& m = layout.matches[0];
      EXPECT_EQ(std::string(c.text).substr(size_t(m.start), size_t(m.end - m.start + 1)), c.matched);
      // The line splits into "see ", the link and " now"; the middle element carries the index of
      // its match.
      ASSERT_EQ(layout.elements[0].size(), 3u);
      EXPECT_EQ(layout.elements[0][1].match, 0);
    }
    // Each case is inserted as message 0, so the previous one has to go first.
    vec->deleteLine(0);
  }
}

TEST_F(MessageView, ClickingAMatchRaisesTheCallbackWithTheWord) {
  // Appends in brackets, so a callback raised twice for one click would show as two entries.
  Con::evaluate("function View::urlClickCallback(%this, %url) { $clicked = $clicked @ \"[\" @ %url @ \"]\"; }");
  Con::setVariable("$clicked", "");
  vec->insertLine(0, "go abc://q1 or abc://q2 ok", 0);
  const S32 y = view->getLineHeight() / 2;
  // Each x is the width of the text before a link plus 5 pixels, which lands inside the link's
  // first characters.
  const S32 x1 = width("go ") + 5, x2 = width("go abc://q1 or ") + 5;
  const Point2I at = view->localToGlobalCoord(Point2I(0, 0));
  pressAt(at.x + x1, at.y + y);
  releaseAt(at.x + x1, at.y + y);
  EXPECT_STREQ(Con::getVariable("$clicked"), "[abc://q1]");

  Con::setVariable("$clicked", "");
  pressAt(at.x + x1, at.y + y);
  releaseAt(at.x + x2, at.y + y);
  EXPECT_STREQ(Con::getVariable("$clicked"), "") << "press and release on different matches";
  pressAt(at.x + 2, at.y + y);
  releaseAt(at.x + 2, at.y + y);
  EXPECT_STREQ(Con::getVariable("$clicked"), "") << "plain text";

  // The callback may delete the view.
  Con::evaluate("function View::urlClickCallback(%this, %url) { %this.delete(); $clicked = %url; }");
  pressAt(at.x + x2, at.y + y);
  releaseAt(at.x + x2, at.y + y);
  EXPECT_STREQ(Con::getVariable("$clicked"), "abc://q2");
  EXPECT_EQ(object<GuiMessageVectorCtrl>("View"), nullptr);
  vec->insertLine(0, "after the view went", 0);  // nothing calls the freed view
}

// Glyph quads as the text drawing hands them to GL, with their colours.
std::vector<TextVertex> gGlyphVerts;
// Set by the glVertexPointer hook and read by the glDrawArrays hook, so the vertices are copied at
// the draw itself, while the caller's array is still current.
const TextVertex* gTextArray = nullptr;

TEST_F(MessageView, ColourCodesCarryOntoContinuationLines) {
  // These hooks are plain function pointers, so the lambdas can capture nothing and pass their
  // data through globals.
  glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { gTextArray = static_cast<const TextVertex*>(p); };
  glDrawArrays = [](GLenum, GLint first, GLsizei count) {
    for (GLsizei i = 0; i < count; i++) gGlyphVerts.push_back(gTextArray[first + i]);
  };
  std::string red = "\x02", plain, green = "\x03green start abc://q1 then";
  for (int i = 0; i < 12; i++) red += "red words ";
  for (int i = 0; i < 6; i++) plain += "plain words ";
  for (int i = 0; i < 6; i++) green += " more green";
  for (const std::string* t : {&red, &plain, &green}) vec->insertLine(vec->getNumLines(), t->c_str(), 0);
  ASSERT_GE(view->getLayout(0).lines.size(), 4u);
  for (U32 m = 1; m < 3; m++) ASSERT_GE(view->getLayout(m).lines.size(), 2u) << m;

  const S32 lineH = view->getLineHeight();
  const ColorI black(0, 0, 0, 255), redC(255, 0, 0, 255), greenC(0, 200, 0, 255), blue(0, 0, 255, 255);
  // The colours drawn on each wrapped line: glyph count per colour.
  auto draw = [&](S32 fromLine) {
    gGlyphVerts.clear();
    const RectI update(0, fromLine * lineH, view->getWidth(), view->getHeight() - fromLine * lineH);
    view->onRender(Point2I(0, 0), update);
    // Glyph quads are queued, so they must be flushed before the recorded vertices are counted.
    qglFlushBitmaps();
    std::map<U32, std::map<std::string, int>> perLine;
    for (size_t i = 0; i + 3 < gGlyphVerts.size(); i += 4) {
      const F32 midY = (gGlyphVerts[i].y + gGlyphVerts[i + 2].y) / 2;
      const ColorI& c = gGlyphVerts[i].color;
      const std::string name = c == redC ? "red" : c == greenC ? "green" : c == blue ? "blue" : c == black ? "black" : "other";
      perLine[U32(midY / F32(lineH))][name]++;
    }
    return perLine;
  };
  struct Expect {
    U32 message;
    const char* colour;  // every plain glyph of the message
  };
  const Expect cases[] = {{0, "red"}, {1, "black"}, {2, "green"}};
  for (S32 fromLine : {0, 3}) {
    // From line 3 the code at the start of message 0 lies above the area
    // drawn, and still colours the lines below it.
    const auto perLine = draw(fromLine);
    for (const Expect& c : cases) {
      const U32 first = view->getFirstLine(c.message), count = U32(view->getLayout(c.message).lines.size());
      int matched = 0;
      for (U32 l = std::max(first, U32(fromLine)); l < first + count; l++) {
        auto it = perLine.find(l);
        ASSERT_NE(it, perLine.end()) << "message " << c.message << " line " << l;
        for (const auto& [colour, n] : it->second) {
          if (colour == "blue") {
            matched += n;
            continue;
          }
          EXPECT_EQ(colour, c.colour) << "message " << c.message << " line " << l << " (" << n << " glyphs)";
        }
      }
      // The link keeps the match colour and the text after it goes on green.
      EXPECT_EQ(matched, c.message == 2 ? 8 : 0) << "message " << c.message;
    }
  }
}

TEST_F(MessageView, FollowsTheBottomUnlessScrolledUp) {
  for (int i = 0; i < 20; i++) vec->insertLine(vec->getNumLines(), ("line " + std::to_string(i)).c_str(), 0);
  ASSERT_GT(view->getHeight(), 60);
  // Compares the lower edge of the scroll control's visible area with the lower edge of the view,
  // both in the same coordinates.
  auto bottomVisible = [&] {
    return scroll->getContentPos().y + scroll->getContentExtent().y >= view->getTop() + view->getHeight();
  };
  EXPECT_TRUE(bottomVisible());
  scroll->scrollTo(0, 0);
  // Once the reader has scrolled up, a new line must leave the view where it is; the bottom then
  // lies out of sight.
  const S32 top = view->getTop();
  vec->insertLine(vec->getNumLines(), "more", 0);
  EXPECT_EQ(view->getTop(), top);
  EXPECT_FALSE(bottomVisible());
}

TEST_F(MessageView, DeletedViewsAndVectorsLeaveNothingBehind) {
  vec->insertLine(0, "one", 0);
  EXPECT_EQ(view->getTotalLines(), 1u);
  capture.clear();
  view->detach();
  view->detach();
  EXPECT_TRUE(saw(capture, "GuiMessageVectorCtrl::detach: not attached!"));
  ASSERT_TRUE(view->attach(vec));
  EXPECT_EQ(view->getTotalLines(), 1u) << "catch-up on attach";
  view->deleteObject();  // while attached
  // Deleting the view must have unregistered it, or this insertion would notify a freed object.
  vec->insertLine(1, "two", 0);
  EXPECT_EQ(vec->getNumLines(), 2u);

  // A vector removed under an attached view.
  Con::evaluate("new GuiMessageVectorCtrl(View2) { profile = \"ViewProfile\"; extent = \"200 10\"; };");
  auto* view2 = object<GuiMessageVectorCtrl>("View2");
  content->addObject(view2);
  ASSERT_TRUE(view2->attach(vec));
  EXPECT_EQ(view2->getTotalLines(), 2u);
  vec->deleteObject();
  EXPECT_FALSE(view2->isAttached());
  // With its vector gone the view drops its lines and returns to the height of an empty one.
  EXPECT_EQ(view2->getHeight(), view2->getLineHeight());
}

TEST_F(MessageView, AProfileWithoutAFontDoesNotWake) {
  Con::evaluate("new GuiControlProfile(NoFontProfile) { fontType = \"\"; };"
                "new GuiMessageVectorCtrl(Fontless) { profile = \"NoFontProfile\"; };");
  // A SimObjectPtr becomes null when its object is deleted, which is how the last check can test
  // the control without touching freed memory.
  SimObjectPtr<GuiMessageVectorCtrl> v(object<GuiMessageVectorCtrl>("Fontless"));
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->attach(vec)) << "asleep";
  content->addObject(v);
  EXPECT_FALSE(v) << "a control that fails to wake is left out";
}

}  // namespace guiMessageVectorTest
