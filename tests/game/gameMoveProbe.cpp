// A game object for the two-program tests: prints every move it processes
// ("MOVE S id" on the server, "MOVE C id" on a client) and carries the count
// of processed moves as its control-object state.
#include "console/console.h"
#include "core/bitStream.h"
#include "sim/gameBase.h"
#include "sim/move.h"

class GameMoveProbe : public GameBase {
  typedef GameBase Parent;

 public:
  DECLARE_CONOBJECT(GameMoveProbe);
  void processTick(const Move* move) override {
    Parent::processTick(move);
    if (!move) return;
    ++mCount;
    Con::printf("MOVE %s %u", isGhost() ? "C" : "S", move->id);
  }
  // Never 0, so that a client without a control object always hears of it.
  U32 getPacketDataChecksum(GameConnection*) override { return mCount + 1; }
  void writePacketData(GameConnection*, BitStream* stream) override { stream->write(mCount); }
  void readPacketData(GameConnection*, BitStream* stream) override { stream->read(&mCount); }

 private:
  U32 mCount = 0;
};
IMPLEMENT_CO_NETOBJECT_V1(GameMoveProbe);
