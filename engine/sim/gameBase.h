#pragma once
// A networked game object simulated in fixed 32 ms ticks: it joins the server
// or the client process list when added and can be a connection's control
// object, fed the player's moves.
#include "console/simObject.h"
#include "sim/netObject.h"

class BitStream;
class GameConnection;
class ProcessList;
struct Move;

// Type-mask bit that every game object carries.
constexpr U32 GameBaseObjectType = 1024;

class GameBase : public NetObject {
  typedef NetObject Parent;
  friend class ProcessList;

 public:
  GameBase();
  ~GameBase() override;
  DECLARE_CONOBJECT(GameBase);

  // ---- operations added to NetObject's, in slot order
  // One tick; move is null for an ordinary tick.
  virtual void processTick(const Move* move);
  // Draw state between the last tick (0) and the one before (1).
  virtual void interpolateTick(F32 delta);
  // Frame time in seconds, for client-side animation.
  virtual void advanceTime(F32 seconds);
  virtual void processHook(S32 value);
  // Tells a ghost's script "0" for the old controller, then "1" for a new
  // one; the server only stores the connection.
  virtual void setControl(GameConnection* client);
  // The control object's full state from server to client, and a summary the
  // client's prediction is checked against.
  virtual void writePacketData(GameConnection* connection, BitStream* stream);
  virtual void readPacketData(GameConnection* connection, BitStream* stream);
  virtual U32 getPacketDataChecksum(GameConnection* connection);

  bool onAdd() override;
  void onRemove() override;
  U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
  void unpackUpdate(NetConnection* connection, BitStream* stream) override;

  // Ticks this object after obj (never both ways round).
  void processAfter(GameBase* obj);
  void clearProcessAfter() { mAfterObject = nullptr; }
  GameBase* getProcessAfter() const { return mAfterObject; }

  bool isClientObject() const { return isGhost(); }
  bool isServerObject() const { return !isGhost(); }
  GameConnection* getControllingClient() const;
  void setProcessTicks(bool ticks) { mProcessTick = ticks; }
  bool isProcessingTicks() const { return mProcessTick; }
  F32 getLastDelta() const { return mLastDelta; }

  // ---- ring of a process list
  GameBase* getProcessNext() const { return mProcessLinkNext; }
  GameBase* getProcessPrev() const { return mProcessLinkPrev; }
  void plUnlink();
  void plLinkBefore(GameBase* node);
  void plLinkAfter(GameBase* node);
  // Splices this object's whole ring ahead of head, this object first.
  void plJoin(GameBase* head);

 protected:
  U32 mProcessTag = 0;
  GameBase* mProcessLinkNext;
  GameBase* mProcessLinkPrev;
  SimObjectPtr<GameBase> mAfterObject;
  // A script may delete the connection: the pointer clears itself.
  SimObjectPtr<GameConnection> mControllingClient;
  bool mProcessTick = true;
  F32 mLastDelta = 0;
};
