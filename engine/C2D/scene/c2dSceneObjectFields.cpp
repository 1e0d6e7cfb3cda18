// The scene object's persistent fields. Each set hook applies the text
// through the object's own operation (with its checks and messages) and
// refuses the plain write; values that live in the body are read from it.
#include <cmath>
#include <cstring>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/mathTypes.h"
#include "platform/platformString.h"

// Stateless hooks that initPersistFields hands to the console as function pointers, so each must
// keep the exact set or get signature. A set hook returns false whether it applied the text or
// turned it down. The console therefore leaves the storage at the field's offset alone, and the
// result does not tell a caller whether the value was accepted.
struct c2dSceneObjectFields {
  typedef c2dSceneObject O;
  // The cast is unchecked. It holds because these hooks are registered by
  // c2dSceneObject::initPersistFields, so the console calls them for objects of that class or one
  // derived from it.
  static O* of(ConsoleObject* obj) { return static_cast<O*>(obj); }
  // The console goes on using the object after a hook returns: callbacks a
  // hook raises may not delete it meanwhile (they get the console's refusal).
  struct Busy {
    // A count and not a flag, because hooks can nest: if a callback raised by the position hook
    // sets the rotation, the count goes 1, 2, 1, 0, and the object stays protected until the outer
    // hook is done.
    explicit Busy(O* object) : mObject(object) { ++mObject->mBusy; }
    ~Busy() { --mObject->mBusy; }
    // A copy would lower the count a second time on destruction, so copying is ruled out.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    O* mObject;
  };
  static Point2F point(const char* d) { return c2dGetStringElementVector(d); }

  // Moves the object into the scene named by the text, which may be a name or an id. Empty text,
  // an unknown object or one that is not a scene graph changes nothing, so clearing this field
  // does not take the object out of its scene.
  static bool sceneGraph(ConsoleObject* o, const char* d) {
    c2dSceneGraph* scene = nullptr;
    if (!d || !*d || !Sim::findObject(d, scene)) return false;
    O* obj = of(o);
    // A copy is placed by the copy itself (clone and copy put it in the
    // scene first, cloneWithBehaviors once it is registered): being ticked
    // in here would show it to scripts half built.
    if (obj->mCopyingFields && (obj->mSceneGraph == scene || !obj->isProperlyAdded())) return false;
    Busy busy(obj);
    // This pointer turns null if the scene is deleted. The raw pointer would not show it.
    SimObjectPtr<c2dSceneGraph> target(scene);
    // Naming the scene the object is already in is not a special case outside copying: the object
    // is removed and then added again.
    if (c2dSceneGraph* old = obj->mSceneGraph) {
      old->removeFromScene(obj);
      // Leaving the old scene can run script code that deletes the new one. The object then stays
      // without a scene, and the dangling raw pointer is not used.
      if (!target) return false;
    }
    scene->addToScene(obj, true);
    return false;
  }
  // Reads the scene the object is really in, not the storage registered for the field. An unnamed
  // scene is given by its id, which the set hook's lookup also accepts, so the text read here can
  // be written back while that scene exists.
  static const char* getSceneGraph(ConsoleObject* o, const char*) {
    c2dSceneGraph* scene = of(o)->mSceneGraph;
    if (!scene) return "";
    if (scene->getName() && *scene->getName()) return scene->getName();
    // The text must outlive this call, so it goes into a console buffer and not a local one.
    // Sixteen bytes are enough: the longest S32, -2147483648, takes 11 characters and a
    // terminator.
    char* out = Con::getConversionBuffer(16);
    Platform::sprintf(out, 16, "%d", S32(scene->getId()));
    return out;
  }
  // The text is passed on as it is, and finding the data block for it is left to
  // setConfigDatablock.
  static bool config(ConsoleObject* o, const char* d) {
    of(o)->setConfigDatablock(d);
    return false;
  }
  // The name comes from the block the object holds, not from the text last written. With no block,
  // or one without a name, the field reads as empty.
  static const char* getConfig(ConsoleObject* o, const char*) {
    c2dSceneObjectDatablock* block = of(o)->getConfigDatablock();
    return block && block->getName() ? block->getName() : "";
  }
  // A value that needs no further work is assigned right here. The hook still returns false, since
  // the write has already been done.
  static bool useMouseEvents(ConsoleObject* o, const char* d) {
    of(o)->mUseMouseEvents = Platform::atob(d);
    return false;
  }
  static bool paused(ConsoleObject* o, const char* d) {
    of(o)->mPaused = Platform::atob(d);
    return false;
  }
  static bool visible(ConsoleObject* o, const char* d) {
    of(o)->mVisible = Platform::atob(d);
    return false;
  }
  static bool lifetime(ConsoleObject* o, const char* d) {
    of(o)->setLifetime(Platform::atof(d));
    return false;
  }
  static bool position(ConsoleObject* o, const char* d) {
    Busy busy(of(o));  // a position target reached raises its callback
    of(o)->setPosition(point(d));
    // The setter changes the value, and this call brings the spatial configuration in line within
    // the same field write. The size, rotation and flip hooks take the same two steps in the same
    // order.
    of(o)->updateSpatialConfig(true);
    return false;
  }
  static bool size(ConsoleObject* o, const char* d) {
    of(o)->setSize(point(d));
    of(o)->updateSpatialConfig(true);
    return false;
  }
  static bool rotation(ConsoleObject* o, const char* d) {
    // The guard spans both the setter and the update after it, as in the position hook.
    Busy busy(of(o));
    of(o)->setRotation(Platform::atof(d));
    of(o)->updateSpatialConfig(true);
    return false;
  }
  static bool autoRotation(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setAutoRotation(Platform::atof(d));
    return false;
  }
  static bool flipX(ConsoleObject* o, const char* d) {
    of(o)->setFlipX(Platform::atob(d));
    of(o)->updateSpatialConfig(true);
    return false;
  }
  static bool flipY(ConsoleObject* o, const char* d) {
    of(o)->setFlipY(Platform::atob(d));
    of(o)->updateSpatialConfig(true);
    return false;
  }
  static bool sortPoint(ConsoleObject* o, const char* d) {
    of(o)->mSortPoint = point(d);
    return false;
  }
  static bool layer(ConsoleObject* o, const char* d) {
    of(o)->setLayer(Platform::atoi(d));
    return false;
  }
  static bool graphGroup(ConsoleObject* o, const char* d) {
    of(o)->setGraphGroup(Platform::atoi(d));
    return false;
  }
  static bool mountRotation(ConsoleObject* o, const char* d) {
    of(o)->setMountRotation(Platform::atof(d));
    return false;
  }
  static bool autoMountRotation(ConsoleObject* o, const char* d) {
    of(o)->setAutoMountRotation(Platform::atof(d));
    return false;
  }
  static bool worldLimitMode(ConsoleObject* o, const char* d) {
    // A word missing from the table does not keep the old mode: valueOf falls back to its second
    // argument, so the mode becomes WORLD_LIMIT_INVALID.
    of(o)->mWorldLimitMode = U32(gWorldLimitModeTable.valueOf(d, O::WORLD_LIMIT_INVALID));
    return false;
  }
  static bool worldLimitMin(ConsoleObject* o, const char* d) {
    of(o)->mWorldLimitMin = point(d);
    // The edges depend on both corners, so each of the two hooks places them again. Writing the
    // minimum and then the maximum places them twice, the first time with the new minimum and the
    // old maximum.
    of(o)->placeWorldLimitEdges();
    return false;
  }
  static bool worldLimitMax(ConsoleObject* o, const char* d) {
    of(o)->mWorldLimitMax = point(d);
    of(o)->placeWorldLimitEdges();
    return false;
  }
  static bool worldLimitCallback(ConsoleObject* o, const char* d) {
    of(o)->mWorldLimitCallback = Platform::atob(d);
    return false;
  }
  static bool activeSend(ConsoleObject* o, const char* d) {
    // The two active flags go through the object's setters, unlike the two physics flags below,
    // which are assigned directly. Assigning mCollisionActiveSend here would skip whatever the
    // setter does besides.
    of(o)->setCollisionActiveSend(Platform::atob(d));
    return false;
  }
  static bool activeReceive(ConsoleObject* o, const char* d) {
    of(o)->setCollisionActiveReceive(Platform::atob(d));
    return false;
  }
  static bool physicsSend(ConsoleObject* o, const char* d) {
    of(o)->mCollisionPhysicsSend = Platform::atob(d);
    return false;
  }
  static bool physicsReceive(ConsoleObject* o, const char* d) {
    of(o)->mCollisionPhysicsReceive = Platform::atob(d);
    return false;
  }
  static bool groups(ConsoleObject* o, const char* d) {
    // The text is a decimal bit mask: "5" sets bits 0 and 2, and "-1" sets all 32 bits after the
    // cast. The layer mask is read in the same way.
    of(o)->mCollisionGroupMask = U32(Platform::atoi(d));
    return false;
  }
  static bool layers(ConsoleObject* o, const char* d) {
    of(o)->mCollisionLayerMask = U32(Platform::atoi(d));
    return false;
  }
  static bool collisionCallback(ConsoleObject* o, const char* d) {
    of(o)->mCollisionCallback = Platform::atob(d);
    return false;
  }
  static bool polyScale(ConsoleObject* o, const char* d) {
    of(o)->setCollisionPolyScale(point(d));
    return false;
  }
  static bool circleScale(ConsoleObject* o, const char* d) {
    of(o)->setCollisionCircleScale(Platform::atof(d));
    return false;
  }
  static bool maxIterations(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setCollisionMaxIterations(U32(Platform::atoi(d)));
    return false;
  }
  static bool detectionMode(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setCollisionDetection(getCollisionDetectionEnum(d));
    return false;
  }
  static bool responseMode(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setCollisionResponse(getCollisionResponseEnum(d));
    return false;
  }
  static bool superscribed(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setCollisionCircleSuperscribed(Platform::atob(d));
    return false;
  }
  static bool polyList(ConsoleObject* o, const char* d) {
    // Two words make a point and the division drops an odd one: 7 words give 3 points and the last
    // word is ignored. Empty text gives zero points, which are handed on for the setter to judge.
    const U32 pairs = c2dGetStringElementCount(d) / 2;
    Vector<Point2F> points;
    points.setSize(pairs);
    // The index counts words, not points: point 1 starts at word 2 and takes words 2 and 3.
    for (U32 i = 0; i < pairs; ++i) points[i] = c2dGetStringElementVector(d, i * 2);
    // The field is the object's own polygon (as its getter shows), so a tile
    // layer's copy or script-text load does not spread it over the cells.
    of(o)->c2dSceneObject::setCollisionPolyCustom(pairs, points.address());
    return false;
  }
  static bool blendingEnabled(ConsoleObject* o, const char* d) {
    of(o)->mBlendingEnabled = Platform::atob(d);
    return false;
  }
  static bool srcBlend(ConsoleObject* o, const char* d) {
    of(o)->mSrcBlendFactor = c2dGetSrcBlendFactorEnum(d);
    return false;
  }
  static bool dstBlend(ConsoleObject* o, const char* d) {
    of(o)->mDstBlendFactor = c2dGetDstBlendFactorEnum(d);
    return false;
  }
  static bool blendColor(ConsoleObject* o, const char* d) {
    const U32 words = c2dGetStringElementCount(d);
    // A colour has three or four words. With any other count the present colour stays as it is.
    if (words != 3 && words != 4) return false;
    // Alpha starts at 1, so three words give an opaque colour: "1 0.5 0" becomes (1, 0.5, 0, 1).
    // The zeros are placeholders that the loop overwrites in either case.
    F32 c[4] = {0, 0, 0, 1};
    for (U32 i = 0; i < words; ++i) c[i] = Platform::atof(c2dGetStringElement(d, i));
    of(o)->mBlendColour = ColorF(c[0], c[1], c[2], c[3]);
    return false;
  }
  static bool alphaTest(ConsoleObject* o, const char* d) {
    of(o)->mAlphaTestValue = Platform::atoi(d);
    return false;
  }
  static bool usesPhysics(ConsoleObject* o, const char* d) {
    of(o)->mUsesPhysics = Platform::atob(d);
    return false;
  }
  static bool constantForce(ConsoleObject* o, const char* d) {
    of(o)->setConstantForce(point(d));
    return false;
  }
  static bool gravitic(ConsoleObject* o, const char* d) {
    of(o)->setGraviticConstantForce(Platform::atob(d));
    return false;
  }
  static bool forceScale(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setForceScale(Platform::atof(d));
    return false;
  }
  static bool immovable(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setImmovable(Platform::atob(d));
    return false;
  }
  static bool forwardOnly(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setForwardMovementOnly(Platform::atob(d));
    return false;
  }
  static bool autoMass(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setAutoMassInertia(Platform::atob(d));
    return false;
  }
  static bool mass(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setMass(Platform::atof(d));
    return false;
  }
  static bool inertia(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setInertialMoment(Platform::atof(d));
    return false;
  }
  // Density, friction, restitution and damping go through the scene object's own setters, while
  // mass and inertia above go straight to the body. Keep to the object's setter where the hook
  // uses one, as it may do more than the body's.
  static bool density(ConsoleObject* o, const char* d) {
    of(o)->setDensity(Platform::atof(d));
    return false;
  }
  static bool friction(ConsoleObject* o, const char* d) {
    of(o)->setFriction(Platform::atof(d));
    return false;
  }
  static bool restitution(ConsoleObject* o, const char* d) {
    of(o)->setRestitution(Platform::atof(d));
    return false;
  }
  static bool damping(ConsoleObject* o, const char* d) {
    of(o)->setDamping(Platform::atof(d));
    return false;
  }
  static bool linearVelocity(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setLinearVelocity(point(d));
    return false;
  }
  static bool angularVelocity(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setAngularVelocity(Platform::atof(d));
    return false;
  }
  static bool minLinear(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setMinLinearVelocity(Platform::atof(d));
    return false;
  }
  static bool maxLinear(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setMaxLinearVelocity(Platform::atof(d));
    return false;
  }
  static bool minAngular(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setMinAngularVelocity(Platform::atof(d));
    return false;
  }
  static bool maxAngular(ConsoleObject* o, const char* d) {
    of(o)->mPhysics.setMaxAngularVelocity(Platform::atof(d));
    return false;
  }
  // Replaces the whole list: the old points go first, then one is added per pair of words, so
  // empty text just clears it. Objects riding on a removed point are not told here. Their next
  // updateMount looks the point up by id and lets go if it is not found.
  static bool linkPoints(ConsoleObject* o, const char* d) {
    O* obj = of(o);
    obj->removeAllLinkPoints();
    const U32 pairs = c2dGetStringElementCount(d) / 2;
    // As in the polygon hook, an odd last word is dropped. A repeated pair need not give a second
    // point, since addLinkPoint can return an existing one, a case that mount also allows for.
    for (U32 i = 0; i < pairs; ++i) obj->addLinkPoint(c2dGetStringElementVector(d, i * 2));
    return false;
  }
  // Builds the text from the live link points, as they are not kept as a vector of points that the
  // console could print. Each number is rounded to three decimals, so 0.12345 reads as 0.123 and a
  // write of the text read here loses the finer digits.
  static const char* getLinkPoints(ConsoleObject* o, const char*) {
    std::string text;
    // Large enough for any finite pair: the longest F32 takes 44 characters in this format (sign,
    // 39 digits, point, 3 decimals), so two with their spaces and the terminator need 91 bytes.
    char pair[128];
    for (const O::LinkPoint& lp : of(o)->mLinkPoints) {
      Platform::sprintf(pair, sizeof pair, "%.3f %.3f ", lp.localPosition.x, lp.localPosition.y);
      text += pair;
    }
    // Takes off the space after the last pair. The check is needed because pop_back on an empty
    // string is undefined.
    if (!text.empty()) text.pop_back();
    // The string dies when this function returns, so the text is copied to a console buffer. The
    // extra byte is for the terminator, which the copy below includes. With no link points the
    // result is just that terminator.
    char* out = Con::getConversionBuffer(U32(text.size()) + 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }
  static bool mountOffset(ConsoleObject* o, const char* d) {
    O* obj = of(o);
    obj->mMountOffset = point(d);
    // While the object is mounted, the link point is what counts: updateMount copies its position
    // over mMountOffset on each step, so a change to the member alone would be lost. Other objects
    // riding on the same link point move with it.
    if (O* parent = obj->mMountParent) parent->setLinkPoint(obj->mMountNodeId, obj->mMountOffset);
    return false;
  }
  static bool mountForce(ConsoleObject* o, const char* d) {
    // Takes effect at the next updateMount, which reads the force afresh. A value near zero makes
    // the object sit rigidly on its link point.
    of(o)->mMountForce = Platform::atof(d);
    return false;
  }
  static bool mountTrack(ConsoleObject* o, const char* d) {
    // Turning this on during a mount does not record a new angle: updateMount goes on using the
    // rotation stored when the object was mounted.
    of(o)->mMountTrackRotation = Platform::atob(d);
    return false;
  }
  static bool mountOwned(ConsoleObject* o, const char* d) {
    // Decides whether the object is deleted along with its parent. It is read when the parent is
    // removed, so it can be changed up to then.
    of(o)->mMountOwned = Platform::atob(d);
    return false;
  }
  static bool mountInherit(ConsoleObject* o, const char* d) {
    // Turning this off stops the copying in updateMount but restores nothing: the object keeps the
    // values it last took from its parent.
    of(o)->mMountInheritAttributes = Platform::atob(d);
    return false;
  }

  // The default getter. The console has already turned the storage at the field's offset into
  // text, so passing it through is enough, provided that the offset points at the live value.
  static const char* asIs(ConsoleObject*, const char* d) { return d; }
};

void c2dSceneObject::initPersistFields() {
  Parent::initPersistFields();
  typedef c2dSceneObjectFields F;
  typedef c2dSceneObject O;
  // Wraps addProtectedField so that each entry gives only what varies. The element count is 1 and
  // there is no doc text. The getter comes after the table, so an entry with its own getter and no
  // table has to pass nullptr in between.
  auto field = [](const char* name, S32 type, FieldOffset offset, AbstractClassRep::SetDataNotify set,
                  const EnumTable* table = nullptr, AbstractClassRep::GetDataNotify get = &F::asIs) {
    addProtectedField(name, type, offset, set, get, 1, table, nullptr);
  };
  // The offset is there to complete the registration. Neither hook of this field uses
  // mSceneGraphField: writes go through the scene, and reads look at mSceneGraph.
  field("scenegraph", TypeSimObjectPtr, Offset(mSceneGraphField, O), &F::sceneGraph, nullptr, &F::getSceneGraph);
  field("config", TypeSimObjectName, Offset(mConfigName, O), &F::config, nullptr, &F::getConfig);
  field("UseMouseEvents", TypeBool, Offset(mUseMouseEvents, O), &F::useMouseEvents);
  field("Paused", TypeBool, Offset(mPaused, O), &F::paused);
  field("Visible", TypeBool, Offset(mVisible, O), &F::visible);
  field("Lifetime", TypeF32, Offset(mLifetime, O), &F::lifetime);
  // The offset reaches into the body member, so reading the field shows the body's current value
  // and there is no second copy to keep in step.
  field("Position", TypePoint2F, Offset(mPhysics.mPosition, O), &F::position);
  field("Size", TypePoint2F, Offset(mPhysics.mSize, O), &F::size);
  field("Rotation", TypeF32, Offset(mPhysics.mRotation, O), &F::rotation);
  field("AutoRotation", TypeF32, Offset(mPhysics.mAutoRotation, O), &F::autoRotation);
  field("FlipX", TypeBool, Offset(mFlipX, O), &F::flipX);
  field("FlipY", TypeBool, Offset(mFlipY, O), &F::flipY);
  field("SortPoint", TypePoint2F, Offset(mSortPoint, O), &F::sortPoint);
  field("Layer", TypeS32, Offset(mLayer, O), &F::layer);
  field("GraphGroup", TypeS32, Offset(mGraphGroup, O), &F::graphGroup);
  field("MountRotation", TypeF32, Offset(mMountRotation, O), &F::mountRotation);
  field("AutoMountRotation", TypeF32, Offset(mAutoMountRotation, O), &F::autoMountRotation);
  // The table serves reading, where the console turns the stored number into its word. For
  // writing, the hook looks the word up itself.
  field("WorldLimitMode", TypeEnum, Offset(mWorldLimitMode, O), &F::worldLimitMode, &gWorldLimitModeTable);
  field("WorldLimitMin", TypePoint2F, Offset(mWorldLimitMin, O), &F::worldLimitMin);
  field("WorldLimitMax", TypePoint2F, Offset(mWorldLimitMax, O), &F::worldLimitMax);
  field("WorldLimitCallback", TypeBool, Offset(mWorldLimitCallback, O), &F::worldLimitCallback);
  field("CollisionActiveSend", TypeBool, Offset(mCollisionActiveSend, O), &F::activeSend);
  field("CollisionActiveReceive", TypeBool, Offset(mCollisionActiveReceive, O), &F::activeReceive);
  field("CollisionPhysicsSend", TypeBool, Offset(mCollisionPhysicsSend, O), &F::physicsSend);
  field("CollisionPhysicsReceive", TypeBool, Offset(mCollisionPhysicsReceive, O), &F::physicsReceive);
  // The unsigned mask is read back as a signed number, so a mask with all bits set shows as -1,
  // the same text that the hook accepts for it.
  field("CollisionGroups", TypeS32, Offset(mCollisionGroupMask, O), &F::groups);
  field("CollisionLayers", TypeS32, Offset(mCollisionLayerMask, O), &F::layers);
  field("CollisionCallback", TypeBool, Offset(mCollisionCallback, O), &F::collisionCallback);
  field("CollisionPolyScale", TypePoint2F, Offset(mPhysics.mCollisionPolyScale, O), &F::polyScale);
  field("CollisionCircleScale", TypeF32, Offset(mPhysics.mCollisionCircleScale, O), &F::circleScale);
  field("CollisionMaxIterations", TypeS32, Offset(mPhysics.mCollisionMaxIterations, O), &F::maxIterations);
  field("CollisionDetectionMode", TypeEnum, Offset(mPhysics.mCollisionDetection, O), &F::detectionMode,
        &gCollisionDetectionTable);
  field("CollisionResponseMode", TypeEnum, Offset(mPhysics.mCollisionResponse, O), &F::responseMode,
        &gCollisionResponseTable);
  field("CollisionCircleSuperscribed", TypeBool, Offset(mPhysics.mCollisionCircleSuperscribed, O), &F::superscribed);
  field("CollisionPolyList", TypePoint2FVector, Offset(mPhysics.mLocalCollisionPolygon, O), &F::polyList);
  field("BlendingEnabled", TypeBool, Offset(mBlendingEnabled, O), &F::blendingEnabled);
  field("SrcBlendFactor", TypeEnum, Offset(mSrcBlendFactor, O), &F::srcBlend, &gSrcBlendFactorTable);
  field("DstBlendFactor", TypeEnum, Offset(mDstBlendFactor, O), &F::dstBlend, &gDstBlendFactorTable);
  field("BlendColor", TypeColorF, Offset(mBlendColour, O), &F::blendColor);
  field("AlphaTestValue", TypeS32, Offset(mAlphaTestValue, O), &F::alphaTest);
  field("UsesPhysics", TypeBool, Offset(mUsesPhysics, O), &F::usesPhysics);
  field("ConstantForce", TypePoint2F, Offset(mPhysics.mConstantForce, O), &F::constantForce);
  field("ConstantForceGravitic", TypeBool, Offset(mPhysics.mGraviticConstantForce, O), &F::gravitic);
  field("ForceScale", TypeF32, Offset(mPhysics.mForceScale, O), &F::forceScale);
  field("Immovable", TypeBool, Offset(mPhysics.mImmovable, O), &F::immovable);
  field("ForwardOnly", TypeBool, Offset(mPhysics.mForwardMovementOnly, O), &F::forwardOnly);
  field("AutoMassInertia", TypeBool, Offset(mPhysics.mAutoMassInertia, O), &F::autoMass);
  field("Mass", TypeF32, Offset(mPhysics.mMass, O), &F::mass);
  field("Inertia", TypeF32, Offset(mPhysics.mInertialMoment, O), &F::inertia);
  field("Density", TypeF32, Offset(mPhysics.mDensity, O), &F::density);
  field("Friction", TypeF32, Offset(mPhysics.mFriction, O), &F::friction);
  field("Restitution", TypeF32, Offset(mPhysics.mRestitution, O), &F::restitution);
  field("Damping", TypeF32, Offset(mPhysics.mDamping, O), &F::damping);
  field("LinearVelocity", TypePoint2F, Offset(mPhysics.mLinearVelocity, O), &F::linearVelocity);
  field("AngularVelocity", TypeF32, Offset(mPhysics.mAngularVelocity, O), &F::angularVelocity);
  field("MinLinearVelocity", TypeF32, Offset(mPhysics.mMinLinearVelocity, O), &F::minLinear);
  field("MaxLinearVelocity", TypeF32, Offset(mPhysics.mMaxLinearVelocity, O), &F::maxLinear);
  field("MinAngularVelocity", TypeF32, Offset(mPhysics.mMinAngularVelocity, O), &F::minAngular);
  field("MaxAngularVelocity", TypeF32, Offset(mPhysics.mMaxAngularVelocity, O), &F::maxAngular);
  // Here too the registered storage is not the source: the hooks work on mLinkPoints, and
  // mLinkPointsText only gives the field an offset.
  field("LinkPoints", TypePoint2FVector, Offset(mLinkPointsText, O), &F::linkPoints, nullptr, &F::getLinkPoints);
  field("MountOffset", TypePoint2F, Offset(mMountOffset, O), &F::mountOffset);
  field("MountForce", TypeF32, Offset(mMountForce, O), &F::mountForce);
  field("MountTrackRotation", TypeBool, Offset(mMountTrackRotation, O), &F::mountTrack);
  field("MountOwned", TypeBool, Offset(mMountOwned, O), &F::mountOwned);
  field("MountInheritAttributes", TypeBool, Offset(mMountInheritAttributes, O), &F::mountInherit);
}
