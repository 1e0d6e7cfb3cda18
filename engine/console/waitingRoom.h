#pragma once
// A room of connections waiting to log in (the remote console's, the
// debugger's), shared per address and sized for an attacker, not for a user:
// a waiting connection costs a socket and a small buffer, so a room has
// thousands of seats.
//
// A newcomer is never refused. From an address that holds its share, that
// address's oldest waiting connection goes. In a full room the oldest of the
// address that holds the most goes (the newcomer counted with its own, which
// goes first on a tie), so an address with one waiting login is the last to
// go. And such a lone seat is kept for a few seconds before it can go to
// another address: however fast other addresses reconnect, they cannot
// cycle the room faster than a person types a password. While every seat is
// kept, newcomers wait unaccepted, in the order they came.
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/types.h"

class WaitingRoom {
 public:
  enum Reason { OwnShare, RoomFull };
  // A seat's ticket: tickets grow with each seat taken, so a smaller one
  // has waited longer. 0 is no seat.
  using Seat = U64;
  static constexpr Seat NoSeat = 0;

  WaitingRoom(U32 seats, U32 perAddress, U32 keepMs);

  // Whether a newcomer, from whatever address, can be seated now.
  bool canSeat(U32 now) const;

  struct Choice {
    Seat seat = NoSeat;  // the waiting connection to close first, NoSeat: none
    Reason reason = RoomFull;
  };
  // Which seat makes room for a newcomer from `address` (when canSeat).
  Choice seatToFree(U32 address, U32 now) const;
  Seat take(U32 address, U32 now);
  void leave(Seat seat);

  U32 size() const { return U32(mSeats.size()); }
  U32 seats() const { return mSeatCount; }
  U32 holds(U32 address) const;

  // The line a closed connection is told (without a line end).
  static const char* reasonText(Reason reason);

 private:
  struct SeatInfo {
    U32 address;
    U32 takenAt;
  };
  // An address's seats, oldest first (at most its share).
  using Holding = std::vector<Seat>;

  void file(U32 address, const Holding& holding);
  void unfile(U32 address, const Holding& holding);

  U32 mSeatCount;
  U32 mPerAddress;
  U32 mKeepMs;
  Seat mNextSeat = 1;
  std::unordered_map<Seat, SeatInfo> mSeats;
  std::unordered_map<U32, Holding> mHoldings;
  // mByCount[n]: the addresses holding n seats, by their oldest seat.
  std::vector<std::set<std::pair<Seat, U32>>> mByCount;
};
