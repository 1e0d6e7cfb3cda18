#pragma once
// A named bundle of scene-object field values: an object whose "config"
// names it takes the values that differ from the default data block's.
#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "core/color.h"
#include "core/tVector.h"
#include "math/mPoint.h"

class c2dSceneObjectDatablock : public c2dBaseDatablock {
  typedef c2dBaseDatablock Parent;

 public:
  c2dSceneObjectDatablock();
  DECLARE_CONOBJECT(c2dSceneObjectDatablock);
  static void initPersistFields();

  void onRemove() override;
  // The scene objects whose config this is (not owned).
  SimSet& getUsers() { return mUsers; }

  // Plain storage of the field values, named as the object's fields.
  bool mUseMouseEvents = false, mEnabled = true, mPaused = false, mVisible = true;
  F32 mLifetime = 0.0f;
  Point2F mPosition, mSize{10.0f, 10.0f};
  F32 mRotation = 0.0f, mAutoRotation = 0.0f;
  bool mFlipX = false, mFlipY = false;
  Point2F mSortPoint;
  S32 mLayer = 0, mGraphGroup = 0;
  F32 mMountRotation = 0.0f, mAutoMountRotation = 0.0f;
  S32 mWorldLimitMode = 0;
  Point2F mWorldLimitMin{-1000.0f, 1000.0f}, mWorldLimitMax{-1000.0f, 1000.0f};
  bool mWorldLimitCallback = false;
  bool mCollisionActiveSend = false, mCollisionActiveReceive = false;
  bool mCollisionPhysicsSend = true, mCollisionPhysicsReceive = true;
  S32 mCollisionGroups = -1, mCollisionLayers = -1;
  bool mCollisionCallback = false;
  Point2F mCollisionPolyScale{1.0f, 1.0f};
  F32 mCollisionCircleScale = 1.0f;
  S32 mCollisionMaxIterations = 1;
  S32 mCollisionDetectionMode = 2, mCollisionResponseMode = 3;
  bool mCollisionCircleSuperscribed = true;
  Vector<Point2F> mCollisionPolyList;
  bool mBlendingEnabled = true;
  S32 mSrcBlendFactor = 770, mDstBlendFactor = 771;
  ColorF mBlendColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool mUsesPhysics = false;
  Point2F mConstantForce;
  bool mConstantForceGravitic = false;
  F32 mForceScale = 1.0f;
  bool mImmovable = false, mForwardOnly = false, mAutoMassInertia = true;
  F32 mMass = 1.0f, mInertia = 16.6f, mDensity = 0.01f, mFriction = 0.3f, mRestitution = 1.0f, mDamping = 0.0f;
  Point2F mLinearVelocity;
  F32 mAngularVelocity = 0.0f;
  F32 mMinLinearVelocity = 0.0f, mMaxLinearVelocity = 10000.0f;
  F32 mMinAngularVelocity = 0.0f, mMaxAngularVelocity = 10000.0f;
  Vector<Point2F> mLinkPoints;
  Point2F mMountOffset;
  F32 mMountForce = 0.0f;
  bool mMountTrackRotation = true, mMountOwned = true, mMountInheritAttributes = true;

 private:
  SimSet mUsers;
};

// A physical material a scene object copies into its body by name.
class c2dCollisionMaterialDatablock : public c2dBaseDatablock {
  typedef c2dBaseDatablock Parent;

 public:
  c2dCollisionMaterialDatablock() = default;
  DECLARE_CONOBJECT(c2dCollisionMaterialDatablock);
  static void initPersistFields();

  F32 mFriction = 0.3f;
  F32 mRestitution = 1.0f;
  F32 mDensity = 0.01f;
  F32 mMass = 1.0f;
  F32 mInertialMoment = 16.6f;
  F32 mForceScale = 1.0f;
  F32 mDamping = 0.0f;
  bool mAutoMassInertia = true;
  bool mImmovable = false;
};
