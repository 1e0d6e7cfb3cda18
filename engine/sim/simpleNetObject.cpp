#include "sim/simpleNetObject.h"

#include <cstdio>

#include "console/console.h"
#include "console/peerLog.h"
#include "core/bitStream.h"

IMPLEMENT_CO_NETOBJECT_V1(SimpleNetObject);

SimpleNetObject::SimpleNetObject() {
  snprintf(mMessage, sizeof mMessage, "%s", "Hello World!");
  mNetFlags |= Ghostable | ScopeAlways;
}

U32 SimpleNetObject::packUpdate(NetConnection*, U32, BitStream* stream) {
  stream->writeString(mMessage);
  return 0;
}

void SimpleNetObject::unpackUpdate(NetConnection*, BitStream* stream) {
  stream->readString(mMessage);
  if (stream->hasError()) return;
  Con::printf("Got message: %s", PeerLog::escape(mMessage).c_str());
}

void SimpleNetObject::setMessage(const char* message) {
  setMaskBits(1);
  snprintf(mMessage, sizeof mMessage, "%s", message ? message : "");
}
