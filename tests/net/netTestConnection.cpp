/*
 * Forwards connection hooks to script and adds numbered payloads behind the parent's packet data.
 * A payload moves from the queue into the note of the packet that carries it, and that packet's
 * fate moves it to the delivered list or back to the queue. The receiving end appends what it
 * reads to its arrivals.
 */
#include "net/netTestConnection.h"

#include <cstdlib>
#include <memory>

#include "console/console.h"
#include "core/bitStream.h"
#include "net/netTestEvent.h"
#include "sim/connectionStringTable.h"

IMPLEMENT_CO_NETCLASS(NetTestConnection, NetClassGroupGameMask, NetClassTypeNone, NetEventDirAny);

void NetTestConnection::onTimedOut() { Con::executef(this, 1, "onTimedOut"); }
void NetTestConnection::onConnectTimedOut() { Con::executef(this, 1, "onConnectTimedOut"); }
void NetTestConnection::onDisconnect(const char* reason) { Con::executef(this, 2, "onDisconnect", reason); }
void NetTestConnection::onConnectionRejected(const char* reason) {
  Con::executef(this, 2, "onConnectionRejected", reason);
}
void NetTestConnection::onConnectionEstablished(bool isInitiator) {
  Con::executef(this, 2, "onConnectionEstablished", isInitiator ? "1" : "0");
}
void NetTestConnection::handleStartupError(const char* errorString) {
  Con::executef(this, 2, "handleStartupError", errorString);
}
void NetTestConnection::connectionError(const char* errorString) {
  Con::executef(this, 2, "connectionError", errorString);
}

void NetTestConnection::demoPlaybackComplete() { Con::executef(this, 1, "demoPlaybackComplete"); }

void NetTestConnection::queuePayloads(U32 first, U32 count) {
  for (U32 i = 0; i < count; ++i) queued.push_back(first + i);
}

bool NetTestConnection::postTestEvent(S32 guaranteeType, U32 number) {
  return postNetEvent(new NetTestEvent(guaranteeType, number));
}

void NetTestConnection::sendString(const char* text) {
  validateSendString(text);
  std::string arg = text;
  if (text[0] == '\x01' && getStringTable()) {
    arg.assign(1, '\x01');
    // Skips the marker byte and parses the digits: for "\x01" followed by 57, handle 57 is looked
    // up and the returned number replaces 57.
    arg += std::to_string(getStringTable()->lookupString(NetStringHandle(U32(atoi(text + 1)))));
  }
  postNetEvent(new NetTestStringEvent(arg.c_str()));
}

// Events first, then the numbered payloads.
void NetTestConnection::writePacket(BitStream* stream, PacketNotify* note) {
  Parent::writePacket(stream, note);
  // Valid because allocNotify creates every note as a Note.
  auto* n = static_cast<Note*>(note);
  // With 20 queued and a limit of 8, successive packets take 8, 8 and 4. The count travels in 8
  // bits, so the limit must stay at or below 255.
  U32 count = U32(queued.size()) < payloadsPerPacket ? U32(queued.size()) : payloadsPerPacket;
  stream->writeInt(S32(count), 8);
  for (U32 i = 0; i < count; ++i) {
    stream->write(queued.front());
    n->payloads.push_back(queued.front());
    queued.pop_front();
  }
}

void NetTestConnection::readPacket(BitStream* stream) {
  // The copied token outlives the connection, so it can still be tested if the parent call deletes
  // this object; members may be touched only after that check.
  std::shared_ptr<bool> alive = getAliveToken();
  Parent::readPacket(stream);
  if (!*alive || getLastError()[0]) return;
  U32 count = U32(stream->readInt(8));
  for (U32 i = 0; i < count; ++i) {
    U32 value = 0;
    // Values read before a failure stay in arrivals.
    if (!stream->read(&value)) {
      setLastError("Invalid packet.");
      return;
    }
    arrivals.push_back(value);
  }
}

void NetTestConnection::packetReceived(PacketNotify* note) {
  std::shared_ptr<bool> alive = getAliveToken();
  Parent::packetReceived(note);
  if (!*alive) return;
  notifies.push_back(1);
  auto* n = static_cast<Note*>(note);
  delivered.insert(delivered.end(), n->payloads.begin(), n->payloads.end());
  // Comes last because the script may delete the connection.
  if (notifyCallbacks) Con::executef(this, 2, "onNotify", "1");
}

void NetTestConnection::packetDropped(PacketNotify* note) {
  std::shared_ptr<bool> alive = getAliveToken();
  Parent::packetDropped(note);
  if (!*alive) return;
  notifies.push_back(0);
  // Lost payloads go out again first, in their order.
  auto* n = static_cast<Note*>(note);
  // Losing 0 to 7 with 8 and 9 queued gives 0 to 9. A second lost packet goes ahead of the first,
  // so arrivals need not be in number order.
  queued.insert(queued.begin(), n->payloads.begin(), n->payloads.end());
  if (notifyCallbacks) Con::executef(this, 2, "onNotify", "0");
}
