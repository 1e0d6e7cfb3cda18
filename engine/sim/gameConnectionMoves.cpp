// The move queues of both sides and the game part at the front of every
// packet: moves up, acknowledgements and control-object state down.
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "sim/gameConnection.h"
#include "sim/processList.h"

bool GameConnection::getNextMove(Move& move) {
  if (mMoveList.size() > MaxMoveQueueSize) return false;
  MoveManager::sample(&move);
  return true;
}

void GameConnection::writeMoveBlock(const Move& move, U8 out[MoveBlockSize]) {
  auto put = [&out](U32 at, U32 word) {
    for (U32 i = 0; i < 4; ++i) out[at + i] = U8(word >> (8 * i));
  };
  auto bits = [](F32 value) {
    U32 word;
    memcpy(&word, &value, sizeof word);
    return word;
  };
  const U32 words[MoveBlockSize / 4] = {
      U32(move.px), U32(move.py), U32(move.pz), move.pyaw, move.ppitch, move.proll,
      bits(move.x), bits(move.y), bits(move.z), bits(move.yaw), bits(move.pitch), bits(move.roll),
      move.buttons, move.id, move.sendCount};
  for (U32 i = 0; i < MoveBlockSize / 4; ++i) put(4 * i, words[i]);
}

void GameConnection::collectMove(U32) {
  // A recording's moves only count its ticks: playback makes none.
  if (isPlayingBack()) return;
  Move move;
  if (!getNextMove(move)) return;
  move.id = mFirstMoveIndex + U32(mMoveList.size());
  move.sendCount = 0;
  mMoveList.push_back(move);
  if (isRecording()) {
    U8 block[MoveBlockSize];
    writeMoveBlock(move, block);
    writeRecordBlock(BlockTypeMove, MoveBlockSize, block);
  }
}

void GameConnection::getMoveList(Move** moves, U32* count) {
  if (isConnectionToServer()) {
    U32 start = mLastClientMove - mFirstMoveIndex;
    *moves = mMoveList.data() + start;
    *count = U32(mMoveList.size()) - start;
  } else {
    U32 n = std::min(U32(mMoveList.size()), mMoveCredit);
    mMoveCredit -= n;
    // Moves beyond the credit are dropped.
    mMoveList.resize(n);
    *moves = mMoveList.data();
    *count = n;
  }
}

void GameConnection::clearMoves(U32 count) {
  if (isConnectionToServer()) {
    mLastClientMove += count;
  } else {
    count = std::min(count, U32(mMoveList.size()));
    mMoveList.erase(mMoveList.begin(), mMoveList.begin() + count);
  }
}

bool GameConnection::areMovesPending() {
  if (isConnectionToServer()) return U32(mMoveList.size()) + mFirstMoveIndex != mLastClientMove;
  return !mMoveList.empty();
}

bool GameConnection::isBacklogged() {
  if (!isConnectionToServer()) return false;
  return mLastClientMove - mFirstMoveIndex == U32(mMoveList.size()) && mMoveList.size() >= MaxBacklog;
}

void GameConnection::addMoveCredit(U32 ticks) {
  mMoveCredit = U32(std::min<U64>(U64(mMoveCredit) + ticks, MaxMoveCredit));
  if (!mControlObject) mMoveList.clear();
}

void GameConnection::writeClientPacketPart(BitStream* stream) {
  U32 checksum = 0;
  if (GameBase* control = mControlObject) {
    SimObjectPtr<GameBase> object = control;
    object->interpolateTick(0);
    if (object) checksum = object->getPacketDataChecksum(this);
    if (object) object->interpolateTick(F32(gClientProcessList->getLastDelta()) / F32(ProcessList::TickMs));
  }
  // A recording asks for the whole control-object state now and then, so
  // that playback can pick it up from the file.
  if (isRecording()) {
    U32 now = Platform::getVirtualMilliseconds();
    if (now - mLastControlRequestTime > ControlRequestTime) {
      mLastControlRequestTime = now;
      checksum = 0;
    }
  }
  stream->write(checksum);

  // Skip the moves already sent often enough; with all skipped, the last
  // one goes again.
  U32 start = 0;
  U32 size = U32(mMoveList.size());
  while (start < size && mMoveList[start].sendCount >= MaxMoveSends) ++start;
  if (start == size && size != 0) start = size - 1;
  stream->write(U32(mLastMoveAck + start));
  U32 count = std::min(size - start, MaxMovesPerPacket);
  stream->writeInt(S32(count), MoveCountBits);
  for (U32 i = start; i < start + count; ++i) {
    ++mMoveList[i].sendCount;
    mMoveList[i].pack(stream);
  }
}

void GameConnection::readServerPacketPart(BitStream* stream) {
  stream->read(&mLastControlObjectChecksum);
  U32 start = 0;
  stream->read(&start);
  U32 count = U32(stream->readInt(MoveCountBits));
  if (stream->hasError()) return;
  // Ids wrap: the signed skip comes from the unsigned difference.
  S32 skip = S32(mLastMoveAck - start);
  if (skip < 0) {
    // The moves in between were given up by the client.
    mLastMoveAck = start;
  } else {
    U32 drop = std::min(U32(skip), count);
    Move discard;
    for (U32 i = 0; i < drop; ++i) discard.unpack(stream);
    start += drop;
    count -= drop;
  }
  for (U32 i = 0; i < count; ++i) {
    Move move;
    if (!move.unpack(stream)) return;
    // The list holds what the credit could ever use; later moves are
    // acknowledged and dropped.
    if (mMoveList.size() < MaxServerMoves) {
      move.id = start + i;
      mMoveList.push_back(move);
    }
  }
  mLastMoveAck += count;
}

void GameConnection::writeServerPacketPart(BitStream* stream) {
  stream->write(U32(mLastMoveAck - U32(mMoveList.size())));
  GameBase* control = mControlObject;
  // A ghost-always control object has its index from the start, but the
  // client holds it only once it is ready for normal ghosts.
  S32 ghostIndex = control && isGhosting() ? getGhostIndex(control) : -1;
  if (stream->writeFlag(ghostIndex != -1)) {
    if (stream->writeFlag(control->getPacketDataChecksum(this) != mLastControlObjectChecksum)) {
      stream->writeInt(ghostIndex, GhostIdBitSize);
      control->writePacketData(this, stream);
    } else {
      F32 zero = 0;
      stream->write(zero);
      stream->write(zero);
      stream->write(zero);
      stream->setCompressionPoint(Point3F(0, 0, 0));
    }
  }
}

void GameConnection::readClientPacketPart(BitStream* stream) {
  U32 ack = 0;
  stream->read(&ack);
  if (stream->hasError()) return;
  // An acknowledgement beyond the last move sent is no answer to this
  // client, unless it comes from a recording: those acknowledge the moves
  // of the live client, and playback sends none.
  if (S32(ack - (mFirstMoveIndex + U32(mMoveList.size()))) > 0) {
    if (!isPlayingBack()) {
      setLastError("Invalid packet.");
      return;
    }
    mMoveList.clear();
    mFirstMoveIndex = ack;
  }
  if (S32(ack - mFirstMoveIndex) > 0) mLastMoveAck = ack;
  else mLastMoveAck = mFirstMoveIndex;
  if (S32(mLastMoveAck - mLastClientMove) > 0) mLastClientMove = mLastMoveAck;
  while (mFirstMoveIndex != mLastMoveAck && !mMoveList.empty()) {
    mMoveList.erase(mMoveList.begin());
    ++mFirstMoveIndex;
  }

  if (!stream->readFlag()) return;
  if (stream->readFlag()) {
    mLastClientMove = mLastMoveAck;
    bool hadControl = mControlObject.getObject() != nullptr;
    S32 index = stream->readInt(GhostIdBitSize);
    if (stream->hasError()) return;
    auto* ghost = dynamic_cast<GameBase*>(localGhost(index));
    if (!ghost) {
      setLastError("Invalid packet.");
      return;
    }
    SimObjectPtr<GameConnection> self = this;
    SimObjectPtr<GameBase> object = ghost;
    if (mControlObject.getObject() != ghost) setControlObject(ghost);
    if (!self || !object) return;
    object->readPacketData(this, stream);
    if (!self) return;
    if (!hadControl) Con::executef(this, 1, "initialControlSet");
  } else {
    F32 p[3] = {};
    stream->read(&p[0]);
    stream->read(&p[1]);
    stream->read(&p[2]);
    stream->setCompressionPoint(Point3F(p[0], p[1], p[2]));
  }
}
