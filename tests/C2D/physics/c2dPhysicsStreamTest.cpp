/*
 * Checks how c2dPhysics saves itself to a binary record and loads one back. One helper sets up a
 * body with distinctive values; its saved bytes must equal a table from physicsTables.inc, and
 * loading that table must give the same values again. Records of versions 2 to 4 are loaded over
 * preset values to see which fields they replace. Damaged copies of the version 5 table must be
 * refused before they change the body. Tests read console output through the fixture's capture,
 * which they clear just before the call whose messages they count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "C2D/physics/c2dPhysics.h"
#include "console/console.h"
#include "console/simTestUtil.h"
#include "core/memStream.h"

namespace {
#include "C2D/physics/physicsTables.inc"

using corvex::test::SimTest;
using Bytes = std::vector<unsigned char>;

// Taking the array by reference keeps its length N in the type, so a table's exact byte count
// reaches the vector without a separate size constant.
template <size_t N>
Bytes bytesOf(const unsigned char (&a)[N]) {
  return Bytes(a, a + N);
}

// File offsets (after the 8-byte head) of fields the damaged cases change.
constexpr size_t kPointCountAt = 8;
// These offsets count from the start of the record, so the response mode is at byte 144 and the
// detection mode at 148. They are applied to kRecordV5 alone; a change to the fields before them
// means changing these numbers too.
constexpr size_t kResponseAt = 8 + 136;
constexpr size_t kDetectionAt = 8 + 140;

// Copies four bytes in the machine's own byte order and works at unaligned offsets. The caller
// must make sure that at + 4 does not pass the end of the vector, since nothing checks it here.
void putU32(Bytes& b, size_t at, U32 v) { std::memcpy(&b[at], &v, 4); }

// The vector is taken by value so that the stream gets a writable pointer even when the caller
// holds const bytes. The stream is opened for reading only and uses this local copy, which lives
// until loadStream has returned.
bool load(c2dPhysics& body, Bytes bytes) {
  MemStream stream(U32(bytes.size()), bytes.data(), true, false);
  return body.loadStream(stream);
}

// The body the record tables describe (see genPhysicsTables.py).
void describeRecordBody(c2dPhysics& b) {
  b.initialise(nullptr, "kart");
  b.setSize(Point2F(20, 10));
  const Point2F triangle[3] = {{-1, -1}, {1, -1}, {0, 1}};
  b.setCollisionPolyCustom(3, triangle);
  b.setCollisionPolyScale(Point2F(0.5f, 0.75f));
  b.setCollisionCircleScale(1.5f);
  b.setCollisionCircleSuperscribed(false);
  b.setConstantForce(Point2F(3, -4), true);
  b.setForceScale(2);
  b.setPosition(Point2F(12.5f, -7.25f));
  b.setRotation(45);
  b.setAutoRotation(15);
  // Automatic mass must be off before the mass and inertia are set, because setDensity below would
  // otherwise recompute both from the shape and replace 3 and 40.
  b.setAutoMassInertia(false);
  b.setMass(3);
  b.setInertialMoment(40);
  b.setDensity(0.02f);
  b.setFriction(0.4f);
  b.setRestitution(0.6f);
  // The limits come before the velocities, since the velocity setters clamp against the limits in
  // force at that moment. The maximum also comes before the minimum, which is cut down to it.
  b.setMaxLinearVelocity(500);
  b.setMaxAngularVelocity(720);
  b.setMinLinearVelocity(0.5f);
  b.setMinAngularVelocity(1);
  b.setLinearVelocity(Point2F(5, -6));
  b.setAngularVelocity(12);
  b.setCollisionMaxIterations(5);
  b.setCollisionResponse(c2dPhysics::BOUNCE_RESPONSE);
  b.setCollisionDetection(c2dPhysics::CIRCLE_DETECTION);
  b.setPositionTarget(Point2F(100, 50), true, false, true, 0.5f);
  b.setRotationTarget(270, false, true, false, 2);
}

class C2DPhysicsRecord : public SimTest {};

TEST_F(C2DPhysicsRecord, NewestVersionMatchesAnIndependentWriter) {
  c2dPhysics b;
  describeRecordBody(b);
  // The buffer is larger than the record and filled with 0xEE. Shrinking it to the stream position
  // after the save drops the unused tail, so the comparison covers the record's length as well as
  // its content.
  Bytes out(1024, 0xEE);
  MemStream stream(U32(out.size()), out.data(), false, true);
  ASSERT_TRUE(b.saveStream(stream, 7));
  out.resize(stream.getPosition());
  EXPECT_EQ(out, bytesOf(physicsTables::kRecordV5));

  // The same key again writes nothing and succeeds: the record is shared.
  const U32 before = stream.getPosition();
  EXPECT_TRUE(b.saveStream(stream, 7));
  EXPECT_EQ(stream.getPosition(), before);
  // A fresh body's last key is 1.
  c2dPhysics fresh;
  EXPECT_TRUE(fresh.saveStream(stream, 1));
  EXPECT_EQ(stream.getPosition(), before);

  // A full stream fails the head.
  capture.clear();
  // Six bytes have room for the four identifier bytes but not for the version that follows. Key 8
  // differs from the last key, 7; with 7 again the call would succeed without writing and never
  // meet the short stream.
  unsigned char tiny[6];
  MemStream small(sizeof tiny, tiny, false, true);
  EXPECT_FALSE(b.saveStream(small, 8));
  EXPECT_EQ(linesWith("c2dPhysics::saveStream() - Couldn't Save Stream Header/Version!").size(), 1u);
}

TEST_F(C2DPhysicsRecord, NewestVersionReadsBack) {
  c2dPhysics b;
  b.initialise(nullptr);
  ASSERT_TRUE(load(b, bytesOf(physicsTables::kRecordV5)));
  EXPECT_STREQ(b.getDebugName(), "kart");
  EXPECT_EQ(b.getLocalCollisionPolygon().size(), 3u);
  EXPECT_EQ(b.getCollisionPolyScale(), Point2F(0.5f, 0.75f));
  EXPECT_EQ(b.getCollisionCircleScale(), 1.5f);
  EXPECT_FALSE(b.getCollisionCircleSuperscribed());
  // Without superscribing, the radius is the circle scale times the larger half extent: half of 20
  // is 10, times 1.5 gives 15. The half diagonal, about 11.18, plays no part here.
  EXPECT_EQ(b.getCollisionCircleRadius(), 1.5f * 10);
  EXPECT_EQ(b.getSize(), Point2F(20, 10));
  EXPECT_EQ(b.getPosition(), Point2F(12.5f, -7.25f));
  EXPECT_EQ(b.getRotation(), 45.0f);
  EXPECT_EQ(b.getAutoRotation(), 15.0f);
  EXPECT_TRUE(b.getAutoRotationActive());
  EXPECT_EQ(b.getConstantForce(), Point2F(3, -4));
  EXPECT_TRUE(b.getGraviticConstantForce());
  EXPECT_EQ(b.getForceScale(), 2.0f);
  EXPECT_FALSE(b.getAutoMassInertia());
  EXPECT_EQ(b.getMass(), 3.0f);
  EXPECT_EQ(b.getInertialMoment(), 40.0f);
  EXPECT_FLOAT_EQ(b.getDensity(), 0.02f);
  EXPECT_FLOAT_EQ(b.getFriction(), 0.4f);
  EXPECT_FLOAT_EQ(b.getRestitution(), 0.6f);
  EXPECT_EQ(b.getLinearVelocity(), Point2F(5, -6));
  EXPECT_EQ(b.getAngularVelocity(), 12.0f);
  EXPECT_EQ(b.getMinLinearVelocity(), 0.5f);
  EXPECT_EQ(b.getMaxAngularVelocity(), 720.0f);
  EXPECT_EQ(b.getCollisionMaxIterations(), 5u);
  EXPECT_EQ(b.getCollisionResponse(), U32(c2dPhysics::BOUNCE_RESPONSE));
  EXPECT_EQ(b.getCollisionDetection(), U32(c2dPhysics::CIRCLE_DETECTION));
  EXPECT_TRUE(b.getPositionTargetActive());
  EXPECT_EQ(b.getPositionTarget(), Point2F(100, 50));
  EXPECT_TRUE(b.getPositionTargetSnap());
  EXPECT_EQ(b.getPositionTargetMargin(), 0.5f);
  EXPECT_TRUE(b.getRotationTargetActive());
  EXPECT_EQ(b.getRotationTarget(), 270.0f);
  EXPECT_TRUE(b.getRotationTargetCallback());
  EXPECT_FALSE(b.getImmovable());

  // What was read writes back to the same bytes.
  Bytes out(1024);
  MemStream stream(U32(out.size()), out.data(), false, true);
  ASSERT_TRUE(b.saveStream(stream, 9));
  out.resize(stream.getPosition());
  EXPECT_EQ(out, bytesOf(physicsTables::kRecordV5));

  // A massless body comes back immovable.
  c2dPhysics massless;
  massless.initialise(nullptr);
  massless.setAutoMassInertia(false);
  massless.setMass(0);
  Bytes again(1024);
  // This stream is both readable and writable, because the same buffer is saved to and then loaded
  // from. It has to be rewound to 0 in between, or the load would start behind the record.
  MemStream s2(U32(again.size()), again.data(), true, true);
  ASSERT_TRUE(massless.saveStream(s2, 3));
  s2.setPosition(0);
  c2dPhysics reread;
  reread.initialise(nullptr);
  ASSERT_TRUE(reread.loadStream(s2));
  EXPECT_TRUE(reread.getImmovable());
}

TEST_F(C2DPhysicsRecord, OlderVersionsLeaveWhatTheyLackUnchanged) {
  struct Case {
    Bytes bytes;
    U32 version;
  } cases[] = {{bytesOf(physicsTables::kRecordV2), 2},
               {bytesOf(physicsTables::kRecordV3), 3},
               {bytesOf(physicsTables::kRecordV4), 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    c2dPhysics b;
    b.initialise(nullptr);
    // Each preset differs from the value in the record, for example mass 7 against 3, so the
    // checks can tell a loaded field from an untouched one. Automatic mass is off because the size
    // and polygon that get loaded would otherwise recompute the mass and hide the preset.
    b.setAutoMassInertia(false);
    b.setMass(7);
    b.setInertialMoment(70);
    b.setCollisionCircleScale(2.5f);
    b.setCollisionMaxIterations(9);
    b.setCollisionDetection(c2dPhysics::FULL_DETECTION);
    b.setCollisionResponse(c2dPhysics::KILL_RESPONSE);
    b.setImmovable(false);
    capture.clear();
    Con::setBoolVariable("$pref::C2D::warnFileDeprecated", true);
    ASSERT_TRUE(load(b, c.bytes));
    // The preference is a global console variable, so it is switched off again before the next
    // case and before the quiet load at the end, which expects no deprecation line.
    Con::setBoolVariable("$pref::C2D::warnFileDeprecated", false);
    EXPECT_EQ(linesWith("c2dPhysics::loadStream() - Loading Deprecated Version " + std::to_string(c.version) +
                        "! (Save as higher version!)")
                  .size(),
              1u);

    // Every version carries these.
    EXPECT_EQ(b.getPosition(), Point2F(12.5f, -7.25f));
    EXPECT_EQ(b.getSize(), Point2F(20, 10));
    EXPECT_EQ(b.getLinearVelocity(), Point2F(5, -6));
    EXPECT_STREQ(b.getDebugName(), "kart");
    EXPECT_EQ(b.getLocalCollisionPolygon().size(), 3u);
    EXPECT_FALSE(b.getImmovable());
    // Version 3 adds mass, inertia and the response mode.
    EXPECT_EQ(b.getMass(), c.version >= 3 ? 3.0f : 7.0f);
    EXPECT_EQ(b.getInertialMoment(), c.version >= 3 ? 40.0f : 70.0f);
    EXPECT_EQ(b.getCollisionResponse(), c.version >= 3 ? 2u : 5u);
    // Version 4 adds the circle scale, targets, iterations and detection.
    EXPECT_EQ(b.getCollisionCircleScale(), c.version >= 4 ? 1.5f : 2.5f);
    EXPECT_EQ(b.getCollisionMaxIterations(), c.version >= 4 ? 5u : 9u);
    EXPECT_EQ(b.getCollisionDetection(), c.version >= 4 ? 1u : 0u);
    EXPECT_EQ(b.getPositionTargetActive(), c.version >= 4);
    EXPECT_EQ(b.getRotationTargetActive(), c.version >= 4);
  }
  // Without the preference no deprecation line.
  c2dPhysics quiet;
  quiet.initialise(nullptr);
  capture.clear();
  EXPECT_TRUE(load(quiet, bytesOf(physicsTables::kRecordV2)));
  EXPECT_TRUE(linesWith("Deprecated").empty());
}

TEST_F(C2DPhysicsRecord, DamagedRecords) {
  const Bytes good = bytesOf(physicsTables::kRecordV5);
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;  // empty: a failure without a line of its own
  };
  std::vector<Case> cases;
  Bytes b = good;
  // The identifier fills bytes 0 to 3, so changing its last byte shows that the whole of it is
  // compared. An empty stream ends in the same message.
  b[3] = 'X';
  cases.push_back({"identifier", b, "c2dPhysics::loadStream() - Invalid Stream Header ID!"});
  cases.push_back({"empty", Bytes(), "c2dPhysics::loadStream() - Invalid Stream Header ID!"});
  // Versions 2 to 5 load, so 1 and 6 are the nearest values on either side. The message prints the
  // number as signed, which turns 0xFFFFFFFF into -1.
  for (U32 v : {0u, 1u, 6u, 0xFFFFFFFFu}) {
    b = good;
    putU32(b, 4, v);
    cases.push_back({"version", b,
                     "c2dPhysics::loadStream() - Could not find handler for Version " + std::to_string(S32(v)) + "!"});
  }
  // A polygon may have at most 64 points, so 65 is the first count to be refused. The largest U32
  // makes sure that a huge count is rejected as well.
  for (U32 count : {65u, 0xFFFFFFFFu}) {
    b = good;
    putU32(b, kPointCountAt, count);
    cases.push_back({"point count", b, ""});
  }
  // Cut after every byte, from the version through the name.
  for (size_t cut = 4; cut < good.size(); ++cut) cases.push_back({"cut", Bytes(good.begin(), good.begin() + cut), ""});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.bytes.size()));
    c2dPhysics body;
    body.initialise(nullptr);
    // The start position differs from the record's (12.5, -7.25), and the four points from
    // initialise differ from its three. A load that applied some fields before failing would show
    // up in one of the two checks below.
    body.setPosition(Point2F(-3, -3));
    capture.clear();
    EXPECT_FALSE(load(body, c.bytes));
    if (!c.message.empty()) {
      EXPECT_EQ(linesWith(c.message).size(), 1u);
    }
    // Nothing is applied from a record that fails.
    EXPECT_EQ(body.getPosition(), Point2F(-3, -3));
    EXPECT_EQ(body.getLocalCollisionPolygon().size(), 4u);
  }
}

TEST_F(C2DPhysicsRecord, BadModesAndPointsFromARecord) {
  Bytes b = bytesOf(physicsTables::kRecordV5);
  putU32(b, kDetectionAt, 9);
  putU32(b, kResponseAt, 9);
  c2dPhysics body;
  body.initialise(nullptr);
  capture.clear();
  EXPECT_TRUE(load(body, b));
  // Unknown modes do not fail the load. Each setter refuses the 9 with one warning and leaves the
  // mode from initialise in place, polygon detection and clamp response.
  EXPECT_EQ(body.getCollisionDetection(), U32(c2dPhysics::POLYGON_DETECTION));
  EXPECT_EQ(body.getCollisionResponse(), U32(c2dPhysics::CLAMP_RESPONSE));
  EXPECT_EQ(linesWith("Invalid collision-detection mode!").size(), 1u);
  EXPECT_EQ(linesWith("Invalid collision-response mode!").size(), 1u);

  // A clockwise triangle is stored reversed; a bow-tie becomes the quad.
  b = bytesOf(physicsTables::kRecordV5);
  // The first point starts at byte 153, an odd offset, so the six floats are copied with memcpy
  // and not through a float pointer.
  const size_t pointsAt = 8 + 145;
  const F32 clockwise[6] = {-1, -1, 0, 1, 1, -1};
  std::memcpy(&b[pointsAt], clockwise, sizeof clockwise);
  ASSERT_TRUE(load(body, b));
  // The points go in as (-1, -1), (0, 1), (1, -1) and are stored from last to first, so the old
  // last point is now at index 0.
  EXPECT_EQ(body.getLocalCollisionPolygon()[0], Point2F(1, -1));
  EXPECT_EQ(body.getLocalCollisionPolygon()[2], Point2F(-1, -1));
}

}  // namespace
