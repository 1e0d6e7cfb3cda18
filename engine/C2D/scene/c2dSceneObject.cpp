/*
 * Holds a 2D scene object's state and keeps its physics body, its script fields and its place in a
 * scene graph in step. Setters change members or the body, and updateSpatialConfig later derives
 * the world corners, bounds and link points from them and files the object in the scene's bins.
 * Console fields run through the hooks in c2dSceneObjectFields, many of which call the same
 * checked setters, so config data blocks and script text meet the same rules. Script callbacks may
 * delete the object, its copy or its scene, so code that goes on after one holds a SimObjectPtr
 * and checks it first.
 */
#include "C2D/scene/c2dSceneObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "component/behaviorInstance.h"
#include "component/behaviorTemplate.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "gui/core/guiControl.h"
#include "console/mathTypes.h"
#include "platform/platformString.h"

// Enters the class in the console's class table, which lets ConsoleObject::create make it from its
// name, as cloneWithBehaviors and scene loading do.
IMPLEMENT_CONOBJECT(c2dSceneObject);

namespace {

// Used as "no difference" in this file: link points closer than this on both axes count as one,
// and a circle scale or auto mount rotation below it counts as zero.
constexpr F32 kSceneTol = c2dPhysics::Tolerance;

// The labels serve both directions: the WorldLimitMode field turns text into a mode, while the
// onWorldLimit callback and getWorldLimit turn the mode back into text.
const EnumTable::Enums kWorldLimitModes[] = {
    {c2dSceneObject::WORLD_LIMIT_OFF, "OFF"},       {c2dSceneObject::WORLD_LIMIT_NULL, "NULL"},
    {c2dSceneObject::WORLD_LIMIT_RIGID, "RIGID"},   {c2dSceneObject::WORLD_LIMIT_BOUNCE, "BOUNCE"},
    {c2dSceneObject::WORLD_LIMIT_CLAMP, "CLAMP"},   {c2dSceneObject::WORLD_LIMIT_STICKY, "STICKY"},
    {c2dSceneObject::WORLD_LIMIT_KILL, "KILL"},
};

// A static inside a function is built on first use, so it does not depend on the order in which
// other files' statics are built. The pointer turns null by itself when the block is deleted.
SimObjectPtr<c2dSceneObjectDatablock>& defaultDatablock() {
  static SimObjectPtr<c2dSceneObjectDatablock> block;
  return block;
}

// Takes degrees and gives the matrix used for link points. For 90 degrees the four arguments are
// about 0, -1, 1 and 0.
c2dMatrix rotationOf(F32 degrees) {
  // The same sense as the body's rotation matrix.
  const F32 a = degrees * F32(M_PI) / 180.0f;
  return c2dMatrix(std::cos(a), -std::sin(a), std::sin(a), std::cos(a));
}

}  // namespace

const EnumTable gWorldLimitModeTable(kWorldLimitModes);

// Null until a block has been set, and again once that block is deleted; callers check for it.
c2dSceneObjectDatablock* c2dSceneObject::getDefaultSceneObjectDatablock() { return defaultDatablock(); }
void c2dSceneObject::setDefaultSceneObjectDatablock(c2dSceneObjectDatablock* block) { defaultDatablock() = block; }

//-----------------------------------------------------------------------------
// Construction

c2dSceneObject::c2dSceneObject() {
  // The body and the four limit edges get this object as their owner, and the list below holds a
  // pointer to the body inside it. The object must therefore stay at one address for its whole
  // life.
  mPhysics.initialise(this, nullptr);
  // Each edge is a large square body that stands outside one side of the world limit. It has no
  // response of its own, because onWorldLimit decides what a contact does. placeWorldLimitEdges
  // gives the squares their positions.
  for (c2dPhysics& edge : mWorldLimitEdges) {
    edge.initialise(this, nullptr);
    edge.setDensity(0.0f);
    edge.setFriction(0.0f);
    edge.setCollisionPolyPrimitive(4);
    edge.setSize(Point2F(MaxWorldLimitSize, MaxWorldLimitSize));
    edge.setCollisionDetection(c2dPhysics::POLYGON_DETECTION);
    edge.setCollisionResponse(c2dPhysics::NO_RESPONSE);
  }
  // The order left, right, top, bottom is shared with placeWorldLimitEdges and with the crossed
  // array in checkWorldLimits; a change in one place has to be made in the others.
  mWorldLimitEdgeNames[0] = StringTable->insert("left");
  mWorldLimitEdgeNames[1] = StringTable->insert("right");
  mWorldLimitEdgeNames[2] = StringTable->insert("top");
  mWorldLimitEdgeNames[3] = StringTable->insert("bottom");
  mCollisionBodies.push_back(&mPhysics);
  // Gives addLinkPoint a valid rotation to work with before updateLinkPointsWorld has run for the
  // first time.
  mLinkPointRotation = rotationOf(mMountRotation);
}

c2dSceneObject::~c2dSceneObject() {
  // An object destroyed while a scene still lists it would leave that scene with a dangling
  // pointer.
  if (mSceneGraph) mSceneGraph->removeFromScene(this);
  // A clone that failed to register never ran onRemove: leave the config's users.
  if (c2dSceneObjectDatablock* config = mConfigDataBlock) config->getUsers().removeObject(this);
}

//-----------------------------------------------------------------------------
// Registration

bool c2dSceneObject::onAdd() {
  // The behaviours are made from their fields by the base's onAdd.
  if (!Parent::onAdd()) return false;
  // A top-level object with no scene yet joins the default scene, if there is one. A child is left
  // out of this.
  if (!mSceneGraph && !mChild) {
    if (c2dSceneGraph* scene = c2dSceneGraph::getDefaultSceneGraph()) {
      // Up only while this call runs, which tells the placement made during registration from a
      // later one.
      mRegistering = true;
      scene->addToScene(this, true);
      mRegistering = false;
    }
  }
  // The script's onAdd may delete the object. False then reports the failed registration, and no
  // member is read after that point.
  SimObjectPtr<c2dSceneObject> self(this);
  Con::executef(this, 1, "onAdd");
  if (!self) return false;
  // Raised after onAdd, whether the scene is the default one or was set earlier through the
  // "scenegraph" field. The scene's id is passed as text.
  if (mSceneGraph) {
    const std::string scene = std::to_string(mSceneGraph->getId());
    Con::executef(this, 2, "onAddToScene", scene.c_str());
  }
  return true;
}

// The script callback comes first, while the object still has its scene, link points and config.
// The base's onRemove comes last, after the object has left the lists that point to it.
void c2dSceneObject::onRemove() {
  Con::executef(this, 1, "onRemove");
  if (mSceneGraph) mSceneGraph->removeFromScene(this);
  removeAllLinkPoints();
  detachGui();
  if (c2dSceneObjectDatablock* config = mConfigDataBlock) config->getUsers().removeObject(this);
  Parent::onRemove();
}

// Inside a scene the deletion is only requested, so the object outlives the callback or walk that
// asked for it. Outside a scene it is deleted before this returns, and the caller must not touch
// it afterwards. For a child the call does nothing.
void c2dSceneObject::safeDelete() {
  if (mChild) return;
  if (mSceneGraph)
    mSceneGraph->addDeleteRequest(this);
  else
    deleteObject();
}

// Keeps the flag and the membership in the scene's set of locked objects together. Locking twice
// or unlocking twice changes nothing; without a scene there is no set, so the call is refused.
void c2dSceneObject::setMouseLocked(bool locked) {
  if (!mSceneGraph) {
    Con::errorf("c2dSceneObject::setMouseLocked - Object is not in a scenegraph!");
    return;
  }
  SimSet& set = mSceneGraph->getMouseLockedObjects();
  if (locked && !mMouseLocked && !set.isMember(this)) set.addObject(this);
  if (!locked && mMouseLocked) set.removeObject(this);
  mMouseLocked = locked;
}

void c2dSceneObject::onUpdate() {
  // Children may come and go while they run: walk a copy.
  std::vector<SimObjectPtr<SimComponent>> children;
  {
    // The lock covers only the copying and is released before the children run, so they may change
    // the list themselves. A child deleted meanwhile turns null in the copy and is skipped; one
    // merely removed still gets this round's call.
    std::lock_guard<Mutex> lock(listMutex());
    for (S32 i = 0; i < getComponentCount(); ++i) children.emplace_back(getComponent(i));
  }
  for (SimObjectPtr<SimComponent>& child : children)
    if (!child.isNull()) child->onUpdate();
}

// Works like onUpdate but takes a fresh copy of the list, so components added during onUpdate are
// included here.
void c2dSceneObject::onPostUpdate() {
  std::vector<SimObjectPtr<SimComponent>> children;
  {
    std::lock_guard<Mutex> lock(listMutex());
    for (S32 i = 0; i < getComponentCount(); ++i) children.emplace_back(getComponent(i));
  }
  for (SimObjectPtr<SimComponent>& child : children)
    if (!child.isNull()) child->onPostUpdate();
}

// The object is woken before the base decides, so it wakes even when the component is refused. The
// two methods below do the same.
bool c2dSceneObject::addComponent(SimComponent* component) {
  wake();
  return Parent::addComponent(component);
}

bool c2dSceneObject::removeComponent(SimComponent* component) {
  wake();
  return Parent::removeComponent(component);
}

bool c2dSceneObject::clearComponentList() {
  wake();
  return Parent::clearComponentList();
}

// Passes the wake on to the scene. Without a scene there is nobody to tell.
void c2dSceneObject::onPhysicsWake() {
  if (mSceneGraph) mSceneGraph->wakeObject(this);
}

// The string table keeps one pointer per name, so comparing pointers is enough. A null name is
// looked up as an empty one. The first match in list order wins, and the lock is held for the
// whole search.
BehaviorInstance* c2dSceneObject::findBehaviorByName(const char* templateName) {
  StringTableEntry name = StringTable->insert(templateName ? templateName : "");
  std::lock_guard<Mutex> lock(listMutex());
  for (U32 i = 0; i < mBehaviors.size(); ++i) {
    auto* bi = dynamic_cast<BehaviorInstance*>(mBehaviors.at(i));
    if (bi && bi->getTemplateName() == name) return bi;
  }
  return nullptr;
}

void c2dSceneObject::onMouseEvent(const char* callback, const GuiEvent& event, const Point2F& worldPoint) {
  // Large coordinates need far more than a small fixed buffer.
  char touch[16], point[128], clicks[16];
  Platform::sprintf(touch, sizeof touch, "%d", event.touchId);
  // The largest float prints as 39 digits, a point and 6 decimals, 47 characters with its sign.
  // Two of them with a space take 95, which fits in 128.
  Platform::sprintf(point, sizeof point, "%f %f", worldPoint.x, worldPoint.y);
  Platform::sprintf(clicks, sizeof clicks, "%d", S32(event.mouseClickCount));
  // The count of 4 covers the callback's name and its three arguments. Nothing follows the call,
  // since the script may delete the object.
  Con::executef(this, 4, callback, touch, point, clicks);
}

//-----------------------------------------------------------------------------
// Layer, group, lifetime and timer

void c2dSceneObject::setLayer(S32 layer) {
  wake();
  // The cast turns a negative layer into a very large number, so one comparison covers both ends:
  // -1 becomes 4294967295 and is refused. A refused layer leaves the old one in place.
  if (U32(layer) > 31) {
    Con::warnf("c2dSceneObject::setLayer() - Invalid Layer '%d' (0-31).", layer);
    return;
  }
  mLayer = layer;
  // One bit per layer, which is the form setCollisionAgainst combines: layer 3 gives 8.
  mLayerMask = 1u << layer;
}

void c2dSceneObject::setGraphGroup(S32 group) {
  wake();
  // The same test as in setLayer: the cast makes negative groups too large, and groups 0 to 31
  // each get one bit of the mask.
  if (U32(group) > 31) {
    Con::warnf("c2dSceneObject::setGroup() - Invalid Group '%d' (0-31).", group);
    return;
  }
  mGraphGroup = group;
  mGraphGroupMask = 1u << group;
}

// Zero or a negative time switches the lifetime off, so the object then stays until something else
// deletes it.
void c2dSceneObject::setLifetime(F32 seconds) {
  wake();
  if (seconds > 0.0f) {
    mLifetime = seconds;
    mLifetimeActive = true;
  } else {
    mLifetime = 0.0f;
    mLifetimeActive = false;
  }
}

// Counts the remaining seconds down and deletes the object when they run out. With 0.5 left, a
// step of 0.3 leaves 0.2, and the next one gives -0.1, which is stored as 0. safeDelete comes last
// because an object outside a scene is gone after it.
void c2dSceneObject::updateLifetime(F32 elapsed) {
  mLifetime -= elapsed;
  mLifetimeActive = mLifetime > 0.0f;
  if (!mLifetimeActive) {
    mLifetime = 0.0f;
    safeDelete();
  }
}

void c2dSceneObject::setTimerOn(U32 periodMs) {
  // The earlier event is cancelled first, so setting a timer again replaces it and does not add a
  // second one.
  setTimerOff();
  // A period of 0 would fire again at the same instant without end.
  mTimerEvent = Sim::postEvent(this, new c2dSceneObjectTimerEvent(periodMs),
                               Sim::getCurrentTime() + std::max(periodMs, 1u));
}

void c2dSceneObject::setTimerOff() {
  if (mTimerEvent) Sim::cancelEvent(mTimerEvent);
  mTimerEvent = 0;
}

void c2dSceneObjectTimerEvent::process(SimObject* object) {
  auto* owner = dynamic_cast<c2dSceneObject*>(object);
  if (!owner) return;
  // The next event is posted and recorded before the script runs. A setTimerOff inside onTimer
  // thus cancels the event that is really waiting, and nothing here touches the owner after the
  // callback, which may have deleted it.
  owner->setTimerEvent(
      Sim::postEvent(owner, new c2dSceneObjectTimerEvent(mPeriod), Sim::getCurrentTime() + std::max(mPeriod, 1u)));
  Con::executef(owner, 1, "onTimer");
}

//-----------------------------------------------------------------------------
// Blending

void c2dSceneObject::setBlending(bool enabled, S32 src, S32 dst) {
  mBlendingEnabled = enabled;
  mSrcBlendFactor = src;
  mDstBlendFactor = dst;
}

//-----------------------------------------------------------------------------
// Config data block

c2dSceneObjectDatablock* c2dSceneObject::getConfigDatablock() const { return mConfigDataBlock; }

namespace {
// The config data block's fields, in its declaration order.
const char* const kConfigFields[] = {
    "superclass", "class", "UseMouseEvents", "Enabled", "Paused", "Visible", "Lifetime", "Position", "Size",
    "Rotation", "AutoRotation", "FlipX", "FlipY", "SortPoint", "Layer", "GraphGroup", "MountRotation",
    "AutoMountRotation", "WorldLimitMode", "WorldLimitMin", "WorldLimitMax", "WorldLimitCallback",
    "CollisionActiveSend", "CollisionActiveReceive", "CollisionPhysicsSend", "CollisionPhysicsReceive",
    "CollisionGroups", "CollisionLayers", "CollisionCallback", "CollisionPolyScale", "CollisionCircleScale",
    "CollisionMaxIterations", "CollisionDetectionMode", "CollisionResponseMode", "CollisionCircleSuperscribed",
    "CollisionPolyList", "BlendingEnabled", "SrcBlendFactor", "DstBlendFactor", "BlendColor", "UsesPhysics",
    "ConstantForce", "ConstantForceGravitic", "ForceScale", "Immovable", "ForwardOnly", "AutoMassInertia", "Mass",
    "Inertia", "Density", "Friction", "Restitution", "Damping", "LinearVelocity", "AngularVelocity",
    "MinLinearVelocity", "MaxLinearVelocity", "MinAngularVelocity", "MaxAngularVelocity", "LinkPoints",
    "MountOffset", "MountForce", "MountTrackRotation", "MountOwned", "MountInheritAttributes",
};
}  // namespace

void c2dSceneObject::setConfigDatablock(const char* name) {
  if (c2dSceneObjectDatablock* old = mConfigDataBlock) old->getUsers().removeObject(this);
  // An empty name only drops the link to the block; field values that came from it stay on the
  // object.
  if (!name || !*name) {
    mConfigDataBlock = nullptr;
    return;
  }
  c2dSceneObjectDatablock* block = nullptr;
  if (!Sim::findObject(name, block)) return;
  c2dSceneObjectDatablock* defaults = defaultDatablock();
  for (const char* fieldName : kConfigFields) {
    StringTableEntry field = StringTable->insert(fieldName);
    // Copied: the next read may reuse the buffer.
    const std::string value = block->getDataField(field, nullptr);
    if (value.empty()) continue;
    // A value equal to the default block's counts as not set, ignoring case, and the object keeps
    // its own. If the block and the default both say Layer 0, the object's layer stays; if the
    // block says 5, it becomes 5.
    if (defaults && Platform::strICmp(defaults->getDataField(field, nullptr), value.c_str()) == 0) continue;
    // Goes through the field's set hook, so the value meets that hook's checks and side effects
    // just as if a script had set it.
    setDataField(field, nullptr, value.c_str());
  }
  assignDynamicFieldsFrom(block);
  block->getUsers().addObject(this);
  mConfigDataBlock = block;
}

// Decides whether a field goes into the saved script text; false leaves it out. A value equal to
// the reference block's is left out: with Layer 5 in the config, an object on layer 5 writes
// nothing and one on layer 7 writes its own. The config block is the reference if there is one,
// else the default block.
bool c2dSceneObject::writeField(StringTableEntry fieldName, const char* value) {
  if (!Parent::writeField(fieldName, value)) return false;
  c2dSceneObjectDatablock* reference = mConfigDataBlock ? mConfigDataBlock.getObject() : defaultDatablock().getObject();
  if (reference && Platform::strICmp(reference->getDataField(fieldName, nullptr), value ? value : "") == 0)
    return false;
  // The scene is not named in an object's own text.
  if (Platform::strICmp(fieldName, "scenegraph") == 0) return false;
  // These fields describe a mount, so they are written only while the object is mounted.
  if (!getIsMounted()) {
    for (const char* mountField :
         {"mountOffset", "mountForce", "mountTrackRotation", "mountOwned", "mountInheritAttributes"})
      if (Platform::strICmp(fieldName, mountField) == 0) return false;
  }
  // With automatic mass these two are not settings of their own, so they are not written as such.
  if (mPhysics.getAutoMassInertia() &&
      (Platform::strICmp(fieldName, "mass") == 0 || Platform::strICmp(fieldName, "inertia") == 0))
    return false;
  return true;
}

//-----------------------------------------------------------------------------
// Copies

c2dSceneObject* c2dSceneObject::cloneWithBehaviors() {
  // Created by class name, so a derived object yields a copy of its own class. The cast rejects a
  // result that is not a scene object.
  auto* clone = dynamic_cast<c2dSceneObject*>(ConsoleObject::create(getClassName()));
  if (!clone) {
    Con::errorf("c2dSceneObject::cloneWithBehaviors - Unable to create cloned object.");
    return nullptr;
  }
  clone->setModStaticFields(true);
  clone->setModDynamicFields(true);
  // Callbacks of the copy (the "scenegraph" field's, and "onAdd") may delete
  // this object: what is copied of it is copied while it stands.
  SimObjectPtr<c2dSceneObject> self(this), made(clone);
  if (!clone->copyFieldsFrom(this)) {
    Con::warnf("c2dSceneObject::cloneWithBehaviors() - The source went away while its fields were copied!");
    // The copy may have been deleted by the same callbacks, so it is freed only if its guard still
    // holds. It is not registered yet, hence the plain delete.
    if (made) delete clone;
    return nullptr;
  }
  if (!clone->registerObject()) {
    Con::warnf("c2dSceneObject::cloneWithBehaviors() - Unable to register cloned object.");
    delete clone;
    return nullptr;
  }
  // The fields are already in the copy by now. If registering it made the source go away, the
  // behaviours and the rest of copyTo are left out and the copy is still returned.
  if (self) copyTo(clone);
  // Null if a callback deleted the copy, so the caller has to check the result.
  return made;
}

// Copies this object onto an existing one. Order matters: settings and body first with callbacks
// held, then out of the scene, then dynamic fields and behaviours, then into the source's scene,
// and only then "onAdd" and "onAddToScene". A callback can delete either object on the way, and
// the copy then stops, so the caller must check both afterwards.
void c2dSceneObject::copyTo(SimObject* object) {
  Parent::copyTo(object);
  auto* dest = dynamic_cast<c2dSceneObject*>(object);
  if (!dest) return;
  dest->wake();

  // The destination leaves its old config's users before it joins the new one's, so it is listed
  // only with the block it points to. Without a config here, the destination keeps its own.
  if (c2dSceneObjectDatablock* config = mConfigDataBlock) {
    if (c2dSceneObjectDatablock* old = dest->mConfigDataBlock) old->getUsers().removeObject(dest);
    dest->mConfigDataBlock = config;
    config->getUsers().addObject(dest);
  }
  dest->mUseMouseEvents = mUseMouseEvents;
  dest->mPaused = mPaused;
  dest->mVisible = mVisible;
  dest->mLifetime = mLifetime;

  // The copy's target callbacks wait until it is whole.
  dest->holdBodyCallbacks();
  dest->setPosition(mPhysics.getPosition());
  dest->setSize(mPhysics.getSize());
  dest->setRotation(mPhysics.getRotation());
  dest->mPhysics.setAutoRotation(mPhysics.getAutoRotation());
  dest->setFlip(mFlipX, mFlipY);

  dest->mSortPoint = mSortPoint;
  dest->mLayer = mLayer;
  dest->mGraphGroup = mGraphGroup;
  dest->mGraphGroupMask = mGraphGroupMask;
  dest->mMountRotation = mMountRotation;
  dest->mAutoMountRotation = mAutoMountRotation;
  // Goes through the setter so that the destination's own four edges are moved to the copied area.
  dest->setWorldLimit(mWorldLimitMode, mWorldLimitMin, mWorldLimitMax, mWorldLimitCallback);

  dest->mCollisionActiveSend = mCollisionActiveSend;
  dest->mCollisionActiveReceive = mCollisionActiveReceive;
  dest->mCollisionPhysicsSend = mCollisionPhysicsSend;
  dest->mCollisionPhysicsReceive = mCollisionPhysicsReceive;
  dest->mCollisionGroupMask = mCollisionGroupMask;
  dest->mCollisionLayerMask = mCollisionLayerMask;
  dest->mCollisionCallback = mCollisionCallback;
  c2dPhysics& to = dest->mPhysics;
  const c2dPhysics& from = mPhysics;
  to.setCollisionPolyScale(from.getCollisionPolyScale());
  to.setCollisionCircleScale(from.getCollisionCircleScale());
  to.setCollisionMaxIterations(from.getCollisionMaxIterations());
  to.setCollisionDetection(from.getCollisionDetection());
  to.setCollisionResponse(from.getCollisionResponse());
  to.setCollisionCircleSuperscribed(from.getCollisionCircleSuperscribed());
  dest->mBlendingEnabled = mBlendingEnabled;
  dest->mSrcBlendFactor = mSrcBlendFactor;
  dest->mDstBlendFactor = mDstBlendFactor;
  dest->mBlendColour = mBlendColour;
  dest->mAlphaTestValue = mAlphaTestValue;
  dest->mUsesPhysics = mUsesPhysics;
  to.setConstantForce(from.getConstantForce(), from.getGraviticConstantForce());
  to.setForceScale(from.getForceScale());
  to.setImmovable(from.getImmovable());
  to.setForwardMovementOnly(from.getForwardMovementOnly());
  to.setAutoMassInertia(from.getAutoMassInertia());
  to.setMass(from.getMass());
  to.setInertialMoment(from.getInertialMoment());
  to.setDensity(from.getDensity());
  to.setFriction(from.getFriction());
  to.setRestitution(from.getRestitution());
  to.setDamping(from.getDamping());
  to.setMaxLinearVelocity(from.getMaxLinearVelocity());
  to.setMaxAngularVelocity(from.getMaxAngularVelocity());
  to.setMinLinearVelocity(from.getMinLinearVelocity());
  to.setMinAngularVelocity(from.getMinAngularVelocity());
  to.setLinearVelocity(from.getLinearVelocity());
  to.setAngularVelocity(from.getAngularVelocity());

  // Comes after position, size and rotation because addLinkPoint works out a world position from
  // them. The points get new ids in the destination, which need not match the ids they have here.
  for (const LinkPoint& lp : mLinkPoints) dest->addLinkPoint(lp.localPosition);

  // Only the mount's settings are copied. No parent is set, so the copy does not become mounted by
  // this.
  dest->mMountOffset = mMountOffset;
  dest->mMountForce = mMountForce;
  dest->mMountTrackRotation = mMountTrackRotation;
  dest->mMountOwned = mMountOwned;
  dest->mMountInheritAttributes = mMountInheritAttributes;

  // Callbacks from here on may delete either object.
  SimObjectPtr<c2dSceneObject> guard(dest), source(this);
  dest->releaseBodyCallbacks();
  if (!guard || !source) return;
  // The destination is taken out of its scene while its dynamic fields and behaviours are filled
  // in, and put into the source's scene once they are complete.
  if (c2dSceneGraph* scene = dest->mSceneGraph) {
    scene->removeFromScene(dest);
    if (!guard || !source) return;
  }

  dest->assignDynamicFieldsFrom(this);

  for (U32 i = 0; i < mBehaviors.size(); ++i) {
    auto* source = dynamic_cast<BehaviorInstance*>(mBehaviors.at(i));
    BehaviorTemplate* tmpl = source ? source->getTemplate() : nullptr;
    if (!tmpl) continue;
    // Instances are made anew from the template, as one instance cannot serve two owners. Their
    // dynamic fields are filled before addBehavior, so the behaviour joins the copy with its
    // values set. An entry without a template is skipped.
    BehaviorInstance* instance = tmpl->createInstance();
    if (!instance) continue;
    instance->assignDynamicFieldsFrom(source);
    dest->addBehavior(instance);
  }

  // "onRemoveFromScene" above may have placed it anew.
  if (c2dSceneGraph* scene = dest->mSceneGraph) {
    scene->removeFromScene(dest);
    if (!guard || !source) return;
  }
  if (mSceneGraph) {
    mSceneGraph->addToScene(dest, false);
    if (!guard || !source) return;
  }
  // Has to follow addToScene: without a scene updateSpatialConfig stops before it works out the
  // corners and bins.
  dest->updateSpatialConfig(true);
  // The object's own polygon, not an override's meaning of it (a tile layer
  // would spread it over the copy's cells).
  const Vector<Point2F>& poly = mPhysics.getLocalCollisionPolygon();
  dest->c2dSceneObject::setCollisionPolyCustom(poly.size(), poly.address());
  // Raised here so that the script sees the copy with its behaviours, scene and polygon in place.
  // The guards are checked again because this callback, too, may delete either object.
  Con::executef(dest, 1, "onAdd");
  if (!guard || !source) return;
  if (mSceneGraph) {
    const std::string scene = std::to_string(mSceneGraph->getId());
    Con::executef(dest, 2, "onAddToScene", scene.c_str());
  }
}

//-----------------------------------------------------------------------------
// Spatial state

// The three setters below raise a reached target's callback as their last
// act (the callback may delete the object): callers re-check what they touch
// afterwards.
void c2dSceneObject::setArea(const Point2F& c1, const Point2F& c2) {
  // Takes two opposite corners in either order. (10, 2) and (4, 8) give the low corner (4, 2) and
  // the high corner (10, 8), so the position is (7, 5) and the size (6, 6). The rotation is set to
  // 0 because the area is given along the axes.
  wake();
  const Point2F lo(std::min(c1.x, c2.x), std::min(c1.y, c2.y));
  const Point2F hi(std::max(c1.x, c2.x), std::max(c1.y, c2.y));
  // The hold spans rotation, position and size, so a target's callback finds the finished area and
  // not one half set.
  holdBodyCallbacks();
  setRotation(0.0f);
  setPosition((lo + hi) * 0.5f);
  setSize(hi - lo);
  releaseBodyCallbacks();
}

// Moves the body only. World corners, clip values and bins stay as they were until
// updateSpatialConfig runs, which is why the Position field's hook calls it right after this.
void c2dSceneObject::setPosition(const Point2F& position) {
  wake();
  holdBodyCallbacks();
  mPhysics.setPosition(position);
  // Comes after the move so that it works from the new position and not the old one.
  mPhysics.resetTickPosition();
  releaseBodyCallbacks();
}

void c2dSceneObject::setRotation(F32 degrees) {
  wake();
  holdBodyCallbacks();
  mPhysics.setRotation(degrees);
  mPhysics.resetTickRotation();
  releaseBodyCallbacks();
}

void c2dSceneObject::setFlip(bool flipX, bool flipY) {
  wake();
  // Without a change there is nothing to rebuild.
  if (flipX == mFlipX && flipY == mFlipY) return;
  mFlipX = flipX;
  mFlipY = flipY;
  // The collision polygon follows the flip, and the dirty mark makes the next updateSpatialConfig
  // rebuild the corners as well.
  mPhysics.updateCollisionPolygon();
  mPhysics.setSpatialDirty(true);
}

void c2dSceneObject::setSize(const Point2F& size) {
  wake();
  mPhysics.setSize(size);
}

// Link points are stored in units of half the size, so (1, 1) is a corner. With a half size of (4,
// 2) and FlipX, the point (0.5, -1) becomes (-0.5, -1) and then (-2, -2), which is rotated and
// added to the position. The angle is the body's rotation plus the mount rotation.
void c2dSceneObject::updateLinkPointsWorld() {
  mLinkPointAngle = mPhysics.getRotation() + mMountRotation;
  mLinkPointAngleSet = true;
  mLinkPointRotation = rotationOf(mLinkPointAngle);
  const Point2F& half = mPhysics.getHalfSize();
  for (LinkPoint& lp : mLinkPoints) {
    Point2F l = lp.localPosition;
    if (mFlipX) l.x = -l.x;
    if (mFlipY) l.y = -l.y;
    lp.worldPosition = mPhysics.getPosition() + mLinkPointRotation * Point2F(l.x * half.x, l.y * half.y);
  }
}

// Brings the derived geometry up to date. Link points are done first and whenever asked for, even
// if nothing else is dirty or there is no scene.
void c2dSceneObject::updateSpatialConfig(bool updateLinkPoints) {
  wake();
  if (updateLinkPoints) updateLinkPointsWorld();
  // When the object is disabled or has no scene, the dirty mark stays set, so the work is done by
  // a later call and not lost.
  if (!mPhysics.getSpatialDirty() || !isEnabled() || !mSceneGraph) return;

  const Point2F& h = mPhysics.getHalfSize();
  // The corners run (-,-), (+,-), (+,+), (-,+). placeWorldCorners keeps this order, so an index
  // means the same corner in local and world space.
  mLocalCorners[0].set(-h.x, -h.y);
  mLocalCorners[1].set(h.x, -h.y);
  mLocalCorners[2].set(h.x, h.y);
  mLocalCorners[3].set(-h.x, h.y);
  // A flip swaps entries and leaves the four points themselves alone: with FlipX, entry 0 holds
  // the corner at (+,-). With both flips, entry 0 holds the corner at (+,+).
  if (mFlipX) {
    std::swap(mLocalCorners[0], mLocalCorners[1]);
    std::swap(mLocalCorners[2], mLocalCorners[3]);
  }
  if (mFlipY) {
    std::swap(mLocalCorners[0], mLocalCorners[3]);
    std::swap(mLocalCorners[1], mLocalCorners[2]);
  }
  mLocalBounds.set(mLocalCorners[0], mLocalCorners[2] - mLocalCorners[0]);
  placeWorldCorners(mPhysics.getRotationMatrix(), mPhysics.getPosition());
  mContainerBounds = mWorldArea;
  const U32 mode = mPhysics.getCollisionDetection();
  // A collision circle can reach beyond the box, so the bounds used for the bins are widened to
  // hold it. For an area of 4 by 2 and a radius of 3 they become 6 by 6 around the same centre.
  // Without this the scene could miss contacts at the circle's rim.
  if (mode == c2dPhysics::FULL_DETECTION || mode == c2dPhysics::CIRCLE_DETECTION) {
    const F32 d = 2.0f * mPhysics.getCollisionCircleRadius();
    const Point2F centre = mWorldArea.point + mWorldArea.extent * 0.5f;
    const Point2F extent(std::max(mWorldArea.extent.x, d), std::max(mWorldArea.extent.y, d));
    mContainerBounds.set(centre - extent * 0.5f, extent);
  }
  mSceneGraph->updateObjectBins(this);
  // Cleared last, once the corners, bounds and bins all match the body.
  mPhysics.setSpatialDirty(false);
}

// Turns the local corners into world space and takes their smallest and largest coordinates as the
// upright box around them. A 2 by 2 square turned by 45 degrees gets a box about 2.83 wide.
// mLocalCorners must be filled before this is called.
void c2dSceneObject::placeWorldCorners(const c2dMatrix& rotation, const Point2F& position) {
  c2dTransformRectangle(rotation, mLocalCorners, position, mWorldCorners);
  Point2F lo = mWorldCorners[0], hi = mWorldCorners[0];
  for (const Point2F& c : mWorldCorners) {
    lo.set(std::min(lo.x, c.x), std::min(lo.y, c.y));
    hi.set(std::max(hi.x, c.x), std::max(hi.y, c.y));
  }
  mWorldArea.set(lo, hi - lo);
  // Stored as low x, high x, low y, high y, the order in which checkWorldLimits compares them with
  // the limit.
  mWorldClip[0] = lo.x;
  mWorldClip[1] = hi.x;
  mWorldClip[2] = lo.y;
  mWorldClip[3] = hi.y;
}

bool c2dSceneObject::getIsPointInObject(const Point2F& worldPoint) { return mPhysics.isPointInside(worldPoint); }

// The reverse of getWorldPoint: moves the point to the object's origin, turns it back and divides
// by half the size, so the box's edges lie at -1 and 1. The transpose of a rotation is its
// inverse. For an unrotated object at (10, 0) of size (4, 2), the world point (11, 1) becomes
// (0.5, 1). Both sizes must be above zero.
Point2F c2dSceneObject::getLocalPoint(const Point2F& worldPoint) const {
  Point2F local;
  mPhysics.getRotationMatrix().mulVectorTranspose(worldPoint - mPhysics.getPosition(), local);
  const Point2F& half = mPhysics.getHalfSize();
  return Point2F(local.x / half.x, local.y / half.y);
}

// Scales by half the size, rotates, then adds the position; the order must stay the exact reverse
// of getLocalPoint. In that method's example, (0.5, 1) gives (11, 1) again.
Point2F c2dSceneObject::getWorldPoint(const Point2F& localPoint) const {
  const Point2F& half = mPhysics.getHalfSize();
  return mPhysics.getPosition() + mPhysics.getRotationMatrix() * Point2F(localPoint.x * half.x, localPoint.y * half.y);
}

void c2dSceneObject::setMountRotation(F32 degrees) {
  wake();
  // The remainder keeps its sign: 450 becomes 90 and -450 becomes -90. Link points take the new
  // angle at the next updateLinkPointsWorld.
  mMountRotation = std::fmod(degrees, 360.0f);
}

void c2dSceneObject::setAutoMountRotation(F32 degreesPerSecond) {
  wake();
  mAutoMountRotation = degreesPerSecond;
  // The sign gives the direction and does not matter here; a rate too small to notice leaves the
  // flag off.
  mAutoMountRotationActive = std::fabs(degreesPerSecond) >= kSceneTol;
}

//-----------------------------------------------------------------------------
// Movement and the checked forwards

void c2dSceneObject::setForwardSpeed(F32 speed) {
  // The speed is applied only if the body is limited to forward movement; otherwise the call
  // changes nothing. Zero is allowed and stops the object.
  if (speed < 0.0f) {
    Con::warnf("c2dSceneObject::setForwardSpeed() - Negative speed is not allowed!");
    return;
  }
  if (mPhysics.getForwardMovementOnly()) mPhysics.setLinearVelocity(Point2F(0.0f, speed));
}

void c2dSceneObject::moveTo(const Point2F& target, F32 speed, bool autoStop, bool callback, bool snap, F32 margin) {
  // Without physics no target is set and the motion stays as it is.
  if (!mUsesPhysics) {
    Con::printf("Object %s is trying to use moveTo without usesPhysics, nothing will happen here.",
                getName() ? getName() : "");
    return;
  }
  mPhysics.setPositionTarget(target, autoStop, callback, snap, margin);
  mPhysics.stopLinearMotion();
  Point2F d = target - mPhysics.getPosition();
  // An object already at the target has no direction to move in, so it is left standing still.
  if (d.len() > 0.0f) {
    // Scales the direction to the wanted speed: an offset of (3, 4) with speed 10 gives the
    // velocity (6, 8).
    d.normalize(speed);
    mPhysics.setLinearVelocity(d);
  }
}

// Turns the object to an angle by the shorter way round. Auto rotation and the present spin are
// stopped first, so that only the velocity set at the end turns it.
void c2dSceneObject::rotateTo(F32 angle, F32 speed, bool autoStop, bool callback, bool snap, F32 margin) {
  if (speed <= 0.0f) Con::warnf("c2dSceneObject::rotateTo() - 'angularSpeed' must be greater than zero!");
  mPhysics.setRotationTarget(angle, autoStop, callback, snap, margin);
  mPhysics.setAutoRotation(0.0f);
  mPhysics.stopRotation();
  // Both angles are brought into the range from 0 up to 360, since the remainder of a negative
  // angle is negative: -90 becomes 270. Only then can the two ways round be compared.
  F32 current = std::fmod(mPhysics.getRotation(), 360.0f);
  if (current < 0.0f) current += 360.0f;
  F32 target = std::fmod(angle, 360.0f);
  if (target < 0.0f) target += 360.0f;
  if (current == target) return;
  // The degrees to turn in the positive and in the negative direction; together they make 360.
  // From 350 to 10, up is 20 and down is 340, so the object turns in the positive direction across
  // 0.
  F32 up, down;
  if (target > current) {
    up = target - current;
    down = 360.0f - target + current;
  } else {
    up = 360.0f - current + target;
    down = current - target;
  }
  F32 direction;
  // At exactly half a turn both ways are equally long. From 90 to 270 the direction is then -1,
  // which leads down through 0.
  if (up < down)
    direction = 1.0f;
  else if (down < up)
    direction = -1.0f;
  else
    direction = target > current ? -1.0f : 1.0f;  // half a turn crosses 0
  // Only the size of the speed is used; the sign comes from the shorter way found above.
  mPhysics.setAngularVelocity(std::fabs(speed) * direction);
}

void c2dSceneObject::setImpulseForce(const Point2F& force, bool gravitic) {
  // A gravitic force is taken per unit of mass: (1, 0) on an object of mass 3 becomes an impulse
  // of (3, 0).
  mPhysics.applyLinearImpulse(gravitic ? force * mPhysics.getMass() : force);
}

void c2dSceneObject::setFriction(F32 friction) {
  // Refused values leave the old friction in place, and 0 is allowed. The setters for restitution,
  // density and damping follow the same pattern.
  if (friction < 0.0f) {
    Con::warnf("c2dSceneObject::setDynamicFriction() - Cannot have negative friction! (%f)", friction);
    return;
  }
  mPhysics.setFriction(friction);
}

void c2dSceneObject::setRestitution(F32 restitution) {
  // Both ends of the range, 0 and 1, are accepted.
  if (restitution < 0.0f || restitution > 1.0f) {
    Con::warnf("c2dSceneObject::setRestitution() - Restitution must be in the range (0->1)! (%f)", restitution);
    return;
  }
  mPhysics.setRestitution(restitution);
}

void c2dSceneObject::setDensity(F32 density) {
  if (density < 0.0f) {
    Con::warnf("c2dSceneObject::setDensity() - Cannot have negative density! (%f)", density);
    return;
  }
  mPhysics.setDensity(density);
}

void c2dSceneObject::setDamping(F32 damping) {
  if (damping < 0.0f) {
    Con::warnf("c2dSceneObject::setDamping - Invalid Damping! (%f)", damping);
    return;
  }
  mPhysics.setDamping(damping);
}

// Copies a material's values into the body; the material itself is not remembered, so later
// changes to it do not reach this object. An empty name is ignored without a message.
void c2dSceneObject::setCollisionMaterial(const char* name) {
  if (!name || !*name) return;
  c2dCollisionMaterialDatablock* material = nullptr;
  // Checked as a whole before the first value is set, so an invalid material changes nothing.
  if (!Sim::findObject(name, material) || !material->getIsValid()) {
    Con::warnf("c2dSceneObject::setCollisionMaterial() - Invalid c2dCollisionMaterialDatablock datablock (%s)", name);
    return;
  }
  // Friction, restitution, density and damping go through the checked setters. A value out of
  // range is refused there with a warning, while the material's other values still apply.
  setFriction(material->mFriction);
  setRestitution(material->mRestitution);
  mPhysics.setAutoMassInertia(material->mAutoMassInertia);
  mPhysics.setMass(material->mMass);
  mPhysics.setInertialMoment(material->mInertialMoment);
  setDensity(material->mDensity);
  mPhysics.setForceScale(material->mForceScale);
  setDamping(material->mDamping);
  mPhysics.setImmovable(material->mImmovable);
}

//-----------------------------------------------------------------------------
// Collision settings

void c2dSceneObject::setCollisionActive(bool send, bool receive) {
  // A direction that is asked for but not allowed is switched off, even if it was on before. The
  // two directions are judged apart, so one refusal does not affect the other.
  wake();
  if (send && !mCollisionSendAllowed) {
    Con::warnf("c2dSceneObject::setCollisionActive() - Send collision not allowed for this object! (%d).",
               S32(getId()));
    send = false;
  }
  if (receive && !mCollisionReceiveAllowed) {
    Con::warnf("c2dSceneObject::setCollisionActive() - Receive collision not allowed for this object! (%d).",
               S32(getId()));
    receive = false;
  }
  mCollisionActiveSend = send;
  mCollisionActiveReceive = receive;
}

// Passes the other direction's present value along, so only the one named is meant to change. The
// pair is still checked together in setCollisionActive.
void c2dSceneObject::setCollisionActiveSend(bool send) { setCollisionActive(send, mCollisionActiveReceive); }
void c2dSceneObject::setCollisionActiveReceive(bool receive) { setCollisionActive(mCollisionActiveSend, receive); }

// Sets what this object collides with from the other's layer and group; the other object is not
// changed. With clear the masks are replaced, without it they grow: layers 3 and 5 give 8 | 32 =
// 40. This selects whole layers and groups, not the single object.
void c2dSceneObject::setCollisionAgainst(const c2dSceneObject* other, bool clear) {
  if (!other) return;
  if (clear) {
    mCollisionLayerMask = other->mLayerMask;
    mCollisionGroupMask = other->mGraphGroupMask;
  } else {
    mCollisionLayerMask |= other->mLayerMask;
    mCollisionGroupMask |= other->mGraphGroupMask;
  }
}

// Each factor must be above 0 and at most 1. A refused scale leaves the old one in place.
void c2dSceneObject::setCollisionPolyScale(const Point2F& scale) {
  if (scale.x <= 0.0f || scale.y <= 0.0f) {
    Con::warnf("c2dSceneObject::setCollisionPolyScale() - Collision Scales must be greater than zero! '%f,%f'.",
               scale.x, scale.y);
    return;
  }
  if (scale.x > 1.0f || scale.y > 1.0f) {
    Con::warnf("c2dSceneObject::setCollisionPolyScale() - Collision Scales cannot be greater than one! '%f,%f'.",
               scale.x, scale.y);
    return;
  }
  mPhysics.setCollisionPolyScale(scale);
}

// There is no upper limit, unlike for the polygon's scale: a circle may be larger than the object,
// and updateSpatialConfig widens the container bounds for it.
void c2dSceneObject::setCollisionCircleScale(F32 scale) {
  if (scale < 0.0f || std::fabs(scale) < kSceneTol) {
    Con::warnf("c2dSceneObject::setCollisionCircleScale() - Collision scale must be greater than zero! '%f'.", scale);
    return;
  }
  mPhysics.setCollisionCircleScale(scale);
}

// Accepts edge counts from 1 up to MaxPolygonPoints.
void c2dSceneObject::setCollisionPolyPrimitive(U32 edges) {
  if (edges == 0) {
    Con::warnf("c2dSceneObject::setCollisionPolyPrimitive() - Invalid Polygon Edge Count '%d' (>1).", S32(edges));
    return;
  }
  if (edges > c2dPhysics::MaxPolygonPoints) {
    Con::warnf("c2dSceneObject::setCollisionPolyPrimitive() - Cannot generate a %d edged collision polygon.  Maximum "
               "is %d!",
               S32(edges), S32(c2dPhysics::MaxPolygonPoints));
    return;
  }
  mPhysics.setCollisionPolyPrimitive(edges);
}

// Points are in the object's own units, with -1 and 1 at its edges. They are all checked before
// the body gets them, so one bad point leaves the old polygon whole.
void c2dSceneObject::setCollisionPolyCustom(U32 count, const Point2F* points) {
  for (U32 i = 0; i < count; ++i) {
    const Point2F& p = points[i];
    if (p.x < -1.0f || p.x > 1.0f || p.y < -1.0f || p.y > 1.0f) {
      Con::warnf("c2dSceneObject::setCollisionPolyCustom() - Invalid Polygon Coordinate range; Must be -1 to +1! "
                 "'(%f,%f)'",
                 p.x, p.y);
      return;
    }
  }
  mPhysics.setCollisionPolyCustom(count, points);
}

//-----------------------------------------------------------------------------
// World limits

void c2dSceneObject::placeWorldLimitEdges() {
  // Each edge is a square whose centre lies half its side beyond the limit, so its inner face
  // falls exactly on the limit. With a low x of -50 the left square reaches from -50 - 2h to -50.
  // On the other axis it is centred on the area.
  const F32 h = MaxWorldLimitSize * 0.5f;
  const Point2F centre = (mWorldLimitMin + mWorldLimitMax) * 0.5f;
  mWorldLimitEdges[0].setPosition(Point2F(mWorldLimitMin.x - h, centre.y));
  mWorldLimitEdges[1].setPosition(Point2F(mWorldLimitMax.x + h, centre.y));
  mWorldLimitEdges[2].setPosition(Point2F(centre.x, mWorldLimitMin.y - h));
  mWorldLimitEdges[3].setPosition(Point2F(centre.x, mWorldLimitMax.y + h));
}

void c2dSceneObject::setWorldLimit(U32 mode, const Point2F& min, const Point2F& max, bool callback) {
  wake();
  if (mode >= WORLD_LIMIT_INVALID) {
    Con::warnf("c2dSceneObject::setWorldLimit - Invalid World Limit!");
    return;
  }
  // The edges are only this long and are centred on the area, so a wider area would leave its ends
  // without an edge. With the limit off the edges do not matter and the size is not checked.
  if (mode != WORLD_LIMIT_OFF &&
      (std::fabs(max.x - min.x) > MaxWorldLimitSize || std::fabs(max.y - min.y) > MaxWorldLimitSize)) {
    Con::warnf("c2dSceneObject::setWorldLimit - World Limit Area is too large!  Maximum width/height is %f!",
               MaxWorldLimitSize);
    return;
  }
  // Reached only when mode and area have both passed, so a refused call leaves the whole earlier
  // limit in force.
  mWorldLimitMode = mode;
  mWorldLimitMin = min;
  mWorldLimitMax = max;
  mWorldLimitCallback = callback;
  placeWorldLimitEdges();
}

// Puts a limit of 12.5 sizes to each side of the object, 25 in all. An object of size (4, 2) at
// the origin gets (-50, -25) to (50, 25). Mode and callback flag are kept.
void c2dSceneObject::setDefaultWorldLimit() {
  const Point2F& position = mPhysics.getPosition();
  const Point2F& size = mPhysics.getSize();
  // A mounted object gets its limit switched off and a much wider area, 500 sizes to each side.
  if (getIsMounted()) {
    mWorldLimitMode = WORLD_LIMIT_OFF;
    mWorldLimitMin = position - size * 500.0f;
    mWorldLimitMax = position + size * 500.0f;
    placeWorldLimitEdges();
    return;
  }
  setWorldLimit(mWorldLimitMode, position - size * 12.5f, position + size * 12.5f, mWorldLimitCallback);
}

// Compares the world clip with the limit first, which is cheap, and works out a contact only for
// the sides that were crossed. The clip comes from placeWorldCorners, so it has to be current for
// this to hold. An object in a corner may meet two sides in one call.
void c2dSceneObject::checkWorldLimits(F32 elapsed) {
  SimObjectPtr<c2dSceneObject> self(this);
  const bool crossed[4] = {mWorldClip[0] < mWorldLimitMin.x, mWorldClip[1] > mWorldLimitMax.x,
                           mWorldClip[2] < mWorldLimitMin.y, mWorldClip[3] > mWorldLimitMax.y};
  bool reacted = false;
  for (U32 side = 0; side < 4; ++side) {
    // Asked again for each side, because the callback for an earlier side may have mounted the
    // object.
    if (!crossed[side] || getIsMounted()) continue;
    c2dCollisionStatus status;
    status.srcObject = this;
    status.srcPhysics = &mPhysics;
    status.dstPhysics = &mWorldLimitEdges[side];
    if (!c2dPhysics::calculateCollision(elapsed, status)) continue;
    onWorldLimit(status, mWorldLimitEdgeNames[side]);
    // The callback or a KILL limit may have ended the object.
    if (!self || mDeletePending) return;
    reacted = true;
  }
  // A response may have moved the object, so corners and bins are refreshed once after the last
  // side. Link points are not recomputed here.
  if (reacted) updateSpatialConfig(false);
}

// Tells the script first, then applies the limit's mode. An object that the callback mounts is
// still answered here; only a deleted one ends the method early.
void c2dSceneObject::onWorldLimit(c2dCollisionStatus& status, StringTableEntry side) {
  if (getIsMounted()) return;
  // Only a rigid limit answers the predicted contact; the others wait for the overlap.
  if (!status.overlapped && mWorldLimitMode != WORLD_LIMIT_RIGID) return;
  // Without a namespace there are no script methods to call.
  if (mWorldLimitCallback && getNamespace()) {
    SimObjectPtr<c2dSceneObject> self(this);
    const char* name = gWorldLimitModeTable.labelOf(S32(mWorldLimitMode));
    Con::executef(this, 3, "onWorldLimit", name ? name : "", side);
    if (!self) return;
  }
  c2dPhysics::averageContacts(status);
  // The limit moves only this object; its edges never give way.
  status.srcSolve = true;
  status.dstSolve = false;
  switch (mWorldLimitMode) {
    case WORLD_LIMIT_RIGID:
    case WORLD_LIMIT_BOUNCE:
    case WORLD_LIMIT_CLAMP: {
      // The body's own response mode is borrowed for this one contact and put back afterwards, so
      // its collisions with other objects keep their setting.
      const U32 previous = mPhysics.getCollisionResponse();
      const U32 mode = mWorldLimitMode == WORLD_LIMIT_RIGID    ? c2dPhysics::RIGID_RESPONSE
                       : mWorldLimitMode == WORLD_LIMIT_BOUNCE ? c2dPhysics::BOUNCE_RESPONSE
                                                               : c2dPhysics::CLAMP_RESPONSE;
      mPhysics.setCollisionResponse(mode);
      c2dPhysics::separateAndMark(status);
      c2dPhysics::applyResponse(status);
      mPhysics.setCollisionResponse(previous);
      break;
    }
    // The object is first moved out of the edge and then stopped; stopped alone it would stay
    // inside the limit.
    case WORLD_LIMIT_STICKY:
      c2dPhysics::separateAndMark(status);
      mPhysics.stopMotion();
      break;
    case WORLD_LIMIT_KILL:
      // Outside a scene this deletes the object at once, so nothing may use it after this line.
      // checkWorldLimits tests its guard for that reason.
      safeDelete();
      break;
    // The other modes, among them NULL, end here: the script has been told and the object is not
    // moved.
    default:
      break;
  }
}

// Gives the mode, both corners and the callback flag as one text. A label of up to 6 characters,
// four numbers of up to 47, a flag of up to 5 and 5 spaces make 204, so 256 is enough.
const char* c2dSceneObject::getWorldLimit() const {
  const char* name = gWorldLimitModeTable.labelOf(S32(mWorldLimitMode));
  char* buffer = Con::getReturnBuffer(256);
  Platform::sprintf(buffer, 256, "%s %f %f %f %f %s", name ? name : "", mWorldLimitMin.x, mWorldLimitMin.y,
                    mWorldLimitMax.x, mWorldLimitMax.y, mWorldLimitCallback ? "true" : "false");
  return buffer;
}

//-----------------------------------------------------------------------------
// Link points

S32 c2dSceneObject::addLinkPoint(const Point2F& localPosition) {
  wake();
  // Points that match on both axes within the tolerance share one entry, which counts its users. A
  // second mount at the same place gets the first one's id, and the point stays until both have
  // let go.
  for (LinkPoint& lp : mLinkPoints) {
    if (std::fabs(lp.localPosition.x - localPosition.x) < kSceneTol &&
        std::fabs(lp.localPosition.y - localPosition.y) < kSceneTol) {
      ++lp.references;
      return lp.id;
    }
  }
  // Takes the lowest free id from 1 upwards: with 1 and 3 in use the new one is 2. The id of a
  // removed point may thus come back for another one.
  S32 id = 1;
  while (findLinkPoint(id)) ++id;
  LinkPoint lp;
  lp.id = id;
  lp.references = 1;
  lp.localPosition = localPosition;
  const Point2F& half = mPhysics.getHalfSize();
  lp.worldPosition = mPhysics.getPosition() +
                     mLinkPointRotation * Point2F(localPosition.x * half.x, localPosition.y * half.y);
  mLinkPoints.push_back(lp);
  return id;
}

// Moves a point and keeps its id and reference count. Everyone who shares the id moves with it. An
// unknown id returns false.
bool c2dSceneObject::setLinkPoint(S32 id, const Point2F& localPosition) {
  wake();
  LinkPoint* lp = findLinkPoint(id);
  if (!lp) return false;
  lp->localPosition = localPosition;
  const Point2F& half = mPhysics.getHalfSize();
  lp->worldPosition = mPhysics.getPosition() +
                      mLinkPointRotation * Point2F(localPosition.x * half.x, localPosition.y * half.y);
  return true;
}

void c2dSceneObject::removeMountNode(S32 id) {
  wake();
  for (U32 i = 0; i < mLinkPoints.size(); ++i) {
    if (mLinkPoints[i].id != id) continue;
    // Lets go of one use and erases the point with the last. erase_fast fills the gap with the
    // last entry, so positions in the list change; that is why points are known by id, and why the
    // loop ends right after.
    if (--mLinkPoints[i].references <= 0) mLinkPoints.erase_fast(i);
    return;
  }
  Con::warnf("c2dSceneObject::removeMountNode() - Couldn't find mount-ID (%d)", id);
}

// Drops the points whatever their reference counts are, so ids handed out earlier no longer find
// anything.
void c2dSceneObject::removeAllLinkPoints() {
  wake();
  mLinkPoints.clear();
}

// The pointer leads into the list and holds only until a point is added or removed.
c2dSceneObject::LinkPoint* c2dSceneObject::findLinkPoint(S32 id) {
  for (LinkPoint& lp : mLinkPoints)
    if (lp.id == id) return &lp;
  return nullptr;
}

//-----------------------------------------------------------------------------
// Camera mount and attached GUI control

c2dSceneWindow* c2dSceneObject::getMountedCameraWindow() const {
  // The setter takes only a c2dSceneWindow, so the cast is right for what is stored here. The
  // result is null once the window has been deleted. The two GUI getters below work the same way.
  return static_cast<c2dSceneWindow*>(mMountedCameraWindow.getObject());
}

// Null clears the mount.
void c2dSceneObject::setMountedCameraWindow(c2dSceneWindow* window) {
  wake();
  mMountedCameraWindow = window;
}

GuiControl* c2dSceneObject::getAttachedGuiControl() const {
  return static_cast<GuiControl*>(mAttachedGuiControl.getObject());
}

c2dSceneWindow* c2dSceneObject::getAttachedGuiWindow() const {
  return static_cast<c2dSceneWindow*>(mAttachedGuiWindow.getObject());
}

void c2dSceneObject::attachGui(GuiControl* control, c2dSceneWindow* window, bool sizeControl) {
  wake();
  // With either one missing, an earlier attachment stays as it was.
  if (!control || !window) return;
  mAttachedGuiControl = control;
  mAttachedGuiWindow = window;
  mAttachedGuiSizeControl = sizeControl;
  // The control must be a child of the window, because updateAttachedGui places it in that
  // window's coordinates. It is taken from its old parent first.
  if (control->getParent() != window) {
    if (GuiControl* parent = control->getParent()) parent->removeObject(control);
    window->addObject(control);
  }
}

// Only forgets the two pointers; the control stays where it is in the window.
void c2dSceneObject::detachGui() {
  wake();
  mAttachedGuiControl = nullptr;
  mAttachedGuiWindow = nullptr;
}

void c2dSceneObject::updateAttachedGui() {
  GuiControl* control = getAttachedGuiControl();
  c2dSceneWindow* window = getAttachedGuiWindow();
  // Either one may have been deleted since attachGui, and its pointer is null then.
  if (!control || !window) return;
  // A window that shows another scene would place the control by the wrong view, so the link is
  // cut and not merely skipped.
  if (window->getSceneGraph() != mSceneGraph) {
    Con::warnf("c2dSceneObject::updateAttachedGui() - c2dSceneWindow is not attached to my c2dSceneGraph!");
    detachGui();
    return;
  }
  // In this mode the control covers the object's upright world box: both corners are mapped to the
  // window and their difference is the size.
  if (mAttachedGuiSizeControl) {
    const Point2I a = c2dSceneWindow::toIntegerPoint(window->worldToWindowPoint(mWorldArea.point));
    const Point2I b =
        c2dSceneWindow::toIntegerPoint(window->worldToWindowPoint(mWorldArea.point + mWorldArea.extent));
    // The difference is taken in 64 bits and then limited: from -2000000000 to 2000000000 it is
    // 4000000000, more than 32 bits hold, and becomes 2147483647.
    control->resize(a, Point2I(S32(std::clamp(S64(b.x) - a.x, S64(INT32_MIN), S64(INT32_MAX))),
                               S32(std::clamp(S64(b.y) - a.y, S64(INT32_MIN), S64(INT32_MAX)))));
  } else {
    // Here the control keeps its own size and is centred on the object. At 100 with a width of 30
    // it starts at 85; the 64-bit step again keeps extreme values from overflowing.
    const Point2F centre = mWorldArea.point + mWorldArea.extent * 0.5f;
    const Point2I p = c2dSceneWindow::toIntegerPoint(window->worldToWindowPoint(centre));
    const Point2I extent = control->getExtent();
    auto place = [](S32 at, S32 size) { return S32(std::clamp(S64(at) - size / 2, S64(INT32_MIN), S64(INT32_MAX))); };
    control->resize(Point2I(place(p.x, extent.x), place(p.y, extent.y)), extent);
  }
}

//-----------------------------------------------------------------------------
// Script function

//-----------------------------------------------------------------------------
// The scene object's persistent fields. Each set hook applies the text
// through the object's own operation (with its checks and messages) and
// refuses the plain write; values that live in the body are read from it.

struct c2dSceneObjectFields {
  typedef c2dSceneObject O;
  // The cast is not checked. It holds because these hooks are registered for c2dSceneObject's own
  // fields.
  static O* of(ConsoleObject* obj) { return static_cast<O*>(obj); }
  // The console goes on using the object after a hook returns: callbacks a
  // hook raises may not delete it meanwhile (they get the console's refusal).
  struct Busy {
    // A count and not a flag, so hooks may nest: the object is free again only when the outermost
    // one ends.
    explicit Busy(O* object) : mObject(object) { ++mObject->mBusy; }
    ~Busy() { --mObject->mBusy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    O* mObject;
  };
  // Reads the first pair of numbers in the text.
  static Point2F point(const char* d) { return c2dGetStringElementVector(d); }

  static bool sceneGraph(ConsoleObject* o, const char* d) {
    c2dSceneGraph* scene = nullptr;
    // An empty or unknown name leaves the object in its present scene; it does not take it out.
    if (!d || !*d || !Sim::findObject(d, scene)) return false;
    O* obj = of(o);
    // A copy is placed by the copy itself (clone and copy put it in the
    // scene first, cloneWithBehaviors once it is registered): being ticked
    // in here would show it to scripts half built.
    if (obj->mCopyingFields && (obj->mSceneGraph == scene || !obj->isProperlyAdded())) return false;
    Busy busy(obj);
    // Leaving the old scene may run a callback that deletes the new one, so the target is checked
    // before the object is added to it.
    SimObjectPtr<c2dSceneGraph> target(scene);
    if (c2dSceneGraph* old = obj->mSceneGraph) {
      old->removeFromScene(obj);
      if (!target) return false;
    }
    scene->addToScene(obj, true);
    return false;
  }
  // Gives the scene's name if it has one, else its id as text, and an empty text without a scene.
  // An id takes at most 11 characters, so 16 are enough.
  static const char* getSceneGraph(ConsoleObject* o, const char*) {
    c2dSceneGraph* scene = of(o)->mSceneGraph;
    if (!scene) return "";
    if (scene->getName() && *scene->getName()) return scene->getName();
    char* out = Con::getConversionBuffer(16);
    Platform::sprintf(out, 16, "%d", S32(scene->getId()));
    return out;
  }
  static bool config(ConsoleObject* o, const char* d) {
    of(o)->setConfigDatablock(d);
    return false;
  }
  static const char* getConfig(ConsoleObject* o, const char*) {
    c2dSceneObjectDatablock* block = of(o)->getConfigDatablock();
    // A block without a name reads as empty, the same as no block.
    return block && block->getName() ? block->getName() : "";
  }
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
    // The setter moves only the body, so the corners, link points and bins are brought up to date
    // here. The Size, Rotation and flip hooks do the same.
    of(o)->updateSpatialConfig(true);
    return false;
  }
  static bool size(ConsoleObject* o, const char* d) {
    of(o)->setSize(point(d));
    of(o)->updateSpatialConfig(true);
    return false;
  }
  static bool rotation(ConsoleObject* o, const char* d) {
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
    of(o)->wake();
    of(o)->mWorldLimitMode = U32(gWorldLimitModeTable.valueOf(d, O::WORLD_LIMIT_INVALID));
    return false;
  }
  static bool worldLimitMin(ConsoleObject* o, const char* d) {
    of(o)->mWorldLimitMin = point(d);
    // The edges' centres depend on both corners, so they are placed again after either one is set.
    // Between the two fields they stand by one new and one old corner.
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
    // The text is the mask as one decimal number, not a list of groups: "40" means groups 3 and 5.
    // The layers hook below reads its text the same way.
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
    // Two numbers make a point, and a single one left over is ignored: "0 0 1 0 1" gives two
    // points.
    const U32 pairs = c2dGetStringElementCount(d) / 2;
    Vector<Point2F> points;
    points.setSize(pairs);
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
    // Other word counts leave the colour unchanged. Alpha starts at 1, so "1 0 0" is an opaque
    // red.
    if (words != 3 && words != 4) return false;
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
    of(o)->setUsesPhysics(Platform::atob(d));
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
  static bool density(ConsoleObject* o, const char* d) {
    // Uses the object's checked setter, as friction, restitution and damping do, while mass and
    // inertia go straight to the body.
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
  // Replaces the whole list. Ids start again from 1, so "0 1 0 -1" gives points 1 and 2, and ids
  // held from before may now mean other points. Pairs at the same place are merged into one by
  // addLinkPoint.
  static bool linkPoints(ConsoleObject* o, const char* d) {
    O* obj = of(o);
    obj->removeAllLinkPoints();
    const U32 pairs = c2dGetStringElementCount(d) / 2;
    for (U32 i = 0; i < pairs; ++i) obj->addLinkPoint(c2dGetStringElementVector(d, i * 2));
    return false;
  }
  // Builds the text from the live list with three decimals, so 0.33333 reads as 0.333. The last
  // space is dropped, and the buffer has one more byte than the text for the closing zero. Ids and
  // reference counts are not part of it.
  static const char* getLinkPoints(ConsoleObject* o, const char*) {
    std::string text;
    char pair[128];
    for (const O::LinkPoint& lp : of(o)->mLinkPoints) {
      Platform::sprintf(pair, sizeof pair, "%.3f %.3f ", lp.localPosition.x, lp.localPosition.y);
      text += pair;
    }
    if (!text.empty()) text.pop_back();
    char* out = Con::getConversionBuffer(U32(text.size()) + 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }
  static bool mountOffset(ConsoleObject* o, const char* d) {
    O* obj = of(o);
    obj->mMountOffset = point(d);
    // A mounted object hangs on a link point of its parent, so that point has to move with the
    // offset. Others who share the point move as well.
    if (O* parent = obj->mMountParent) parent->setLinkPoint(obj->mMountNodeId, obj->mMountOffset);
    return false;
  }
  static bool mountForce(ConsoleObject* o, const char* d) {
    of(o)->mMountForce = Platform::atof(d);
    return false;
  }
  static bool mountTrack(ConsoleObject* o, const char* d) {
    of(o)->mMountTrackRotation = Platform::atob(d);
    return false;
  }
  static bool mountOwned(ConsoleObject* o, const char* d) {
    of(o)->mMountOwned = Platform::atob(d);
    return false;
  }
  static bool mountInherit(ConsoleObject* o, const char* d) {
    of(o)->mMountInheritAttributes = Platform::atob(d);
    return false;
  }

  // Hands back the console's own text for the field, for the many fields whose value is stored at
  // the registered offset.
  static const char* asIs(ConsoleObject*, const char* d) { return d; }
};

// Ties each field name to its type, storage and hooks. The offset serves for reading, since the
// set hooks return false and do their own storing. A name used in the config data block's field
// list must match a field here for its value to arrive.
void c2dSceneObject::initPersistFields() {
  Parent::initPersistFields();
  typedef c2dSceneObjectFields F;
  typedef c2dSceneObject O;
  // Gives each field a set hook and an element count of 1. Fields without a getter of their own
  // use asIs.
  auto field = [](const char* name, S32 type, FieldOffset offset, AbstractClassRep::SetDataNotify set,
                  const EnumTable* table = nullptr, AbstractClassRep::GetDataNotify get = &F::asIs) {
    addProtectedField(name, type, offset, set, get, 1, table, nullptr);
  };
  // The scene and the config are shown by their own getters, so their text comes from the live
  // pointers and not from the members at these offsets.
  field("scenegraph", TypeSimObjectPtr, Offset(mSceneGraphField, O), &F::sceneGraph, nullptr, &F::getSceneGraph);
  field("config", TypeSimObjectName, Offset(mConfigName, O), &F::config, nullptr, &F::getConfig);
  field("UseMouseEvents", TypeBool, Offset(mUseMouseEvents, O), &F::useMouseEvents);
  field("Paused", TypeBool, Offset(mPaused, O), &F::paused);
  field("Visible", TypeBool, Offset(mVisible, O), &F::visible);
  field("Lifetime", TypeF32, Offset(mLifetime, O), &F::lifetime);
  // The offset leads into the body, so the field shows where physics has moved the object, with no
  // second copy to keep in step.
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
  // The table gives the console the label for the stored number, so the mode reads as text.
  field("WorldLimitMode", TypeEnum, Offset(mWorldLimitMode, O), &F::worldLimitMode, &gWorldLimitModeTable);
  field("WorldLimitMin", TypePoint2F, Offset(mWorldLimitMin, O), &F::worldLimitMin);
  field("WorldLimitMax", TypePoint2F, Offset(mWorldLimitMax, O), &F::worldLimitMax);
  field("WorldLimitCallback", TypeBool, Offset(mWorldLimitCallback, O), &F::worldLimitCallback);
  field("CollisionActiveSend", TypeBool, Offset(mCollisionActiveSend, O), &F::activeSend);
  field("CollisionActiveReceive", TypeBool, Offset(mCollisionActiveReceive, O), &F::activeReceive);
  field("CollisionPhysicsSend", TypeBool, Offset(mCollisionPhysicsSend, O), &F::physicsSend);
  field("CollisionPhysicsReceive", TypeBool, Offset(mCollisionPhysicsReceive, O), &F::physicsReceive);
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
  // The live list is not stored as plain points, so its getter writes the text and the offset
  // names a member of its own.
  field("LinkPoints", TypePoint2FVector, Offset(mLinkPointsText, O), &F::linkPoints, nullptr, &F::getLinkPoints);
  field("MountOffset", TypePoint2F, Offset(mMountOffset, O), &F::mountOffset);
  field("MountForce", TypeF32, Offset(mMountForce, O), &F::mountForce);
  field("MountTrackRotation", TypeBool, Offset(mMountTrackRotation, O), &F::mountTrack);
  field("MountOwned", TypeBool, Offset(mMountOwned, O), &F::mountOwned);
  field("MountInheritAttributes", TypeBool, Offset(mMountInheritAttributes, O), &F::mountInherit);
}

// Null if the text finds nothing, or finds an object that is not a scene object.
c2dSceneObject* findSceneObject(const char* text) {
  c2dSceneObject* object = nullptr;
  return Sim::findObject(text, object) ? object : nullptr;
}
