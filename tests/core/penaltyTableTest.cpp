// The bounded table of peers' penalties: an entry goes only once its
// penalty has run out, a full table of live entries takes no newcomer, and
// no number of other keys makes a live one forgotten.
#include <gtest/gtest.h>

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
  EXPECT_EQ(table.msUntilRoom(400), 600u);
  // A flood of newcomers finds no room, and nobody is pushed out.
  for (U32 key = 100; key < 10100; key++) EXPECT_EQ(table.findOrAdd(key, 999, 1000000), nullptr);
  EXPECT_EQ(table.size(), 3u);
  for (U32 key : {10u, 11u, 12u}) EXPECT_NE(table.find(key, 999), nullptr) << key;
  // Entry 10 ran out at 1000: one newcomer fits, then the next waits for 12.
  EXPECT_EQ(table.msUntilRoom(1000), 0u);
  ASSERT_NE(table.findOrAdd(200, 1000, 5000), nullptr);
  EXPECT_EQ(table.findOrAdd(201, 1000, 5000), nullptr);
  EXPECT_EQ(table.msUntilRoom(1500), 500u);
  ASSERT_NE(table.findOrAdd(201, 2000, 5000), nullptr);
  EXPECT_LE(table.size(), table.capacity());
  // A lengthened hold keeps its entry: the table looks again when the old
  // time comes, and then waits for the next.
  table.hold(*table.find(11, 2000), 2000, 4000);  // 11 now lasts to 6000
  EXPECT_EQ(table.msUntilRoom(2500), 500u);
  EXPECT_EQ(table.msUntilRoom(3000), 3000u);
  EXPECT_NE(table.find(11, 5999), nullptr);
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
