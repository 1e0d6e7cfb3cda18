/*
 * Moves one text across a connection: pack and write put out the same bytes, unpack stores them,
 * process logs them.
 */
#include "sim/simpleMessageEvent.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "console/peerLog.h"

IMPLEMENT_CO_NETEVENT_V1(SimpleMessageEvent);

void SimpleMessageEvent::pack(NetConnection*, BitStream* stream) { stream->writeString(getMessage(), 255); }

void SimpleMessageEvent::write(NetConnection* connection, BitStream* stream) { pack(connection, stream); }

void SimpleMessageEvent::unpack(NetConnection*, BitStream* stream) {
  // Holds the 255 characters pack allows plus the terminating zero.
  char buffer[256];
  stream->readString(buffer);
  mMessage = buffer;
  // Set even for an empty text, so getMessage() then returns "" and not null.
  mHasMessage = true;
}

void SimpleMessageEvent::process(NetConnection* connection) {
  PeerLog::printf(connection->getPeerText().c_str(), PeerLog::Info, "RMSG %d  %s", mSourceId,
                  mMessage.c_str());
}
