// The rooms of waiting logins of the remote console and debugger, and their
// login throttle: which waiting connection makes room for a newcomer, and a
// throttle that no number of other addresses makes forget a guesser or
// delay a newcomer.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "console/telnetConsole.h"

namespace telnetRoomTest {

TEST(WaitingRoom, ANewcomerTakesTheSeatOfTheAddressHoldingTheMost) {
  const WaitingRoom console{16, 2}, debugger{4, 1};
  constexpr U32 Admin = 99;
  std::vector<U32> eightTimesTwo, sixteenSingles, sevenPairsAndTwoSingles;
  for (U32 round = 0; round < 2; round++)
    for (U32 a = 1; a <= 8; a++) eightTimesTwo.push_back(a);
  for (U32 a = 1; a <= 16; a++) sixteenSingles.push_back(a);
  sevenPairsAndTwoSingles = {50, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 51};
  struct Case {
    const char* name;
    const WaitingRoom& room;
    std::vector<U32> waiting;  // oldest first
    U32 newcomer;
    S32 index;
    WaitingRoom::Reason reason;
  } cases[] = {
      {"an empty room", console, {}, 1, -1, WaitingRoom::RoomFull},
      {"room, and the address below its share", console, {1, 2, 3}, 1, -1, WaitingRoom::RoomFull},
      {"the address holds its share", console, {2, 1, 3, 1}, 1, 1, WaitingRoom::OwnShare},
      {"8 x 2, the administrator", console, eightTimesTwo, Admin, 0, WaitingRoom::RoomFull},
      {"8 x 2, one of them again", console, eightTimesTwo, 5, 4, WaitingRoom::OwnShare},
      {"16 x 1, the administrator", console, sixteenSingles, Admin, 0, WaitingRoom::RoomFull},
      {"16 x 1, one of them again goes first", console, sixteenSingles, 7, 6, WaitingRoom::RoomFull},
      {"singles are the last to go", console, sevenPairsAndTwoSingles, Admin, 1, WaitingRoom::RoomFull},
      {"a tie: the newcomer's own first", console, {3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 2}, 2, 15,
       WaitingRoom::RoomFull},
      {"the debugger, one of its own", debugger, {1, 2}, 2, 1, WaitingRoom::OwnShare},
      {"the debugger, room", debugger, {1, 2, 3}, Admin, -1, WaitingRoom::RoomFull},
      {"the debugger, 4 x 1", debugger, {4, 3, 2, 1}, Admin, 0, WaitingRoom::RoomFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WaitingRoom::Choice choice = c.room.seatToFree(c.waiting, c.newcomer);
    EXPECT_EQ(choice.index, c.index);
    if (c.index >= 0) {
      EXPECT_EQ(choice.reason, c.reason);
    }
  }
}

TEST(LoginThrottle, WaitsGrowAndAFullTableNeitherForgetsNorDelays) {
  LoginThrottle throttle("Test");
  constexpr U32 Guesser = 0x7F000002u;
  U32 now = 1000;
  EXPECT_EQ(throttle.waitFor(Guesser, now), 0u);
  for (U32 want : {500u, 1000u, 2000u, 4000u, 8000u, 16000u, 16000u}) {
    EXPECT_TRUE(throttle.noteFailure(Guesser, now));
    EXPECT_EQ(throttle.waitFor(Guesser, now), want);
    now += want;
  }
  throttle.noteFailure(Guesser, now);
  // A /16 of other addresses each fail once and fill the table; more find
  // it full: they are checked at once, and their failures are not kept.
  for (U32 n = 0; n < LoginThrottle::Capacity + 10000; n++) {
    const U32 other = 0x0A000000u + n;
    ASSERT_EQ(throttle.waitFor(other, now), 0u) << n;
    ASSERT_EQ(throttle.noteFailure(other, now), n < LoginThrottle::Capacity - 1) << n;
  }
  EXPECT_EQ(throttle.size(), LoginThrottle::Capacity);
  std::printf("login throttle: %u addresses held in %.2f MB\n", throttle.size(),
              double(throttle.memoryBytes()) / (1 << 20));
  EXPECT_EQ(throttle.waitFor(0x0C000000u, now), 0u);
  EXPECT_EQ(throttle.waitFor(Guesser, now + 1), 15999u);
  // A good login forgets only its own address's failures.
  throttle.noteSuccess(0x0A000000u);
  EXPECT_TRUE(throttle.noteFailure(0x0C000000u, now + 1));
  EXPECT_EQ(throttle.waitFor(0x0C000000u, now + 1), 500u);
  // The others' failures are forgotten once they have been quiet for the
  // longest wait past their own; the guesser's escalation is kept while it
  // keeps guessing.
  now += 16000;
  throttle.noteFailure(Guesser, now);
  EXPECT_EQ(throttle.waitFor(Guesser, now), 16000u);
  now += 500 + 16000;
  EXPECT_TRUE(throttle.noteFailure(0x0D000000u, now));
  EXPECT_EQ(throttle.waitFor(Guesser, now), 0u);
  throttle.noteFailure(Guesser, now);
  EXPECT_EQ(throttle.waitFor(Guesser, now), 16000u);
}

}  // namespace telnetRoomTest
