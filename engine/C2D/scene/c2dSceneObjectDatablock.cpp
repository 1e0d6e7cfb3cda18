/*
 * Registers with the console the fields of two data blocks, one holding a scene object's settings
 * and one a physical material. Script text goes into the members through a type and an offset,
 * with no hook in between, so these blocks store what they are given without applying it to any
 * object. The defaults are the member initialisers in the header, apart from the collision
 * polygon, which the constructor fills. The scene object block also keeps a set of the objects
 * using it, and empties that set when it is removed.
 */
#include "C2D/scene/c2dSceneObjectDatablock.h"

#include "C2D/physics/c2dPhysics.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dUtility.h"
#include "console/mathTypes.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"

// These pair with DECLARE_CONOBJECT in the header and make both classes known to the console, so
// that scripts can declare data blocks of these types by name.
IMPLEMENT_CO_DATABLOCK_V1(c2dSceneObjectDatablock);
IMPLEMENT_CO_DATABLOCK_V1(c2dCollisionMaterialDatablock);

c2dSceneObjectDatablock::c2dSceneObjectDatablock() {
  // The default polygon is the full square from (-1, -1) to (1, 1). The corners follow one another
  // round the edge, so consecutive entries, and the last with the first, form the sides.
  const Point2F quad[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const Point2F& p : quad) mCollisionPolyList.push_back(p);
}

// The class and superclass fields come from SimObject; the rest follow the
// scene object's own fields, as plain storage.
void c2dSceneObjectDatablock::initPersistFields() {
  // The inherited fields are registered first. Without this call the class would lose the fields
  // its base classes offer.
  Parent::initPersistFields();
  typedef c2dSceneObjectDatablock D;
  // The console reads and writes the raw storage at each offset according to the type beside it,
  // so the type must match the C++ member: TypeF32 needs an F32, TypeS32 an S32. The compiler does
  // not check this.
  addField("UseMouseEvents", TypeBool, Offset(mUseMouseEvents, D));
  addField("Enabled", TypeBool, Offset(mEnabled, D));
  addField("Paused", TypeBool, Offset(mPaused, D));
  addField("Visible", TypeBool, Offset(mVisible, D));
  addField("Lifetime", TypeF32, Offset(mLifetime, D));
  addField("Position", TypePoint2F, Offset(mPosition, D));
  addField("Size", TypePoint2F, Offset(mSize, D));
  addField("Rotation", TypeF32, Offset(mRotation, D));
  addField("AutoRotation", TypeF32, Offset(mAutoRotation, D));
  addField("FlipX", TypeBool, Offset(mFlipX, D));
  addField("FlipY", TypeBool, Offset(mFlipY, D));
  addField("SortPoint", TypePoint2F, Offset(mSortPoint, D));
  addField("Layer", TypeS32, Offset(mLayer, D));
  addField("GraphGroup", TypeS32, Offset(mGraphGroup, D));
  addField("MountRotation", TypeF32, Offset(mMountRotation, D));
  addField("AutoMountRotation", TypeF32, Offset(mAutoMountRotation, D));
  // An enum field is kept as a number and shown as a word: the 1 is the element count (not an
  // array), and the table translates between the two.
  addField("WorldLimitMode", TypeEnum, Offset(mWorldLimitMode, D), 1, &gWorldLimitModeTable);
  addField("WorldLimitMin", TypePoint2F, Offset(mWorldLimitMin, D));
  addField("WorldLimitMax", TypePoint2F, Offset(mWorldLimitMax, D));
  addField("WorldLimitCallback", TypeBool, Offset(mWorldLimitCallback, D));
  addField("CollisionActiveSend", TypeBool, Offset(mCollisionActiveSend, D));
  addField("CollisionActiveReceive", TypeBool, Offset(mCollisionActiveReceive, D));
  addField("CollisionPhysicsSend", TypeBool, Offset(mCollisionPhysicsSend, D));
  addField("CollisionPhysicsReceive", TypeBool, Offset(mCollisionPhysicsReceive, D));
  // The masks are signed here, while the scene object keeps them unsigned. The default -1 has all
  // 32 bits set, which becomes 4294967295 after the cast in the object's hook.
  addField("CollisionGroups", TypeS32, Offset(mCollisionGroups, D));
  addField("CollisionLayers", TypeS32, Offset(mCollisionLayers, D));
  addField("CollisionCallback", TypeBool, Offset(mCollisionCallback, D));
  addField("CollisionPolyScale", TypePoint2F, Offset(mCollisionPolyScale, D));
  addField("CollisionCircleScale", TypeF32, Offset(mCollisionCircleScale, D));
  addField("CollisionMaxIterations", TypeS32, Offset(mCollisionMaxIterations, D));
  addField("CollisionDetectionMode", TypeEnum, Offset(mCollisionDetectionMode, D), 1, &gCollisionDetectionTable);
  addField("CollisionResponseMode", TypeEnum, Offset(mCollisionResponseMode, D), 1, &gCollisionResponseTable);
  addField("CollisionCircleSuperscribed", TypeBool, Offset(mCollisionCircleSuperscribed, D));
  addField("CollisionPolyList", TypePoint2FVector, Offset(mCollisionPolyList, D));
  addField("BlendingEnabled", TypeBool, Offset(mBlendingEnabled, D));
  addField("SrcBlendFactor", TypeEnum, Offset(mSrcBlendFactor, D), 1, &gSrcBlendFactorTable);
  addField("DstBlendFactor", TypeEnum, Offset(mDstBlendFactor, D), 1, &gDstBlendFactorTable);
  addField("BlendColor", TypeColorF, Offset(mBlendColor, D));
  addField("UsesPhysics", TypeBool, Offset(mUsesPhysics, D));
  addField("ConstantForce", TypePoint2F, Offset(mConstantForce, D));
  addField("ConstantForceGravitic", TypeBool, Offset(mConstantForceGravitic, D));
  addField("ForceScale", TypeF32, Offset(mForceScale, D));
  addField("Immovable", TypeBool, Offset(mImmovable, D));
  addField("ForwardOnly", TypeBool, Offset(mForwardOnly, D));
  addField("AutoMassInertia", TypeBool, Offset(mAutoMassInertia, D));
  addField("Mass", TypeF32, Offset(mMass, D));
  addField("Inertia", TypeF32, Offset(mInertia, D));
  addField("Density", TypeF32, Offset(mDensity, D));
  addField("Friction", TypeF32, Offset(mFriction, D));
  addField("Restitution", TypeF32, Offset(mRestitution, D));
  addField("Damping", TypeF32, Offset(mDamping, D));
  addField("LinearVelocity", TypePoint2F, Offset(mLinearVelocity, D));
  addField("AngularVelocity", TypeF32, Offset(mAngularVelocity, D));
  addField("MinLinearVelocity", TypeF32, Offset(mMinLinearVelocity, D));
  addField("MaxLinearVelocity", TypeF32, Offset(mMaxLinearVelocity, D));
  addField("MinAngularVelocity", TypeF32, Offset(mMinAngularVelocity, D));
  addField("MaxAngularVelocity", TypeF32, Offset(mMaxAngularVelocity, D));
  addField("LinkPoints", TypePoint2FVector, Offset(mLinkPoints, D));
  addField("MountOffset", TypePoint2F, Offset(mMountOffset, D));
  addField("MountForce", TypeF32, Offset(mMountForce, D));
  addField("MountTrackRotation", TypeBool, Offset(mMountTrackRotation, D));
  addField("MountOwned", TypeBool, Offset(mMountOwned, D));
  addField("MountInheritAttributes", TypeBool, Offset(mMountInheritAttributes, D));
}

void c2dSceneObjectDatablock::onRemove() {
  // The set is a member of this block, not a heap object, so it is unregistered and not deleted.
  // The loop then takes out whatever it still holds, from the end, and relies on each removal
  // shrinking the set.
  if (mUsers.isProperlyAdded()) mUsers.unregisterObject();
  while (!mUsers.empty()) mUsers.removeObject(mUsers.at(mUsers.size() - 1));
  // The base class cleans up last, when the set no longer lists anyone.
  Parent::onRemove();
}

void c2dCollisionMaterialDatablock::initPersistFields() {
  Parent::initPersistFields();
  typedef c2dCollisionMaterialDatablock D;
  // The defaults equal those of the matching fields in the scene object block, but the script
  // names differ in places: the moment of inertia is "inertialmoment" here and "Inertia" there.
  addField("friction", TypeF32, Offset(mFriction, D));
  addField("restitution", TypeF32, Offset(mRestitution, D));
  addField("density", TypeF32, Offset(mDensity, D));
  addField("mass", TypeF32, Offset(mMass, D));
  addField("inertialmoment", TypeF32, Offset(mInertialMoment, D));
  addField("forceScale", TypeF32, Offset(mForceScale, D));
  addField("damping", TypeF32, Offset(mDamping, D));
  addField("automassinertia", TypeBool, Offset(mAutoMassInertia, D));
  addField("immovable", TypeBool, Offset(mImmovable, D));
}
