// The driving model against the oracle's table (tests/kart/driving-oracle.py):
// every field and both velocities exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "kart/kartState.h"

namespace drivingModelTest {

struct DrivingCase {
  const char* name;
  struct {
    F32 throttle, acceleration, steer, topSpeed, slideGain, slide, drift, slideLimit, slideDamping, bounceX,
        bounceY, steerInput, steerReturn, steerLimit;
    int accelerate, brake, turnA, turnB, touchSteer;
  } in;
  F32 rotation;
  F32 speedScale;
  int hasSprite;
  struct {
    F32 throttle, steer, slide, slideShown, drift, bounceX, bounceY, vx, vy, yaw;
  } out;
};

const DrivingCase kDrivingCases[] = {
#include "drivingCases.inc"
};

TEST(DrivingModel, MatchesTheOracle) {
  for (const DrivingCase& c : kDrivingCases) {
    KartState k;
    k.throttle = c.in.throttle;
    k.acceleration = c.in.acceleration;
    k.steer = c.in.steer;
    k.topSpeed = c.in.topSpeed;
    k.slideGain = c.in.slideGain;
    k.slide = c.in.slide;
    k.drift = c.in.drift;
    k.slideLimit = c.in.slideLimit;
    k.slideDamping = c.in.slideDamping;
    k.bounceX = c.in.bounceX;
    k.bounceY = c.in.bounceY;
    k.steerInput = c.in.steerInput;
    k.steerReturn = c.in.steerReturn;
    k.steerLimit = c.in.steerLimit;
    k.accelerate = U8(c.in.accelerate);
    k.brake = U8(c.in.brake);
    k.turnA = U8(c.in.turnA);
    k.turnB = U8(c.in.turnB);
    k.touchSteer = U8(c.in.touchSteer);

    KartGame::controlStep(k, 1.0f);
    KartGame::DriveOutput out;
    if (c.hasSprite) out = KartGame::driveNumbers(k, c.rotation, c.speedScale);

    SCOPED_TRACE(c.name);
    EXPECT_EQ(k.throttle, c.out.throttle);
    EXPECT_EQ(k.steer, c.out.steer);
    EXPECT_EQ(k.slide, c.out.slide);
    EXPECT_EQ(k.slideShown, c.out.slideShown);
    EXPECT_EQ(k.drift, c.out.drift);
    EXPECT_EQ(k.bounceX, c.out.bounceX);
    EXPECT_EQ(k.bounceY, c.out.bounceY);
    EXPECT_EQ(out.linearVelocity.x, c.out.vx);
    EXPECT_EQ(out.linearVelocity.y, c.out.vy);
    EXPECT_EQ(out.angularVelocity, c.out.yaw);
  }
}

// Held over many ticks the throttle stays within its range.
TEST(DrivingModel, ThrottleStaysInRange) {
  KartState k;
  k.acceleration = 0.3f;
  k.accelerate = 1;
  for (int i = 0; i < 20; ++i) {
    KartGame::controlStep(k, 1.0f);
    KartGame::driveNumbers(k, 0.0f, 1.0f);
    EXPECT_LE(k.throttle, 1.0f);
  }
  k.accelerate = 0;
  k.brake = 1;
  for (int i = 0; i < 40; ++i) {
    KartGame::controlStep(k, 1.0f);
    KartGame::driveNumbers(k, 0.0f, 1.0f);
    EXPECT_GE(k.throttle, -0.5f);
  }
  EXPECT_EQ(k.throttle, -0.5f);
}

// The two steering keys as the example game binds them (Left: turnA with
// -U, Right: turnB with +U; touch steering, its tuning), one tick at a
// throttle held where it is: a zero acceleration keeps the pedal's value.
F32 keyYaw(F32 throttle, bool right) {
  KartState k;
  k.throttle = throttle;
  k.acceleration = 0.0f;
  k.accelerate = throttle > 0.0f;
  k.brake = throttle < 0.0f;
  k.turnA = !right;
  k.turnB = right;
  k.steerInput = right ? 0.14f : -0.14f;
  k.touchSteer = 1;
  k.steerLimit = 1.5f;
  k.steerReturn = 0.1f;
  k.topSpeed = 9.0f;
  KartGame::controlStep(k, 1.0f);
  const KartGame::DriveOutput out = KartGame::driveNumbers(k, 90.0f, 1.0f);
  EXPECT_EQ(k.throttle, throttle);
  return out.angularVelocity;
}

// Forwards and at rest Right raises the rotation (clockwise on screen) and
// Left lowers it; backing up each is mirrored, as a car's steering is.
TEST(DrivingModel, KeysTurnOppositeWaysAtEveryThrottle) {
  struct Row {
    const char* name;
    F32 throttle;
    F32 rightSign;
  };
  const Row rows[] = {
      {"full forward", 1.0f, 1.0f},
      {"standing", 0.0f, 1.0f},
      {"backing up slowly", -0.1f, -1.0f},
      {"at -0.25", -0.25f, -1.0f},
      {"full reverse", -0.5f, -1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const F32 right = keyYaw(row.throttle, true);
    const F32 left = keyYaw(row.throttle, false);
    EXPECT_GT(row.rightSign * right, 1.0f) << right;
    EXPECT_EQ(left, -right);
  }
}

// Backing up, the turn changes smoothly with the throttle: no pole or
// change of direction where the throttle passes -0.25.
TEST(DrivingModel, ReverseTurnIsContinuous) {
  F32 previous = keyYaw(-0.005f, true);
  for (int i = 2; i <= 100; ++i) {
    const F32 throttle = -0.005f * F32(i);
    const F32 yaw = keyYaw(throttle, true);
    SCOPED_TRACE(throttle);
    EXPECT_LT(yaw, 0.0f);
    EXPECT_LT(std::fabs(yaw - previous), 1.0f);
    previous = yaw;
  }
}

}  // namespace drivingModelTest
