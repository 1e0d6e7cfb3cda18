/*
 * Lets one remote script debugger at a time log in over TCP and steer running scripts with lines
 * of text. Connections wait until a password line is accepted; that peer's socket and buffer then
 * move into the client, and the others are closed. process() polls: waiting peers first, then new
 * connections, then the client, with readInput cutting bytes into lines for handleLine.
 * Breakpoints live in one list, tied to code blocks as these come and go. A hit ends in
 * holdAtBreak, which polls the client until a command clears mHolding, while mStopAtNext and
 * mResumeBreakDepth carry a step across frame pushes and pops.
 */
#include "console/telnetDebugger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/dictionary.h"
#include "console/peerLog.h"
#include "console/telnetConsole.h"
#include "core/stringTable.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"

TelnetDebugger* TelDebugger = nullptr;

namespace {

// Lives outside the TelnetDebugger object, so the failures of an address outlast destroy() and a
// later create().
LoginThrottle gThrottle("Debugger");

// A connection turned away while a debugger is logged in is told why.
const char kDebuggerTaken[] = "Another debugger is connected.";
// The same words as kDebuggerTaken in the form a peer receives; change the two together, so that
// the log and the peer are told the same.
const char kDebuggerTakenLine[] = "DBGERR Another debugger is connected.\r\n";

// Words of a command line, read with bounds: a word is a run of non-blank
// characters; the rest of a line is everything after the blanks that follow.
struct LineReader {
  // Borrowed, not copied: the string must outlive the reader and stay unchanged while it is read.
  const std::string& text;
  size_t pos = 0;

  void skipBlanks() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) pos++;
  }
  // Leaves pos on the blank after the word, so calls can be chained: for "BRKCLR main.cs 12" the
  // first call gives "BRKCLR" and stops at 6, the next gives "main.cs". At the end of the text the
  // result is empty and the return false.
  bool word(std::string& out) {
    skipBlanks();
    size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') pos++;
    out.assign(text, start, pos - start);
    return !out.empty();
  }
  // The whole word must be a decimal number: "12x" fails because the conversion stops at the x.
  // The range is symmetric, so -2147483648 is refused as well. On failure `out` keeps its value,
  // but the word has been consumed.
  bool integer(S32& out) {
    std::string w;
    if (!word(w)) return false;
    char* end = nullptr;
    long v = strtol(w.c_str(), &end, 10);
    if (*end || v < -2147483647L || v > 2147483647L) return false;
    out = S32(v);
    return true;
  }
  bool rest(std::string& out) {
    skipBlanks();
    out.assign(text, pos, std::string::npos);
    pos = text.size();
    return !out.empty();
  }
  bool atEnd() {
    skipBlanks();
    return pos >= text.size();
  }
};

// findBreakpoint compares file names as pointers, so a name has to pass through here before it is
// stored in a breakpoint or searched for.
const char* internName(const char* fileName) { return StringTable->insert(fileName); }

}  // namespace

void TelnetDebugger::create() {
  if (TelDebugger) return;
  telnetLoginTimeoutMs();
  TelDebugger = new TelnetDebugger;
  Con::addConsumer(consumer);
  Con::evaluatef("$dbgVersion = %d;", 2);
}

void TelnetDebugger::destroy() {
  if (!TelDebugger) return;
  // The consumer goes before the object does, so console output has no way into a debugger being
  // deleted.
  Con::removeConsumer(consumer);
  delete TelDebugger;
  TelDebugger = nullptr;
}

TelnetDebugger::TelnetDebugger() : mRoom(telnetRoomSeats(), 1, kTelnetKeepSeatMs) {}

// Closes the sockets directly instead of through closeWaiting, since the room and the seat map end
// with the object anyway. The breakpoints need a proper lift, because their marks sit in code
// blocks that do not belong to the debugger.
TelnetDebugger::~TelnetDebugger() {
  if (mClient.socket != InvalidSocket) Net::closeSocket(mClient.socket);
  for (auto& peer : mWaiting)
    if (peer->socket != InvalidSocket) Net::closeSocket(peer->socket);
  if (mListenSocket != InvalidSocket) Net::closeSocket(mListenSocket);
  liftAllBreakpoints();
}

namespace {
// Does nothing without a socket, so replies can be sent without first asking whether a client is
// there; resumeRun relies on this after a lost connection.
void sendDebuggerText(NetSocket socket, const char* text) {
  if (socket != InvalidSocket) Net::send(socket, reinterpret_cast<const U8*>(text), S32(strlen(text)));
}
}  // namespace

void TelnetDebugger::wipeInput(Peer& peer) {
  if (peer.input) memset(peer.input.get(), 0, InputSize);
  peer.inputCount = 0;
}

void TelnetDebugger::send(const char* text) { sendDebuggerText(mClient.socket, text); }

// One reply holds at most 4095 characters. Lists that may grow longer, as in sendBreak and
// sendFileList, are built as strings and go straight to send().
void TelnetDebugger::sendf(const char* fmt, ...) {
  char buffer[4096];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buffer, sizeof buffer, fmt, ap);
  va_end(ap);
  send(buffer);
}

// Replaces the listener, not the connections: a logged-in client stays, and peers still waiting
// are checked against the new password. With holdUntilClient the call may not return until a
// client has logged in and let the program run.
void TelnetDebugger::configure(S32 port, const char* password, bool holdUntilClient) {
  if (mListenSocket != InvalidSocket) {
    Net::closeSocket(mListenSocket);
    mListenSocket = InvalidSocket;
  }
  mPort = port;
  // Port 0 or -1 closes the debugger to new connections; the rest of the settings are still taken
  // over.
  if (port != -1 && port != 0) {
    mListenSocket = Net::openSocket();
    // The listener must not block: acceptPending asks for connections until there are none, and on
    // a blocking socket that last accept would stall the main loop.
    if (mListenSocket == InvalidSocket || Net::bind(mListenSocket, U16(port)) != NetOK ||
        Net::listen(mListenSocket, Net::getMaxListenBacklog()) != NetOK ||
        Net::setBlocking(mListenSocket, false) != NetOK) {
      Con::errorf("Debugger: cannot listen on port %d.", S32(U16(port)));
      if (mListenSocket != InvalidSocket) Net::closeSocket(mListenSocket);
      mListenSocket = InvalidSocket;
    }
  }
  mPassword = password ? password : "";
  mHoldUntilClient = holdUntilClient;
  if (mPassword.empty() && mListenSocket != InvalidSocket)
    Con::warnf("Debugger: the password is empty; logins are refused until one is set.");
  if (!holdUntilClient) return;
  if (mListenSocket == InvalidSocket && mClient.socket == InvalidSocket && mWaiting.empty()) {
    Con::errorf("Debugger: not listening; holdUntilClient has nobody to wait for.");
    return;
  }
  if (mPassword.empty()) {
    Con::errorf("Debugger: the password is empty; holdUntilClient would wait for ever.");
    return;
  }
  // With mHoldUntilClient set, a login gives Holding, and it takes a CONTINUE or STEPIN from the
  // client to reach Running. Everything else on this thread stands still until then. If a client
  // is already in Running, the loop is not entered.
  while (mState != Running) {
    Platform::sleep(10);
    process();
    // Without a listener, the last connection to close leaves nobody who could end the wait.
    if (mListenSocket == InvalidSocket && mClient.socket == InvalidSocket && mWaiting.empty()) return;
  }
}

void TelnetDebugger::acceptClients() {
  const U32 now = Platform::getRealMilliseconds();
  acceptPending(
      mListenSocket, mRoom, now,
      [this](WaitingRoom::Seat seat, WaitingRoom::Reason reason, const NetAddress& newcomer) {
        auto seated = mSeated.find(seat);
        if (seated == mSeated.end()) return;
        Peer& peer = *seated->second;
        char from[32];
        peerAddressText(newcomer, from);
        PeerLog::printf(PeerLog::Stranger, peer.addressText, PeerLog::Warning,
                        "Debugger: a waiting connection from %s closed to make room for one from %s.", peer.addressText,
                        from);
        char line[160];
        snprintf(line, sizeof line, "DBGERR %s\r\n", WaitingRoom::reasonText(reason));
        // This marks the peer as closed but does not free it; the erase below does that after the
        // pass. Its seat is given back at once, which is what the newcomer needs.
        closeWaiting(peer, line);
      },
      [this](NetSocket s, const NetAddress& address) { acceptClient(s, address); });
  std::erase_if(mWaiting, [](const std::unique_ptr<Peer>& peer) { return peer->socket == InvalidSocket; });
  updateState();
}

void TelnetDebugger::acceptClient(NetSocket s, const NetAddress& address) {
  // readInput receives until the socket reports that it would block, so a blocking socket would
  // hang there.
  Net::setBlocking(s, false);
  char from[32];
  peerAddressText(address, from);
  if (mClient.socket != InvalidSocket) {
    sendDebuggerText(s, kDebuggerTakenLine);
    Net::closeSocket(s);
    PeerLog::printf(PeerLog::Stranger, from, PeerLog::Warning, "Debugger: a connection from %s refused: %s", from,
                    kDebuggerTaken);
    return;
  }
  auto peer = std::make_unique<Peer>();
  peer->socket = s;
  peer->address = addressKey(address);
  memcpy(peer->addressText, from, sizeof from);
  peer->connectedAt = Platform::getRealMilliseconds();
  PeerLog::printf(PeerLog::Stranger, from, PeerLog::Info, "Debugger connection from %s", from);
  mWaiting.push_back(std::move(peer));
  Peer& seated = *mWaiting.back();
  seated.seat = mRoom.take(seated.address, seated.connectedAt);
  // The map holds a plain pointer into mWaiting. That works because the vector owns each peer
  // through a unique_ptr, so growing it does not move the peer, and because closeWaiting removes
  // the entry before the peer is erased.
  mSeated[seated.seat] = &seated;
  updateState();
}

// With a client logged in the state is Holding or Running and must not be touched here; otherwise
// it follows from whether anyone is waiting.
void TelnetDebugger::updateState() {
  if (mClient.socket == InvalidSocket) mState = mWaiting.empty() ? NotConnected : WaitingForPassword;
}

// What the peer typed (a password, perhaps) goes even when its socket
// went on to the client.
void TelnetDebugger::closeWaiting(Peer& peer, const char* reason) {
  if (peer.socket != InvalidSocket) {
    if (reason) sendDebuggerText(peer.socket, reason);
    Net::closeSocket(peer.socket);
    // An invalid socket is the mark of a dead peer. The object has to stay in mWaiting for now,
    // because callers such as readInput and serviceWaiting still hold a reference to it; they look
    // at the socket afterwards.
    peer.socket = InvalidSocket;
  }
  peer.checkPending = false;
  std::fill(peer.pendingLine.begin(), peer.pendingLine.end(), '\0');
  wipeInput(peer);
  // Giving up the seat once and then clearing it makes a second call on the same peer harmless,
  // which checkPassword needs when it closes the whole list.
  if (peer.seat != WaitingRoom::NoSeat) {
    mRoom.leave(peer.seat);
    mSeated.erase(peer.seat);
    peer.seat = WaitingRoom::NoSeat;
  }
}

void TelnetDebugger::serviceWaiting(U32 now) {
  const U32 timeout = telnetLoginTimeoutMs();
  // A login moves its peer to the client and closes the rest, so the list
  // is walked by index and checked on every step.
  for (size_t i = 0; i < mWaiting.size(); i++) {
    Peer& peer = *mWaiting[i];
    if (peer.socket == InvalidSocket) continue;
    // The unsigned subtraction stays right when the millisecond counter wraps: connected at
    // 4294967000 and now at 704 gives 1000 ms.
    if (now - peer.connectedAt >= timeout) {
      PeerLog::printf(PeerLog::Stranger, peer.addressText, PeerLog::Warning,
                      "Debugger: %s did not log in in time; disconnected.", peer.addressText);
      closeWaiting(peer, nullptr);
      continue;
    }
    // While a password waits for its address's delay, nothing more is read from the peer, so a
    // connection has one guess outstanding at a time. The login timeout above keeps running
    // meanwhile.
    if (peer.checkPending) {
      if (gThrottle.waitFor(peer.address, now) == 0) checkPassword(peer);
      continue;
    }
    readInput(peer);
  }
  std::erase_if(mWaiting, [](const std::unique_ptr<Peer>& peer) { return peer->socket == InvalidSocket; });
  updateState();
}

void TelnetDebugger::process() {
  Net::lookForArrivals();
  // Waiting connections first, so that one whose peer has gone frees its
  // address's share before new connections are taken.
  serviceWaiting(Platform::getRealMilliseconds());
  if (mListenSocket != InvalidSocket) acceptClients();
  // Also serves a client that logged in a moment ago in serviceWaiting: commands sent right behind
  // the password moved over with the buffer and are handled in this same pass.
  if (mClient.socket != InvalidSocket) readInput(mClient);
}

void TelnetDebugger::disconnect() {
  if (mClient.socket != InvalidSocket) Net::closeSocket(mClient.socket);
  mClient.socket = InvalidSocket;
  wipeInput(mClient);
  mClient.checkPending = false;
  std::fill(mClient.pendingLine.begin(), mClient.pendingLine.end(), '\0');
  mClient.pendingLine.clear();
  liftAllBreakpoints();
  mState = NotConnected;
  updateState();
  // A script stopped in holdAtBreak waits on this flag, so clearing it lets the script go on
  // without a client.
  mHolding = false;
}

// The listener and the waiting list are left alone, so another debugger can log in afterwards.
void TelnetDebugger::dropClient() { disconnect(); }

// Serves waiting peers and the client alike. True means the connection stands and has no more to
// give for now; false means it is gone, and the peer has already been cleaned up through
// closeWaiting or disconnect.
bool TelnetDebugger::readInput(Peer& peer) {
  const bool waiting = &peer != &mClient;
  auto drop = [&] {
    if (waiting)
      closeWaiting(peer, nullptr);
    else
      disconnect();
  };
  for (;;) {
    if (peer.socket == InvalidSocket) return false;
    // Whole lines first.
    while (peer.inputCount > 0 && !peer.checkPending) {
      char* input = peer.input.get();
      // Drops line ends left at the front, so "\r\n" counts as one end and empty lines are not
      // handled. "CONTINUE\r\n" is cut at the '\r' (end = 8), which leaves one byte, the '\n', to
      // be skipped on the next turn.
      S32 skip = 0;
      while (skip < peer.inputCount && (input[skip] == 0 || input[skip] == '\r' || input[skip] == '\n')) skip++;
      if (skip) {
        memmove(input, input + skip, size_t(peer.inputCount - skip));
        peer.inputCount -= skip;
      }
      S32 end = -1;
      for (S32 i = 0; i < peer.inputCount; i++) {
        // A zero inside the line would end it early wherever it is later used as a C string.
        if (input[i] == 0) input[i] = '_';
        if (input[i] == '\r' || input[i] == '\n') {
          end = i;
          break;
        }
      }
      // An unfinished line stays at the front of the buffer, and the next receive appends to it.
      if (end < 0) break;
      std::string line(input, size_t(end));
      memset(input, 0, size_t(end) + 1);
      // The line must leave the buffer before it is handled: if it is the right password, the
      // buffer and its count pass to the client, which would otherwise read the password as a
      // command.
      memmove(input, input + end + 1, size_t(peer.inputCount - end - 1));
      peer.inputCount -= end + 1;
      handleLine(peer, line);
      std::fill(line.begin(), line.end(), '\0');
      if (peer.socket == InvalidSocket) return false;
    }
    // Bytes after the password stay buffered until the check is made, since they become commands
    // if it succeeds.
    if (peer.checkPending) return true;
    // The buffer is full and holds no line end. Dropping the peer here also ensures that the
    // receive below has room for at least one byte.
    if (peer.inputCount >= InputSize) {
      PeerLog::printf(waiting ? PeerLog::Stranger : PeerLog::Connection, peer.addressText, PeerLog::Error,
                      "Debugger: a line from %s is longer than %d bytes; disconnected.", peer.addressText,
                      S32(InputSize));
      drop();
      return false;
    }
    // Until bytes come, a receive goes to the stack: a silent connection
    // holds no buffer.
    U8 first[InputSize];
    U8* into = peer.input ? reinterpret_cast<U8*>(peer.input.get() + peer.inputCount) : first;
    S32 count = 0;
    NetStatus status = Net::recv(peer.socket, into, InputSize - peer.inputCount, count);
    if (status == NetWouldBlock) return true;
    if (status != NetOK || count <= 0) {
      if (count == 0 && status == NetOK)
        PeerLog::printf(waiting ? PeerLog::Stranger : PeerLog::Connection, peer.addressText, PeerLog::Info,
                        "Debugger: %s disconnected.", peer.addressText);
      else
        PeerLog::printf(waiting ? PeerLog::Stranger : PeerLog::Connection, peer.addressText, PeerLog::Warning,
                        "Debugger: connection from %s lost.", peer.addressText);
      drop();
      return false;
    }
    // A peer without a buffer has an inputCount of 0, so the bytes belong at its start. The stack
    // copy is wiped because it may hold a password.
    if (into == first) {
      peer.input.reset(new char[InputSize]());
      memcpy(peer.input.get(), first, size_t(count));
      memset(first, 0, size_t(count));
    }
    peer.inputCount += count;
  }
}

// Callers must have seen waitFor() return 0 for this address first. One wrong password closes the
// connection, but the failure is kept by address, so reconnecting does not shorten the delay.
void TelnetDebugger::checkPassword(Peer& peer) {
  peer.checkPending = false;
  // An empty password grants nothing.
  bool ok = !mPassword.empty() && peer.pendingLine == mPassword;
  std::fill(peer.pendingLine.begin(), peer.pendingLine.end(), '\0');
  peer.pendingLine.clear();
  if (!ok) {
    gThrottle.noteFailure(peer.address, Platform::getRealMilliseconds());
    PeerLog::printf(PeerLog::WrongPassword, peer.addressText, PeerLog::Warning, "Debugger: wrong password from %s.",
                    peer.addressText);
    closeWaiting(peer, "PASS WrongPassword.\r\n");
    return;
  }
  gThrottle.noteSuccess(peer.address);
  if (mClient.socket != InvalidSocket) {
    // Not reached while new connections are refused during a login, but
    // one client at a time holds whatever the order.
    closeWaiting(peer, kDebuggerTakenLine);
    return;
  }
  // The peer, with whatever it sent after the password, becomes the client;
  // the other waiting connections have no one left to wait for.
  mClient.socket = peer.socket;
  mClient.address = peer.address;
  memcpy(mClient.addressText, peer.addressText, sizeof peer.addressText);
  mClient.connectedAt = peer.connectedAt;
  // Wiped before the swap, since the client's former buffer goes to the peer in exchange.
  wipeInput(mClient);
  mClient.input.swap(peer.input);
  mClient.inputCount = peer.inputCount;
  peer.inputCount = 0;
  mClient.checkPending = false;
  // Must come before closeWaiting, which would otherwise close the socket the client has just
  // taken over.
  peer.socket = InvalidSocket;
  closeWaiting(peer, nullptr);
  // The list still contains the peer that logged in, but it has neither socket nor seat by now, so
  // it gets no message. Nothing is erased here, because serviceWaiting may be walking the list.
  for (auto& other : mWaiting) closeWaiting(*other, kDebuggerTakenLine);
  send("PASS Connected.\r\n");
  mState = mHoldUntilClient ? Holding : Running;
}

void TelnetDebugger::handleLine(Peer& peer, std::string& line) {
  if (&peer != &mClient) {
    // Never echoed, logged or posted; checked once this address may try again.
    peer.pendingLine.swap(line);
    peer.checkPending = true;
    if (gThrottle.waitFor(peer.address, Platform::getRealMilliseconds()) == 0) checkPassword(peer);
    return;
  }
  LineReader r{line};
  // `ok` gathers the verdict for the shared error reply at the end. Commands without arguments
  // test atEnd() in their condition, so "CONTINUE x" matches no branch and is reported as invalid.
  std::string command, a, b, c;
  S32 n1 = 0, n2 = 0;
  bool ok = r.word(command);
  if (!ok) {
    ok = false;
  } else if (command == "CEVAL") {
    ok = r.rest(a);
    if (ok && Game) {
      ConsoleEvent event;
      size_t len = a.size() < sizeof event.data - 1 ? a.size() : sizeof event.data - 1;
      if (len < a.size())
        PeerLog::printf(mClient.addressText, PeerLog::Warning, "Debugger: a CEVAL line from %s was cut to %d characters.",
                        mClient.addressText, S32(len));
      memcpy(event.data, a.data(), len);
      event.data[len] = 0;
      event.size = U16(len + 5);
      Game->postEvent(event);
    }
  } else if (command == "BRKVARSET") {
    ok = r.word(a) && r.integer(n1) && r.rest(b);
    if (ok) send("addVariableBreakpoint\r\n");
  } else if (command == "BRKVARCLR") {
    ok = r.word(a);
    if (ok) send("removeVariableBreakpoint\r\n");
  } else if (command == "BRKSET") {
    // File, line, clear-on-hit flag, pass count, then an optional condition that runs to the end
    // of the line: "BRKSET main.cs 12 0 2 $x > 3" gives n1 = 12, b = "0", n2 = 2 and c = "$x > 3".
    // Without a condition "true" stands in, so the pass count alone decides.
    ok = r.word(a) && r.integer(n1) && r.word(b) && r.integer(n2);
    if (ok) {
      if (!r.rest(c)) c = "true";
      placeBreakpoint(a.c_str(), n1, consoleTextToBool(b.c_str()), n2, c.c_str());
    }
  } else if (command == "BRKCLR") {
    ok = r.word(a) && r.integer(n1);
    if (ok) liftBreakpoint(a.c_str(), n1);
  } else if (command == "BRKCLRALL" && r.atEnd()) {
    liftAllBreakpoints();
  } else if (command == "BRKNEXT" && r.atEnd()) {
    armNextStatement();
  } else if (command == "CONTINUE" && r.atEnd()) {
    resumeRun();
  } else if (command == "STEPIN" && r.atEnd()) {
    doStepIn();
  } else if (command == "STEPOVER" && r.atEnd()) {
    doStepOver();
  } else if (command == "STEPOUT" && r.atEnd()) {
    doStepOut();
  } else if (command == "EVAL") {
    ok = r.word(a) && r.integer(n1) && r.rest(b);
    if (ok) evalInFrame(a, n1, b);
  } else if (command == "FILELIST" && r.atEnd()) {
    sendFileList();
  } else if (command == "BREAKLIST") {
    ok = r.word(a);
    if (ok) sendBreakList(a.c_str());
  } else {
    ok = false;
  }
  if (!ok) {
    PeerLog::printf(mClient.addressText, PeerLog::Error, "Debugger: invalid command from %s.", mClient.addressText);
    sendf("DBGERR Invalid command(%s)!\r\n", line.c_str());
  }
}

// ---------------------------------------------------------------------------
// Breakpoints

TelnetDebugger::Breakpoint** TelnetDebugger::findBreakpoint(const char* fileName, S32 line) {
  // Returns the link that points to the breakpoint, not the breakpoint, so that a caller can
  // unlink it the same way at the head and in the middle. The link is good until the list changes.
  for (Breakpoint** walk = &mBreakpoints; *walk; walk = &(*walk)->next)
    if ((*walk)->fileName == fileName && (*walk)->line == line) return walk;
  return nullptr;
}

bool TelnetDebugger::fitBreakpoint(Breakpoint* bp, S32 requestedLine) {
  S32 used = requestedLine < 0 ? 0 : S32(bp->code->findFirstBreakLine(U32(requestedLine)));
  if (used == 0) {
    sendf("BRKCLR %s %d\r\n", bp->fileName, requestedLine);
    return false;
  }
  if (used != requestedLine) {
    Breakpoint** other = findBreakpoint(bp->fileName, used);
    if (other && *other != bp) {
      sendf("BRKCLR %s %d\r\n", bp->fileName, requestedLine);
      return false;
    }
    sendf("BRKMOV %s %d %d\r\n", bp->fileName, requestedLine, used);
  }
  bp->line = used;
  bp->code->setBreakpoint(U32(used));
  return true;
}

void TelnetDebugger::placeBreakpoint(const char* fileName, S32 line, bool clearOnHit, S32 passCount,
                                     const char* condition) {
  const char* name = internName(fileName);
  if (Breakpoint** existing = findBreakpoint(name, line)) {
    (*existing)->condition = condition;
    (*existing)->passCount = passCount;
    (*existing)->clearOnHit = clearOnHit;
    (*existing)->hits = 0;
    return;
  }
  auto* bp = new Breakpoint;
  bp->fileName = name;
  bp->line = line;
  bp->passCount = passCount;
  bp->clearOnHit = clearOnHit;
  bp->condition = condition;
  // The search does not stop at the first match, so the last block of that name in the list
  // counts. If none is loaded, the breakpoint is stored without code and noteCodeBlockAdded ties
  // it later.
  for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
    if (walk->name && strcasecmp(walk->name, name) == 0) bp->code = walk;
  if (bp->code && !fitBreakpoint(bp, line)) {
    delete bp;
    return;
  }
  bp->next = mBreakpoints;
  mBreakpoints = bp;
}

void TelnetDebugger::liftBreakpoint(const char* fileName, S32 line) {
  Breakpoint** walk = findBreakpoint(internName(fileName), line);
  if (!walk) return;
  Breakpoint* bp = *walk;
  *walk = bp->next;
  if (bp->code) bp->code->clearBreakpoint(U32(bp->line));
  delete bp;
}

void TelnetDebugger::liftAllBreakpoints() {
  while (mBreakpoints) {
    Breakpoint* bp = mBreakpoints;
    mBreakpoints = bp->next;
    if (bp->code) bp->code->clearBreakpoint(U32(bp->line));
    delete bp;
  }
}

void TelnetDebugger::liftBlockBreakpoints(CodeBlock* code) {
  // Deletes the breakpoints of the block without touching the marks in the block itself, unlike
  // noteCodeBlockRemoved, which keeps them for a later load. After a removal `walk` stays put, as
  // its link already points to the next entry.
  for (Breakpoint** walk = &mBreakpoints; *walk;) {
    Breakpoint* bp = *walk;
    if (bp->code == code) {
      *walk = bp->next;
      delete bp;
    } else {
      walk = &bp->next;
    }
  }
}

void TelnetDebugger::setAllBreaks() {
  for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile) walk->setAllBreaks();
}

void TelnetDebugger::clearAllBreaks() {
  for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile) walk->clearAllBreaks();
}

// Undoes setAllBreaks after a step: all marks go, then those of the listed breakpoints are set
// again.
void TelnetDebugger::restoreBreakpoints() {
  clearAllBreaks();
  for (Breakpoint* bp = mBreakpoints; bp; bp = bp->next)
    if (bp->code) bp->code->setBreakpoint(U32(bp->line));
}

void TelnetDebugger::noteCodeBlockAdded(CodeBlock* code) {
  if (mState == NotConnected || !code || !code->name) return;
  for (Breakpoint** walk = &mBreakpoints; *walk;) {
    Breakpoint* bp = *walk;
    if (strcasecmp(bp->fileName, code->name) == 0) {
      // A newly loaded file takes the breakpoint over from any older block of that name. The line
      // is fitted again, because the new code may have its statements elsewhere.
      bp->code = code;
      if (!fitBreakpoint(bp, bp->line)) {
        *walk = bp->next;
        delete bp;
        continue;
      }
    }
    walk = &bp->next;
  }
  // A step in progress must also be able to stop in code loaded after it began.
  if (mStopAtNext) code->setAllBreaks();
}

void TelnetDebugger::noteCodeBlockRemoved(CodeBlock* code) {
  // The breakpoint survives its code: without the pointer it is dormant until a file of that name
  // is added again.
  for (Breakpoint* bp = mBreakpoints; bp; bp = bp->next)
    if (bp->code == code) bp->code = nullptr;
}

// ---------------------------------------------------------------------------
// Stopping and stepping

void TelnetDebugger::onBreakpointHit(CodeBlock* code, U32 line) {
  // Conditions and EVAL expressions run script themselves with mHolding set; without this test a
  // breakpoint reached inside them would start a second hold.
  if (mHolding || !code) return;
  if (mStopAtNext) {
    restoreBreakpoints();
    // Cleared before the hold, not after: a STEPIN received in holdAtBreak sets the flag again,
    // and that request would be lost.
    mStopAtNext = false;
    holdAtBreak();
    return;
  }
  const char* name = code->name ? internName(code->name) : nullptr;
  Breakpoint** found = name ? findBreakpoint(name, S32(line)) : nullptr;
  if (!found) return;
  Breakpoint* bp = *found;
  mHolding = true;
  Con::evaluatef("$Debug::result = %s;", bp->condition.c_str());
  bool stop = false;
  if (Con::getBoolVariable("$Debug::result")) {
    // The condition may have lifted breakpoints: find this one again.
    found = findBreakpoint(name, S32(line));
    if (found && *found == bp) {
      bp->hits++;
      // Hits count only when the condition is true. With a pass count of 3, the first two go by,
      // the third stops and resets the count, and the sixth stops again; 0 or 1 stops every time.
      if (bp->hits >= bp->passCount) {
        bp->hits = 0;
        // This deletes bp, so it must not be used from here on.
        if (bp->clearOnHit) liftBreakpoint(name, S32(line));
        stop = true;
      }
    }
  }
  mHolding = false;
  if (stop) holdAtBreak();
}

void TelnetDebugger::sendBreak() {
  std::string out = "BREAK";
  char buffer[2048];
  // Walks from the innermost frame outwards, which gives the frame numbers that EVAL uses. The
  // test comes before the decrement, so the unsigned index ends properly at 0 and an empty stack
  // is skipped.
  for (U32 i = gEvalState.stack.size(); i-- > 0;) {
    const Dictionary* frame = gEvalState.stack[i];
    const ExprEvalState::FramePosition at = gEvalState.framePosition(i);
    const char* file = at.code && at.code->name && at.code->name[0] ? at.code->name : "<none>";
    U32 line = 0, inst = 0;
    if (at.code) at.code->findBreakLine(at.ip, line, inst);
    buffer[0] = 0;
    Namespace* ns = frame->scopeNamespace;
    size_t len = 0;
    auto add = [&](const char* text) {
      int n = snprintf(buffer + len, sizeof buffer - len, "%s", text);
      // snprintf returns the length it wanted, not what it wrote. Capping len at the last byte
      // keeps later calls inside the buffer; they then add nothing.
      if (n > 0) len = len + size_t(n) < sizeof buffer ? len + size_t(n) : sizeof buffer - 1;
    };
    if (ns && ns->mParent && ns->mParent->mPackage && ns->mParent->mPackage[0]) {
      add(ns->mParent->mPackage);
      add("::");
    }
    if (ns && ns->mName && ns->mName[0]) {
      add(ns->mName);
      add("::");
    }
    add(at.scopeName && at.scopeName[0] ? at.scopeName : "<none>");
    char part[2048 + 1024];
    snprintf(part, sizeof part, " %s %d %s", file, S32(line), buffer);
    out += part;
  }
  out += "\r\n";
  send(out.c_str());
}

// Runs inside the stopped script and keeps this thread here. The commands read in the loop end it
// by clearing mHolding, as CONTINUE and the steps do.
void TelnetDebugger::holdAtBreak() {
  sendBreak();
  mHolding = true;
  while (mHolding) {
    Platform::sleep(10);
    Net::lookForArrivals();
    if (!readInput()) {
      mHolding = false;
      liftAllBreakpoints();
      // By now the state is no longer Holding, so resumeRun takes its full path and clears the
      // step flags, which disconnect() leaves alone.
      resumeRun();
      return;
    }
  }
}

void TelnetDebugger::armNextStatement() {
  if (mState != Running || mHolding) return;
  setAllBreaks();
  mStopAtNext = true;
}

void TelnetDebugger::resumeRun() {
  // Holding is the wait after login, with no script stopped: changing the state is enough to end
  // the loop in configure(), and no RUNNING is sent.
  if (mState == Holding) {
    mState = Running;
    return;
  }
  restoreBreakpoints();
  mHolding = false;
  mStopAtNext = false;
  mResumeBreakDepth = -1;
  send("RUNNING\r\n");
}

// Works from Holding too, where it lets the program start and stops it at the first statement
// reached.
void TelnetDebugger::doStepIn() {
  setAllBreaks();
  mHolding = false;
  mStopAtNext = true;
  mResumeBreakDepth = -1;
  if (mState == Holding)
    mState = Running;
  else
    send("RUNNING\r\n");
}

void TelnetDebugger::doStepOver() {
  if (mState != Running) return;
  setAllBreaks();
  mStopAtNext = true;
  // Calls made from here go deeper than this depth, and the frame notes use that to run through
  // them. At depth 2, a call makes 3 and noteFramePushed takes the step marks away; when it
  // returns, 3 - 1 = 2 and noteFramePopped sets them again.
  mResumeBreakDepth = S32(gEvalState.stack.size());
  mHolding = false;
  send("RUNNING\r\n");
}

void TelnetDebugger::doStepOut() {
  if (mState != Running) return;
  restoreBreakpoints();
  mStopAtNext = false;
  mHolding = false;
  S32 count = S32(gEvalState.stack.size());
  // The caller's depth: from 3 frames the target is 2, and noteFramePopped arms the stop when the
  // current frame goes. With a single frame there is no caller to stop in, so -1 lets the script
  // run on. Ordinary breakpoints still stop it on the way.
  mResumeBreakDepth = count > 1 ? count - 1 : -1;
  send("RUNNING\r\n");
}

void TelnetDebugger::noteFramePushed() {
  if (mState == NotConnected || !mStopAtNext || mResumeBreakDepth < 0) return;
  if (S32(gEvalState.stack.size()) > mResumeBreakDepth) {
    restoreBreakpoints();
    mStopAtNext = false;
  }
}

void TelnetDebugger::noteFramePopped() {
  if (mState == NotConnected || mResumeBreakDepth < 0) return;
  // The frame being popped is still counted in the stack size, hence the - 1.
  if (S32(gEvalState.stack.size()) - 1 <= mResumeBreakDepth) {
    setAllBreaks();
    mStopAtNext = true;
  }
}

void TelnetDebugger::evalInFrame(const std::string& tag, S32 frame, const std::string& expression) {
  S32 count = S32(gEvalState.stack.size());
  if (count == 0) {
    PeerLog::printf(mClient.addressText, PeerLog::Error,
                    "Debugger: EVAL from %s needs a stack frame; the program is not stopped in a script.",
                    mClient.addressText);
    sendf("DBGERR No stack frame to evaluate in!\r\n");
    return;
  }
  // Numbers out of range are moved to the nearest frame: with 3 frames, 9 becomes 2, the
  // outermost, and a negative one becomes 0, the innermost.
  if (frame >= count) frame = count - 1;
  if (frame < 0) frame = 0;
  std::string script = "return " + expression + ";";
  // Frames count from the innermost, as BREAK lists them. The chosen frame
  // is pushed again under its own function name, so its locals are the
  // ones read and written; popping it puts every frame back as it was.
  gEvalState.pushFrameAgain(U32(count - 1 - frame));
  // Saved and put back, since the flag must be true while the expression runs, so that breakpoints
  // in functions it calls do not stop, but afterwards a held script must still be held.
  bool wasHolding = mHolding;
  mHolding = true;
  CodeBlock* block = new CodeBlock;
  std::string result = block->compileExec(StringTable->insert("TelDebuggerEval"), script.c_str(), false, 0, false);
  mHolding = wasHolding;
  while (S32(gEvalState.stack.size()) > count) gEvalState.popFrame();
  // An empty result is sent as a pair of quotes, so the reply still has a value after the tag.
  sendf("EVALOUT %s %s\r\n", tag.c_str(), result.empty() ? "\"\"" : result.c_str());
}

void TelnetDebugger::sendFileList() {
  std::string out = "FILELISTOUT ";
  bool first = true;
  for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile) {
    if (!walk->name) continue;
    if (!first) out += " ";
    out += walk->name;
    first = false;
  }
  out += "\r\n";
  send(out.c_str());
}

void TelnetDebugger::sendBreakList(const char* fileName) {
  CodeBlock* code = nullptr;
  for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
    if (walk->name && strcasecmp(walk->name, fileName) == 0) code = walk;
  if (!code) {
    send("DBGERR No such file!\r\n");
    return;
  }
  std::string out;
  char part[64];
  out = "BREAKLISTOUT ";
  out += fileName;
  // The list holds numbers in pairs, so the count sent is half its size: the entries 3, 1, 7, 2 go
  // out as " 2 3 1 7 2".
  snprintf(part, sizeof part, " %d", S32(code->breakListSize / 2));
  out += part;
  for (U32 i = 0; i + 1 < code->breakListSize; i += 2) {
    snprintf(part, sizeof part, " %d %d", code->breakList[i], code->breakList[i + 1]);
    out += part;
  }
  out += "\r\n";
  send(out.c_str());
}

void TelnetDebugger::consumer(S32, const char* line) {
  if (!TelDebugger || !line) return;
  // Console output goes to a logged-in client alone; connections still waiting for a password see
  // none of it.
  if (TelDebugger->mState != Holding && TelDebugger->mState != Running) return;
  std::string out = "COUT ";
  out += line;
  out += "\r\n";
  TelDebugger->send(out.c_str());
}

ConsoleFunction(dbgSetParameters, void, 2, 3, "(port, password, [holdUntilClient]) Opens the script debugger on the port.") {
  if (!TelDebugger) return;
  TelDebugger->configure(S32(atoi(argv[1])), argv[2], argc > 3 ? consoleTextToBool(argv[3]) : false);
}

ConsoleFunction(dbgIsConnected, bool, 0, 0, "() True while a debugger client is logged in and running.") {
  return TelDebugger && TelDebugger->isConnected();
}

ConsoleFunction(dbgDisconnect, void, 0, 0, "() Drops the debugger client.") {
  if (TelDebugger) TelDebugger->dropClient();
}
