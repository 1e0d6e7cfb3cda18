// The bounded table of peers' penalties: an entry goes only once its
// penalty has run out, a full table of live entries takes no newcomer, no
// number of other keys makes a live one forgotten, and a table for a /16 of
// addresses fits in a few MB.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "core/penaltyTable.h"

namespace penaltyTableTest {

TEST(PenaltyTable, EntriesLiveForTheirHoldAndHoldsOnlyLengthen) {
  PenaltyTable table(4);
  PenaltyTable::Entry* e = table.findOrAdd(1, 1000, 500);
  ASSERT_NE(e, nullptr);
  e->count = 3;
  EXPECT_EQ(table.findOrAdd(1, 1200, 10)->count, 3u);  // found, not made again
  ASSERT_NE(table.find(1, 1499), nullptr);
  table.hold(*table.find(1, 1499), 1499, 100);        // to 1599
  table.hold(*table.find(1, 1500), 1500, 10);         // shorter: no change
  EXPECT_NE(table.find(1, 1598), nullptr);
  EXPECT_EQ(table.find(1, 1599), nullptr);
  EXPECT_EQ(table.size(), 0u);
  // A made entry starts afresh.
  EXPECT_EQ(table.findOrAdd(1, 1600, 10)->count, 0u);
}

TEST(PenaltyTable, AFullTableTakesNoNewcomerUntilAnEntryRunsOut) {
  PenaltyTable table(3);
  ASSERT_NE(table.findOrAdd(10, 0, 1000), nullptr);
  ASSERT_NE(table.findOrAdd(11, 0, 3000), nullptr);
  ASSERT_NE(table.findOrAdd(12, 0, 2000), nullptr);
  EXPECT_FALSE(table.hasRoom(0));
  // A flood of newcomers finds no room, and nobody is pushed out.
  for (U32 key = 100; key < 10100; key++) EXPECT_EQ(table.findOrAdd(key, 999, 1000000), nullptr);
  EXPECT_EQ(table.size(), 3u);
  for (U32 key : {10u, 11u, 12u}) EXPECT_NE(table.find(key, 999), nullptr) << key;
  // Entry 10 ran out at 1000: one newcomer fits, then the next waits for 12.
  EXPECT_TRUE(table.hasRoom(1000));
  ASSERT_NE(table.findOrAdd(200, 1000, 5000), nullptr);
  EXPECT_EQ(table.findOrAdd(201, 1000, 5000), nullptr);
  EXPECT_EQ(table.findOrAdd(201, 1999, 5000), nullptr);
  ASSERT_NE(table.findOrAdd(201, 2000, 5000), nullptr);
  EXPECT_LE(table.size(), table.capacity());
  // A lengthened hold keeps its entry: the table waits for the next.
  table.hold(*table.find(11, 2000), 2000, 4000);  // 11 now lasts to 6000
  EXPECT_FALSE(table.hasRoom(5999));
  EXPECT_NE(table.find(11, 5999), nullptr);
  EXPECT_TRUE(table.hasRoom(6000));
}

// The table against a plain map of what should be live, through many
// random adds, holds, finds, erases and clock steps, at a size where its
// array grows, wraps and moves entries back after each removal.
TEST(PenaltyTable, AgreesWithAPlainMapThroughRandomUse) {
  constexpr U32 Capacity = 500;
  PenaltyTable table(Capacity);
  std::map<U32, U64> live;  // key -> until (on the test's own clock)
  U64 clock = 0;
  U32 now = 0xFFFF0000u;  // the owner's clock wraps on the way
  U32 seed = 12345;
  auto random = [&seed](U32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto dropRunOut = [&] {
    for (auto it = live.begin(); it != live.end();) it = it->second <= clock ? live.erase(it) : std::next(it);
  };
  for (int step = 0; step < 100000; step++) {
    // Keys from a narrow range, so that most meet again.
    const U32 key = 0x0A000000u + random(2000) * 7919u;
    switch (random(6)) {
      case 0: {
        const U32 step = random(50);
        now += step;
        clock += step;
        break;
      }
      case 1:
      case 2: {
        const U32 hold = 1 + random(5000);
        dropRunOut();
        const bool known = live.count(key) > 0;
        const bool room = known || live.size() < Capacity;
        PenaltyTable::Entry* e = table.findOrAdd(key, now, hold);
        ASSERT_EQ(e != nullptr, room) << step;
        if (e && !known) {
          EXPECT_EQ(e->count, 0u);
          e->count = key;
          live[key] = clock + hold;
        }
        if (e) {
          EXPECT_EQ(e->count, key);
        }
        break;
      }
      case 3: {
        PenaltyTable::Entry* e = table.find(key, now);
        auto it = live.find(key);
        const bool isLive = it != live.end() && it->second > clock;
        ASSERT_EQ(e != nullptr, isLive) << step;
        if (e) {
          const U32 hold = random(8000);
          table.hold(*e, now, hold);
          it->second = std::max(it->second, clock + hold);
        }
        break;
      }
      case 4:
        if (random(10) == 0) {
          table.erase(key);
          live.erase(key);
        }
        break;
      default: {
        PenaltyTable::Entry* e = table.find(key, now);
        auto it = live.find(key);
        ASSERT_EQ(e != nullptr, it != live.end() && it->second > clock) << step;
        if (e) {
          EXPECT_EQ(e->count, key);
        }
      }
    }
    ASSERT_LE(table.size(), Capacity);
  }
  dropRunOut();
  for (const auto& [key, until] : live) EXPECT_NE(table.find(key, now), nullptr) << key;
}

// Sized for a /16 of addresses, full, in a few MB.
TEST(PenaltyTable, ASixteenBitNetworkFillsItInAFewMegabytes) {
  PenaltyTable table(65536);
  for (U32 n = 0; n < 65536 + 1000; n++) {
    PenaltyTable::Entry* e = table.findOrAdd(0xC0A80000u + n, 0, 60000);
    ASSERT_EQ(e != nullptr, n < 65536) << n;
  }
  EXPECT_EQ(table.size(), 65536u);
  EXPECT_LT(table.memoryBytes(), size_t(4) << 20);
  std::printf("penalty table: 65536 addresses in %.2f MB\n", double(table.memoryBytes()) / (1 << 20));
  // The first to run out makes room, whatever the order they were added in.
  EXPECT_FALSE(table.hasRoom(59999));
  table.hold(*table.find(0xC0A80000u, 1), 1, 70000);
  EXPECT_TRUE(table.hasRoom(60000));
  EXPECT_EQ(table.size(), 1u);
  EXPECT_NE(table.find(0xC0A80000u, 60000), nullptr);
}

TEST(PenaltyTable, AWrappingClockNeitherRevivesNorForgets) {
  struct Case {
    const char* name;
    U32 start;
  } cases[] = {{"near zero", 5}, {"across the wrap", 0xFFFFFF00u}, {"at the half", 0x7FFFFFF0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PenaltyTable table(2);
    ASSERT_NE(table.findOrAdd(1, c.start, 1000), nullptr);
    EXPECT_NE(table.find(1, c.start + 999), nullptr);
    // Time runs on for more than half the clock's range in steps.
    U32 now = c.start;
    for (int i = 0; i < 5; i++) {
      now += 0x40000000u;
      EXPECT_EQ(table.find(1, now), nullptr);
    }
    // A clock that steps back keeps what is live live.
    ASSERT_NE(table.findOrAdd(2, now, 1000), nullptr);
    EXPECT_NE(table.find(2, now - 50000), nullptr);
    EXPECT_NE(table.find(2, now + 999), nullptr);
    EXPECT_EQ(table.find(2, now + 1000), nullptr);
  }
}

}  // namespace penaltyTableTest
