#pragma once
// The remote console: telnet-style TCP clients log in with a password, watch
// the console output and (with full access) type script commands, which run
// as console events on the main thread.
#include <cstring>
#include <string>
#include <unordered_map>

#include "console/waitingRoom.h"
#include "core/penaltyTable.h"
#include "platform/platformNet.h"
#include "platform/types.h"

// Per-address pacing of password checks, shared by the remote console and
// the remote debugger: after a wrong password the next check from the same
// address waits, longer after each further failure. An address's failures
// are kept until it has gone the longest wait past its own without another,
// never forgotten to make room. A full table delays nobody: an address
// without an entry is checked at once, and its failure is not kept (the
// console is told once while it stays full). Filling it takes a /16 of
// addresses.
class LoginThrottle {
 public:
  static constexpr U32 Capacity = 65536;

  // `service` begins the console line that tells of a full table.
  explicit LoginThrottle(const char* service) : mService(service), mTable(Capacity) {}
  // Milliseconds before a check from `address` may be made (0: now).
  U32 waitFor(U32 address, U32 now);
  // False when the table was full and the failure could not be kept.
  bool noteFailure(U32 address, U32 now);
  void noteSuccess(U32 address) { mTable.erase(address); }
  U32 size() const { return mTable.size(); }
  size_t memoryBytes() const { return mTable.memoryBytes(); }

 private:
  const char* mService;
  PenaltyTable mTable;  // count: failures; mark: when the next check may be made
  bool mFullTold = false;
};

U32 addressKey(const NetAddress& address);
// "a.b.c.d", without the port: the key of the peer's log lines and shares.
void peerAddressText(const NetAddress& address, char out[32]);

// Milliseconds a client may stay connected without logging in
// ($Pref::Net::TelnetLoginTimeout in seconds, at most a day). 0 or less
// gives the default of 60 s: a waiting slot is never held for ever.
U32 telnetLoginTimeoutMs();

// Accepts taken from a listener in one pass: a burst of connects is drained
// within a few passes, yet cannot hold the main loop.
constexpr U32 kTelnetAcceptsPerPass = 256;

// How long a lone waiting connection keeps its seat against other
// addresses: longer than a person takes to type a password.
constexpr U32 kTelnetKeepSeatMs = 5000;

// Seats of each waiting room: thousands, fewer when the open-file limit
// would run out first (each room may take half of what the rest of the
// program leaves).
U32 telnetRoomSeats();

// Hands each connection pending on the listener to take(socket, address),
// up to kTelnetAcceptsPerPass of them, first making room for it with
// free(seat, reason, newcomer). While no seat can be had, the rest wait
// unaccepted in the listener's queue.
template <class Free, class Take>
void acceptPending(NetSocket listener, const WaitingRoom& room, U32 now, Free&& free, Take&& take) {
  for (U32 i = 0; i < kTelnetAcceptsPerPass && room.canSeat(now); i++) {
    NetAddress address;
    memset(&address, 0, sizeof address);
    NetSocket s = Net::accept(listener, &address);
    if (s == InvalidSocket) return;
    const WaitingRoom::Choice choice = room.seatToFree(addressKey(address), now);
    if (choice.seat != WaitingRoom::NoSeat) free(choice.seat, choice.reason, address);
    take(s, address);
  }
}

class TelnetConsole {
 public:
  static void create();
  static void destroy();

  void process();
  void configure(S32 port, const char* password, const char* listenPassword, bool remoteEcho);

 private:
  // Connections not logged in are held for the login time in a room, 2
  // for any one address.
  enum { MaxLine = 512, ReceiveSize = 256, MaxTries = 3, SeatsPerAddress = 2 };
  enum State { FullAccess = 4, ListenOnly = 5 };

  struct Client {
    NetSocket socket = InvalidSocket;
    U32 address = 0;
    char addressText[32] = {};
    char line[MaxLine] = {};
    S32 cursor = 0;
    S32 state = 0;
    bool overflow = false;
    U32 connectedAt = 0;
    // A password line waiting for its address's delay to pass.
    bool checkPending = false;
    std::string pendingLine;
    WaitingRoom::Seat seat = WaitingRoom::NoSeat;  // while waiting to log in
    Client* next = nullptr;
  };

  TelnetConsole();
  ~TelnetConsole();
  static void consumer(S32 level, const char* line);

  void acceptClients();
  void acceptClient(NetSocket socket, const NetAddress& address);
  void makeRoom(Client* client, WaitingRoom::Reason reason, const NetAddress& newcomer);
  void leaveRoom(Client* client);
  void readClient(Client* client, U32 now);
  void checkPassword(Client* client, U32 now);
  void sendText(Client* client, const char* text, U32 length);
  void sendText(Client* client, const char* text);
  void sendPrompt(Client* client);
  void closeClient(Client* client);

  NetSocket mListenSocket = InvalidSocket;
  S32 mPort = -1;
  bool mRemoteEcho = false;
  std::string mPassword;
  std::string mListenPassword;
  Client* mClients = nullptr;
  WaitingRoom mRoom;
  std::unordered_map<WaitingRoom::Seat, Client*> mSeated;
  LoginThrottle mThrottle{"Telnet console"};
};

extern TelnetConsole* TelConsole;
