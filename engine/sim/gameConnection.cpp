/*
 * Runs a game connection from the join handshake to its removal, on either end of the link. The
 * client writes a connect request; the server reads it in the same order, checks game name,
 * protocol, password and argument count, and then lets a script refuse it. Once established, each
 * packet opens with a game part picked by isConnectionToServer(), and the parent's part follows.
 * Script callbacks may delete the connection, so methods that go on working after one often hold a
 * SimObjectPtr to themselves and test it first.
 */
#include "sim/gameConnection.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/peerLog.h"
#include "console/scriptPath.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/penaltyTable.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include "sim/netInterface.h"

IMPLEMENT_CONOBJECT(GameConnection);

S32 GameConnection::LagThresholdMs = 0;

namespace {
// Failed join passwords per address (the port is not part of it): an entry
// lives for its window.
PenaltyTable& passwordFailures() {
  // One table serves all connections of the process, so a peer that reconnects with a new
  // connection object meets its old count.
  static PenaltyTable table(GameConnection::PasswordTableSize);
  return table;
}
// Whether the console was told that the table is full, since it last had room.
bool gPasswordTableFullTold = false;

U32 ipv4Key(const NetAddress& address) {
  return (U32(address.netNum[0]) << 24) | (U32(address.netNum[1]) << 16) | (U32(address.netNum[2]) << 8) |
         U32(address.netNum[3]);
}

// Compares the whole of both buffers, whatever the first difference.
bool sameSecret(const char* a, const char* b) {
  size_t la = strlen(a), lb = strlen(b);
  // At least 256 rounds, so for shorter texts the number of rounds does not depend on either
  // length. Positions past the end of a text compare as 0.
  size_t n = std::max<size_t>(std::max(la, lb), 256);
  U32 diff = U32(la != lb);
  for (size_t i = 0; i < n; ++i) {
    U8 ca = i < la ? U8(a[i]) : 0;
    U8 cb = i < lb ? U8(b[i]) : 0;
    diff |= U32(ca ^ cb);
  }
  return diff == 0;
}
}  // namespace

GameConnection::GameConnection() {}

GameConnection::~GameConnection() {
  // Only the registered server connection clears the global pointer; deleting any other connection
  // leaves it alone.
  if (NetConnection::getConnectionToServer() == this) NetConnection::setConnectionToServer(nullptr);
}

void GameConnection::consoleInit() {
  Con::addVariable("Pref::Net::LagThreshold", TypeS32, &LagThresholdMs);
  MoveManager::init();
}

GameConnection* GameConnection::getServerConnection() {
  // Null both when there is no server connection and when it is of another class.
  return dynamic_cast<GameConnection*>(NetConnection::getConnectionToServer());
}

void GameConnection::resetPasswordThrottle() {
  passwordFailures().clear();
  // The emptied table has room again, so the next time it fills up deserves a new warning.
  gPasswordTableFullTold = false;
}

//-----------------------------------------------------------------------------
// Set-up

void GameConnection::setConnectArgs(U32 argc, const char** argv) {
  // Slots past the new count may keep older strings; readers stop at mConnectArgc and do not see
  // them.
  mConnectArgc = std::min(argc, MaxConnectArgs);
  for (U32 i = 0; i < mConnectArgc; ++i) mConnectArgv[i] = argv[i];
}

void GameConnection::setDisconnectReason(const char* reason) {
  snprintf(mDisconnectReason, sizeof mDisconnectReason, "%s", reason ? reason : "");
}

void GameConnection::setAuthInfo(const U8 info[AuthInfoSize]) {
  // The array parameter is only a pointer: the caller must supply 33 readable bytes. They are
  // copied, so its buffer need not outlive the call.
  mAuthInfo.reset(new U8[AuthInfoSize]);
  memcpy(mAuthInfo.get(), info, AuthInfoSize);
}

const char* GameConnection::executeWithConnectArgs(const char* callback, const char* first) {
  // Room for the callback name, the slot after it, one optional fixed argument and 16 connect
  // arguments: 19 entries, which a full call with an address uses up exactly.
  const char* argv[2 + 1 + MaxConnectArgs];
  S32 argc = 0;
  argv[argc++] = callback;
  argv[argc++] = "";
  if (first) argv[argc++] = first;
  for (U32 i = 0; i < mConnectArgc; ++i) argv[argc++] = mConnectArgv[i].c_str();
  return Con::execute(this, argc, argv);
}

//-----------------------------------------------------------------------------
// Connect request and accept

void GameConnection::writeConnectRequest(BitStream* stream) {
  // The order of these writes is the wire format that readConnectRequest expects. The password is
  // written even when empty, because the server reads that field in any case.
  Parent::writeConnectRequest(stream);
  stream->writeString(GameString);
  stream->write(CurrentProtocolVersion);
  stream->write(MinRequiredProtocolVersion);
  stream->writeString(mJoinPassword.c_str());
  stream->write(mConnectArgc);
  for (U32 i = 0; i < mConnectArgc; ++i) stream->writeString(mConnectArgv[i].c_str());
}

// Looks at the address's failures before comparing. After five counted failures the sixth try is
// refused even with the right password, and with the same error text as a wrong one. The window
// length is passed only when an entry is made, so later failures raise the count without asking
// for a new window. A correct password does not reset the count.
bool GameConnection::checkJoinPassword(const char* given, const char** errorString) {
  const char* password = Con::getVariable("Pref::Server::Password");
  // Without a server password everyone passes, and the failure table is not touched.
  if (!password[0]) return true;
  const NetAddress& address = getNetAddress();
  const U32 key = ipv4Key(address);
  const U32 now = Platform::getVirtualMilliseconds();
  PenaltyTable& table = passwordFailures();
  PenaltyTable::Entry* entry = table.find(key, now);
  if (entry && entry->count >= PasswordFailureLimit) {
    *errorString = "CHR_PASSWORD";
    return false;
  }
  if (sameSecret(given, password)) return true;
  *errorString = "CHR_PASSWORD";
  // Counted when there is room; in a full table no live entry makes way.
  if (!entry) {
    entry = table.findOrAdd(key, now, PasswordWindowMs);
    if (entry) {
      // An entry was added, so there was room again: the warning is rearmed. While the table stays
      // full it is printed once, not per failure.
      gPasswordTableFullTold = false;
    } else if (!gPasswordTableFullTold) {
      gPasswordTableFullTold = true;
      Con::warnf("GameConnection: the table of addresses with wrong join passwords is full (%u); until entries "
                 "run out, failures from other addresses are not counted.",
                 table.capacity());
    }
  }
  if (entry) ++entry->count;
  return false;
}

bool GameConnection::readConnectRequest(BitStream* stream, const char** errorString) {
  if (!Parent::readConnectRequest(stream, errorString)) return false;
  char text[256];
  stream->readString(text);
  if (stream->hasError() || strcmp(text, GameString) != 0) {
    *errorString = "CHR_GAME";
    return false;
  }
  U32 current = 0, minimum = 0;
  stream->read(&current);
  stream->read(&minimum);
  // The client must speak at least this version and must not demand a newer one. With 15 here, a
  // client at 14 fails the first test, one at 17 with minimum 16 fails the second, and one at 17
  // with minimum 15 passes both.
  if (current < CurrentProtocolVersion) {
    *errorString = "CHR_PROTOCOL_LESS";
    return false;
  }
  if (minimum > CurrentProtocolVersion) {
    *errorString = "CHR_PROTOCOL_GREATER";
    return false;
  }
  setProtocolVersion(CurrentProtocolVersion);
  char password[256];
  stream->readString(password);
  bool passwordOk = checkJoinPassword(password, errorString);
  memset(password, 0, sizeof password);
  if (!passwordOk) return false;

  U32 argc = 0;
  stream->read(&argc);
  // The count comes from the peer and mConnectArgv has 16 fixed slots, so it must be checked
  // before the loop stores anything.
  if (stream->hasError() || argc > MaxConnectArgs) {
    *errorString = "CR_INVALID_ARGS";
    return false;
  }
  for (U32 i = 0; i < argc; ++i) {
    stream->readString(text);
    mConnectArgv[i] = text;
  }
  if (stream->hasError()) {
    *errorString = "CR_INVALID_ARGS";
    return false;
  }
  // Set only after all strings were read, so a broken request does not change the count.
  mConnectArgc = argc;

  char address[256];
  Net::addressToString(&getNetAddress(), address);
  // The script decides; its result is only borrowed, so keep a copy.
  static char reason[256];
  SimObjectPtr<GameConnection> self = this;
  // The script gets the address first, then the client's arguments. An empty result accepts the
  // client; any other text is the reason for refusing it.
  const char* result = executeWithConnectArgs("onConnectRequest", address);
  if (!self) {
    *errorString = "CR_INVALID_ARGS";
    return false;
  }
  if (result && result[0]) {
    // The caller reads the text after this function has returned, hence the static buffer. The
    // next refusal by a script overwrites it.
    snprintf(reason, sizeof reason, "%s", result);
    *errorString = reason;
    return false;
  }
  return true;
}

void GameConnection::writeConnectAccept(BitStream* stream) {
  Parent::writeConnectAccept(stream);
  stream->write(CurrentProtocolVersion);
}

bool GameConnection::readConnectAccept(BitStream* stream, const char** errorString) {
  if (!Parent::readConnectAccept(stream, errorString)) return false;
  U32 protocol = 0;
  // Stricter than the server's check: only exactly this version is accepted.
  if (!stream->read(&protocol) || protocol != CurrentProtocolVersion) {
    *errorString = "CHR_PROTOCOL";
    return false;
  }
  // The version word of this connection's recordings.
  setProtocolVersion(protocol);
  return true;
}

//-----------------------------------------------------------------------------
// State changes and their callbacks

void GameConnection::onConnectionEstablished(bool isInitiator) {
  // The initiator is the client, so ghosts flow towards it; the other end sets the two ghost
  // directions the opposite way. In both branches the script callback comes last, when the flags
  // are set, and nothing touches the connection after it.
  if (isInitiator) {
    setGhostFrom(false);
    setGhostTo(true);
    setSendingEvents(true);
    setTranslatesStrings(true);
    setIsConnectionToServer();
    NetConnection::setConnectionToServer(this);
    Con::printf("Connection established %d", getId());
    Con::executef(this, 1, "onConnectionAccepted");
  } else {
    setGhostFrom(true);
    setGhostTo(false);
    setSendingEvents(true);
    setTranslatesStrings(true);
    // Joins the client group before onConnect, so that the script already finds the new client
    // there.
    if (SimGroup* clients = Sim::getClientGroup()) clients->addObject(this);
    executeWithConnectArgs("onConnect", nullptr);
  }
}

void GameConnection::onConnectTimedOut() { Con::executef(this, 1, "onConnectRequestTimedOut"); }

void GameConnection::onConnectionRejected(const char* reason) {
  Con::executef(this, 2, "onConnectRequestRejected", reason);
}

void GameConnection::handleStartupError(const char* errorString) {
  // Uses the same callback as a refusal by the server, so scripts handle both in one place.
  Con::executef(this, 2, "onConnectRequestRejected", errorString);
}

void GameConnection::onTimedOut() {
  if (isConnectionToServer()) {
    PeerLog::printf(getPeerText().c_str(), PeerLog::Info, "Connection to server timed out");
    Con::executef(this, 1, "onConnectionTimedOut");
  } else {
    PeerLog::printf(getPeerText().c_str(), PeerLog::Info, "Client %d timed out.", getId());
    // No callback on the server here: the reason waits in mDisconnectReason until onRemove hands
    // it to onDrop.
    setDisconnectReason("TimedOut");
  }
}

void GameConnection::onDisconnect(const char* reason) {
  if (isConnectionToServer()) {
    PeerLog::printf(getPeerText().c_str(), PeerLog::Info, "Connection with server lost.");
    Con::executef(this, 2, "onConnectionDropped", reason);
  } else {
    PeerLog::printf(getPeerText().c_str(), PeerLog::Info, "Client %d disconnected.", getId());
    setDisconnectReason(reason);
  }
}

void GameConnection::connectionError(const char* errorString) {
  // The text may live in the shared error buffer, which a callback can
  // overwrite.
  char text[256];
  snprintf(text, sizeof text, "%s", errorString ? errorString : "");
  SimObjectPtr<GameConnection> self = this;
  // Most texts end their sentence already ("Invalid packet.").
  const size_t length = strlen(text);
  const char* period = length && text[length - 1] == '.' ? "" : ".";
  // When this side cannot send its own events, the peer and onDrop hear
  // why; a bad packet from the peer is a "Packet Error." to it. The reason
  // is set before any callback, which may delete the connection and so
  // send the disconnect.
  const bool ownFailure = getSendFailure() != nullptr;
  if (isConnectionToServer()) {
    if (ownFailure) setDisconnectReason(text);
    PeerLog::printf(getPeerText().c_str(), PeerLog::Info, "Connection error: %s%s", text, period);
    Con::executef(this, 2, "onConnectionError", text);
  } else {
    PeerLog::printf(getPeerText().c_str(), PeerLog::Info, "Client %d packet error: %s%s", getId(), text, period);
    setDisconnectReason(ownFailure ? text : "Packet Error.");
  }
  // onConnectionError may have deleted the connection already.
  if (self) self->deleteObject();
}

bool GameConnection::onAdd() { return Parent::onAdd(); }

void GameConnection::onRemove() {
  // The packet is sent before onDrop runs, so the peer gets the reason as it stood before the
  // script could change it. onDrop in turn runs while mControlObject is still set, so the script
  // can still ask for the client's object.
  if (isNetworkConnection()) GNet->sendDisconnectPacket(this, mDisconnectReason);
  if (!isConnectionToServer()) Con::executef(this, 2, "onDrop", mDisconnectReason);
  if (GameBase* control = mControlObject) control->setControl(nullptr);
  mControlObject = nullptr;
  Parent::onRemove();
}

//-----------------------------------------------------------------------------
// Control object

void GameConnection::setControlObject(GameBase* obj) {
  if (mControlObject.getObject() == obj) return;
  SimObjectPtr<GameConnection> self = this;
  SimObjectPtr<GameBase> object = obj;
  if (GameBase* old = mControlObject) old->setControl(nullptr);
  if (!self) return;
  if (obj) {
    if (!object) return;
    GameConnection* other = object->getControllingClient();
    // The nested call passes null and so skips this block; it cannot recurse further.
    if (other && other != this) other->setControlObject(nullptr);
    if (!self || !object) return;
    object->setControl(this);
    if (!self || !object) return;
  }
  mControlObject = object.getObject();
  setScopeObject(object.getObject());
}

//-----------------------------------------------------------------------------
// Packets

void GameConnection::packetReceived(PacketNotify* note) {
  // updateLagIcon measures the silence from this time.
  mLastPacketTime = Sim::getCurrentTime();
  Parent::packetReceived(note);
}

// Reads the game part, then the parent's part. The second is skipped after any error in the first,
// since the stream position can no longer be relied on. The string buffer lives on this stack
// frame, so the stream must let go of it on every path; the compression point is cleared so that
// it holds for this packet only.
void GameConnection::readPacket(BitStream* stream) {
  char stringBuffer[256] = {};
  stream->setStringBuffer(stringBuffer);
  stream->clearCompressionPoint();
  SimObjectPtr<GameConnection> self = this;
  if (isConnectionToServer()) readClientPacketPart(stream);
  else readServerPacketPart(stream);
  if (self && !stream->hasError() && !getLastError()[0]) Parent::readPacket(stream);
  else if (self && stream->hasError() && !getLastError()[0]) setLastError("Invalid packet.");
  stream->setStringBuffer(nullptr);
  stream->clearCompressionPoint();
}

// Sets up the string buffer and compression point just as readPacket does; both ends must go
// through the same states, or the peer would decode the packet differently.
void GameConnection::writePacket(BitStream* stream, PacketNotify* note) {
  char stringBuffer[256] = {};
  stream->setStringBuffer(stringBuffer);
  stream->clearCompressionPoint();
  SimObjectPtr<GameConnection> self = this;
  if (isConnectionToServer()) writeClientPacketPart(stream);
  else writeServerPacketPart(stream);
  if (self) Parent::writePacket(stream, note);
  stream->setStringBuffer(nullptr);
  stream->clearCompressionPoint();
}

//-----------------------------------------------------------------------------
// Demos

bool GameConnection::playDemo(const char* fileName) {
  char path[1024];
  if (!fileName || !Con::expandScriptPath(path, sizeof path, fileName)) path[0] = 0;
  // Any callback from here on may delete this connection.
  SimObjectPtr<GameConnection> self = this;
  // Playback needs the client role, because readPacket picks the server-to-client format by it. It
  // is therefore set before the first block is played.
  onConnectionEstablished(true);
  if (!self) return false;
  setEstablished();
  if (startConnectionPlayback(path)) return true;
  if (!self) return false;
  Con::printf("Unable to open demo file %s.", path[0] ? path : (fileName ? fileName : ""));
  deleteObject();
  return false;
}

//-----------------------------------------------------------------------------
// Lag icon and class listing

void GameConnection::updateLagIcon() {
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF6 to 5 gives 15 ms.
  U32 silent = Sim::getCurrentTime() - mLastPacketTime;
  // Compared in 64 bits because the threshold is signed: with -1, even a silence of 0 counts as
  // lagging instead of -1 turning into a huge unsigned limit.
  bool lagging = S64(silent) > S64(LagThresholdMs);
  if (lagging && !mLagIconShown) {
    // The flag changes before the callback, so no member is written after the script has run.
    mLagIconShown = true;
    Con::executef(this, 2, "setLagIcon", "true");
  } else if (!lagging && mLagIconShown) {
    mLagIconShown = false;
    Con::executef(this, 2, "setLagIcon", "false");
  }
}

void GameConnection::listClassIDs() {
  Con::printf("--------------- Class ID Listing ----------------");
  Con::printf(" id    |   name");
  for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass()) {
    // The trial object only shows whether the class can be created at all; it is deleted at once.
    ConsoleObject* trial = rep->create();
    if (!trial) continue;
    delete trial;
    S32 id = rep->getClassId(getNetClassGroup());
    // A negative id means the class has none in this connection's group. Others print with seven
    // digits, 42 as 0000042.
    if (id < 0) continue;
    Con::printf("%7.7d| %s", id, rep->getClassName());
  }
}
