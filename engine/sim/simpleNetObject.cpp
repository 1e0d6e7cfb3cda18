#include "sim/simpleNetObject.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/peerLog.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETOBJECT_V1(SimpleNetObject);

SimpleNetObject::SimpleNetObject() {
  snprintf(mMessage, sizeof mMessage, "%s", "Hello World!");
  mNetFlags |= Ghostable | ScopeAlways;
}

U32 SimpleNetObject::packUpdate(NetConnection*, U32, BitStream* stream) {
  stream->writeString(mMessage);
  return 0;
}

void SimpleNetObject::unpackUpdate(NetConnection* connection, BitStream* stream) {
  stream->readString(mMessage);
  if (stream->hasError()) return;
  // A server may send updates as fast as its packets go: its lines take its
  // share of the log.
  const std::string peer = connection ? connection->getPeerText() : std::string("server");
  PeerLog::printf(peer.c_str(), PeerLog::Info, "Got message: %s", mMessage);
}

void SimpleNetObject::setMessage(const char* message) {
  setMaskBits(1);
  snprintf(mMessage, sizeof mMessage, "%s", message ? message : "");
}
