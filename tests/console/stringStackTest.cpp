// The string stack: joined and separate texts, comparison, argument frames
// and the buffers handed to engine code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/stringStack.h"

namespace {

TEST(StringStack, AdvanceRewindJoinsAndSeparates) {
  StringStack s;
  s.setStringValue("a");
  s.advance();
  s.setStringValue("b");
  s.rewind();
  EXPECT_STREQ(s.getStringValue(), "ab");

  s.setStringValue("1");
  s.advanceChar('_');
  s.setStringValue("2");
  s.rewind();
  EXPECT_STREQ(s.getStringValue(), "1_2");
  EXPECT_EQ(s.getLength(), 3u);

  // Terminate-and-rewind drops the newer text.
  s.setStringValue("keep");
  s.advance();
  s.setStringValue("drop");
  s.rewindTerminate();
  EXPECT_STREQ(s.getStringValue(), "keep");

  s.setStringValue("ABC");
  s.advanceChar(0);
  s.setStringValue("abc");
  EXPECT_EQ(s.compare(), 1u);
  EXPECT_STREQ(s.getStringValue(), "");
  s.setStringValue("x");
  s.advanceChar(0);
  s.setStringValue("y");
  EXPECT_EQ(s.compare(), 0u);

  // Unbalanced rewinds and pops do nothing.
  EXPECT_EQ(s.startDepth(), 0u);
  s.rewind();
  s.popFrame();
  EXPECT_EQ(s.compare(), 0u);
}

TEST(StringStack, ArgumentFramesNameAndAtMostTwentyArguments) {
  StringStack s;
  s.setStringValue("result below");
  s.pushFrame();
  for (int i = 0; i < 25; i++) {
    s.setIntValue(i);
    s.push();
  }
  U32 argc;
  const char** argv;
  s.getArgcArgv("fn", &argc, &argv, true);
  EXPECT_EQ(argc, 21u);
  EXPECT_STREQ(argv[0], "fn");
  EXPECT_STREQ(argv[1], "0");
  EXPECT_STREQ(argv[20], "19");
  EXPECT_EQ(s.frameCount(), 0u);
  EXPECT_EQ(s.startDepth(), 0u);

  // Nested frames: the inner one sees only its own arguments.
  s.pushFrame();
  s.setStringValue("outer");
  s.push();
  s.pushFrame();
  s.setStringValue("inner");
  s.push();
  s.getArgcArgv("in", &argc, &argv, true);
  EXPECT_EQ(argc, 2u);
  EXPECT_STREQ(argv[1], "inner");
  s.getArgcArgv("out", &argc, &argv, true);
  EXPECT_EQ(argc, 2u);
  EXPECT_STREQ(argv[1], "outer");
}

TEST(StringStack, GrowthKeepsTextsAndFrames) {
  StringStack s;
  std::string big(100000, 'q');
  s.pushFrame();
  s.setStringValue("first");
  s.push();
  const char* firstArg = s.mBuffer + s.mStartOffsets[1];
  s.setStringValue(big.c_str());
  s.push();
  // The text area does not move, so earlier pointers stay good.
  EXPECT_STREQ(firstArg, "first");
  U32 argc;
  const char** argv;
  s.getArgcArgv("f", &argc, &argv, true);
  EXPECT_EQ(argc, 3u);
  EXPECT_EQ(strlen(argv[2]), big.size());
}

TEST(StringStack, ReturnAndArgumentBuffers) {
  char* small = Con::getReturnBuffer(100);
  EXPECT_EQ(small, STR.mBuffer + STR.mStart);
  char* large = Con::getReturnBuffer(600);
  EXPECT_EQ(large, STR.mArgBuffer);
  EXPECT_STREQ(Con::getReturnBuffer("copy me"), "copy me");

  STR.clearFunctionOffset();
  char* a = Con::getIntArg(-12);
  char* b = Con::getFloatArg(0.5);
  EXPECT_STREQ(a, "-12");
  EXPECT_STREQ(b, "0.5");
  EXPECT_EQ(b, a + 32);
  STR.clearFunctionOffset();
}

// A number set as the top is written out only when its text is read, with
// the same text; argument slots remember the numbers they were made from.
TEST(StringStack, NumberTopsAreWrittenWhenRead) {
  StringStack s;
  struct {
    bool isInt;
    S32 i;
    F64 f;
    const char* text;
  } cases[] = {{true, -2147483647 - 1, 0, "-2147483648"}, {true, 2147483647, 0, "2147483647"}, {true, 0, 0, "0"},
               {false, 0, 0.5, "0.5"},  {false, 0, 1e6, "1e+06"},  {false, 0, -0.0, "-0"},
               {false, 0, 999999, "999999"}, {false, 0, -12, "-12"}};
  for (const auto& c : cases) {
    if (c.isInt)
      s.setIntValue(c.i);
    else
      s.setFloatValue(c.f);
    EXPECT_EQ(s.getLength(), strlen(c.text)) << c.text;
    EXPECT_STREQ(s.getStringValue(), c.text);
    EXPECT_EQ(s.pendingNumber().kind, StringStack::NoNumber);
  }

  // Joined with a text after it, and replaced by a text.
  s.setIntValue(12);
  s.advance();
  s.setStringValue("ab");
  s.rewind();
  EXPECT_STREQ(s.getStringValue(), "12ab");
  s.setIntValue(5);
  s.setStringValue("z");
  EXPECT_STREQ(s.getStringValue(), "z");

  // A number below a frame is the top again when the frame goes.
  s.setIntValue(7);
  s.pushFrame();
  s.setStringValue("x");
  s.push();
  s.popFrame();
  EXPECT_STREQ(s.getStringValue(), "7");

  // Arguments keep their numbers beside their texts.
  s.pushFrame();
  s.setIntValue(3);
  s.push();
  s.setStringValue("t");
  s.push();
  s.setFloatValue(2.5);
  s.push();
  const StringStack::Number* numbers = s.frameArgNumbers();
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(numbers[0].kind, StringStack::IntNumber);
  EXPECT_EQ(numbers[0].i, 3);
  EXPECT_EQ(numbers[1].kind, StringStack::NoNumber);
  EXPECT_EQ(numbers[2].kind, StringStack::FloatNumber);
  EXPECT_EQ(numbers[2].f, 2.5);
  U32 argc;
  const char** argv;
  s.getArgcArgv("fn", &argc, &argv, true);
  ASSERT_EQ(argc, 4u);
  EXPECT_STREQ(argv[1], "3");
  EXPECT_STREQ(argv[2], "t");
  EXPECT_STREQ(argv[3], "2.5");
  EXPECT_EQ(s.frameCount(), 0u);
}

TEST(StringStack, NumberArgumentsAreWrittenOnlyWhenRead) {
  StringStack s;
  s.setStringValue("below");
  s.advance();
  s.pushFrame();
  s.setIntValue(-2147483647 - 1);
  s.pushArgument();
  s.setStringValue("text");
  s.pushArgument();
  s.setFloatValue(0.1);
  s.pushArgument();
  // A text joined after the arguments (a call made inside the frame's
  // expression) does not overwrite their room.
  s.setStringValue("0123456789012345678901234567890123456789");
  s.advance();
  s.rewindTerminate();

  U32 argc;
  const char** argv;
  s.getArgcArgvLazy("fn", &argc, &argv);
  ASSERT_EQ(argc, 4u);
  EXPECT_STREQ(argv[1], "");  // unwritten: the callee binds the number
  EXPECT_STREQ(argv[2], "text");
  EXPECT_STREQ(s.frameArgText(2), "0.1");
  EXPECT_STREQ(argv[3], "0.1");
  s.writeFrameArgs();
  EXPECT_STREQ(argv[1], "-2147483648");
  EXPECT_EQ(s.frameArgNumbers()[0].i, -2147483647 - 1);

  // The full argument vector writes every text.
  s.pushFrame();
  s.setFloatValue(1e6);
  s.pushArgument();
  s.getArgcArgv("g", &argc, &argv, true);
  ASSERT_EQ(argc, 2u);
  EXPECT_STREQ(argv[1], "1e+06");
  s.popFrame();
  s.rewind();
  EXPECT_STREQ(s.getStringValue(), "below");
}

}  // namespace
