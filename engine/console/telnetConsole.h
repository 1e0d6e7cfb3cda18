#pragma once
// The remote console: telnet-style TCP clients log in with a password, watch
// the console output and (with full access) type script commands, which run
// as console events on the main thread.
#include <cstring>
#include <map>
#include <string>

#include "platform/platformNet.h"
#include "platform/types.h"

// Per-address pacing of password checks, shared by the remote console and
// the remote debugger: after a wrong password the next check from the same
// address waits, longer after each further failure.
class LoginThrottle {
 public:
  // Milliseconds before a check from `address` may be made (0: now).
  U32 waitFor(U32 address, U32 now) const;
  void noteFailure(U32 address, U32 now);
  void noteSuccess(U32 address);

 private:
  struct Record {
    U32 failures = 0;
    U32 readyAt = 0;
  };
  std::map<U32, Record> mRecords;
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

// Hands each connection pending on the listener to take(socket, address),
// up to kTelnetAcceptsPerPass of them.
template <class Take>
void acceptPending(NetSocket listener, Take&& take) {
  for (U32 i = 0; i < kTelnetAcceptsPerPass; i++) {
    NetAddress address;
    memset(&address, 0, sizeof address);
    NetSocket s = Net::accept(listener, &address);
    if (s == InvalidSocket) return;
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
  // Connections not logged in are held for the login time: a few in all,
  // and only a share of them for any one address, so that one address
  // cannot keep the others out.
  enum { MaxLine = 512, ReceiveSize = 256, MaxTries = 3, MaxWaitingLogins = 16, WaitingPerAddress = 2 };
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
    Client* next = nullptr;
  };

  TelnetConsole() = default;
  ~TelnetConsole();
  static void consumer(S32 level, const char* line);

  void acceptClients();
  void acceptClient(NetSocket socket, const NetAddress& address);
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
  LoginThrottle mThrottle;
};

extern TelnetConsole* TelConsole;
