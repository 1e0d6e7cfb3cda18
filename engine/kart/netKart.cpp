#include "kart/netKart.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "kart/kartState.h"
#include "platform/platform.h"
#include "sim/gameConnection.h"
#include "console/peerLog.h"

IMPLEMENT_CO_NETOBJECT_V1(NetKart);
IMPLEMENT_CO_NETOBJECT_V1(NetDuck);

namespace {

S32 gNextSerial = 0;

F32 length(const Point2F& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool finite(const Point2F& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

c2dStaticSprite* spriteOf(const KartState* record) { return record ? record->sprite.getObject() : nullptr; }

// The body's position, velocity, rotation and angular velocity, as both an
// update's motion block and the control object's state carry them.
void writeBody(BitStream* stream, const c2dPhysics& body) {
  stream->write(body.getPosition().x);
  stream->write(body.getPosition().y);
  stream->write(body.getLinearVelocity().x);
  stream->write(body.getLinearVelocity().y);
  stream->write(body.getRotation());
  stream->write(body.getAngularVelocity());
}

}  // namespace

// Everything one update carries, read whole before any of it is applied: a
// script callback in the middle may delete this object or its sprites, and
// the stream must still be left at the end of the update.
struct NetKart::Motion {
  S32 id = 0;
  bool hasParams = false;
  F32 param1 = 0, topSpeed = 0, slideLimit = 0, slideGain = 0, slideDamping = 0, slide = 0, acceleration = 0;
  U8 turnA = 0, turnB = 0, accelerate = 0, brake = 0;
  bool hasMotion = false;
  bool hasSprite = false;
  Point2F position = Point2F(0, 0);
  Point2F velocity = Point2F(0, 0);
  F32 rotation = 0;
  F32 angularVelocity = 0;
  U8 warpCount = 0;
  Move move = NullMove;
  F32 recordSlide = 0;

  bool read(BitStream* stream);
  bool allFinite() const;
};

bool NetKart::Motion::read(BitStream* stream) {
  id = stream->readInt(8);
  if ((hasParams = stream->readFlag())) {
    stream->read(&param1);
    stream->read(&topSpeed);
    stream->read(&slideLimit);
    stream->read(&slideGain);
    stream->read(&slideDamping);
    stream->read(&slide);
    stream->read(&acceleration);
    turnA = stream->readInt(8) != 0;
    turnB = stream->readInt(8) != 0;
    accelerate = stream->readInt(8) != 0;
    brake = stream->readInt(8) != 0;
  }
  if ((hasMotion = stream->readFlag())) {
    if ((hasSprite = stream->readFlag())) {
      stream->read(&position.x);
      stream->read(&position.y);
      stream->read(&velocity.x);
      stream->read(&velocity.y);
      stream->read(&rotation);
      stream->read(&angularVelocity);
      warpCount = U8(stream->readInt(2));
    }
    if (!move.unpack(stream)) return false;
    stream->read(&recordSlide);
  }
  return !stream->hasError();
}

bool NetKart::Motion::allFinite() const {
  for (F32 v : {param1, topSpeed, slideLimit, slideGain, slideDamping, slide, acceleration, rotation, angularVelocity,
                recordSlide})
    if (!std::isfinite(v)) return false;
  return finite(position) && finite(velocity);
}

// ---- construction and binding ------------------------------------------------------

NetKart::NetKart() : NetKart(KartTable::KartCount) {}

NetKart::NetKart(S32 tableSize) : mSerial(gNextSerial++), mStoredMove(NullMove), mTableSize(tableSize) {
  mNetFlags |= Ghostable | ScopeAlways;
  mTypeMask |= NetKartObjectType;
  // Nothing to step until a record is bound.
  mProcessTick = false;
}

NetDuck::NetDuck() : NetKart(KartTable::DuckCount) {}

bool NetKart::onAdd() {
  if (!Parent::onAdd()) return false;
  KartTable& table = getKartTable();
  table.networked = NetConnection::getConnectionToServer() != nullptr;
  table.localPhysics = !table.networked;
  return true;
}

void NetKart::bind(KartState* record, S32 id) {
  mRecord = record;
  mKartId = id;
  mProcessTick = true;
  setMaskBits(ParamsMask | MotionMask);
}

bool NetKart::setKart(S32 id) {
  if (id < 0 || id >= KartTable::KartCount) return false;
  KartState& record = getKartTable().karts[id];
  record.netKart = this;
  bind(&record, id);
  return true;
}

bool NetDuck::setKart(S32 id) {
  if (id < 0 || id >= KartTable::DuckCount) return false;
  bind(&getKartTable().ducks[id], id);
  return true;
}

void NetKart::clearKart() {
  mProcessTick = false;
  mRecord = nullptr;
  mKartId = 0;
}

void NetKart::reseedFromSprite() {
  c2dStaticSprite* sprite = spriteOf(mRecord);
  if (!sprite) return;
  mAppliedVelocity = sprite->getPhysics().getLinearVelocity();
  mAppliedAngularVelocity = sprite->getPhysics().getAngularVelocity();
  mTickDelta = 0;
}

void NetKart::warp() {
  mWarpCount = (mWarpCount + 1) & 3;
  setMaskBits(MotionMask);
}

// ---- ids as each connection sees them --------------------------------------------

GameConnection* NetKart::player() {
  if (GameConnection* controller = getControllingClient()) {
    mLastController = controller;
    return controller;
  }
  auto* last = dynamic_cast<GameConnection*>(mLastController.getObject());
  if (last && !dynamic_cast<NetKart*>(last->getControlObject())) return last;
  return nullptr;
}

// A player whose control a stand-in holds still sees its own kart as kart 0:
// otherwise its kart and the one at 0 would swap places on its screen until
// it controls its kart again.
S32 NetKart::translatedId(NetConnection* connection, S32 id) {
  GameConnection* own = player();
  if (own && static_cast<NetConnection*>(own) == connection) return 0;
  if (mKartId == 0) {
    if (auto* game = dynamic_cast<GameConnection*>(connection)) {
      if (auto* controlled = dynamic_cast<NetKart*>(game->getControlObject())) return controlled->mKartId;
      KartTable& table = getKartTable();
      for (KartState& k : table.karts) {
        auto* kart = dynamic_cast<NetKart*>(k.netKart.getObject());
        if (kart && kart != this && kart->mRecord == &k && kart->player() == game) return kart->mKartId;
      }
    }
  }
  return id;
}

S32 NetDuck::translatedId(NetConnection*, S32 id) { return id; }

// ---- updates ----------------------------------------------------------------------------

U32 NetKart::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
  U32 left = Parent::packUpdate(connection, mask, stream);
  // Without a record the parameters and motion wait for one.
  if (!stream->writeFlag(mRecord != nullptr)) return (left | ParamsMask | MotionMask) & mask;
  KartState& k = *mRecord;
  stream->writeInt(translatedId(connection, mKartId), 8);
  if (stream->writeFlag(mask & ParamsMask)) {
    stream->write(k.param1);
    stream->write(k.topSpeed);
    stream->write(k.slideLimit);
    stream->write(k.slideGain);
    stream->write(k.slideDamping);
    stream->write(k.slide);
    stream->write(k.acceleration);
    stream->writeInt(k.turnA ? 1 : 0, 8);
    stream->writeInt(k.turnB ? 1 : 0, 8);
    stream->writeInt(k.accelerate ? 1 : 0, 8);
    stream->writeInt(k.brake ? 1 : 0, 8);
  }
  // The controlling client gets its own kart through the packet data.
  GameConnection* controller = getControllingClient();
  if (controller && static_cast<NetConnection*>(controller) == connection && !(mask & (InitialMask | ParamsMask)))
    mask &= ~U32(MotionMask);
  if (stream->writeFlag(mask & MotionMask)) {
    c2dStaticSprite* sprite = k.sprite;
    if (stream->writeFlag(sprite != nullptr)) {
      writeBody(stream, sprite->getPhysics());
      stream->writeInt(mWarpCount, 2);
    }
    mStoredMove.pack(stream);
    stream->write(k.slide);
  }
  return left;
}

void NetKart::unpackUpdate(NetConnection* connection, BitStream* stream) {
  Parent::unpackUpdate(connection, stream);
  if (!stream->readFlag()) return;
  Motion m;
  if (!m.read(stream)) return;  // the connection reports the short stream
  // A peer's id beyond the table or a number that is not one never reaches
  // the record or the sprite.
  if (m.id >= mTableSize || !m.allFinite()) {
    connection->setLastError("Invalid packet.");
    return;
  }

  if (!mRecord || m.id != mKartId) {
    // Every ghost binds on its first update: a notice of a normal event,
    // which a game that asks for none ($Con::notices = false) does not hear.
    if (Con::getBoolVariable("$Con::notices", true))
      PeerLog::printf(connection->getPeerText().c_str(), PeerLog::Warning,
                      "[%u] >>> NetKart[%u]<%u>::unpackUpdate(): Kart changing ID from %u to %u",
                      Platform::getVirtualMilliseconds(), U32(mSerial), U32(getId()), U32(mKartId), U32(m.id));
    SimObjectPtr<NetKart> self = this;
    char oldId[16], newId[16];
    snprintf(oldId, sizeof oldId, "%d", mKartId);
    snprintf(newId, sizeof newId, "%d", m.id);
    if (Con::isFunction("setServerID")) Con::executefGlobal(3, "setServerID", oldId, newId);
    // The script may have deleted this ghost.
    if (!self) return;
    setKart(m.id);
  }
  applyMotion(m);
}

void NetKart::applyMotion(const Motion& m) {
  KartState& k = *mRecord;
  if (m.hasParams) {
    k.closeness = k.previousCloseness = 0;
    k.progress = 0;
    k.slideShown = 0;
    k.param1 = m.param1;
    k.topSpeed = m.topSpeed;
    k.slideLimit = m.slideLimit;
    k.slideGain = m.slideGain;
    k.slideDamping = m.slideDamping;
    k.slide = m.slide;
    k.acceleration = m.acceleration;
    k.turnA = m.turnA;
    k.turnB = m.turnB;
    k.accelerate = m.accelerate;
    k.brake = m.brake;
  }
  if (!m.hasMotion) return;
  if (m.hasSprite) {
    const bool warped = m.warpCount != mWarpCount;
    mWarpCount = m.warpCount;
    if (warped) mHaveState = false;
    F32 previousSpeed = 0;
    if (c2dStaticSprite* sprite = k.sprite) {
      previousSpeed = length(sprite->getPhysics().getLinearVelocity());
      mCorrectionAngularVelocity = sprite->getPhysics().getAngularVelocity();
      mTicksLeft = GhostTicks;
      sprite->setLinearVelocity(m.velocity);
      sprite->setAngularVelocity(m.angularVelocity);
      mTargetRotation = m.rotation;
      mTargetPosition = m.position;
      mPositionBlend = mRotationBlend = 0;
    }
    if (!(isProperlyAdded() && k.sprite && mHaveState && !warped && correctVelocity(m.velocity, previousSpeed))) {
      mAppliedVelocity = m.velocity;
      mTickDelta = 0;
      mAppliedAngularVelocity = m.angularVelocity;
      mCorrectionSteps = mCorrectionStep = 0;
      // Placing the sprite may raise its position and rotation target
      // callbacks, which can delete the sprite or this ghost.
      SimObjectPtr<NetKart> self = this;
      if (c2dStaticSprite* sprite = k.sprite) {
        sprite->setPosition(m.position);
        if (!self) return;
        if (c2dStaticSprite* still = k.sprite) {
          still->setLinearVelocity(m.velocity);
          still->setRotation(m.rotation);
          if (!self) return;
          if (c2dStaticSprite* after = k.sprite) after->setAngularVelocity(m.angularVelocity);
          mHaveState = true;
        }
      }
    }
  }
  mStoredMove = m.move;
  k.slide = m.recordSlide;
}

// Spreads the difference between the velocity the client applied and the
// server's new one over a few ticks. False, changing nothing, when a peer's
// extreme values would make the correction itself overflow: the update then
// applies at once.
bool NetKart::correctVelocity(const Point2F& velocity, F32 previousSpeed) {
  c2dStaticSprite* sprite = mRecord->sprite;
  const F32 dt = mTickDelta;
  const Point2F applied = mAppliedVelocity * dt;
  const Point2F c(velocity.x - applied.x, velocity.y - applied.y);
  const Point2F spriteVelocity = sprite->getPhysics().getLinearVelocity();
  const F32 spriteAngular = sprite->getPhysics().getAngularVelocity();
  const F32 s = (length(spriteVelocity) + previousSpeed) * 0.5f * 0.032f;
  F32 steps;
  const F32 q = s == 0.0f ? 0.0f : length(c) / s;
  // A quotient that is not a number (huge velocities) counts as large.
  if (s == 0.0f || !(q <= 3.0f))
    steps = dt + 3.0f;
  else if (dt >= q)
    steps = dt;
  else
    steps = std::ceil(q - dt) + dt;
  Point2F appliedVelocity = mAppliedVelocity;
  F32 appliedAngular = mAppliedAngularVelocity;
  if (dt != 0.0f) {
    const F32 f = dt / steps;
    appliedVelocity = c * f + applied;
    appliedAngular = angleBlend(appliedAngular, spriteAngular, f);
  }
  // steps lies within 0 .. dt + 3 here.
  const F64 whole = std::floor(F64(steps));
  const S32 count = whole > 0.0 && whole < 1e6 ? S32(whole) : 0;
  Point2F delta = mCorrectionDelta;
  if (count != 0) {
    const F32 n = F32(count);
    delta.set((spriteVelocity.x - appliedVelocity.x) / n, (spriteVelocity.y - appliedVelocity.y) / n);
  }
  if (!finite(appliedVelocity) || !std::isfinite(appliedAngular) || !finite(delta)) return false;
  mAppliedVelocity = appliedVelocity;
  mAppliedAngularVelocity = appliedAngular;
  mCorrectionStep = 0;
  mCorrectionSteps = count;
  if (count != 0) {
    mCorrectionDelta = delta;
    mCorrectionAngularVelocity = spriteAngular;
  }
  return true;
}

F32 NetKart::angleBlend(F32 a, F32 b, F32 t) {
  if (a - b > 180.0f)
    a = a - 360.0f;
  else if (b - a > 180.0f)
    a = a + 360.0f;
  const F32 blended = (1.0f - t) * b + t * a;
  return F32(std::fmod(F64(blended), 360.0));
}

// ---- ticks ---------------------------------------------------------------------------------

void NetKart::processTick(const Move* move) {
  Parent::processTick(move);
  if (!mRecord || !mRecord->sprite) return;
  KartTable& table = getKartTable();
  KartState& k = *mRecord;
  if (table.networked) {
    c2dStaticSprite* sprite = k.sprite;
    if (mCorrectionStep < mCorrectionSteps) {
      ++mCorrectionStep;
      mAppliedVelocity = mCorrectionDelta + sprite->getPhysics().getLinearVelocity();
      mAppliedAngularVelocity = mCorrectionAngularVelocity;
      sprite->setLinearVelocity(mAppliedVelocity);
      sprite->setAngularVelocity(mAppliedAngularVelocity);
      return;
    }
    const Move* used = move;
    if (!used) {
      if (isGhost()) {
        if (mTicksLeft <= 0) return;
        --mTicksLeft;
        used = &mStoredMove;
      } else {
        used = &NullMove;
      }
    }
    if (getControllingClient()) mStoredMove = *used;
    mAppliedVelocity = sprite->getPhysics().getLinearVelocity();
    mAppliedAngularVelocity = sprite->getPhysics().getAngularVelocity();
  } else {
    const Move* used = move ? move : &NullMove;
    if (&k == &table.karts[0]) mStoredMove = *used;
    if (k.aiEnabled) {
      SimObjectPtr<NetKart> self = this;
      KartGame::computerDriverStep(k);
      // "powerup" and "fireHog" may delete this kart.
      if (!self) return;
    }
    KartGame::controlStep(k, 1.0f);
    KartGame::driveStep(k);
  }
  if (table.localPhysics) {
    if (k.paramsChanged) {
      setMaskBits(ParamsMask | MotionMask);
      k.paramsChanged = 0;
    } else {
      setMaskBits(MotionMask);
    }
  }
}

void NetKart::interpolateTick(F32 delta) {
  Parent::interpolateTick(delta);
  if (spriteOf(mRecord)) mTickDelta = delta;
}

// Frame-time smoothing of the drawn position and rotation towards the
// server's. The errors are truncated as the smoothing has always done, but in
// floating point: a peer's position far out would overflow an integer.
void NetKart::advanceTime(F32 seconds) {
  Parent::advanceTime(seconds);
  if (!getKartTable().networked) return;
  c2dStaticSprite* sprite = spriteOf(mRecord);
  if (!sprite) return;
  // The sprite's target callbacks may delete it or this ghost.
  SimObjectPtr<NetKart> self = this;
  const Point2F p = sprite->getPhysics().getPosition();
  const Point2F d = p - mTargetPosition;
  const F32 squared = d.x * d.x + d.y * d.y;
  const F64 e = std::fabs(std::trunc(F64(squared)));
  bool moved = false;
  if (e >= 0.02) {
    if (e > 1.0) {
      sprite->setPosition(mTargetPosition);
    } else {
      sprite->setPosition(p + (mTargetPosition - p) * mPositionBlend);
      mPositionBlend += seconds;
    }
    moved = true;
  }
  if (!self) return;
  sprite = spriteOf(mRecord);
  if (!sprite) return;
  const F32 rotation = sprite->getPhysics().getRotation();
  const F64 a = std::fabs(std::trunc(F64(rotation - mTargetRotation)));
  if (a >= 0.1) {
    if (e > 1.0) {
      sprite->setRotation(mTargetRotation);
    } else {
      // A blend of a peer's far-off rotation may overflow: take the target.
      const F32 blended = angleBlend(mTargetRotation, rotation, mRotationBlend);
      sprite->setRotation(std::isfinite(blended) ? blended : mTargetRotation);
      mRotationBlend += seconds;
    }
    moved = true;
  }
  if (!moved || !self) return;
  sprite = spriteOf(mRecord);
  if (!sprite) return;
  sprite->updateSpatialConfig(true);
  sprite->updateMount(seconds);
  if (!self) return;
  if (c2dStaticSprite* camera = mRecord ? mRecord->camera.getObject() : nullptr) camera->updateMount(seconds);
}

// ---- the control object's state ----------------------------------------------------------

void NetKart::writePacketData(GameConnection* connection, BitStream* stream) {
  Parent::writePacketData(connection, stream);
  c2dStaticSprite* sprite = spriteOf(mRecord);
  if (!stream->writeFlag(sprite != nullptr)) return;
  writeBody(stream, sprite->getPhysics());
}

void NetKart::readPacketData(GameConnection* connection, BitStream* stream) {
  Parent::readPacketData(connection, stream);
  if (!stream->readFlag()) return;
  Point2F position, velocity;
  F32 rotation = 0, angular = 0;
  stream->read(&position.x);
  stream->read(&position.y);
  stream->read(&velocity.x);
  stream->read(&velocity.y);
  stream->read(&rotation);
  stream->read(&angular);
  if (stream->hasError()) return;
  if (!finite(position) || !finite(velocity) || !std::isfinite(rotation) || !std::isfinite(angular)) {
    connection->setLastError("Invalid packet.");
    return;
  }
  if (c2dStaticSprite* sprite = spriteOf(mRecord)) {
    if (mKartId != 0 && Con::getBoolVariable("$Con::notices", true))
      PeerLog::printf(connection->getPeerText().c_str(), PeerLog::Warning,
                      "[%u] >>> NetKart[%u]<%u>::readPacketData(): Kart not translated to local ID: %u ",
                      Platform::getVirtualMilliseconds(), U32(mSerial), U32(getId()), U32(mKartId));
    sprite->setLinearVelocity(velocity);
    sprite->setAngularVelocity(angular);
    mTargetPosition = position;
    mTargetRotation = rotation;
    mPositionBlend = mRotationBlend = 0;
    if (!mPlaced) {
      // The sprite's target callbacks may delete it or this object.
      SimObjectPtr<NetKart> self = this;
      sprite->setPosition(position);
      if (!self) return;
      if (c2dStaticSprite* still = spriteOf(mRecord)) still->setRotation(rotation);
      if (!self) return;
      mPlaced = true;
    }
  }
  mAppliedVelocity = velocity;
  mAppliedAngularVelocity = angular;
}

U32 NetKart::getPacketDataChecksum(GameConnection* connection) {
  static U8 scratch[1500];
  BitStream stream(scratch, sizeof scratch);
  writePacketData(connection, &stream);
  const U32 written = stream.getPosition();
  const U32 crc = calculateCRC(scratch, written, 0xFFFFFFFF);
  memset(scratch, 0, written);
  return crc;
}
