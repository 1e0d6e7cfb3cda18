/*
 * Carries numbers and texts across a connection so tests can compare what was sent with what
 * arrived. A numbered event packs its guarantee type and number, unpack reads both back in the
 * same order, and process or notifyDelivered then records the arrival or the fate. The records and
 * script callbacks need a NetTestConnection; on another kind of connection just the console lines
 * remain.
 */
#include "net/netTestEvent.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "core/bitStream.h"
#include "net/netTestConnection.h"
#include "sim/connectionStringTable.h"

IMPLEMENT_CO_NETEVENT_V1(NetTestEvent);
IMPLEMENT_CO_SERVEREVENT_V1(NetTestServerEvent);
IMPLEMENT_CO_NETEVENT_V1(NetTestStringEvent);

U32 NetTestEvent::sCreated = 0;
U32 NetTestEvent::sDestroyed = 0;
bool NetTestEvent::sPrint = true;

NetTestEvent::NetTestEvent() { ++sCreated; }
NetTestEvent::NetTestEvent(S32 guaranteeType, U32 number) : mNumber(number) {
  ++sCreated;
  mGuaranteeType = guaranteeType;
}
NetTestEvent::~NetTestEvent() { ++sDestroyed; }

void NetTestEvent::pack(NetConnection*, BitStream* stream) {
  // Two bits hold types 0 to 3, and unpack must read the same width. It overwrites the receiver's
  // own type, so the receiver reports the type the sender used.
  stream->writeInt(mGuaranteeType, 2);
  stream->write(mNumber);
}
void NetTestEvent::write(NetConnection* connection, BitStream* stream) { pack(connection, stream); }
void NetTestEvent::unpack(NetConnection*, BitStream* stream) {
  mGuaranteeType = stream->readInt(2);
  stream->read(&mNumber);
}

void NetTestEvent::process(NetConnection* connection) {
  if (sPrint) Con::printf("EVENT %d %u", mGuaranteeType, mNumber);
  auto* c = dynamic_cast<NetTestConnection*>(connection);
  if (!c) return;
  c->eventArrivals.push_back({mGuaranteeType, mNumber});
  if (c->eventCallbacks) Con::executef(c, 2, "onTestEvent", std::to_string(mNumber).c_str());
}

void NetTestEvent::notifyDelivered(NetConnection* connection, bool madeIt) {
  if (sPrint) Con::printf("DELIVERED %d %u %d", mGuaranteeType, mNumber, madeIt ? 1 : 0);
  auto* c = dynamic_cast<NetTestConnection*>(connection);
  if (!c) return;
  c->eventNotices.push_back({mNumber, madeIt});
  if (c->eventCallbacks) Con::executef(c, 3, "onTestNotice", std::to_string(mNumber).c_str(), madeIt ? "1" : "0");
}

void NetTestStringEvent::pack(NetConnection* connection, BitStream* stream) {
  connection->packString(stream, mText.c_str());
}
void NetTestStringEvent::write(NetConnection* connection, BitStream* stream) { pack(connection, stream); }
void NetTestStringEvent::unpack(NetConnection* connection, BitStream* stream) {
  char buffer[1024];
  connection->unpackString(stream, buffer);
  mText = buffer;
}

void NetTestStringEvent::process(NetConnection* connection) {
  std::string text = mText;
  ConnectionStringTable* table = connection->getStringTable();
  if (!text.empty() && text[0] == '\x01' && table) {
    const char* s = table->lookupRemoteString(U32(atoi(text.c_str() + 1))).getString();
    text = std::string("tag ") + (s ? s : "<none>");
  }
  if (auto* c = dynamic_cast<NetTestConnection*>(connection)) c->stringArrivals.push_back(text);
  Con::printf("STRING %s", text.c_str());
}
