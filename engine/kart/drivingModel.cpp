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

void controlStep(KartState& k, F32 f) {
  const F32 A = k.acceleration;
  F32 T = k.throttle;
  F32 S = k.steer;
  if (k.accelerate && !k.brake && T >= 0.0f) {
    T = T + A * f;
    if (T > 1.0f) T = 1.0f;
  } else if (k.brake && !k.accelerate && T <= 0.0f) {
    T = T - A * f;
    if (T < -0.5f) T = -0.5f;
  } else if (T < -0.01f) {
    T = T + 0.01f * f;
  } else if (T > 0.01f) {
    T = T - 0.01f * f;
  } else {
    T = 0.0f;
  }

  if (!k.turnA && !k.turnB) {
    const F32 R = k.steerReturn;
    if (S < -R)
      S = S + R * f;
    else if (S > R)
      S = S - R * f;
    else
      S = 0.0f;
  } else {
    S = k.touchSteer ? S + k.steerInput : k.steerInput;
    const F32 L = k.steerLimit * T;
    if (S < -L) S = -L;
    if (S > L) S = L;
  }
  k.throttle = T;
  k.steer = S;
}

DriveOutput driveNumbers(KartState& k, F32 rotation, F32 speedScale) {
  const F32 A = k.acceleration;
  F32 T = k.throttle;
  F32 S = k.steer;

  // 1. Throttle.
  if (k.accelerate && !k.brake && T >= 0.0f) {
    T = T + A * 0.5f;
    if (T > 1.0f) T = 1.0f;
  } else if (k.brake && !k.accelerate && T < 0.0f) {
    T = T - A * 4.0f;
    if (T < -0.5f) T = -0.5f;
  } else if (T < -A) {
    T = T + A * 0.5f;
  } else if (T > A) {
    T = T - A * 0.5f;
  } else {
    T = 0.0f;
  }

  // 2. Steering.
  if (k.turnA || k.turnB) {
    const F32 U = k.steerInput;
    const F32 gain = U * (T > 0.0f ? 5000.0f : 500.0f) * U;
    const F64 denominator = F64(T) + 0.25;
    if (denominator != 0.0) {
      const F64 g = F64(gain) / denominator;
      if (T > 0.0f)
        S = F32(k.turnB ? F64(S) + g : F64(S) - g);
      else
        S = F32(k.turnB ? F64(S) - g : F64(S) + g);
    } else if (gain != 0.0f) {
      // The quotient is infinite: the limit in the turn's direction (T < 0 here).
      S = k.turnB ? -500.0f : 500.0f;
    }
    if (S < -500.0f) S = -500.0f;
    if (S > 500.0f) S = 500.0f;
  } else {
    const F32 R = k.steerReturn;
    if (S < -R)
      S = S + R;
    else if (S > R)
      S = S - R;
    else
      S = 0.0f;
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
  const F32 V = k.topSpeed * T;
  const F32 forwardX = sinA * V;
  const F32 forwardY = -(cosA * V);

  // 4. Bounce decay.
  k.bounceX = k.bounceX - k.bounceX / 10.0f;
  if (std::fabs(k.bounceX) < 0.1f) k.bounceX = 0.0f;
  k.bounceY = k.bounceY - k.bounceY / 10.0f;
  if (std::fabs(k.bounceY) < 0.1f) k.bounceY = 0.0f;

  // 5-7. Speed, yaw rate, full-throttle factor.
  const F32 f = std::sqrt(forwardX * forwardX + forwardY * forwardY);
  const F32 yaw = (T < 0.0f && k.turnA) ? -S : S;
  F32 t = truncAbs(T) * T - 0.25f;
  if (t < 0.0f) t = 0.0f;

  // 8. Slide.
  k.slide = truncAbs(S) * (k.slideGain * f) * t + k.slide;
  if (k.slide > 2.0f * k.slideLimit) k.slide = 2.0f * k.slideLimit;
  if (k.slide > 0.25f)
    k.slide = k.slide - k.slideDamping * k.slide;
  else
    k.slide = 0.0f;

  // 9. Drift across the heading.
  k.drift = k.drift + (S > 0.0f ? -k.slide / 10.0f : k.slide / 10.0f);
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
  k.throttle = T;
  k.steer = S;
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

void updateAllVehicles() {
  KartTable& table = getKartTable();
  if (!table.localPhysics) return;
  // Counts are re-read each round: a callback may change them.
  for (S32 i = 0; i < table.kartCount && i < KartTable::KartCount; ++i) vehicleUpdate(table.karts[i], false);
  for (S32 i = 0; i < table.duckCount && i < KartTable::DuckCount; ++i) vehicleUpdate(table.ducks[i], true);
}

}  // namespace KartGame
