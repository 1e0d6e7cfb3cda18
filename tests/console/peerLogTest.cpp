// Lines a remote peer can cause: escaped, limited per peer and overall,
// and every held-back line told.
#include "console/peerLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"

namespace peerLogTest {

// The captured lines that are summaries, and the lines they count.
struct Summaries {
  size_t lines = 0;
  U64 held = 0;
};

Summaries summariesIn(const std::vector<std::string>& lines) {
  Summaries s;
  for (const std::string& l : lines) {
    unsigned long long n = 0;
    if (sscanf(l.c_str(), "1 (%llu more lines from", &n) == 1) {
      ++s.lines;
      s.held += n;
    }
  }
  return s;
}

class PeerLogTest : public ::testing::Test {
 protected:
  void SetUp() override { PeerLog::reset(); }
  void TearDown() override { PeerLog::reset(); }
  corvex::test::ConsoleCapture cap;
};

TEST(PeerLogEscape, ControlBytesWrittenOutAndCutAtCharacters) {
  struct Case {
    std::string in;
    size_t max;
    const char* out;
  } cases[] = {
      {"Server ready\n on port 1: FORGED\r", 256, "Server ready\\n on port 1: FORGED\\r"},
      {"\x1b[2J\x07\x08\x7f", 256, "\\x1B[2J\\c6\\x08\\x7F"},
      {"\x9b" "31m \xc2\x9b" "31m", 256, "\\x9B31m \\xC2\\x9B31m"},
      {"caf\xc3\xa9 \xc4\x9b", 256, "caf\xc3\xa9 \xc4\x9b"},
      {"ab\xc3\xa9", 3, "ab..."},           // é would be split
      {"ab\xe2\x82\xac!", 4, "ab..."},      // € would be split
      {"ab\xe2\x82\xac!", 5, "ab\xe2\x82\xac..."},
      {"abcdef", 3, "abc..."},
      {"abc", 3, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(PeerLog::escape(c.in, c.max), c.out) << c.in;
  EXPECT_EQ(PeerLog::escape(static_cast<const char*>(nullptr)), "");
}

TEST_F(PeerLogTest, EachPeerAFewLinesThenOneSummary) {
  for (U32 i = 0; i < 100; ++i) PeerLog::printLineAt(10000 + i, "A", PeerLog::Info, "line");
  EXPECT_EQ(cap.lines().size(), PeerLog::LinesPerSecond);
  PeerLog::flushAt(10500);  // the held lines are not a second old yet
  EXPECT_EQ(cap.lines().size(), PeerLog::LinesPerSecond);
  PeerLog::flushAt(11005);
  ASSERT_EQ(cap.lines().size(), PeerLog::LinesPerSecond + 1);
  EXPECT_EQ(cap.lines().back(), "1 (95 more lines from A not shown)");
  PeerLog::flushAt(15000);  // nothing more to tell
  EXPECT_EQ(cap.lines().size(), PeerLog::LinesPerSecond + 1);
}

TEST_F(PeerLogTest, ManyPeersStayWithinTheTotalSummariesIncluded) {
  // 2,000 peers (more than the table holds) sending a line a second each
  // for 10 s, with the network layer's regular flush.
  const U32 start = 50000;
  for (U32 t = 0; t < 10000; t += 10) {
    for (U32 i = 0; i < 20; ++i) {
      const U32 p = ((t / 10) * 20 + i) % 2000;
      std::string peer = "IP:10.0." + std::to_string(p / 250) + "." + std::to_string(p % 250);
      PeerLog::printLineAt(start + t, peer.c_str(), PeerLog::Info, "hello");
    }
    if (t % 100 == 0) PeerLog::flushAt(start + t);
  }
  const std::vector<std::string> lines = cap.lines();
  // At most 40 lines in any second, summaries counted, with slack for one
  // window's edge.
  EXPECT_LE(lines.size(), 11u * PeerLog::TotalLinesPerSecond);
  Summaries s = summariesIn(lines);
  EXPECT_LE(s.lines, 11u);
  PeerLog::finish();
  Summaries all = summariesIn(cap.lines());
  // Every line sent is either shown or counted.
  EXPECT_EQ((lines.size() - s.lines) + all.held, 20000u);
  EXPECT_EQ(all.lines, s.lines + 1);
}

TEST_F(PeerLogTest, HeldLinesToldWhenThePeerLeavesOrTheProgramEnds) {
  for (U32 i = 0; i < 21; ++i) PeerLog::printLineAt(7000, "IP:127.0.0.1:5000", PeerLog::Info, "RMSG");
  PeerLog::forgetAt(7001, "IP:127.0.0.1:5000");
  ASSERT_EQ(cap.lines().size(), 6u);
  EXPECT_EQ(cap.lines().back(), "1 (16 more lines from IP:127.0.0.1:5000 not shown)");

  // A second peer leaving within the same second waits for the next
  // summary; the end of the program tells it.
  for (U32 i = 0; i < 7; ++i) PeerLog::printLineAt(7100, "B", PeerLog::Error, "bad keys");
  PeerLog::forgetAt(7101, "B");
  EXPECT_EQ(cap.lines().size(), 11u);
  PeerLog::finish();
  ASSERT_EQ(cap.lines().size(), 12u);
  EXPECT_EQ(cap.lines().back(), "1 (2 more lines from B not shown)");
}

TEST_F(PeerLogTest, OneSummaryForSeveralPeers) {
  for (const char* peer : {"A", "B", "C"})
    for (U32 i = 0; i < 8; ++i) PeerLog::printLineAt(3000, peer, PeerLog::Warning, "x");
  PeerLog::flushAt(4000);
  Summaries s = summariesIn(cap.lines());
  EXPECT_EQ(s.lines, 1u);
  EXPECT_EQ(cap.lines().back(), "1 (9 more lines from 3 peers not shown)");
}

TEST_F(PeerLogTest, ATextOfSeveralLinesIsOneEntryPrintedWhole) {
  // Together longer than the console's print buffer: no line may be cut.
  const std::string longLine(3000, 'x');
  PeerLog::printLineAt(9000, "A", PeerLog::Info, ("first\n" + longLine + "\n" + longLine + "\nlast").c_str());
  ASSERT_EQ(cap.lines().size(), 4u);
  EXPECT_EQ(cap.lines()[0], "0 first");
  EXPECT_EQ(cap.lines()[1], "0 " + longLine);
  EXPECT_EQ(cap.lines()[2], "0 " + longLine);
  EXPECT_EQ(cap.lines()[3], "0 last");
  // It cost the peer one of its lines.
  for (U32 i = 0; i < PeerLog::LinesPerSecond; ++i) PeerLog::printLineAt(9001, "A", PeerLog::Info, "more");
  EXPECT_EQ(cap.lines().size(), 4u + PeerLog::LinesPerSecond - 1);
  PeerLog::finish();
  EXPECT_EQ(cap.lines().back(), "1 (1 more lines from A not shown)");
}

TEST_F(PeerLogTest, APeersOwnSharesAreToldUnderItsNameWhenItLeaves) {
  for (const char* peer : {"IP:1.2.3.4:5", "IP:1.2.3.4:5 game"})
    for (U32 i = 0; i < 7; ++i) PeerLog::printLineAt(7000, peer, PeerLog::Info, "x");
  for (U32 i = 0; i < 5; ++i) PeerLog::printLineAt(7000, "IP:1.2.3.4:55", PeerLog::Info, "y");
  ASSERT_EQ(cap.lines().size(), 15u);
  PeerLog::forgetAt(7001, "IP:1.2.3.4:5");
  ASSERT_EQ(cap.lines().size(), 16u);
  EXPECT_EQ(cap.lines().back(), "1 (4 more lines from IP:1.2.3.4:5 not shown)");
  // An address that merely starts the same is no share: its second goes on.
  PeerLog::printLineAt(7002, "IP:1.2.3.4:55", PeerLog::Info, "y");
  EXPECT_EQ(cap.lines().size(), 16u);
  PeerLog::finish();
  EXPECT_EQ(cap.lines().back(), "1 (1 more lines from IP:1.2.3.4:55 not shown)");
}

}  // namespace peerLogTest
