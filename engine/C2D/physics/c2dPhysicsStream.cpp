// The body's "2DPM" record. One field table, in file order, says which
// versions carry each field; readers and writers of every version walk it.
#include <algorithm>
#include <cstddef>

#include "C2D/physics/c2dPhysics.h"
#include "console/console.h"
#include "core/stream.h"

// Every field of a record as read, before anything is applied.
struct c2dPhysics::Record {
  // The defaults stay in place for fields a file's version does not carry. Flags are held as
  // single bytes, as they are in the stream.
  U32 pointCount = 0;
  // oldPad1, like oldPad2 below, belongs to version 4 alone. It is read to keep the stream in
  // step, and applyRecord makes no use of it.
  F32 polyScaleX = 1, polyScaleY = 1, circleScale = 1, oldPad1 = 0.0001f;
  F32 forceX = 0, forceY = 0, forceScale = 1;
  U8 gravitic = 0, atRest = 0;
  F32 posX = 0, posY = 0, sizeX = 0, sizeY = 0, rotation = 0, autoRotation = 0;
  U8 ptActive = 0;
  F32 ptX = 0, ptY = 0;
  U8 ptAutoStop = 0, ptCallback = 0, ptSnap = 0;
  F32 ptMargin = 0;
  U8 rtActive = 0;
  F32 rtAngle = 0;
  U8 rtAutoStop = 0, rtCallback = 0, rtSnap = 0;
  F32 rtMargin = 0;
  U8 immovable = 0, autoMass = 0;
  F32 mass = 0, inertia = 0, density = 0, friction = 0, restitution = 0, oldPad2 = 0.5f;
  F32 velX = 0, velY = 0, angVel = 0, minLin = 0, minAng = 0, maxLin = 0, maxAng = 0;
  U32 maxIterations = 0, response = 0, detection = 0;
  U8 superscribed = 0;
  // The points and the name vary in length, so they are not in the field table; readBody and
  // writeBody handle them after it, in this order.
  Vector<Point2F> points;
  StringTableEntry debugName = nullptr;
};

namespace {

using Record = c2dPhysics::Record;

enum FieldKind : U8 { KU32, KF32, KU8 };

// One row of the table. The kind must match the member's real type, because the member's address
// is cast to the type the kind names.
struct Field {
  FieldKind kind;
  size_t offset;
  U32 firstVersion;  // the field exists from this version on...
  U32 lastVersion;   // ...up to this one
};

// The oldest version that can be loaded, so a row marked with it is in all of them.
constexpr U32 kAll = 2, kNewest = c2dPhysics::RecordVersion;

#define F_(kind, member, first, last) Field{kind, offsetof(Record, member), first, last}
// The order of the rows is the layout of the file. A new field needs a new first version, or older
// files are read out of step from that row on. After autoRotation, version 2 goes straight to
// density, while version 3 has autoMass, mass and inertia in between. pointCount comes first so
// that readBody can refuse it early.
const Field kFields[] = {
    F_(KU32, pointCount, kAll, kNewest),
    F_(KF32, polyScaleX, kAll, kNewest),
    F_(KF32, polyScaleY, kAll, kNewest),
    F_(KF32, circleScale, 4, kNewest),
    F_(KF32, oldPad1, 4, 4),
    F_(KF32, forceX, kAll, kNewest),
    F_(KF32, forceY, kAll, kNewest),
    F_(KF32, forceScale, kAll, kNewest),
    F_(KU8, gravitic, kAll, kNewest),
    F_(KU8, atRest, kAll, kNewest),
    F_(KF32, posX, kAll, kNewest),
    F_(KF32, posY, kAll, kNewest),
    F_(KF32, sizeX, kAll, kNewest),
    F_(KF32, sizeY, kAll, kNewest),
    F_(KF32, rotation, kAll, kNewest),
    F_(KF32, autoRotation, kAll, kNewest),
    F_(KU8, ptActive, 4, kNewest),
    F_(KF32, ptX, 4, kNewest),
    F_(KF32, ptY, 4, kNewest),
    F_(KU8, ptAutoStop, 4, kNewest),
    F_(KU8, ptCallback, 4, kNewest),
    F_(KU8, ptSnap, 4, kNewest),
    F_(KF32, ptMargin, 4, kNewest),
    F_(KU8, rtActive, 4, kNewest),
    F_(KF32, rtAngle, 4, kNewest),
    F_(KU8, rtAutoStop, 4, kNewest),
    F_(KU8, rtCallback, 4, kNewest),
    F_(KU8, rtSnap, 4, kNewest),
    F_(KF32, rtMargin, 4, kNewest),
    F_(KU8, immovable, 5, kNewest),
    F_(KU8, autoMass, 3, kNewest),
    F_(KF32, mass, 3, kNewest),
    F_(KF32, inertia, 3, kNewest),
    F_(KF32, density, kAll, kNewest),
    F_(KF32, friction, kAll, kNewest),
    F_(KF32, restitution, kAll, kNewest),
    F_(KF32, oldPad2, 4, 4),
    F_(KF32, velX, kAll, kNewest),
    F_(KF32, velY, kAll, kNewest),
    F_(KF32, angVel, kAll, kNewest),
    F_(KF32, minLin, kAll, kNewest),
    F_(KF32, minAng, kAll, kNewest),
    F_(KF32, maxLin, kAll, kNewest),
    F_(KF32, maxAng, kAll, kNewest),
    F_(KU32, maxIterations, 4, kNewest),
    F_(KU32, response, 3, kNewest),
    F_(KU32, detection, 4, kNewest),
    F_(KU8, superscribed, 4, kNewest),
};
#undef F_

// Tells whether a file of this version carries fields introduced in first. The numbers applyRecord
// passes must agree with the first versions in the table, or defaults would be applied as if they
// had been read.
bool has(U32 version, U32 first) { return version >= first; }

// The version table: which versions are read, and which only for old files.
struct VersionRow {
  U32 version;
  bool deprecated;
};
// A version without a row cannot be loaded. saveStream looks up RecordVersion here too, so raising
// that constant calls for a new row.
const VersionRow kVersions[] = {{2, true}, {3, true}, {4, true}, {5, false}};

const VersionRow* findVersion(U32 version) {
  for (const VersionRow& row : kVersions)
    if (row.version == version) return &row;
  return nullptr;
}

const U8 kIdentifier[4] = {'2', 'D', 'P', 'M'};

// Off unless the preference is set, so old files load without a message by default.
bool warnDeprecated() { return Con::getBoolVariable("$pref::C2D::warnFileDeprecated", false); }

}  // namespace

// Reads everything into a Record and applies it at the end, so a stream that breaks off midway
// does not leave the body half changed.
bool c2dPhysics::readBody(Stream& stream, U32 version) {
  Record r;
  for (const Field& f : kFields) {
    if (version < f.firstVersion || version > f.lastVersion) continue;
    // The offset finds the member, and the kind picks the stream overload and with it the number
    // of bytes read.
    void* at = reinterpret_cast<U8*>(&r) + f.offset;
    bool ok = false;
    switch (f.kind) {
      case KU32: ok = stream.read(static_cast<U32*>(at)); break;
      case KF32: ok = stream.read(static_cast<F32*>(at)); break;
      case KU8: ok = stream.read(static_cast<U8*>(at)); break;
    }
    if (!ok) return false;
    // A damaged count is refused before anything is allocated for it.
    if (f.offset == offsetof(Record, pointCount) && r.pointCount > MaxPolygonPoints) return false;
  }
  r.points.setSize(r.pointCount);
  for (Point2F& p : r.points)
    if (!stream.read(&p.x) || !stream.read(&p.y)) return false;
  char name[256];
  stream.readString(name);
  // The call above has no result to test, so the stream's status tells whether the name was read.
  if (stream.getStatus() != Stream::Ok) return false;
  // The buffer ends with this function, so the name is kept as a string table entry.
  r.debugName = StringTable->insert(name);
  applyRecord(r, version);
  return true;
}

// Applies a full record, mostly through the setters, so that what they derive is brought up to
// date. Fields the version lacks are guarded by has, which leaves the body's own values where a
// default would otherwise overwrite them.
void c2dPhysics::applyRecord(const Record& r, U32 version) {
  // The points pass the custom polygon's checks, so the polygon stays convex
  // with positive turns whatever the file holds.
  setCollisionPolyCustom(r.pointCount, r.points.address());

  // Older files do not say whether the body is immovable, so the body keeps its present setting.
  if (has(version, 5)) {
    mImmovable = r.immovable != 0;
    if (mImmovable) stopMotion();
  }
  if (has(version, 3)) {
    mAutoMassInertia = r.autoMass != 0;
    setMass(r.mass);
    setInertialMoment(r.inertia);
  }
  if (has(version, 4)) setCollisionCircleSuperscribed(r.superscribed != 0);
  // The polygon was built above with the body's previous scale, so it has to be built again with
  // the scale from the record.
  mCollisionPolyScale.set(r.polyScaleX, r.polyScaleY);
  updateCollisionPolygon();
  if (has(version, 4)) setCollisionCircleScale(r.circleScale);
  setSize(Point2F(r.sizeX, r.sizeY));
  mDensity = r.density;
  computeMassInertia();
  updateCircleRadius();
  // The world polygon is made from the half size, so it is rebuilt once more after setSize. This
  // also runs computeMassInertia again, at the end of the rebuild.
  updateCollisionPolygon();
  if (has(version, 4)) {
    mCollisionMaxIterations = r.maxIterations;
    setCollisionDetection(r.detection);
  }
  if (has(version, 3)) setCollisionResponse(r.response);
  mDebugName = r.debugName;
  mAtRest = r.atRest != 0;
  if (mAtRest) stopMotion();
  setLinearVelocity(Point2F(r.velX, r.velY));
  setAngularVelocity(r.angVel);
  mMinLinearVelocity = std::min(r.minLin, mMaxLinearVelocity);
  mMinAngularVelocity = std::min(r.minAng, mMaxAngularVelocity);
  mMaxLinearVelocity = std::max(r.maxLin, 0.0f);
  mMaxAngularVelocity = std::max(r.maxAng, 0.0f);
  setConstantForce(Point2F(r.forceX, r.forceY), r.gravitic != 0);
  mFriction = r.friction;
  mRestitution = r.restitution;
  mForceScale = r.forceScale;
  setPosition(Point2F(r.posX, r.posY));
  setRotation(r.rotation);
  setAutoRotation(r.autoRotation);
  // Each target is either set or turned off, so a target the body had before the load does not
  // outlast it. Files older than version 4 leave both alone.
  if (has(version, 4)) {
    if (r.ptActive)
      setPositionTarget(Point2F(r.ptX, r.ptY), r.ptAutoStop != 0, r.ptCallback != 0, r.ptSnap != 0, r.ptMargin);
    else
      setPositionTargetOff();
    if (r.rtActive)
      setRotationTarget(r.rtAngle, r.rtAutoStop != 0, r.rtCallback != 0, r.rtSnap != 0, r.rtMargin);
    else
      setRotationTargetOff();
  }
  clearForces();
}

// Copies the body into a Record and walks the same table as readBody, so the two cannot disagree
// on the order of the fields. The two pads keep their defaults.
bool c2dPhysics::writeBody(Stream& stream, U32 version) const {
  Record r;
  r.pointCount = mLocalCollisionPolygon.size();
  r.polyScaleX = mCollisionPolyScale.x;
  r.polyScaleY = mCollisionPolyScale.y;
  r.circleScale = mCollisionCircleScale;
  r.forceX = mConstantForce.x;
  r.forceY = mConstantForce.y;
  r.forceScale = mForceScale;
  r.gravitic = mGraviticConstantForce;
  r.atRest = mAtRest;
  r.posX = mPosition.x;
  r.posY = mPosition.y;
  r.sizeX = mSize.x;
  r.sizeY = mSize.y;
  r.rotation = mRotation;
  r.autoRotation = mAutoRotation;
  r.ptActive = mPositionTargetActive;
  r.ptX = mPositionTarget.x;
  r.ptY = mPositionTarget.y;
  r.ptAutoStop = mPositionTargetAutoStop;
  r.ptCallback = mPositionTargetCallback;
  r.ptSnap = mPositionTargetSnap;
  r.ptMargin = mPositionTargetMargin;
  r.rtActive = mRotationTargetActive;
  r.rtAngle = mRotationTarget;
  r.rtAutoStop = mRotationTargetAutoStop;
  r.rtCallback = mRotationTargetCallback;
  r.rtSnap = mRotationTargetSnap;
  r.rtMargin = mRotationTargetMargin;
  // A massless body is read back immovable.
  r.immovable = isStatic();
  r.autoMass = mAutoMassInertia;
  r.mass = mMass;
  r.inertia = mInertialMoment;
  r.density = mDensity;
  r.friction = mFriction;
  r.restitution = mRestitution;
  r.velX = mLinearVelocity.x;
  r.velY = mLinearVelocity.y;
  r.angVel = mAngularVelocity;
  r.minLin = mMinLinearVelocity;
  r.minAng = mMinAngularVelocity;
  r.maxLin = mMaxLinearVelocity;
  r.maxAng = mMaxAngularVelocity;
  r.maxIterations = mCollisionMaxIterations;
  // The response and the detection mode are stored as plain numbers, so renumbering either set of
  // values would change the meaning of existing files.
  r.response = mCollisionResponse;
  r.detection = mCollisionDetection;
  r.superscribed = mCollisionCircleSuperscribed;

  for (const Field& f : kFields) {
    if (version < f.firstVersion || version > f.lastVersion) continue;
    const void* at = reinterpret_cast<const U8*>(&r) + f.offset;
    bool ok = false;
    switch (f.kind) {
      case KU32: ok = stream.write(*static_cast<const U32*>(at)); break;
      case KF32: ok = stream.write(*static_cast<const F32*>(at)); break;
      case KU8: ok = stream.write(*static_cast<const U8*>(at)); break;
    }
    if (!ok) return false;
  }
  // The local points are written, not the world ones: scale and size have fields of their own, and
  // the flips come from the owner when the polygon is rebuilt. Their number matches the pointCount
  // taken from the same list above.
  for (const Point2F& p : mLocalCollisionPolygon)
    if (!stream.write(p.x) || !stream.write(p.y)) return false;
  return stream.writeString(mDebugName);
}

// Checks the four identifier bytes, then the version, and only then hands the rest to readBody. A
// false result can leave the stream partly read, so the caller cannot simply read on from there.
bool c2dPhysics::loadStream(Stream& stream) {
  touch();
  U8 id[4] = {0, 0, 0, 0};
  U32 version = 0;
  if (!stream.read(4, id) || id[0] != kIdentifier[0] || id[1] != kIdentifier[1] || id[2] != kIdentifier[2] ||
      id[3] != kIdentifier[3]) {
    Con::warnf("c2dPhysics::loadStream() - Invalid Stream Header ID!");
    return false;
  }
  if (!stream.read(&version)) return false;
  // An unknown version is refused here, since the field table alone would accept any number and
  // pick some set of rows for it.
  const VersionRow* row = findVersion(version);
  if (!row) {
    Con::warnf("c2dPhysics::loadStream() - Could not find handler for Version %d!", S32(version));
    return false;
  }
  if (row->deprecated && warnDeprecated())
    Con::warnf("c2dPhysics::loadStream() - Loading Deprecated Version %d! (Save as higher version!)", S32(version));
  return readBody(stream, version);
}

// Writes the body once for each save key. A second call with the same key returns true and writes
// nothing, so a body reached by several paths is stored once in a save; a new save needs a
// different key.
bool c2dPhysics::saveStream(Stream& stream, U32 saveKey) {
  if (saveKey == mLastSaveKey) return true;
  mLastSaveKey = saveKey;
  // The cast makes the version 32 bits wide, which is what loadStream reads back.
  if (!stream.write(4, kIdentifier) || !stream.write(U32(RecordVersion))) {
    Con::warnf("c2dPhysics::saveStream() - Couldn't Save Stream Header/Version!");
    return false;
  }
  const VersionRow* row = findVersion(RecordVersion);
  if (!row) {
    Con::warnf("c2dPhysics::saveStream() - Could not find handler for Version %d!", S32(RecordVersion));
    return false;
  }
  if (row->deprecated && warnDeprecated())
    Con::warnf("c2dPhysics::saveStream() - Saving Deprecated Version %d!", S32(RecordVersion));
  return writeBody(stream, RecordVersion);
}
