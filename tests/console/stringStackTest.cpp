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

}  // namespace
