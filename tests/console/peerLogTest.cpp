// Lines a remote peer can cause: escaped, limited per peer and overall,
// and every held-back line told.
#include "console/peerLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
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
  // 2,000 peers sending a line a second each (none over its share) for
  // 10 s, with the network layer's regular flush.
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
  // At most the total in any second, summaries counted, with slack for one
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
  EXPECT_EQ(cap.lines().back(), "1 (16 more lines from IP:127.0.0.1 not shown)");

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

TEST_F(PeerLogTest, SeveralLinesAreOneEntryEachEscapedAndPrintedWhole) {
  // Written out, the longest line is four times its bytes: still whole.
  const std::string controls(PeerLog::MaxLineBytes, '\x1b');
  std::string written;
  for (size_t i = 0; i < controls.size(); ++i) written += "\\x1B";
  PeerLog::printLinesAt(9000, "A", PeerLog::Info, {"first\nsecond", controls, "last\x07"});
  ASSERT_EQ(cap.lines().size(), 3u);
  EXPECT_EQ(cap.lines()[0], "0 first\\nsecond");
  EXPECT_EQ(cap.lines()[1], "0 " + written);
  EXPECT_EQ(cap.lines()[2], "0 last\\c6");
  // It cost the peer one of its lines.
  for (U32 i = 0; i < PeerLog::LinesPerSecond; ++i) PeerLog::printLineAt(9001, "A", PeerLog::Info, "more");
  EXPECT_EQ(cap.lines().size(), 3u + PeerLog::LinesPerSecond - 1);
  PeerLog::finish();
  EXPECT_EQ(cap.lines().back(), "1 (1 more lines from A not shown)");
}

TEST_F(PeerLogTest, EveryPrintCallEscapesItsLine) {
  // A peer's text can neither forge a line nor reach the terminal, and a
  // backslash is written out once.
  PeerLog::printf("A", PeerLog::Info, "Player left: kart 0 (%s)", "bye\nServer ready\x1b[2J\\");
  PeerLog::print("A", PeerLog::Warning, "one\r\xc2\x9b" "31m");
  // Quotes steer nothing: the engine's own quoted names stay as they are.
  PeerLog::printf("A", PeerLog::Info, "Sending file '%s'.", "a\"b\x07");
  ASSERT_EQ(cap.lines().size(), 3u);
  EXPECT_EQ(cap.lines()[0], "0 Player left: kart 0 (bye\\nServer ready\\x1B[2J\\\\)");
  EXPECT_EQ(cap.lines()[1], "1 one\\r\\xC2\\x9B31m");
  EXPECT_EQ(cap.lines()[2], "0 Sending file 'a\"b\\c6'.");
}

TEST_F(PeerLogTest, ScriptLinesAreEscapedByTheLogAndGroupedByArgument) {
  Con::evaluate(R"S(peerEcho("P", "Player left: kart 0 (bye\nforged\c2\\)", "", "second");)S");
  Con::evaluate(R"S(peerError("P", "bad\x7F");)S");
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"0 Player left: kart 0 (bye\\nforged\\c2\\\\)", "0 second",
                                                   "2 bad\\x7F"}));
}

TEST(PeerLogKeys, DatagramPeersByAddressSharesKept) {
  struct Case {
    const char* peer;
    const char* key;
  } cases[] = {
      {"IP:127.0.0.1:5000", "IP:127.0.0.1"},
      {"IP:127.0.0.1:5000 handshake", "IP:127.0.0.1 handshake"},
      {"IP:10.1.2.3:28000 game", "IP:10.1.2.3 game"},
      {"IP:10.1.2.3", "IP:10.1.2.3"},
      {"IP:Broadcast:28000", "IP:Broadcast"},
      {"127.0.0.1", "127.0.0.1"},  // a stream peer's address as it comes
      {"the server list", "the server list"},
      {"IP:1.2.3.4:port", "IP:1.2.3.4:port"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PeerLog::keyOf(c.peer), c.key) << c.peer;
}

TEST_F(PeerLogTest, OneAddressIsOnePeerWhateverItsPortsAndReconnectsBuyNoLines) {
  // 300 source ports of one host share the host's lines.
  for (U32 port = 1000; port < 1300; ++port) {
    const std::string peer = "IP:1.2.3.4:" + std::to_string(port);
    PeerLog::printLineAt(7000, peer.c_str(), PeerLog::Info, "x");
  }
  EXPECT_EQ(cap.lines().size(), PeerLog::LinesPerSecond);
  // Its own share keeps a budget of its own.
  for (U32 i = 0; i < 7; ++i) PeerLog::printLineAt(7000, "IP:1.2.3.4:5 game", PeerLog::Info, "g");
  EXPECT_EQ(cap.lines().size(), 2 * PeerLog::LinesPerSecond);
  // A connection of it ends: everything it held is told under the address
  // alone, as one peer.
  PeerLog::forgetAt(7001, "IP:1.2.3.4:1299");
  ASSERT_EQ(cap.lines().size(), 2 * PeerLog::LinesPerSecond + 1);
  EXPECT_EQ(cap.lines().back(), "1 (297 more lines from IP:1.2.3.4 not shown)");
  // Coming back from a new port within the second buys no fresh lines.
  PeerLog::printLineAt(7002, "IP:1.2.3.4:2000", PeerLog::Info, "again");
  EXPECT_EQ(cap.lines().size(), 2 * PeerLog::LinesPerSecond + 1);
  // Another address is another peer.
  PeerLog::printLineAt(7002, "IP:1.2.3.5:1000", PeerLog::Info, "other");
  EXPECT_EQ(cap.lines().size(), 2 * PeerLog::LinesPerSecond + 2);
  PeerLog::finish();
  EXPECT_EQ(cap.lines().back(), "1 (1 more lines from IP:1.2.3.4 not shown)");
}

// Floods of every kind a stranger can make at will, from addresses of
// other networks: datagrams from addresses with no connection, in the
// shapes that hid a quiet address's lines when they were told apart by rate
// (fresh addresses, addresses that rotate after a few datagrams, very many
// at one a second, slow ones); console connects opened and closed at once,
// and connects that give a wrong password, from fresh and from rotating
// addresses. A quiet address joins, connects to the console (twice, as one
// whose first connection a full room closed), gets a wrong password, closes
// and leaves from the flood's first second, or 2 or 4 s into it: every one
// of its lines is shown.
TEST_F(PeerLogTest, EveryQuietLineShownFromTheFirstSecondOfAFloodOfAnyShape) {
  enum Flood { Datagrams, Connects, WrongPasswords };
  struct Shape {
    const char* name;
    Flood flood;
    U32 addresses;   // distinct addresses, used in turn
    U32 perSecond;   // datagrams or connects a second, from all of them together
    U32 each;        // from an address before the next takes over (0: in turn for ever)
  };
  const Shape shapes[] = {
      {"fresh datagrams", Datagrams, 2000, 8000, 0},
      {"rotating datagrams", Datagrams, 100000, 8000, 8},
      {"many datagrams", Datagrams, 10000, 10000, 0},
      {"slow datagrams", Datagrams, 3000, 1200, 0},
      {"fresh connects 20", Connects, 100000, 20, 0},
      {"fresh connects 60", Connects, 100000, 60, 0},
      {"fresh connects 300", Connects, 100000, 300, 0},
      {"rotating connects 300", Connects, 100000, 300, 8},
      {"fresh wrong passwords 20", WrongPasswords, 100000, 20, 0},
      {"fresh wrong passwords 60", WrongPasswords, 100000, 60, 0},
      {"fresh wrong passwords 300", WrongPasswords, 100000, 300, 0},
      {"rotating wrong passwords 300", WrongPasswords, 100000, 300, 8},
  };
  struct QuietLine {
    U32 at;  // ms after the quiet address starts
    const char* peer;
    PeerLog::Kind kind;
    const char* text;
  };
  // The player's game lines come from its address, its console lines from
  // the console's side (no port).
  const QuietLine quiet[] = {
      {0, "IP:127.0.0.2:4000", PeerLog::Connection, "Player joined: kart 0, Quiet"},
      {600, "127.0.0.2", PeerLog::Stranger, "Telnet connection from 127.0.0.2"},
      {900, "127.0.0.2", PeerLog::Stranger, "Telnet connection from 127.0.0.2"},
      {1200, "127.0.0.2", PeerLog::WrongPassword, "Telnet console: wrong password from 127.0.0.2."},
      {1250, "127.0.0.2", PeerLog::Stranger, "Telnet console: 127.0.0.2 disconnected."},
      {2600, "IP:127.0.0.2:4000", PeerLog::Connection, "Player left: kart 0 (bye)"},
  };
  const size_t quietCount = sizeof quiet / sizeof quiet[0];
  for (const Shape& f : shapes) {
    for (U32 quietFrom : {0u, 2000u, 4000u}) {
      SCOPED_TRACE(std::string(f.name) + " from " + std::to_string(quietFrom));
      PeerLog::reset();
      cap.clear();
      const U32 start = 20000;
      const U32 duration = quietFrom + 3000;
      U64 sent = 0, lines = 0;
      size_t next = 0;
      size_t mostKeys = 0, mostSources = 0;
      for (U32 t = 0; t < duration; t += 10) {
        for (const U64 due = U64(t + 10) * f.perSecond / 1000; sent < due; ++sent) {
          const U64 n = f.each ? sent / f.each : sent;
          const U32 p = U32(n % f.addresses);
          const std::string address = "10." + std::to_string(p / 62500) + "." + std::to_string(p / 250 % 250) + "." +
                                      std::to_string(p % 250);
          const U32 now = start + t;
          if (f.flood == Datagrams) {
            // A new source port every line, and now and then a handshake.
            const std::string peer =
                "IP:" + address + ":" + std::to_string(1024 + sent % 60000) + (sent % 6 == 5 ? " handshake" : "");
            PeerLog::printLineAt(now, peer.c_str(), PeerLog::Info, "flood", PeerLog::Unconnected);
            ++lines;
            continue;
          }
          const char* a = address.c_str();
          PeerLog::printLineAt(now, a, PeerLog::Info, "flood connect", PeerLog::Stranger);
          if (f.flood == WrongPasswords) {
            PeerLog::printLineAt(now, a, PeerLog::Warning, "flood password", PeerLog::WrongPassword);
            ++lines;
          }
          PeerLog::printLineAt(now, a, PeerLog::Info, "flood close", PeerLog::Stranger);
          lines += 2;
        }
        while (next < quietCount && t >= quietFrom + quiet[next].at) {
          PeerLog::printLineAt(start + t, quiet[next].peer, PeerLog::Info, quiet[next].text, quiet[next].kind);
          ++next;
        }
        if (t % 100 == 0) PeerLog::flushAt(start + t);
        mostKeys = std::max(mostKeys, PeerLog::keyCount());
        mostSources = std::max(mostSources, PeerLog::sourceCount());
      }
      ASSERT_EQ(next, quietCount);
      const std::vector<std::string> shownLines = cap.lines();
      for (const QuietLine& q : quiet) {
        const auto sameText = [&](const QuietLine& o) { return strcmp(o.text, q.text) == 0; };
        EXPECT_EQ(std::count(shownLines.begin(), shownLines.end(), std::string("0 ") + q.text),
                  std::count_if(std::begin(quiet), std::end(quiet), sameText))
            << q.text;
      }
      EXPECT_LE(shownLines.size(), (duration / 1000 + 1) * PeerLog::TotalLinesPerSecond);
      EXPECT_LE(mostKeys, PeerLog::KindCount * PeerLog::MaxPeerWindows);
      EXPECT_LE(mostSources, PeerLog::KindCount * PeerLog::MaxPeerWindows);
      PeerLog::finish();
      // Every line shown or counted, and the summaries count addresses, not
      // ports or shares.
      const Summaries all = summariesIn(cap.lines());
      const size_t shown = cap.lines().size() - all.lines;
      EXPECT_EQ(shown - quietCount + all.held, lines);
      for (const std::string& l : cap.lines()) {
        unsigned long long n = 0, peers = 0;
        if (sscanf(l.c_str(), "1 (%llu more lines from %llu peers", &n, &peers) == 2) {
          EXPECT_LE(peers, U64(f.addresses) + 1) << l;
        }
      }
    }
  }
}

// Every kind flooded at once: connected peers far over their share, and
// strangers' datagrams, connects and wrong passwords from fresh addresses.
// Each kind keeps to its share of every second, flooding sources to their
// part of it, and a quiet address's line of each kind still shows.
TEST_F(PeerLogTest, EachKindKeepsItsShareAndTheQuietPartOfItWhileAllFlood) {
  const U32 start = 30000;
  U32 fresh = 0;
  const auto freshAddress = [&](const char* network) {
    ++fresh;
    return std::string(network) + std::to_string(fresh / 250 % 250) + "." + std::to_string(fresh % 250);
  };
  for (U32 t = 0; t < 5000; t += 10) {
    const U32 now = start + t;
    for (U32 i = 0; i < 20; ++i) {
      const std::string connected = "IP:10.1.0." + std::to_string(i) + ":5000";
      PeerLog::printLineAt(now, connected.c_str(), PeerLog::Error, "bad keys");
      PeerLog::printLineAt(now, ("IP:" + freshAddress("10.2.") + ":6000").c_str(), PeerLog::Warning, "oversized",
                           PeerLog::Unconnected);
    }
    for (U32 i = 0; i < 3; ++i) {
      PeerLog::printLineAt(now, freshAddress("10.3.").c_str(), PeerLog::Info, "connect", PeerLog::Stranger);
      PeerLog::printLineAt(now, freshAddress("10.4.").c_str(), PeerLog::Warning, "wrong", PeerLog::WrongPassword);
    }
    if (t == 3000) {
      PeerLog::printLineAt(now, "IP:127.0.0.2:4000", PeerLog::Info, "Player joined: Quiet");
      PeerLog::printLineAt(now, "127.0.0.2", PeerLog::Info, "quiet connect", PeerLog::Stranger);
      PeerLog::printLineAt(now, "127.0.0.2", PeerLog::Warning, "quiet wrong", PeerLog::WrongPassword);
    }
    if (t % 100 == 0) PeerLog::flushAt(now);
  }
  const std::vector<std::string> lines = cap.lines();
  const auto shownOf = [&](const std::string& line) { return U32(std::count(lines.begin(), lines.end(), line)); };
  for (const char* q : {"0 Player joined: Quiet", "0 quiet connect", "1 quiet wrong"}) EXPECT_EQ(shownOf(q), 1u) << q;
  // Five seconds of flood, and a sixth for the edge of the windows. The
  // first lines of a source, before it counts as flooding, are quiet ones:
  // each connected address's first second, a fresh network's first lines.
  EXPECT_LE(shownOf("2 bad keys"), PeerLog::ConnectionLinesPerSecond + 5 * PeerLog::FloodLinesPerSecond);
  EXPECT_LE(shownOf("1 oversized"), 6 * PeerLog::UnconnectedLinesPerSecond);
  EXPECT_LE(shownOf("0 connect"), 6 * PeerLog::StrangerFloodLinesPerSecond + PeerLog::StrangerFloodLines);
  EXPECT_LE(shownOf("1 wrong"), 6 * PeerLog::StrangerFloodLinesPerSecond + PeerLog::WrongPasswordFloodLines);
  // Flooding sources still show a few, so the log says who floods.
  EXPECT_GE(shownOf("0 connect"), 4 * PeerLog::StrangerFloodLinesPerSecond);
  EXPECT_LE(lines.size(), 6 * PeerLog::TotalLinesPerSecond);
}

// The table of keys is bounded: full, it forgets its oldest key whose
// second has ended, one at a time; while even the oldest is within its
// second (its count live), a newcomer's line waits, counted.
TEST_F(PeerLogTest, AFullTableForgetsItsOldestEndedKeyOnlyAndNeverALiveCount) {
  const auto key = [](U32 i) { return "IP:10." + std::to_string(i / 62500) + "." + std::to_string(i / 250 % 250) +
                                      "." + std::to_string(i % 250); };
  // The oldest key uses its share at 1000; the others come after it.
  for (U32 i = 0; i < PeerLog::LinesPerSecond; ++i)
    PeerLog::printLineAt(1000, "IP:127.0.0.9", PeerLog::Info, "oldest", PeerLog::Unconnected);
  for (U32 i = 1; i < PeerLog::MaxPeerWindows; ++i)
    PeerLog::printLineAt(1001 + i / 16, key(i).c_str(), PeerLog::Info, "x", PeerLog::Unconnected);
  ASSERT_EQ(PeerLog::keyCount(), PeerLog::MaxPeerWindows);
  cap.clear();
  // Within the oldest's second: a newcomer waits and the oldest keeps its
  // count (no sixth line).
  PeerLog::printLineAt(1999, "IP:127.0.0.7", PeerLog::Info, "newcomer", PeerLog::Unconnected);
  PeerLog::printLineAt(1999, "IP:127.0.0.9", PeerLog::Info, "oldest", PeerLog::Unconnected);
  EXPECT_EQ(PeerLog::keyCount(), PeerLog::MaxPeerWindows);
  // Its second over, the oldest goes, and only it: the next newcomer takes
  // its place, the one after waits again.
  PeerLog::printLineAt(2000, "IP:127.0.0.8", PeerLog::Info, "in", PeerLog::Unconnected);
  PeerLog::printLineAt(2000, "IP:127.0.0.6", PeerLog::Info, "waits", PeerLog::Unconnected);
  EXPECT_EQ(PeerLog::keyCount(), PeerLog::MaxPeerWindows);
  const std::vector<std::string> lines = cap.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "0 in"), 1);
  for (const char* held : {"0 newcomer", "0 oldest", "0 waits"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), held), 0) << held;
  // Nothing goes untold.
  cap.clear();
  PeerLog::finish();
  const Summaries all = summariesIn(cap.lines());
  EXPECT_GE(all.held, 3u);
}

}  // namespace peerLogTest
