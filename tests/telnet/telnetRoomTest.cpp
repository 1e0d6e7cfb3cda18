// The rooms of waiting logins of the remote console and debugger, and their
// login throttle: which waiting connection makes room for a newcomer, a
// reconnect loop that cannot cycle a room, and a throttle that no number of
// other addresses makes forget a guesser or delay a newcomer.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "console/telnetConsole.h"

namespace telnetRoomTest {

constexpr U32 Keep = 5000;

struct Taken {
  U32 address;
  U32 at;
};

TEST(WaitingRoom, ANewcomerTakesTheSeatOfTheAddressHoldingTheMost) {
  constexpr U32 Admin = 99;
  std::vector<Taken> eightTimesTwo, sixteenSingles, sevenPairsAndTwoSingles, singlesOfAges;
  for (U32 round = 0; round < 2; round++)
    for (U32 a = 1; a <= 8; a++) eightTimesTwo.push_back({a, 0});
  for (U32 a = 1; a <= 16; a++) sixteenSingles.push_back({a, 0});
  for (U32 a : {50u, 1u, 1u, 2u, 2u, 3u, 3u, 4u, 4u, 5u, 5u, 6u, 6u, 7u, 7u, 51u}) sevenPairsAndTwoSingles.push_back({a, 0});
  // Lone seats taken a second apart: only the first two are past their keep at 6 s.
  for (U32 a = 1; a <= 16; a++) singlesOfAges.push_back({a, (a - 1) * 1000});
  struct Case {
    const char* name;
    U32 seats, perAddress;
    std::vector<Taken> waiting;  // oldest first
    U32 newcomer, now;
    bool canSeat;
    S32 index;  // the one that goes, -1: none
    WaitingRoom::Reason reason;
  } cases[] = {
      {"an empty room", 16, 2, {}, 1, 0, true, -1, WaitingRoom::RoomFull},
      {"room, and the address below its share", 16, 2, {{1, 0}, {2, 0}, {3, 0}}, 1, 0, true, -1, WaitingRoom::RoomFull},
      {"the address holds its share, kept or not", 16, 2, {{2, 0}, {1, 0}, {3, 0}, {1, 0}}, 1, 10, true, 1,
       WaitingRoom::OwnShare},
      {"8 x 2, the administrator: a pair gives one up at once", 16, 2, eightTimesTwo, Admin, 10, true, 0,
       WaitingRoom::RoomFull},
      {"8 x 2, one of them again", 16, 2, eightTimesTwo, 5, 10, true, 4, WaitingRoom::OwnShare},
      {"16 x 1 kept: the administrator waits", 16, 2, sixteenSingles, Admin, Keep - 1, false, -1, WaitingRoom::RoomFull},
      {"16 x 1 past their keep: the oldest goes", 16, 2, sixteenSingles, Admin, Keep, true, 0, WaitingRoom::RoomFull},
      {"16 x 1, one of them again: its own goes first, kept or not", 16, 2, sixteenSingles, 7, 10, false, 6,
       WaitingRoom::RoomFull},
      {"singles are the last to go", 16, 2, sevenPairsAndTwoSingles, Admin, 10 * Keep, true, 1, WaitingRoom::RoomFull},
      {"a tie: the newcomer's own first", 16, 2,
       {{3, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0},
        {15, 0}, {16, 0}, {2, 0}},
       2, 10, true, 15, WaitingRoom::RoomFull},
      {"lone seats of all ages: the oldest past its keep", 16, 2, singlesOfAges, Admin, 6000, true, 0,
       WaitingRoom::RoomFull},
      {"the debugger, one of its own", 4, 1, {{1, 0}, {2, 0}}, 2, 10, true, 1, WaitingRoom::OwnShare},
      {"the debugger, room", 4, 1, {{1, 0}, {2, 0}, {3, 0}}, Admin, 10, true, -1, WaitingRoom::RoomFull},
      {"the debugger, 4 x 1 kept", 4, 1, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}, Admin, 10, false, -1, WaitingRoom::RoomFull},
      {"the debugger, 4 x 1 past their keep", 4, 1, {{4, 0}, {3, 0}, {2, 0}, {1, 0}}, Admin, Keep, true, 0,
       WaitingRoom::RoomFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaitingRoom room(c.seats, c.perAddress, Keep);
    std::vector<WaitingRoom::Seat> seats;
    for (const Taken& t : c.waiting) seats.push_back(room.take(t.address, t.at));
    EXPECT_EQ(room.canSeat(c.now), c.canSeat);
    const WaitingRoom::Choice choice = room.seatToFree(c.newcomer, c.now);
    EXPECT_EQ(choice.seat, c.index < 0 ? WaitingRoom::NoSeat : seats[size_t(c.index)]);
    if (c.index >= 0) {
      EXPECT_EQ(choice.reason, c.reason);
    }
  }
}

TEST(WaitingRoom, SeatsLeftAreFreeAgain) {
  WaitingRoom room(2, 1, Keep);
  const WaitingRoom::Seat a = room.take(1, 0);
  room.take(2, 0);
  EXPECT_FALSE(room.canSeat(0));
  room.leave(a);
  room.leave(a);  // twice is once
  EXPECT_EQ(room.size(), 1u);
  EXPECT_EQ(room.holds(1), 0u);
  EXPECT_TRUE(room.canSeat(0));
  EXPECT_EQ(room.seatToFree(1, 0).seat, WaitingRoom::NoSeat);
}

// Addresses that reconnect as soon as their connection is closed, against
// the room's own choices, as fast as it accepts: a seat the administrator
// takes stays for its keep, seats are given up at most once a keep each,
// and an administrator who comes while every seat is kept is seated in
// turn: at once when the attackers are fewer than the seats.
TEST(WaitingRoom, AReconnectLoopCannotCycleTheRoom) {
  constexpr U32 Admin = 0xFFFFFFu;
  struct Case {
    U32 seats, perAddress, attackers;
  } cases[] = {{16, 2, 17}, {16, 2, 500}, {4, 1, 5}, {4, 1, 200}, {64, 2, 65}, {4096, 2, 2000}, {4096, 1, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seats << " seats, " << c.attackers << " addresses");
    WaitingRoom room(c.seats, c.perAddress, Keep);
    std::map<WaitingRoom::Seat, U32> who;  // seat -> address
    std::vector<U32> queue;                // connects not yet accepted, in order
    for (U32 a = 1; a <= c.attackers; a++) queue.push_back(a);
    WaitingRoom::Seat admin = WaitingRoom::NoSeat;
    U32 adminCame = 0, adminSeatedAt = 0, ahead = 0, closes = 0, now = 0;
    for (; now < 1000 * Keep; now++) {
      if (now == Keep / 2) {
        adminCame = now;
        ahead = U32(queue.size());
        queue.push_back(Admin);
      }
      // Up to a pass's accepts, while a seat can be had; the rest wait.
      std::vector<U32> closed;
      size_t i = 0;
      for (; i < kTelnetAcceptsPerPass && i < queue.size() && room.canSeat(now); i++) {
        const U32 address = queue[i];
        const WaitingRoom::Choice choice = room.seatToFree(address, now);
        if (choice.seat != WaitingRoom::NoSeat) {
          ASSERT_EQ(choice.reason, WaitingRoom::RoomFull);
          if (who[choice.seat] == Admin) {
            ASSERT_GE(now - adminSeatedAt, Keep);
          }
          closed.push_back(who[choice.seat]);
          room.leave(choice.seat);
          who.erase(choice.seat);
          closes++;
        }
        const WaitingRoom::Seat seat = room.take(address, now);
        who[seat] = address;
        if (address == Admin) {
          admin = seat;
          adminSeatedAt = now;
        }
      }
      queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(i));
      queue.insert(queue.end(), closed.begin(), closed.end());
      if (admin != WaitingRoom::NoSeat && now - adminSeatedAt >= Keep) break;
    }
    ASSERT_NE(admin, WaitingRoom::NoSeat);
    if (c.attackers < c.seats) {
      EXPECT_EQ(adminSeatedAt, adminCame);
      EXPECT_EQ(closes, 0u);
    }
    EXPECT_LE(adminSeatedAt - adminCame, (ahead / c.seats + 1) * Keep);
    EXPECT_LE(closes, c.seats * (now / Keep + 1));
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
