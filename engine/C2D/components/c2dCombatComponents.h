#pragma once
// Ready-made combat components: dealing damage, taking it (health, lives,
// invincibility after a spawn, the red tint, explosions), shooting on request
// at a limited rate and shooting by timer at random intervals. Projectiles and
// effects are clones of template objects named by the script.
#include "C2D/components/c2dMovementComponents.h"

class AudioProfile;
class c2dSceneGraph;

// The particle-effect calls the combat components make, in one place: the
// effect's type test, its life mode and playEffect. Callers pass only what
// asEffect accepted.
namespace c2dCombatEffect {
enum LifeMode : S32 { LifeInfinite = 0, LifeCycle = 1, LifeKill = 2, LifeStop = 3 };
c2dSceneObject* asEffect(SimObject* object);
S32 getLifeMode(c2dSceneObject* effect);
void setLifeMode(c2dSceneObject* effect, S32 mode, F32 lifeTime);
void play(c2dSceneObject* effect, bool resetParticles);
// The one-shot clone: the template's life mode is set to KILL for the copy
// and put back with life time 1.0; the clone is placed and played. None when
// the clone cannot be made.
c2dSceneObject* oneShotClone(c2dSceneObject* effectTemplate, const Point2F& position);
}  // namespace c2dCombatEffect

class DealsDamageAdvComponent : public c2dReadyComponent {
  typedef c2dReadyComponent Parent;

 public:
  DECLARE_CONOBJECT(DealsDamageAdvComponent);
  static void initPersistFields();

  // Hands the damage to the victim's first TakesDamageAdvComponent.
  // The victim is none when null.
  bool dealDamage(S32 amount, SimObject* victim);
  // A one-shot explosion at the position.
  void explode(const Point2F& position);

 private:
  S32 mStrength = 0;
  bool mDeleteOnHit = false;
  StringTableEntry mExplodeEffect = nullptr;
  SimObjectPtr<c2dSceneObject> mExplodeTemplate;
  SimObjectPtr<c2dSceneObject> mLastExplosion;
};

class TakesDamageAdvComponent : public c2dReadyComponent {
  typedef c2dReadyComponent Parent;

 public:
  DECLARE_CONOBJECT(TakesDamageAdvComponent);
  static void initPersistFields();

  void onPostUpdate() override;

  void spawn();
  void takeDamage(S32 amount, c2dSceneObject* attacker);
  void explode();
  void setVincible() { mInvincibleTime = 0.0f; }

 private:
  // A death: the life's changes, "onKill", then the owner's deletion when no
  // life is left and the owner is still there.
  void loseLife();

  S32 mHealth = 0;
  S32 mStartHealth = 0;
  S32 mLives = 0;
  bool mTintRedForDamage = false;
  F32 mRespawnTime = 0.0f;
  F32 mInvincibleTime = 0.0f;
  SimObjectPtr<SimObject> mRespawnEffect;
  StringTableEntry mExplodeEffect = nullptr;
  SimObjectPtr<SimObject> mScoreboard;
  S32 mValue = 0;
  bool mResetScore = false;
  S32 mStartFrame = 0;
  StringTableEntry mNextLevel = nullptr;
  StringTableEntry mExplodeSound = nullptr;

  S32 mInvincibleUntil = 0;
  SimObjectPtr<c2dSceneObject> mExplodeTemplate;
  SimObjectPtr<c2dSceneObject> mLastExplosion;
  SimObjectPtr<c2dSceneObject> mLastRespawn;
  SimObjectPtr<AudioProfile> mExplodeProfile;

  static bool setRespawnEffectField(ConsoleObject* object, const char* data);
  static bool setScoreboardField(ConsoleObject* object, const char* data);
};

// The shot both shooters make, and the fields they share.
class c2dShooterComponent : public c2dReadyComponent {
  typedef c2dReadyComponent Parent;

 public:
  static void initPersistFields();

 protected:
  // One shot; with the rate limit only when the next fire time has come.
  bool shoot(bool rateLimited);

  StringTableEntry mProjectile = nullptr;
  F32 mFireRate = 0.0f;
  F32 mProjectileSpeed = 0.0f;
  F32 mFireAngleOffset = 0.0f;
  F32 mRotationOffset = 0.0f;
  StringTableEntry mShootSound = nullptr;
  S32 mNextFire = 0;
  SimObjectPtr<c2dSceneObject> mProjectileTemplate;
  SimObjectPtr<AudioProfile> mShootProfile;
};

class ShootsAdvComponent : public c2dShooterComponent {
  typedef c2dShooterComponent Parent;

 public:
  DECLARE_CONOBJECT(ShootsAdvComponent);
  static void initPersistFields();

  bool fire() { return shoot(true); }
};

class TimerShootsAdvComponent : public c2dShooterComponent {
  typedef c2dShooterComponent Parent;

 public:
  DECLARE_CONOBJECT(TimerShootsAdvComponent);
  static void initPersistFields();

  void onUpdate() override;
  void onPostUpdate() override;
  bool fire() { return shoot(false); }

 protected:
  void onOwnerAccepted(c2dSceneObject* owner) override;

 private:
  // Set while an owner outside a scene waits to enter one: the scene's
  // first update of a new member runs before the start delay is set.
  bool mAwaitingScene = false;
  F32 mFireStartDelay = 0.0f;
  F32 mFireRateVariance = 0.0f;
};
