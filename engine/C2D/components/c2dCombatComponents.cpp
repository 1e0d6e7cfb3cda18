/*
 * Turns hits, deaths and shots into changes on the owner scene object and clones of template
 * objects. A damage dealer searches the victim's child components for a taker, which lowers its
 * health and then tints the owner or runs a death: explosion, lost life, "onKill", and deletion
 * after the last life. Both shooters share one shot routine and a next fire time in simulation
 * milliseconds, checked by one on request and by the other in its update. Cloning and script calls
 * can delete the objects involved, so SimObjectPtr guards are tested before these are used again.
 */
#include "C2D/components/c2dCombatComponents.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "math/mRandom.h"
#include "platform/platformString.h"

namespace {
constexpr F32 kRadiansPerDegree = F32(M_PI) / 180.0f;


// Wrapping arithmetic: health is script data and may sit anywhere.
S32 wrappingSub(S32 a, S32 b) { return S32(U32(a) - U32(b)); }

// Plays the named profile, remembered in the slot; the error names the class.
void playNamedProfile(SimObjectPtr<AudioProfile>& slot, StringTableEntry name, const char* errorFormat) {
  if (isEmpty(name)) return;
  // The slot is filled on the first play and looked up again only when it is empty, so a later
  // change of the name does not replace a profile that still exists.
  if (slot.isNull()) slot = dynamic_cast<AudioProfile*>(Sim::findObject(name));
  if (AudioProfile* profile = slot) {
    alxPlayProfile(profile, nullptr);
    return;
  }
  Con::errorf(errorFormat, name);
}
}  // namespace

//-----------------------------------------------------------------------------
// Effects

namespace c2dCombatEffect {
c2dSceneObject* asEffect(SimObject* object) { return dynamic_cast<c2dParticleEffect*>(object); }

S32 getLifeMode(c2dSceneObject* effect) { return static_cast<c2dParticleEffect*>(effect)->getEffectLifeMode(); }

void setLifeMode(c2dSceneObject* effect, S32 mode, F32 lifeTime) {
  static_cast<c2dParticleEffect*>(effect)->setEffectLifeMode(mode, lifeTime);
}

void play(c2dSceneObject* effect, bool resetParticles) {
  static_cast<c2dParticleEffect*>(effect)->playEffect(resetParticles);
}

c2dSceneObject* oneShotClone(c2dSceneObject* effectTemplate, const Point2F& position) {
  SimObjectPtr<c2dSceneObject> source(effectTemplate);
  const S32 savedMode = getLifeMode(effectTemplate);
  // The mode goes onto the template before the copy is made, so the clone starts out with it; the
  // saved mode is put back afterwards if the template still exists.
  setLifeMode(effectTemplate, LifeKill, 1.0f);
  // The clone's callbacks may delete the template, or the clone itself.
  SimObjectPtr<c2dSceneObject> clone(effectTemplate->cloneWithBehaviors());
  if (source) setLifeMode(source, savedMode, 1.0f);
  if (clone.isNull()) return nullptr;
  clone->setPosition(position);
  // A reached position target's callback may have deleted it.
  if (clone.isNull()) return nullptr;
  play(clone, true);
  return clone;
}
}  // namespace c2dCombatEffect

//-----------------------------------------------------------------------------
// DealsDamageAdvComponent

IMPLEMENT_CONOBJECT(DealsDamageAdvComponent);

void DealsDamageAdvComponent::initPersistFields() {
  Parent::initPersistFields();
  addField("strength", TypeS32, Offset(mStrength, DealsDamageAdvComponent));
  addField("deleteOnHit", TypeBool, Offset(mDeleteOnHit, DealsDamageAdvComponent));
  addField("explodeEffect", TypeString, Offset(mExplodeEffect, DealsDamageAdvComponent));
}

// True means that a taker was found and called, even if it ignored the damage because it was still
// invincible. Only the first match is hit; a victim that is no SimComponent gives false without a
// message.
bool DealsDamageAdvComponent::dealDamage(S32 amount, SimObject* victim) {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return false;
  if (!victim) {
    Con::errorf("DealsDamageAdvComponent::dealDamage()\tNo victim");
    return false;
  }
  auto* holder = dynamic_cast<SimComponent*>(victim);
  if (!holder) return false;
  StringTableEntry wanted = StringTable->insert("TakesDamageAdvComponent", true);
  for (S32 i = 0; i < holder->getComponentCount(); ++i) {
    SimComponent* child = holder->getComponent(i);
    Namespace* ns = child ? child->getNamespace() : nullptr;
    // The namespace's name is what scripts see; the class is what we call.
    auto* taker = dynamic_cast<TakesDamageAdvComponent*>(child);
    if (!ns || !taker || !ns->mName || std::strcmp(ns->mName, wanted) != 0) continue;
    taker->takeDamage(amount, owner);
    return true;
  }
  return false;
}

void DealsDamageAdvComponent::explode(const Point2F& position) {
  if (!getOwnerObject()) return;
  c2dSceneObject* effect = lookUp(mExplodeTemplate, mExplodeEffect);
  if (!effect || !c2dCombatEffect::asEffect(effect)) return;
  SimObjectPtr<DealsDamageAdvComponent> self(this);
  c2dSceneObject* clone = c2dCombatEffect::oneShotClone(effect, position);
  if (self) mLastExplosion = clone;
}

//-----------------------------------------------------------------------------
// TakesDamageAdvComponent

IMPLEMENT_CONOBJECT(TakesDamageAdvComponent);

void TakesDamageAdvComponent::initPersistFields() {
  Parent::initPersistFields();
  typedef TakesDamageAdvComponent T;
  auto asIs = &defaultProtectedSetFn;
  auto get = &defaultProtectedGetFn;
  addProtectedField("health", TypeS32, Offset(mHealth, T), asIs, get);
  addProtectedField("starthealth", TypeS32, Offset(mStartHealth, T), asIs, get);
  addProtectedField("lives", TypeS32, Offset(mLives, T), asIs, get);
  addProtectedField("tintRedForDamage", TypeBool, Offset(mTintRedForDamage, T), asIs, get);
  addProtectedField("respawnTime", TypeF32, Offset(mRespawnTime, T), asIs, get);
  addProtectedField("invincibleTime", TypeF32, Offset(mInvincibleTime, T), asIs, get);
  addProtectedField("respawnEffect", TypeSimObjectPtr, Offset(mRespawnEffect, T), &setRespawnEffectField, get);
  addProtectedField("explodeEffect", TypeString, Offset(mExplodeEffect, T), asIs, get);
  addProtectedField("scoreboard", TypeSimObjectPtr, Offset(mScoreboard, T), &setScoreboardField, get);
  addProtectedField("value", TypeS32, Offset(mValue, T), asIs, get);
  addProtectedField("resetScore", TypeBool, Offset(mResetScore, T), asIs, get);
  addProtectedField("startframe", TypeS32, Offset(mStartFrame, T), asIs, get);
  addProtectedField("nextLevel", TypeString, Offset(mNextLevel, T), asIs, get);
  addProtectedField("explodesound", TypeString, Offset(mExplodeSound, T), asIs, get);
}

// Looks the text up as an object and stores it in the slot here; false tells the console not to
// write the raw text over it. Empty text clears the slot.
bool TakesDamageAdvComponent::setRespawnEffectField(ConsoleObject* object, const char* data) {
  setObjectField(static_cast<TakesDamageAdvComponent*>(object)->mRespawnEffect, data);
  return false;
}

bool TakesDamageAdvComponent::setScoreboardField(ConsoleObject* object, const char* data) {
  setObjectField(static_cast<TakesDamageAdvComponent*>(object)->mScoreboard, data);
  return false;
}

void TakesDamageAdvComponent::onPostUpdate() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return;
  // The health held at this point becomes the full health that spawn() restores, replacing what
  // starthealth held.
  mStartHealth = mHealth;
  if (auto* sprite = dynamic_cast<c2dStaticSprite*>(owner)) mStartFrame = S32(sprite->getFrame());
  spawn();
}

void TakesDamageAdvComponent::spawn() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return;
  owner->setCollisionActiveReceive(true);
  // The invincible time is added as milliseconds, while the shooters' rates are in seconds: at
  // time 5000 a value of 1500 gives 6500, and a hit at 6500 counts again.
  mInvincibleUntil = c2dMillisecondsToS32(F32(Sim::getSimTime()) + mInvincibleTime);
  mHealth = mStartHealth;
  owner->setBlendColour(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
  owner->setVisible(true);
  if (auto* sprite = dynamic_cast<c2dStaticSprite*>(owner)) sprite->setFrame(U32(mStartFrame));
  mLastRespawn = nullptr;
  c2dSceneObject* effect = c2dCombatEffect::asEffect(mRespawnEffect);
  if (!effect) return;
  SimObjectPtr<TakesDamageAdvComponent> self(this);
  c2dSceneObject* clone = c2dCombatEffect::oneShotClone(effect, owner->getPhysics().getPosition());
  if (self) mLastRespawn = clone;
}

void TakesDamageAdvComponent::takeDamage(S32 amount, c2dSceneObject*) {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return;
  if (mInvincibleUntil > S32(Sim::getSimTime())) return;
  // A negative amount raises the health, with no upper limit at the start health. Overflow wraps
  // round instead of being undefined.
  mHealth = wrappingSub(mHealth, amount);
  if (mHealth < 1) {
    // explode() can run script that deletes this component; the life is then not taken and
    // "onKill" is not called from here.
    SimObjectPtr<TakesDamageAdvComponent> self(this);
    explode();
    if (self) loseLife();
    return;
  }
  // A start health of 0 or below gives no tint rather than a division by it.
  if (mTintRedForDamage && mStartHealth > 0) {
    // Green and blue fall with the health: 25 left of 100 gives (1, 0.25, 0.25).
    const F32 r = F32(mHealth) / F32(mStartHealth);
    owner->setBlendColour(ColorF(1.0f, r, r, 1.0f));
  }
}

void TakesDamageAdvComponent::loseLife() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return;
  mLives = wrappingSub(mLives, 1);
  // Lives are counted down before the test, so 1 becomes 0 and ends the owner, as does a start at
  // 0, which becomes -1.
  const bool last = mLives <= 0;
  // With the time cleared, the next spawn() gives no invincible window unless the field is set
  // again. The owner is hidden and stops receiving collisions below; spawn() turns both back on.
  mInvincibleTime = 0.0f;
  owner->setVisible(false);
  owner->setCollisionActiveReceive(false);
  // "onKill" may delete the owner, this component or both; the deletion of
  // an owner in no scene is immediate, so it comes last.
  SimObjectPtr<c2dSceneObject> victim(owner);
  Con::executef(owner, 1, "onKill");
  if (last && victim) victim->safeDelete();
}

void TakesDamageAdvComponent::explode() {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return;
  const Point2F position = owner->getPhysics().getPosition();
  SimObjectPtr<c2dSceneGraph> scene(owner->getSceneGraph());
  mLastExplosion = nullptr;
  c2dSceneObject* effect = c2dCombatEffect::asEffect(lookUp(mExplodeTemplate, mExplodeEffect));
  if (!effect) return;
  // The clone's callbacks ("onAdd", "onAddToScene") may delete anything here.
  SimObjectPtr<TakesDamageAdvComponent> self(this);
  SimObjectPtr<c2dSceneObject> clone(effect->cloneWithBehaviors());
  if (clone.isNull()) return;
  if (!clone->getSceneGraph() && scene) scene->addToScene(clone, true);
  if (clone.isNull()) return;
  clone->setEnabled(true);
  if (clone.isNull()) return;
  clone->setPosition(position);
  if (clone.isNull()) return;
  // Unlike in the one-shot clone, the mode is set on the copy itself, so the template's own mode
  // stays as it was.
  c2dCombatEffect::setLifeMode(clone, c2dCombatEffect::LifeKill, 1.0f);
  c2dCombatEffect::play(clone, true);
  if (self.isNull()) return;
  mLastExplosion = clone;
  playNamedProfile(mExplodeProfile, mExplodeSound, "TakesDamageAdvComponent::explode -- Cannot find audioProfile %s");
}

//-----------------------------------------------------------------------------
// Shooters

void c2dShooterComponent::initPersistFields() {
  Parent::initPersistFields();
  typedef c2dShooterComponent T;
  addField("projectile", TypeString, Offset(mProjectile, T));
  addField("fireRate", TypeF32, Offset(mFireRate, T));
  addField("projectileSpeed", TypeF32, Offset(mProjectileSpeed, T));
  addField("fireAngleOffset", TypeF32, Offset(mFireAngleOffset, T));
  addField("rotationOffset", TypeF32, Offset(mRotationOffset, T));
  addField("shootsound", TypeString, Offset(mShootSound, T));
}

// Returns true once the clone exists, even if it or this component is deleted while the shot is
// being set up; false for a missing owner or projectile, a shot too early or a failed clone.
bool c2dShooterComponent::shoot(bool rateLimited) {
  c2dSceneObject* owner = getOwnerObject();
  if (!owner) return false;
  const char* cls = getClassName();
  if (isEmpty(mProjectile)) {
    Con::errorf("%s::fire -- No projectile to fire", cls);
    return false;
  }
  c2dSceneObject* projectile = lookUp(mProjectileTemplate, mProjectile);
  if (!projectile) {
    Con::errorf("%s::fire -- Projectile name given, but cannot find object (%s)", cls, mProjectile);
    return false;
  }
  if (rateLimited) {
    const U32 now = Sim::getSimTime();
    if (mNextFire > S32(now)) return false;
    // The rate is the seconds between shots, not shots per second: at 2000 a rate of 0.25 makes
    // the next one due at 2250. The time is set before the clone is made, so a failed clone still
    // uses up the turn.
    mNextFire = c2dMillisecondsToS32(F32(now) + mFireRate * 1000.0f);
  }

  // The clone's callbacks may delete the owner or this component: what the
  // shot needs of them is read first.
  const Point2F position = owner->getPhysics().getPosition();
  const F32 rotation = owner->getPhysics().getRotation();
  const F32 speed = mProjectileSpeed;
  const F32 rotationOffset = mRotationOffset;
  const F32 angleOffset = mFireAngleOffset;
  SimObjectPtr<c2dShooterComponent> self(this);
  SimObjectPtr<c2dSceneObject> shot(projectile->cloneWithBehaviors());
  if (shot.isNull()) return false;
  shot->setPosition(position);
  if (shot) shot->setEnabled(true);
  if (shot) shot->setRotation(rotation + rotationOffset);
  if (shot) {
    // Angle 0 points along negative y and 90 along positive x: at speed 10 they give (0, -10) and
    // (10, 0). The angle offset turns only the flight, the rotation offset only the shot's own
    // rotation.
    const F32 a = std::fmod(rotation + angleOffset, 360.0f) * kRadiansPerDegree;
    shot->setLinearVelocity(Point2F(std::sin(a) * speed, -std::cos(a) * speed));
  }
  if (self.isNull()) return true;
  char format[96];
  std::snprintf(format, sizeof format, "%s::fire -- Cannot find audioProfile %%s", cls);
  playNamedProfile(mShootProfile, mShootSound, format);
  return true;
}

IMPLEMENT_CONOBJECT(ShootsAdvComponent);

void ShootsAdvComponent::initPersistFields() { Parent::initPersistFields(); }

IMPLEMENT_CONOBJECT(TimerShootsAdvComponent);

void TimerShootsAdvComponent::initPersistFields() {
  Parent::initPersistFields();
  addField("fireStartDelay", TypeF32, Offset(mFireStartDelay, TimerShootsAdvComponent));
  addField("fireRateVariance", TypeF32, Offset(mFireRateVariance, TimerShootsAdvComponent));
}

void TimerShootsAdvComponent::onOwnerAccepted(c2dSceneObject* owner) { mAwaitingScene = !owner->getSceneGraph(); }

void TimerShootsAdvComponent::onPostUpdate() {
  if (!getOwnerObject()) return;
  // Both changes are needed for the timer to start: the flag lets onUpdate through, and the time
  // holds the first shot back by the start delay in seconds.
  mAwaitingScene = false;
  mNextFire = c2dMillisecondsToS32(F32(Sim::getSimTime()) + mFireStartDelay * 1000.0f);
}

void TimerShootsAdvComponent::onUpdate() {
  if (!getOwnerObject() || mAwaitingScene) return;
  const U32 now = Sim::getSimTime();
  if (mNextFire > S32(now)) return;
  // The wait is a random point between rate minus variance and rate plus variance: 1.0 and 0.25
  // give 750 to 1250, so r = 0.5 waits 1000. A variance above the rate can give a time already
  // past, which fires on the next update.
  const F32 lo = (mFireRate - mFireRateVariance) * 1000.0f;
  const F32 hi = (mFireRate + mFireRateVariance) * 1000.0f;
  const F32 r = MRandom::script().randF();
  mNextFire = c2dMillisecondsToS32(r * (hi - lo) + lo + F32(now));
  // The next time is stored first because the shot may delete this component, and the limit is off
  // because that new time would refuse the shot.
  shoot(false);
}
