/*
 * Runs a remote console over sockets: it accepts connections, asks for a password, turns lines
 * from full-access clients into console events and copies console output to logged-in clients.
 * Each call of process first accepts, then serves the open clients, and last deletes the closed
 * ones. Until login a client's state counts its password tries and it holds a seat in the waiting
 * room; a right password gives up the seat and sets FullAccess or ListenOnly. Sending can close a
 * client, but closing only invalidates the socket, so the Client pointer stays good until that
 * last step.
 */
#include "console/telnetConsole.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/peerLog.h"
#include "console/consoleTypes.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"

TelnetConsole* TelConsole = nullptr;

namespace {

// Waits after consecutive wrong passwords from one address: 0.5 s, doubling,
// at most 16 s.
constexpr U32 kFirstDelayMs = 500;
constexpr U32 kMaxDelayMs = 16000;
constexpr S32 kDefaultLoginTimeoutS = 60;

// An array rather than a pointer, so that sizeof at the send counts the whole text and its zero
// byte.
const char kBanner[] = "Corvex Telnet Remote Console\r\n\r\nEnter Password:";
const char kRetry[] = "Nope... try agian.\r\nEnter Password:";
const char kTooMany[] = "Too many tries... cya.";
const char kConnected[] = "Connected.\r\n";
const char kTimedOut[] = "\r\nTimed out.\r\n";

// Descriptors left to the rest of the program (files, the datagram port,
// script sockets, logged-in clients) when rooms are sized.
constexpr U32 kReservedDescriptors = 512;
constexpr U32 kMostSeats = 4096;
constexpr U32 kFewestSeats = 16;

S32 gLoginTimeoutS = kDefaultLoginTimeoutS;
bool gLoginTimeoutRegistered = false;

}  // namespace

U32 addressKey(const NetAddress& a) {
  return (U32(a.netNum[0]) << 24) | (U32(a.netNum[1]) << 16) | (U32(a.netNum[2]) << 8) | U32(a.netNum[3]);
}

void peerAddressText(const NetAddress& a, char out[32]) {
  snprintf(out, 32, "%u.%u.%u.%u", unsigned(a.netNum[0]), unsigned(a.netNum[1]), unsigned(a.netNum[2]),
           unsigned(a.netNum[3]));
}

U32 telnetLoginTimeoutMs() {
  if (!gLoginTimeoutRegistered) {
    gLoginTimeoutRegistered = true;
    Con::addVariable("Pref::Net::TelnetLoginTimeout", TypeS32, &gLoginTimeoutS);
  }
  // With no limit, connections that never log in would keep their slots.
  const S32 seconds = gLoginTimeoutS <= 0 ? kDefaultLoginTimeoutS : gLoginTimeoutS;
  // A setting of 0 or below counts as 60 seconds and one above a day as 86400, which keeps the
  // product at 86400000 or less and within 32 bits.
  return U32(seconds > 86400 ? 86400 : seconds) * 1000u;
}

U32 LoginThrottle::waitFor(U32 address, U32 now) {
  if (const PenaltyTable::Entry* entry = mTable.find(address, now)) {
    // The signed difference stays right when the millisecond clock wraps: with mark 200 and now
    // 4294967196 it is 300.
    S32 left = S32(entry->mark - now);
    return left > 0 ? U32(left) : 0;
  }
  return 0;
}

bool LoginThrottle::noteFailure(U32 address, U32 now) {
  PenaltyTable::Entry* entry = mTable.find(address, now);
  U32 delay = kFirstDelayMs;
  // No entry gives 500 ms, a count of 1 gives 1000, and a count of 5 reaches 16000, where the loop
  // stops however large the count is.
  for (U32 i = 0; entry && i < entry->count && delay < kMaxDelayMs; i++) delay *= 2;
  if (delay > kMaxDelayMs) delay = kMaxDelayMs;
  // The entry is held 16 s longer than its wait, so a wrong try made soon after the wait ends
  // still finds the count and doubles the delay.
  const U32 keep = delay + kMaxDelayMs;
  if (entry) {
    mTable.hold(*entry, now, keep);
  } else if ((entry = mTable.findOrAdd(address, now, keep))) {
    mFullTold = false;
  } else {
    // Full of live entries, none of which goes for this one.
    if (!mFullTold)
      Con::warnf("%s: the table of addresses with wrong passwords is full (%u); until entries run out, "
                 "failures from other addresses are not counted.",
                 mService, mTable.capacity());
    mFullTold = true;
    return false;
  }
  entry->count++;
  entry->mark = now + delay;
  return true;
}

U32 telnetRoomSeats() {
  const U32 limit = Net::getDescriptorLimit();
  // The test keeps the unsigned subtraction from wrapping. A limit of 1024 leaves 512 spare and
  // gives 256 seats; 512 or less gives the minimum of 16, and a large limit stops at 4096.
  const U32 spare = limit > kReservedDescriptors ? limit - kReservedDescriptors : 0;
  return std::clamp<U32>(spare / 2, kFewestSeats, kMostSeats);
}

// ---------------------------------------------------------------------------

void TelnetConsole::create() {
  if (TelConsole) return;
  // Called only to register the timeout variable, so that it exists before the first call of
  // process.
  telnetLoginTimeoutMs();
  TelConsole = new TelnetConsole;
  Con::addConsumer(consumer);
}

void TelnetConsole::destroy() {
  if (!TelConsole) return;
  // TelConsole is still set while the destructor runs, so the consumer has to be gone before the
  // delete.
  Con::removeConsumer(consumer);
  delete TelConsole;
  TelConsole = nullptr;
}

TelnetConsole::TelnetConsole() : mRoom(telnetRoomSeats(), SeatsPerAddress, kTelnetKeepSeatMs) {}

TelnetConsole::~TelnetConsole() {
  if (mListenSocket != InvalidSocket) Net::closeSocket(mListenSocket);
  while (mClients) {
    Client* c = mClients;
    mClients = c->next;
    if (c->socket != InvalidSocket) Net::closeSocket(c->socket);
    delete c;
  }
}

void TelnetConsole::configure(S32 port, const char* password, const char* listenPassword, bool remoteEcho) {
  // New passwords always apply; the listen socket is only reopened for a new port.
  mPassword = password ? password : "";
  mListenPassword = listenPassword ? listenPassword : "";
  mRemoteEcho = remoteEcho;
  if (mPassword.empty())
    Con::warnf("Telnet console: the full-access password is empty; full access is refused until one is set.");
  if (mListenPassword.empty())
    Con::warnf("Telnet console: the listen password is empty; listen-only access is refused until one is set.");
  if (port == mPort) return;
  if (mListenSocket != InvalidSocket) {
    Net::closeSocket(mListenSocket);
    mListenSocket = InvalidSocket;
  }
  mPort = port;
  // Either value turns listening off; clients already connected stay.
  if (port == -1 || port == 0) return;
  mListenSocket = Net::openSocket();
  if (mListenSocket == InvalidSocket || Net::bind(mListenSocket, U16(port)) != NetOK ||
      Net::listen(mListenSocket, Net::getMaxListenBacklog()) != NetOK ||
      Net::setBlocking(mListenSocket, false) != NetOK) {
    Con::errorf("Telnet console: cannot listen on port %d.", S32(U16(port)));
    if (mListenSocket != InvalidSocket) Net::closeSocket(mListenSocket);
    mListenSocket = InvalidSocket;
  }
}

void TelnetConsole::sendText(Client* client, const char* text, U32 length) {
  if (client->socket == InvalidSocket || !length) return;
  // A failed send closes the client at once, so after any send the caller has to expect an invalid
  // socket.
  if (Net::send(client->socket, reinterpret_cast<const U8*>(text), S32(length)) != NetOK) closeClient(client);
}

void TelnetConsole::sendText(Client* client, const char* text) { sendText(client, text, U32(strlen(text))); }

void TelnetConsole::sendPrompt(Client* client) { sendText(client, Con::getVariable("Con::Prompt")); }

// A second call does nothing, as the seat and the socket are each tested before they are given up.
// makeRoom relies on this when its own send has already closed the client.
void TelnetConsole::closeClient(Client* client) {
  leaveRoom(client);
  if (client->socket == InvalidSocket) return;
  Net::closeSocket(client->socket);
  client->socket = InvalidSocket;
}

// The waiting room and mSeated have to change together: a stale entry would let makeRoom close the
// wrong client once the seat is taken again.
void TelnetConsole::leaveRoom(Client* client) {
  if (client->seat == WaitingRoom::NoSeat) return;
  mRoom.leave(client->seat);
  mSeated.erase(client->seat);
  client->seat = WaitingRoom::NoSeat;
}

void TelnetConsole::acceptClients() {
  const U32 now = Platform::getRealMilliseconds();
  acceptPending(
      mListenSocket, mRoom, now,
      [this](WaitingRoom::Seat seat, WaitingRoom::Reason reason, const NetAddress& newcomer) {
        auto it = mSeated.find(seat);
        if (it != mSeated.end()) makeRoom(it->second, reason, newcomer);
      },
      [this](NetSocket s, const NetAddress& address) { acceptClient(s, address); });
}

void TelnetConsole::makeRoom(Client* client, WaitingRoom::Reason reason, const NetAddress& newcomer) {
  char from[32];
  peerAddressText(newcomer, from);
  PeerLog::printf(PeerLog::Stranger, client->addressText, PeerLog::Warning,
                  "Telnet console: a waiting connection from %s closed to make room for one from %s.",
                  client->addressText, from);
  char line[160];
  snprintf(line, sizeof line, "\r\n%s\r\n", WaitingRoom::reasonText(reason));
  sendText(client, line);
  closeClient(client);
}

void TelnetConsole::acceptClient(NetSocket s, const NetAddress& address) {
  Net::setBlocking(s, false);
  Client* c = new Client;
  c->socket = s;
  c->address = addressKey(address);
  peerAddressText(address, c->addressText);
  c->connectedAt = Platform::getRealMilliseconds();
  PeerLog::printf(PeerLog::Stranger, c->addressText, PeerLog::Info, "Telnet connection from %s", c->addressText);
  // The client is listed and seated before the banner goes out: a failed send closes it, and
  // closeClient can give back only a seat already recorded.
  c->next = mClients;
  mClients = c;
  c->seat = mRoom.take(c->address, c->connectedAt);
  mSeated[c->seat] = c;
  sendText(c, kBanner, sizeof kBanner);  // with its zero byte
}

void TelnetConsole::checkPassword(Client* client, U32 now) {
  client->checkPending = false;
  std::string line;
  line.swap(client->pendingLine);
  // Each check uses up a try; on success the state is replaced below. The full-access password is
  // compared first, so it wins if both are the same.
  client->state++;
  // An empty password grants nothing.
  if (!mPassword.empty() && line == mPassword) {
    mThrottle.noteSuccess(client->address);
    leaveRoom(client);
    client->state = FullAccess;
    sendText(client, "\r\n");
    sendPrompt(client);
  } else if (!mListenPassword.empty() && line == mListenPassword) {
    mThrottle.noteSuccess(client->address);
    leaveRoom(client);
    client->state = ListenOnly;
    sendText(client, "\r\n");
    sendText(client, kConnected);
  } else {
    mThrottle.noteFailure(client->address, now);
    PeerLog::printf(PeerLog::WrongPassword, client->addressText, PeerLog::Warning, "Telnet console: wrong password from %s.",
                    client->addressText);
    if (client->state < MaxTries) {
      sendText(client, kRetry);
    } else {
      sendText(client, kTooMany);
      closeClient(client);
    }
  }
  // The line's bytes are gone from memory as well as from the wire.
  std::fill(line.begin(), line.end(), '\0');
}

void TelnetConsole::readClient(Client* client, U32 now) {
  U8 received[ReceiveSize];
  S32 count = 0;
  // There is one receive per call, so a busy client takes at most ReceiveSize bytes of a pass
  // before the others get their turn.
  NetStatus status = Net::recv(client->socket, received, sizeof received, count);
  if (status == NetWouldBlock) return;
  if (status != NetOK || count < 0) {
    PeerLog::printf(client->state < FullAccess ? PeerLog::Stranger : PeerLog::Connection, client->addressText,
                    PeerLog::Warning, "Telnet console: connection from %s lost.", client->addressText);
    closeClient(client);
    return;
  }
  if (count == 0) {
    PeerLog::printf(client->state < FullAccess ? PeerLog::Stranger : PeerLog::Connection, client->addressText,
                    PeerLog::Info, "Telnet console: %s disconnected.", client->addressText);
    closeClient(client);
    return;
  }

  std::string echo;
  // The socket is tested for each byte because a failed send or a last wrong password inside the
  // loop can close the client.
  for (S32 i = 0; i < count && client->socket != InvalidSocket; i++) {
    U8 c = received[i];
    // Skipping CR lets CR LF and a bare LF both end a line exactly once.
    if (c == '\r') continue;
    if (c == '\n') {
      echo += "\r\n";
      client->line[client->cursor] = 0;
      S32 length = client->cursor;
      client->cursor = 0;
      if (client->overflow) {
        client->overflow = false;
        // Any client, logged in or not, can send over-long lines.
        PeerLog::printf(client->state < FullAccess ? PeerLog::Stranger : PeerLog::Connection, client->addressText,
                        PeerLog::Warning, "Telnet console: a line from %s was longer than %d characters; the rest was dropped.",
                        client->addressText, S32(MaxLine - 1));
      }
      if (client->state == FullAccess) {
        sendText(client, echo.data(), U32(echo.size()));
        echo.clear();
        if (Game) {
          ConsoleEvent event;
          memcpy(event.data, client->line, size_t(length) + 1);
          event.size = U16(length + 5);
          Game->postEvent(event);
        }
        sendPrompt(client);
      } else if (client->state == ListenOnly) {
        sendText(client, echo.data(), U32(echo.size()));
        echo.clear();
      } else {
        // A password line: never echoed, logged or posted. It is checked
        // once this address may try again; until then reading pauses.
        client->pendingLine.assign(client->line, size_t(length));
        memset(client->line, 0, sizeof client->line);
        client->checkPending = true;
        echo.clear();
        if (mThrottle.waitFor(client->address, now) == 0) checkPassword(client, now);
        // After a finished check the loop goes on under the new state: if "pw\nhelp\n" arrives at
        // once and pw is the full-access password, help is already handled as a command.
        if (client->checkPending) return;  // the rest of this receive is dropped
      }
      continue;
    }
    if (c == 8) {
      if (client->cursor > 0) {
        client->cursor--;
        // The three bytes step back, overwrite the character with a blank and step back again.
        if (client->state == FullAccess) echo += "\b \b";
      }
      continue;
    }
    if (client->cursor < MaxLine - 1) {
      client->line[client->cursor++] = char(c);
      if (client->state == FullAccess) echo += char(c);
    } else {
      client->overflow = true;
    }
  }
  if (!echo.empty() && mRemoteEcho) sendText(client, echo.data(), U32(echo.size()));
}

void TelnetConsole::process() {
  Net::lookForArrivals();
  if (mListenSocket != InvalidSocket) acceptClients();
  // The clock is read after accepting: a new client's connectedAt could otherwise lie after now,
  // and the unsigned difference below would wrap to a huge age and time it out at once.
  U32 now = Platform::getRealMilliseconds();
  U32 timeout = telnetLoginTimeoutMs();
  for (Client* c = mClients; c; c = c->next) {
    if (c->socket == InvalidSocket) continue;
    // This comes before the checkPending test, so a client waiting out a password delay still runs
    // into the time limit.
    if (c->state < FullAccess && now - c->connectedAt >= timeout) {
      PeerLog::printf(PeerLog::Stranger, c->addressText, PeerLog::Warning,
                      "Telnet console: %s did not log in in time; disconnected.", c->addressText);
      sendText(c, kTimedOut);
      closeClient(c);
      continue;
    }
    if (c->checkPending) {
      if (mThrottle.waitFor(c->address, now) == 0) checkPassword(c, now);
      continue;
    }
    readClient(c, now);
  }
  // Deletion waits until the loop above is done, since that loop still follows the next link of
  // clients closed on the way. walk points at the link itself, so removing the first client needs
  // no special case.
  for (Client** walk = &mClients; *walk;) {
    Client* c = *walk;
    if (c->socket == InvalidSocket) {
      *walk = c->next;
      delete c;
    } else {
      walk = &c->next;
    }
  }
}

// Only logged-in clients get output. The sends bypass sendText and so close nobody, which leaves
// the list and the seats as they are even if a line is printed in the middle of process.
void TelnetConsole::consumer(S32, const char* line) {
  if (!TelConsole || !line) return;
  size_t length = strlen(line);
  for (Client* c = TelConsole->mClients; c; c = c->next) {
    if (c->socket == InvalidSocket || (c->state != FullAccess && c->state != ListenOnly)) continue;
    // The line goes out with its zero byte, then CR LF; a failed send is
    // noticed by the next receive.
    Net::send(c->socket, reinterpret_cast<const U8*>(line), S32(length + 1));
    Net::send(c->socket, reinterpret_cast<const U8*>("\r\n"), 2);
  }
}

ConsoleFunction(telnetSetParameters, void, 3, 4,
                "(port, password, listenPassword, [remoteEcho]) Opens the remote console on the port.") {
  if (!TelConsole) return;
  bool echo = argc > 4 ? consoleTextToBool(argv[4]) : false;
  // A port text that is not a number reads as 0, which turns listening off.
  TelConsole->configure(S32(atoi(argv[1])), argv[2], argv[3], echo);
}
