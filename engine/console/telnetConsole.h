#pragma once
// The remote console: telnet-style TCP clients log in with a password, watch
// the console output and (with full access) type script commands, which run
// as console events on the main thread.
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

// Seconds a client may stay connected without logging in
// ($Pref::Net::TelnetLoginTimeout; 0 or less: no limit).
U32 telnetLoginTimeoutMs();

class TelnetConsole {
 public:
  static void create();
  static void destroy();

  void process();
  void configure(S32 port, const char* password, const char* listenPassword, bool remoteEcho);

 private:
  enum { MaxLine = 512, ReceiveSize = 256, MaxTries = 3, MaxWaitingLogins = 4 };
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

  void acceptClient();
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
