// The arcade driving model. It is fixed-step and its rounding is part of how
// karts feel, so every step keeps f32 or double exactly where it is stated.
#include <cmath>
#include <cstdlib>

#include "C2D/sprites/c2dStaticSprite.h"
#include "kart/kartState.h"

namespace KartGame {

namespace {

constexpr F64 Pi = 3.14159265358979323846;

}  // namespace

F32 truncAbs(F32 v) {
  if (!(std::fabs(v) < 2147483647.0f)) return std::isnan(v) ? 0.0f : 2147483647.0f;
  return F32(std::abs(S32(v)));
}

// Locals named for what they hold; the model's letters, for checking it:
// A acceleration, T throttle, S steer, R steerReturn, L steerLimit x T, U steerInput.
void controlStep(KartState& k, F32 f) {
  const F32 acceleration = k.acceleration;
  F32 throttle = k.throttle;
  F32 steer = k.steer;
  if (k.accelerate && !k.brake && throttle >= 0.0f) {
    throttle = throttle + acceleration * f;
    if (throttle > 1.0f) throttle = 1.0f;
  } else if (k.brake && !k.accelerate && throttle <= 0.0f) {
    throttle = throttle - acceleration * f;
    if (throttle < -0.5f) throttle = -0.5f;
  } else if (throttle < -0.01f) {
    throttle = throttle + 0.01f * f;
  } else if (throttle > 0.01f) {
    throttle = throttle - 0.01f * f;
  } else {
    throttle = 0.0f;
  }

  if (!k.turnA && !k.turnB) {
    const F32 steerReturn = k.steerReturn;
    if (steer < -steerReturn)
      steer = steer + steerReturn * f;
    else if (steer > steerReturn)
      steer = steer - steerReturn * f;
    else
      steer = 0.0f;
  } else {
    steer = k.touchSteer ? steer + k.steerInput : k.steerInput;
    // The limit grows with speed either way: backing up, the wheel still
    // follows the key (the drive step mirrors the turn).
    const F32 limit = k.steerLimit * (throttle < 0.0f ? -throttle : throttle);
    if (steer < -limit) steer = -limit;
    if (steer > limit) steer = limit;
  }
  k.throttle = throttle;
  k.steer = steer;
}

DriveOutput driveNumbers(KartState& k, F32 rotation, F32 speedScale) {
  const F32 acceleration = k.acceleration;
  F32 throttle = k.throttle;
  F32 steer = k.steer;

  // 1. Throttle.
  if (k.accelerate && !k.brake && throttle >= 0.0f) {
    throttle = throttle + acceleration * 0.5f;
    if (throttle > 1.0f) throttle = 1.0f;
  } else if (k.brake && !k.accelerate && throttle < 0.0f) {
    throttle = throttle - acceleration * 4.0f;
    if (throttle < -0.5f) throttle = -0.5f;
  } else if (throttle < -acceleration) {
    throttle = throttle + acceleration * 0.5f;
  } else if (throttle > acceleration) {
    throttle = throttle - acceleration * 0.5f;
  } else {
    throttle = 0.0f;
  }

  // 2. Steering.
  if (k.turnA || k.turnB) {
    const F32 steerInput = k.steerInput;
    const F32 gain = steerInput * (throttle > 0.0f ? 5000.0f : 500.0f) * steerInput;
    // The turn softens with speed, backwards as forwards: the divisor is
    // never 0, and the gain never changes sign as the kart backs up.
    const F64 g = F64(gain) / (std::fabs(F64(throttle)) + 0.25);
    steer = F32(k.turnB ? F64(steer) + g : F64(steer) - g);
    if (steer < -500.0f) steer = -500.0f;
    if (steer > 500.0f) steer = 500.0f;
  } else {
    const F32 steerReturn = k.steerReturn;
    if (steer < -steerReturn)
      steer = steer + steerReturn;
    else if (steer > steerReturn)
      steer = steer - steerReturn;
    else
      steer = 0.0f;
    const F64 d = k.drift;
    if (d < -0.1)
      k.drift = F32(d + 0.1);
    else if (d > 0.1)
      k.drift = F32(d - 0.1);
    else
      k.drift = 0.0f;
  }

  // 3. Heading and forward velocity.
  const F32 a = F32(F64(rotation) * Pi / 180.0);
  const F32 sinA = F32(std::sin(F64(a)));
  const F32 cosA = F32(std::cos(F64(a)));
  const F32 speed = k.topSpeed * throttle;
  const F32 forwardX = sinA * speed;
  const F32 forwardY = -(cosA * speed);

  // 4. Bounce decay.
  k.bounceX = k.bounceX - k.bounceX / 10.0f;
  if (std::fabs(k.bounceX) < 0.1f) k.bounceX = 0.0f;
  k.bounceY = k.bounceY - k.bounceY / 10.0f;
  if (std::fabs(k.bounceY) < 0.1f) k.bounceY = 0.0f;

  // 5-7. Speed, yaw rate, full-throttle factor.
  const F32 f = std::sqrt(forwardX * forwardX + forwardY * forwardY);
  // Backing up, the kart turns as a car does: the wheel to the right swings
  // the nose to the left. Standing still it turns the way the wheel points.
  const F32 yaw = throttle < 0.0f ? -steer : steer;
  F32 t = truncAbs(throttle) * throttle - 0.25f;
  if (t < 0.0f) t = 0.0f;

  // 8. Slide.
  k.slide = truncAbs(steer) * (k.slideGain * f) * t + k.slide;
  if (k.slide > 2.0f * k.slideLimit) k.slide = 2.0f * k.slideLimit;
  if (k.slide > 0.25f)
    k.slide = k.slide - k.slideDamping * k.slide;
  else
    k.slide = 0.0f;

  // 9. Drift across the heading.
  k.drift = k.drift + (steer > 0.0f ? -k.slide / 10.0f : k.slide / 10.0f);
  if (k.drift > k.slide)
    k.drift = k.slide;
  else if (k.drift < -k.slide)
    k.drift = -k.slide;

  // 10-12.
  DriveOutput out;
  out.linearVelocity.x = (cosA * k.drift + forwardX + k.bounceX) * speedScale;
  out.linearVelocity.y = (sinA * k.drift + forwardY + k.bounceY) * speedScale;
  out.angularVelocity = yaw;
  k.slideShown = k.slide;
  k.throttle = throttle;
  k.steer = steer;
  return out;
}

void driveStep(KartState& k) {
  c2dStaticSprite* sprite = k.sprite;
  if (!sprite) return;
  const DriveOutput out = driveNumbers(k, sprite->getPhysics().getRotation(), getKartTable().speedScale);
  sprite->setLinearVelocity(out.linearVelocity);
  sprite->setAngularVelocity(out.angularVelocity);
}

void vehicleUpdate(KartState& k, bool isDuck) {
  if (k.aiEnabled) computerDriverStep(k);
  miniMapStep(k, isDuck);
  controlStep(k, 1.0f);
  driveStep(k);
}

}  // namespace KartGame
