#pragma once
// The record of one contact pair, filled by the swept tests and handed to the
// response, the contact history and the script callbacks.
#include "math/mPoint.h"

class c2dPhysics;
class c2dSceneObject;

struct c2dCollisionStatus {
  bool handled = false;
  bool collided = false;
  // The bodies already overlapped when the tick began (no time of impact).
  bool overlapped = false;
  bool srcSolve = false;  // the source responds physically
  bool dstSolve = false;  // the destination responds physically
  c2dSceneObject* srcObject = nullptr;
  c2dSceneObject* dstObject = nullptr;
  c2dPhysics* srcPhysics = nullptr;
  c2dPhysics* dstPhysics = nullptr;
  // Unit vector from the destination towards the source.
  Point2F collisionNormal;
  F32 fullTimeStep = 0.0f;   // collision time / tick time
  F32 collisionTime = 0.0f;  // seconds to impact; the overlap measure when overlapped
  F32 tickTime = 0.0f;
  S32 contactCount = 0;
  // Source contact i touches destination contact i.
  Point2F srcContacts[2];
  Point2F dstContacts[2];
};
