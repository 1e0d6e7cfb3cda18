// Direction frames of rotate3D sprites against the oracle's table
// (tests/kart/direction-oracle.py): five selections in a row per case, so
// the counters' stepping is compared too.
#include <gtest/gtest.h>

#include "kart/mode7.h"

namespace directionFrameTest {

struct DirectionCase {
  const char* name;
  F32 camera[2], parent[2], ground[2];
  F32 cameraRotation, parentRotation;
  S32 step, frames, frameStep;
  int pingPong;
  struct {
    int set, frame, flip;
  } results[5];
};

const DirectionCase kDirectionCases[] = {
#include "directionCases.inc"
};

TEST(DirectionFrames, MatchTheOracle) {
  for (const DirectionCase& c : kDirectionCases) {
    c2dStaticSprite::Mode7Sprite s;
    s.directionStep = c.step;
    s.directionFrames = c.frames;
    s.frameStep = c.frameStep;
    s.directionPingPong = c.pingPong != 0;
    for (int n = 0; n < 5; ++n) {
      const KartGame::DirectionFrame d =
          KartGame::directionFrame(Point2F(c.camera[0], c.camera[1]), Point2F(c.parent[0], c.parent[1]),
                                   Point2F(c.ground[0], c.ground[1]), c.cameraRotation, c.parentRotation, s);
      SCOPED_TRACE(testing::Message() << c.name << " selection " << n);
      EXPECT_EQ(d.set, c.results[n].set != 0);
      if (!d.set) continue;
      EXPECT_EQ(d.frame, c.results[n].frame);
      EXPECT_EQ(d.flipX, c.results[n].flip != 0);
      EXPECT_LE(d.frame, c.frames - 1);
    }
  }
}

}  // namespace directionFrameTest
