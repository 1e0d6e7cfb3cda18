/*
 * Makes replication visible to the connection tests through console lines. Moves raise a count
 * that writePacketData sends and readPacketData overwrites on the client; setTag sets a mask bit,
 * upon which packUpdate sends the tag to ghosts.
 */
#include "game/gameMoveProbe.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "sim/move.h"

IMPLEMENT_CO_NETOBJECT_V1(GameMoveProbe);

void GameMoveProbe::processTick(const Move* move) {
  Parent::processTick(move);
  if (!move) return;
  ++mCount;
  Con::printf("MOVE %s %u", isGhost() ? "C" : "S", move->id);
}

void GameMoveProbe::writePacketData(GameConnection*, BitStream* stream) { stream->write(mCount); }

void GameMoveProbe::readPacketData(GameConnection*, BitStream* stream) {
  stream->read(&mCount);
  Con::printf("DATA %u", mCount);
}

U32 GameMoveProbe::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
  Parent::packUpdate(connection, mask, stream);
  // The flag is written even when no tag follows, because unpackUpdate reads it every time.
  if (stream->writeFlag(mask & TagMask)) stream->write(mTag);
  return 0;
}

void GameMoveProbe::unpackUpdate(NetConnection* connection, BitStream* stream) {
  Parent::unpackUpdate(connection, stream);
  if (!stream->readFlag()) return;
  stream->read(&mTag);
  Con::printf("UPDATE %u", mTag);
}

void GameMoveProbe::setTag(U32 tag) {
  mTag = tag;
  setMaskBits(TagMask);
}
