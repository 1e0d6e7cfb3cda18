// Moves: quantising and the bit layout against an independent Python oracle,
// and a peer's out-of-range words bounded on unpack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/bitStream.h"
#include "sim/move.h"
#include "testUtil.h"

using namespace corvex::test;

namespace moveTest {

// Lists the bits in stream order, lowest bit of each byte first: the byte 0x05 gives 10100000.
std::string bitString(const U8* data, U32 bitCount) {
  std::string out;
  for (U32 i = 0; i < bitCount; ++i) out += char('0' + ((data[i / 8] >> (i % 8)) & 1));
  return out;
}

// Comparing bit patterns tells 0 from -0 and lets equal NaNs match, which comparing floats would
// not.
U32 bitsOf(F32 v) {
  U32 b;
  memcpy(&b, &v, 4);
  return b;
}

struct OracleCase {
  std::string name, bits;
  U32 floats[6];
  U32 buttons;
};

// Each output line holds a name, the packed bits, six floats as hex bit patterns and the buttons
// in decimal. A failed run is only recorded here; the caller's check for nine cases then stops the
// test.
std::vector<OracleCase> runOracle() {
  std::string output;
  int status = runCommand(std::string("python3 ") + CORVEX_GAME_TEST_DIR + "/move-oracle.py", &output);
  EXPECT_EQ(status, 0) << output;
  std::vector<OracleCase> cases;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    OracleCase c;
    words >> c.name >> c.bits;
    for (U32& f : c.floats) words >> std::hex >> f;
    // std::hex stays in force on the stream, so without std::dec a button value of 10 would be
    // read as 16.
    words >> std::dec >> c.buttons;
    cases.push_back(c);
  }
  return cases;
}

// The inputs of the oracle's table, set as the script variables would be.
void setInputs(const std::string& name) {
  using namespace MoveManager;
  reset();
  const F32 nan = std::nanf("");
  const F32 inf = INFINITY;
  struct In {
    const char* name;
    F32 x, y, z, yaw, pitch, roll;
    S32 prev[6], cur[6];
    bool freeLook;
  };
  static const In table[] = {
      {"neutral", 0, 0, 0, 0, 0, 0, {}, {}, false},
      {"half", 0.5f, -0.5f, 0.25f, 0, 0, 0, {}, {}, false},
      {"ends", -1, 1, -2.5f, 0, 0, 0, {}, {}, false},
      {"yaw4", 0, 0, 0, 4.0f, -4.0f, 1.5f, {}, {}, false},
      {"yawMinus1", 0, 0, 0, -1.0f, 0.001f, -3.0f, {}, {}, false},
      {"tapped", 0, 0, 0, 0, 0, 0, {2, 0, 1, 3, 0, 0}, {4, 1, 2, 3, 0, 0}, false},
      {"freeLook", 0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, {}, {1, 1, 1, 1, 1, 1}, true},
      {"nan", nan, 0.75f, nan, nan, 0.5f, nan, {}, {}, false},
      {"inf", inf, -inf, 0, inf, 0, 0, {}, {}, false},
  };
  for (const In& in : table) {
    if (name != in.name) continue;
    mRightAction = in.x;
    mForwardAction = in.y;
    mUpAction = in.z;
    mYaw = in.yaw;
    mPitch = in.pitch;
    mRoll = in.roll;
    for (U32 i = 0; i < 6; ++i) {
      mPrevTriggerCount[i] = in.prev[i];
      mTriggerCount[i] = in.cur[i];
    }
    mFreeLook = in.freeLook;
    return;
  }
  // An unknown name must fail here, or the case would run on the neutral inputs left by reset.
  ADD_FAILURE() << "no inputs for " << name;
}

TEST(Move, SampledPackedAndUnpackedExactlyAsTheOracle) {
  std::vector<OracleCase> cases = runOracle();
  ASSERT_EQ(cases.size(), 9u);
  for (const OracleCase& c : cases) {
    SCOPED_TRACE(c.name);
    setInputs(c.name);
    Move move;
    MoveManager::sample(&move);
    // The accumulated angles are used up by the sample.
    EXPECT_EQ(MoveManager::mYaw, 0.0f);
    U8 buffer[64] = {};
    BitStream out(buffer, sizeof buffer);
    move.pack(&out);
    EXPECT_EQ(bitString(buffer, U32(out.getBitPosition())), c.bits);

    BitStream in(buffer, sizeof buffer);
    Move back;
    ASSERT_TRUE(back.unpack(&in));
    // Unpacking must use exactly the bits that packing wrote, or whatever follows a move in a
    // packet would be misread.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    const F32 got[6] = {back.yaw, back.pitch, back.roll, back.x, back.y, back.z};
    const F32 local[6] = {move.yaw, move.pitch, move.roll, move.x, move.y, move.z};
    for (U32 i = 0; i < 6; ++i) {
      EXPECT_EQ(bitsOf(got[i]), c.floats[i]) << "field " << i;
      // The sender's own floats are what the peer reconstructs.
      EXPECT_EQ(bitsOf(local[i]), c.floats[i]) << "field " << i;
    }
    EXPECT_EQ(back.buttons, c.buttons);
  }
  MoveManager::reset();
}

TEST(Move, SpotValuesOfTheQuantiser) {
  Move m = NullMove;
  m.x = 0.5f;
  m.y = -1.0f;
  m.z = 1.0f;
  m.yaw = -1.0f;
  m.pitch = 4.0f;
  // Axes map -1..1 to 0..32768, so 0.5 gives 1.5 * 16384 = 24576. Angles are scaled by 65536 / 2π
  // and kept to 16 bits: -1 gives -10430, stored as 65536 - 10430 = 55106, and comes back as
  // -0.99996. A pitch of 4 is first limited to 3.141575, which gives 32767.
  m.clamp();
  EXPECT_EQ(m.px, 24576);
  EXPECT_EQ(m.x, 0.5f);
  EXPECT_EQ(m.py, 0);
  EXPECT_EQ(m.pz, 32768);
  EXPECT_EQ(m.pyaw, 55106u);
  EXPECT_NEAR(m.yaw, -0.99996f, 1e-5f);
  EXPECT_EQ(m.ppitch, U32(S32(3.141575f * 10430.378350470453)));
  // The neutral move costs 83 bits; angles of 0 cost one bit each.
  U8 buffer[32] = {};
  BitStream out(buffer, sizeof buffer);
  NullMove.pack(&out);
  // Three angle flags, three 16-bit axes and 32 button bits: 3 + 48 + 32 = 83.
  EXPECT_EQ(out.getBitPosition(), 83);
}

TEST(Move, HandMadeWordsUnpackClampedToWhatAClientCanSend) {
  // Flags clear for the angles, px 65535, py 32769, pz 16384, all 32 button
  // bits; then a stream that ends inside the buttons.
  U8 buffer[16] = {};
  BitStream out(buffer, sizeof buffer);
  out.writeFlag(false);
  out.writeFlag(false);
  out.writeFlag(true);
  out.writeInt(0xFFFF, 16);
  out.writeInt(65535, 16);
  out.writeInt(32769, 16);
  out.writeInt(16384, 16);
  out.writeInt(-1, 32);
  BitStream in(buffer, sizeof buffer);
  Move m;
  ASSERT_TRUE(m.unpack(&in));
  // Axis words above 32768 are cut to 32768, which is 1.0, and 16384 is the middle, 0. Only the
  // low seven button bits survive. The roll word 0xFFFF counts as -1, so the angle is -1 /
  // 10430.378.
  EXPECT_EQ(m.px, 32768);
  EXPECT_EQ(m.py, 32768);
  EXPECT_EQ(m.x, 1.0f);
  EXPECT_EQ(m.z, 0.0f);
  EXPECT_EQ(m.buttons, 0x7Fu);
  EXPECT_EQ(m.proll, 0xFFFFu);
  EXPECT_NEAR(m.roll, -9.587e-05f, 1e-8f);

  // The whole move takes 3 + 16 + 48 + 32 = 99 bits and eight bytes hold 64, so unpack must report
  // failure.
  BitStream shortIn(buffer, 8);
  EXPECT_FALSE(m.unpack(&shortIn));
}

}  // namespace moveTest
