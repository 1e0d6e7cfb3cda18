// The driving model against the oracle's table (tests/kart/driving-oracle.py):
// every field and both velocities exactly.
#include <gtest/gtest.h>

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

}  // namespace drivingModelTest
