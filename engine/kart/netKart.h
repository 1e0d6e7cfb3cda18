#pragma once
// Karts and ducks in a networked race. On the server a NetKart steps its
// record with the driving model and sends the record's parameters and the
// sprite's motion to every client; on a client the ghost drives the record's
// sprite from those updates and smooths it towards the server's values. Each
// client sees its own kart as kart 0: ids are translated per connection when
// written.
#include "math/mPoint.h"
#include "sim/gameBase.h"
#include "sim/move.h"

struct KartState;
class NetConnection;

// Type-mask bit of every networked kart or duck.
constexpr U32 NetKartObjectType = 2048;

class NetKart : public GameBase {
  typedef GameBase Parent;

 public:
  // Dirty-mask bits.
  enum : U32 {
    InitialMask = 1,
    ParamsMask = 4,
    MotionMask = 8,
  };
  // A ghost without moves keeps driving its sprite this many ticks after an
  // update.
  static constexpr S32 GhostTicks = 30;

  NetKart();
  DECLARE_CONOBJECT(NetKart);

  bool onAdd() override;
  U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
  void unpackUpdate(NetConnection* connection, BitStream* stream) override;
  void processTick(const Move* move) override;
  void interpolateTick(F32 delta) override;
  void advanceTime(F32 seconds) override;
  void writePacketData(GameConnection* connection, BitStream* stream) override;
  void readPacketData(GameConnection* connection, BitStream* stream) override;
  U32 getPacketDataChecksum(GameConnection* connection) override;

  // ---- added operations
  // The kart id as the given connection sees it.
  virtual S32 translatedId(NetConnection* connection, S32 id);
  // The connection whose player this kart is: the one that controls it, or
  // the one that controlled it last while that one controls no other kart
  // (a stand-in holds its control while the computer drives); none else.
  GameConnection* player();
  // Binds record `id`; false when the table has no such record.
  virtual bool setKart(S32 id);

  // Unbinds the record (its back reference stays).
  void clearKart();
  // The bound record's sprite changed: start smoothing from its motion.
  void reseedFromSprite();
  // The server moved the kart by more than driving would: clients apply the
  // next motion at once.
  void warp();

  S32 getKartId() const { return mKartId; }
  KartState* getRecord() const { return mRecord; }
  S32 getSerial() const { return mSerial; }
  // Records of this kind: 8 karts, 16 ducks.
  S32 getTableSize() const { return mTableSize; }

  // ---- smoothing state (read by tests)
  const Point2F& getTargetPosition() const { return mTargetPosition; }
  F32 getTargetRotation() const { return mTargetRotation; }
  const Point2F& getAppliedVelocity() const { return mAppliedVelocity; }
  F32 getAppliedAngularVelocity() const { return mAppliedAngularVelocity; }
  S32 getCorrectionSteps() const { return mCorrectionSteps; }
  S32 getCorrectionStep() const { return mCorrectionStep; }
  const Point2F& getCorrectionDelta() const { return mCorrectionDelta; }
  F32 getCorrectionAngularVelocity() const { return mCorrectionAngularVelocity; }
  F32 getTickDelta() const { return mTickDelta; }
  F32 getPositionBlend() const { return mPositionBlend; }
  F32 getRotationBlend() const { return mRotationBlend; }
  bool hasState() const { return mHaveState; }
  S32 getTicksLeft() const { return mTicksLeft; }
  const Move& getStoredMove() const { return mStoredMove; }

  // Blends angle a towards b by t (degrees), going the short way round.
  static F32 angleBlend(F32 a, F32 b, F32 t);

 protected:
  explicit NetKart(S32 tableSize);
  // Binds a record of the right table (the caller checks the id).
  void bind(KartState* record, S32 id);

 private:
  struct Motion;
  void applyMotion(const Motion& m);
  bool correctVelocity(const Point2F& velocity, F32 previousSpeed);

  S32 mSerial;
  S32 mTicksLeft = 0;
  Move mStoredMove;
  F32 mTickDelta = 1.0f;
  F32 mPositionBlend = 0;
  F32 mRotationBlend = 0;
  Point2F mTargetPosition = Point2F(0, 0);
  Point2F mAppliedVelocity = Point2F(0, 0);
  F32 mTargetRotation = 0;
  F32 mAppliedAngularVelocity = 0;
  S32 mCorrectionSteps = 0;
  S32 mCorrectionStep = 0;
  Point2F mCorrectionDelta = Point2F(0, 0);
  F32 mCorrectionAngularVelocity = 0;
  bool mHaveState = false;
  bool mPlaced = false;
  U8 mWarpCount = 0;
  S32 mKartId = 0;
  KartState* mRecord = nullptr;
  S32 mTableSize;
  // The connection that controlled this kart last (a GameConnection).
  SimObjectPtr<SimObject> mLastController;
};

// A computer-driven duck: the same object bound to the duck table, its id
// never translated.
class NetDuck : public NetKart {
  typedef NetKart Parent;

 public:
  NetDuck();
  DECLARE_CONOBJECT(NetDuck);

  S32 translatedId(NetConnection* connection, S32 id) override;
  bool setKart(S32 id) override;
};
