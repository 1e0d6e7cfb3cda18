#pragma once
// What a body needs of the object that owns it, and all it knows of it: the
// flips that mirror its collision polygon, whether it is a trigger, custom
// collision detection and response, the kill response, and the simulation
// object that takes its script callbacks.
#include "platform/types.h"

class SimObject;
struct c2dCollisionStatus;

class c2dPhysicsOwner {
 public:
  // The body's script callbacks go to this object; a deletion watch on it
  // tells the body when a callback or a response has ended its owner.
  virtual SimObject* getPhysicsOwnerObject() = 0;
  virtual bool getPhysicsFlipX() const = 0;
  virtual bool getPhysicsFlipY() const = 0;
  // A trigger reports overlaps but is never pushed out of them.
  virtual bool getPhysicsIsTrigger() const = 0;
  // CUSTOM detection: true when the owner found a contact and filled the record.
  virtual bool onCustomCollisionDetect(F32 elapsed, c2dCollisionStatus& status) = 0;
  // The CUSTOM and KILL responses; either may delete the owner.
  virtual void onCustomCollisionResponse(c2dCollisionStatus& status) = 0;
  virtual void onKillResponse() = 0;
  // A body its owner's scene had set aside as still was changed.
  virtual void onPhysicsWake() = 0;

 protected:
  ~c2dPhysicsOwner() = default;
};
