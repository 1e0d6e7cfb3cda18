/*
 * Keeps the books of who is waiting: mSeats by ticket, mHoldings by address, and mByCount to find
 * the largest holders without a search. A caller asks canSeat, closes what seatToFree names and
 * reports it with leave, and only then calls take.
 */
#include "console/waitingRoom.h"

#include <algorithm>

WaitingRoom::WaitingRoom(U32 seats, U32 perAddress, U32 keepMs)
    : mSeatCount(std::max<U32>(seats, 1)), mPerAddress(std::max<U32>(perAddress, 1)), mKeepMs(keepMs),
      mByCount(mPerAddress + 1) {}

U32 WaitingRoom::holds(U32 address) const {
  auto it = mHoldings.find(address);
  return it == mHoldings.end() ? 0 : U32(it->second.size());
}

// The key holds the address's count and oldest seat, so an address must be unfiled before its
// holding changes and filed again afterwards.
void WaitingRoom::file(U32 address, const Holding& holding) {
  if (!holding.empty()) mByCount[holding.size()].insert({holding.front(), address});
}

void WaitingRoom::unfile(U32 address, const Holding& holding) {
  if (!holding.empty()) mByCount[holding.size()].erase({holding.front(), address});
}

bool WaitingRoom::canSeat(U32 now) const {
  if (mSeats.size() < mSeatCount) return true;
  for (U32 n = mPerAddress; n >= 2; n--)
    if (!mByCount[n].empty()) return true;
  // Lone seats, the longest taken first: the first one not kept goes.
  const auto& lone = mByCount[1];
  if (lone.empty()) return false;
  // The unsigned difference stays right when the millisecond counter wraps.
  return now - mSeats.at(lone.begin()->first).takenAt >= mKeepMs;
}

WaitingRoom::Choice WaitingRoom::seatToFree(U32 address, U32 now) const {
  Choice choice;
  auto own = mHoldings.find(address);
  const U32 held = own == mHoldings.end() ? 0 : U32(own->second.size());
  if (held + 1 > mPerAddress) {
    choice.seat = own->second.front();
    choice.reason = OwnShare;
    return choice;
  }
  if (mSeats.size() < mSeatCount) return choice;
  // The address holding the most whose oldest seat may go: one holding
  // several gives one up at once, a lone seat only once it is no longer kept.
  U32 most = 0;
  Seat seat = NoSeat;
  // Starts at the largest possible share, so the first occupied count is the most held.
  for (U32 n = mPerAddress; n >= 1 && !most; n--) {
    if (mByCount[n].empty()) continue;
    const auto& first = *mByCount[n].begin();
    if (n == 1 && now - mSeats.at(first.first).takenAt < mKeepMs) break;
    most = n;
    seat = first.first;
  }
  // Its own goes first when it holds as many with the newcomer.
  if (held && held + 1 >= most) {
    // With one seat held and the largest holder at two, the newcomer would make a tie, so its own
    // address pays.
    choice.seat = own->second.front();
    return choice;
  }
  choice.seat = seat;
  return choice;
}

// The address must be below its share here, since mByCount has no slot for a larger count.
WaitingRoom::Seat WaitingRoom::take(U32 address, U32 now) {
  const Seat seat = mNextSeat++;
  mSeats[seat] = SeatInfo{address, now};
  Holding& holding = mHoldings[address];
  unfile(address, holding);
  holding.push_back(seat);
  file(address, holding);
  return seat;
}

// An unknown or already freed seat is ignored, so leaving twice does no harm.
void WaitingRoom::leave(Seat seat) {
  auto it = mSeats.find(seat);
  if (it == mSeats.end()) return;
  const U32 address = it->second.address;
  mSeats.erase(it);
  auto h = mHoldings.find(address);
  if (h == mHoldings.end()) return;
  unfile(address, h->second);
  std::erase(h->second, seat);
  if (h->second.empty())
    mHoldings.erase(h);
  else
    file(address, h->second);
}

const char* WaitingRoom::reasonText(Reason reason) {
  return reason == OwnShare
             ? "Too many connections from your address are waiting to log in; this one, the oldest, is closed."
             : "Too many connections are waiting to log in; this one is closed to make room.";
}
