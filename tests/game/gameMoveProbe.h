#pragma once
// A game object for the connection tests: prints every move it processes
// ("MOVE S id" on the server, "MOVE C id" on a client), carries the count of
// processed moves as its control-object state ("DATA count" where a client
// reads it) and a tag as its ghost update ("UPDATE tag" where a ghost reads
// it).
#include "sim/gameBase.h"

class GameMoveProbe : public GameBase {
  typedef GameBase Parent;

 public:
  DECLARE_CONOBJECT(GameMoveProbe);
  static constexpr U32 TagMask = 1;

  void processTick(const Move* move) override;
  // Never 0, so that a client without a control object always hears of it.
  U32 getPacketDataChecksum(GameConnection*) override { return mCount + 1; }
  void writePacketData(GameConnection*, BitStream* stream) override;
  void readPacketData(GameConnection*, BitStream* stream) override;
  U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
  void unpackUpdate(NetConnection* connection, BitStream* stream) override;

  void setTag(U32 tag);
  // Changes the control-object state behind the client's back.
  void bump(U32 by) { mCount += by; }
  U32 getTag() const { return mTag; }
  U32 getCount() const { return mCount; }

 private:
  U32 mCount = 0;
  U32 mTag = 0;
};
