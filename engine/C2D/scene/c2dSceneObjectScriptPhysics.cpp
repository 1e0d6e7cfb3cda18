// Script methods of scene objects: collision switches, masks, shapes and
// material, casts, world limits, forces, impulses and mass, velocities and
// their limits, and blending.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

using c2dScriptArgs::formatIdList;
using c2dScriptArgs::formatPair;
using c2dScriptArgs::readStrictPoint;

namespace {

// Shares the body's own tolerance, so getAtRest below judges stillness by the same measure as
// c2dPhysics.
constexpr F32 kScriptPhysicsTol = c2dPhysics::Tolerance;

// Two digits, a space and the terminator need 4 of the 8 bytes. The text lives in the console's
// return buffer, so it outlasts this call.
const char* formatFlags(bool a, bool b) {
  char* buffer = Con::getReturnBuffer(8);
  Platform::sprintf(buffer, 8, "%d %d", a ? 1 : 0, b ? 1 : 0);
  return buffer;
}

// Effective values: active flags count only while collisions are not
// suppressed, physics flags only while the body is not at rest.
bool activeSend(const c2dSceneObject* o) { return o->getCollisionActiveSend() && !o->getCollisionSuppress(); }
bool activeReceive(const c2dSceneObject* o) { return o->getCollisionActiveReceive() && !o->getCollisionSuppress(); }
bool physicsSend(const c2dSceneObject* o) { return o->getCollisionPhysicsSend() && !o->getPhysics().getAtRest(); }
bool physicsReceive(const c2dSceneObject* o) {
  return o->getCollisionPhysicsReceive() && !o->getPhysics().getAtRest();
}

// Group or layer numbers 0 to 31 into a mask; an empty first argument is
// the empty mask whatever follows.
U32 readBitNumbers(S32 argc, const char** argv, const char* warning) {
  // Tested before the list is read, so (\"\", 3) gives 0, meaning no groups or layers, rather than
  // bit 3.
  if (c2dGetStringElementCount(argv[2]) == 0) return 0;
  U32 mask = 0;
  for (S32 number : c2dScriptArgs::readNumberList(argc, argv, 2)) {
    // The cast folds both range checks into one: -1 becomes 4294967295 and fails just as 32 does.
    // A bad number is warned about and skipped while the rest still count, and the shift below
    // stays within 32 bits. The warning text must hold exactly one %d for the number.
    if (U32(number) > 31) {
      Con::warnf(warning, number);
      continue;
    }
    // \"0 3 5\" gives 1 + 8 + 32 = 41. A number given twice sets the same bit again and changes
    // nothing.
    mask |= 1u << number;
  }
  return mask;
}

// Turns a mask back into the list readBitNumbers accepts, lowest number first: 41 gives \"0 3 5\".
// An empty mask gives an empty string, which reads back as 0, so the two functions round-trip.
const char* formatBitNumbers(U32 mask) {
  std::string text;
  for (U32 bit = 0; bit < 32; ++bit) {
    if (!(mask & (1u << bit))) continue;
    if (!text.empty()) text += ' ';
    text += std::to_string(bit);
  }
  // The local string ends with this function, so its text goes out through the console's return
  // buffer and not as a pointer into it.
  return Con::getReturnBuffer(text.c_str());
}

// Angle 0 points up the screen, 90 to the right.
Point2F polar(const char* degrees, const char* magnitude) {
  // fmod takes off full turns before the change to radians, so 450 counts as 90. It keeps the
  // sign, so -90 stays -90 and points left.
  const F32 a = std::fmod(Platform::atof(degrees), 360.0f) * F32(M_PI) / 180.0f;
  const F32 m = Platform::atof(magnitude);
  // Sine and cosine swap their usual places because angle 0 is vertical, and y is negated because
  // y grows down the screen. Magnitude 10 gives (0, -10) at 0 degrees and about (10, 0) at 90. A
  // negative magnitude points the opposite way.
  return Point2F(m * std::sin(a), -m * std::cos(a));
}

void setBlendColour(c2dSceneObject* object, S32 argc, const char** argv) {
  // Counts the script's own arguments, without the method name and the object in argv[0] and
  // argv[1].
  const S32 n = argc - 2;
  ColorF colour(1.0f, 1.0f, 1.0f, 1.0f);
  const U32 words = c2dGetStringElementCount(argv[2]);
  // A single argument must hold three or four words. One argument with another word count, or
  // exactly two arguments, falls through to the warning and leaves the object's colour as it was.
  // Alpha stays 1 when it is not given, so setting \"1 0 0\" also makes the object opaque again
  // rather than keeping its old alpha.
  if (n == 1 && (words == 3 || words == 4)) {
    colour.red = Platform::atof(c2dGetStringElement(argv[2], 0));
    colour.green = Platform::atof(c2dGetStringElement(argv[2], 1));
    colour.blue = Platform::atof(c2dGetStringElement(argv[2], 2));
    if (words == 4) colour.alpha = Platform::atof(c2dGetStringElement(argv[2], 3));
  } else if (n >= 3) {
    colour.red = Platform::atof(argv[2]);
    colour.green = Platform::atof(argv[3]);
    colour.blue = Platform::atof(argv[4]);
    if (n >= 4) colour.alpha = Platform::atof(argv[5]);
  } else {
    Con::warnf("c2dSceneObject::setBlendColour() - Invalid Number of parameters!");
    return;
  }
  object->setBlendColour(colour);
}

const char* formatBlendColour(const c2dSceneObject* object) {
  const ColorF& c = object->getBlendColour();
  // Even the largest finite floats fit: each prints as at most 47 characters with sign and six
  // decimals, so four with their spaces and the terminator take 192.
  char* buffer = Con::getReturnBuffer(256);
  Platform::sprintf(buffer, 256, "%f %f %f %f", c.red, c.green, c.blue, c.alpha);
  return buffer;
}

}  // namespace

//-----------------------------------------------------------------------------
// Collision switches and masks

ConsoleMethod(c2dSceneObject, setCollisionActive, void, 2, 2, "(send, receive)") {
  object->setCollisionActive(Platform::atob(argv[2]), Platform::atob(argv[3]));
}
ConsoleMethod(c2dSceneObject, setCollisionActiveSend, void, 1, 1, "(send)") {
  object->setCollisionActiveSend(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, setCollisionActiveReceive, void, 1, 1, "(receive)") {
  object->setCollisionActiveReceive(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getCollisionActiveSend, bool, 0, 0, "()") { return activeSend(object); }
ConsoleMethod(c2dSceneObject, getCollisionActiveReceive, bool, 0, 0, "()") { return activeReceive(object); }
ConsoleMethod(c2dSceneObject, getCollisionActive, const char*, 0, 0, "() \"send receive\"") {
  // Gives the effective flags, not the stored ones: after setCollisionActive(true, true) this
  // still answers \"0 0\" while collisions are suppressed.
  return formatFlags(activeSend(object), activeReceive(object));
}

ConsoleMethod(c2dSceneObject, setCollisionPhysicsSend, void, 1, 1, "(send)") {
  object->setCollisionPhysics(Platform::atob(argv[2]), physicsReceive(object));
}
ConsoleMethod(c2dSceneObject, setCollisionPhysicsReceive, void, 1, 1, "(receive)") {
  object->setCollisionPhysics(physicsSend(object), Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, setCollisionPhysics, void, 2, 2, "(send, receive)") {
  object->setCollisionPhysics(Platform::atob(argv[2]), Platform::atob(argv[3]));
}
ConsoleMethod(c2dSceneObject, getCollisionPhysicsSend, bool, 0, 0, "()") { return physicsSend(object); }
ConsoleMethod(c2dSceneObject, getCollisionPhysicsReceive, bool, 0, 0, "()") { return physicsReceive(object); }
ConsoleMethod(c2dSceneObject, getCollisionPhysics, const char*, 0, 0, "() \"send receive\"") {
  return formatFlags(physicsSend(object), physicsReceive(object));
}

ConsoleMethod(c2dSceneObject, setCollisionMasks, void, 1, 2, "(groupMask, [layerMask]) without layers: all 32") {
  // Masks arrive as signed integers and are reinterpreted, so -1 means all 32 bits. Leaving out
  // the layer mask does not keep the old layers; it selects all of them.
  object->setCollisionMasks(U32(Platform::atoi(argv[2])), argc >= 4 ? U32(Platform::atoi(argv[3])) : ~0u);
}
ConsoleMethod(c2dSceneObject, getCollisionMasks, const char*, 0, 0, "() \"groupMask layerMask\"") {
  char* buffer = Con::getReturnBuffer(32);
  // Printed signed to match what setCollisionMasks reads: a full mask shows as -1 and converts
  // back to the same 32 bits. Two numbers of at most 11 characters, the space and the terminator
  // need 24 of the 32 bytes.
  Platform::sprintf(buffer, 32, "%d %d", S32(object->getCollisionGroups()), S32(object->getCollisionLayers()));
  return buffer;
}

ConsoleMethod(c2dSceneObject, setCollisionAgainst, void, 1, 2, "(object, [replace]) collide with its group and layer") {
  c2dSceneObject* other = nullptr;
  // This form of findObject also checks the class, so a missing object and one of the wrong type
  // share the warning, and the masks stay untouched.
  if (!Sim::findObject(argv[2], other)) {
    Con::warnf("c2dSceneObject::setCollisionAgainst() - Couldn't find/Invalid object '%s'.", argv[2]);
    return;
  }
  object->setCollisionAgainst(other, argc >= 4 && Platform::atob(argv[3]));
}

ConsoleMethod(c2dSceneObject, setCollisionGroups, void, 1, 32, "(\"g0 g1 ...\") or (g0, g1, ...): groups 0 to 31") {
  // The new mask replaces the old one as a whole, so groups left out are switched off. Up to 32
  // arguments are allowed, one for each bit.
  object->setCollisionGroups(
      readBitNumbers(argc, argv, "c2dSceneObject::setCollisionGroups() - Invalid group specified (%d); skipped!"));
}
ConsoleMethod(c2dSceneObject, setCollisionLayers, void, 1, 32, "(\"l0 l1 ...\") or (l0, l1, ...): layers 0 to 31") {
  object->setCollisionLayers(
      readBitNumbers(argc, argv, "c2dSceneObject::setCollisionLayers() - Invalid layer specified (%d); skipped!"));
}
ConsoleMethod(c2dSceneObject, getCollisionGroups, const char*, 0, 0, "() the group numbers collided with") {
  return formatBitNumbers(object->getCollisionGroups());
}
ConsoleMethod(c2dSceneObject, getCollisionLayers, const char*, 0, 0, "() the layer numbers collided with") {
  return formatBitNumbers(object->getCollisionLayers());
}

ConsoleMethod(c2dSceneObject, setCollisionCallback, void, 1, 1, "(on) raise \"onCollision\"") {
  object->setCollisionCallback(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getCollisionCallback, bool, 0, 0, "()") { return object->getCollisionCallback(); }
ConsoleMethod(c2dSceneObject, setCollisionSuppress, void, 1, 1, "(on)") {
  object->setCollisionSuppress(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getCollisionSuppress, bool, 0, 0, "()") { return object->getCollisionSuppress(); }

//-----------------------------------------------------------------------------
// Collision shape and material

// A name not in the table reaches the body as a value it refuses itself.
ConsoleMethod(c2dSceneObject, setCollisionDetection, void, 1, 1, "(FULL, CIRCLE, POLYGON or CUSTOM)") {
  // The 4 is what valueOf hands back for an unknown name; if the table ever gains an entry with
  // that value, a misspelt name would select it.
  object->getPhysics().setCollisionDetection(U32(gCollisionDetectionTable.valueOf(argv[2], 4)));
}
ConsoleMethod(c2dSceneObject, getCollisionDetection, const char*, 0, 0, "()") {
  const char* name = gCollisionDetectionTable.labelOf(S32(object->getPhysics().getCollisionDetection()));
  // A value without a label must still give the script a string, so null becomes empty text.
  return name ? name : "";
}
ConsoleMethod(c2dSceneObject, setCollisionResponse, void, 1, 1, "(RIGID, BOUNCE, CLAMP, STICKY, KILL or CUSTOM)") {
  object->getPhysics().setCollisionResponse(U32(gCollisionResponseTable.valueOf(argv[2], 7)));
}
ConsoleMethod(c2dSceneObject, getCollisionResponse, const char*, 0, 0, "()") {
  const char* name = gCollisionResponseTable.labelOf(S32(object->getPhysics().getCollisionResponse()));
  return name ? name : "";
}

ConsoleMethod(c2dSceneObject, setCollisionMaxIterations, void, 1, 1, "(count)") {
  object->getPhysics().setCollisionMaxIterations(U32(Platform::atoi(argv[2])));
}
ConsoleMethod(c2dSceneObject, getCollisionMaxIterations, S32, 0, 0, "()") {
  return S32(object->getPhysics().getCollisionMaxIterations());
}

ConsoleMethod(c2dSceneObject, setCollisionCircleSuperscribed, void, 1, 1, "(superscribed)") {
  object->getPhysics().setCollisionCircleSuperscribed(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getCollisionCircleSuperscribed, bool, 0, 0, "()") {
  return object->getPhysics().getCollisionCircleSuperscribed();
}

ConsoleMethod(c2dSceneObject, setCollisionCircleScale, void, 1, 1, "(scale) above 0") {
  // Goes through the object's own setter, as do the polygon setters below, while the superscribed
  // flag above is written straight to the body. Keep that difference when adding a shape setting.
  object->setCollisionCircleScale(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, getCollisionCircleScale, F32, 0, 0, "()") {
  return object->getPhysics().getCollisionCircleScale();
}

ConsoleMethod(c2dSceneObject, setCollisionPolyScale, void, 1, 2, "(\"x y\"), (x, y) or (s) for both") {
  Point2F scale;
  // A single number serves both axes, so (2) gives (2, 2), the same as (2, 2) or \"2 2\". When
  // reading fails the scale is not passed on.
  if (!c2dScriptArgs::readPointOrSquare(argc, argv, scale)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setCollisionPolyScale");
    return;
  }
  object->setCollisionPolyScale(scale);
}
ConsoleMethod(c2dSceneObject, getCollisionPolyScale, const char*, 0, 0, "()") {
  const Point2F& scale = object->getPhysics().getCollisionPolyScale();
  return formatPair(scale.x, scale.y);
}

ConsoleMethod(c2dSceneObject, setCollisionPolyPrimitive, void, 1, 1, "(edgeCount) 1 to 64") {
  object->setCollisionPolyPrimitive(U32(Platform::atoi(argv[2])));
}

ConsoleMethod(c2dSceneObject, setCollisionPolyCustom, void, 2, 65,
              "(count, x0, y0, ...), (count, \"x0 y0\", ...) or (count, \"x0 y0 x1 y1 ...\")") {
  std::vector<Point2F> points;
  // The polygon is replaced only after the whole argument list has been read, so a failed read
  // keeps the old shape. The script limit of 65 arguments leaves 64 after the count: enough for 64
  // points written as \"x y\", but for only 32 when x and y are separate. More points than that
  // need the single-string form.
  if (!c2dScriptArgs::readCustomPolygon(argc, argv, 2, c2dPhysics::MaxPolygonPoints, points)) return;
  object->setCollisionPolyCustom(U32(points.size()), points.data());
}

ConsoleMethod(c2dSceneObject, getCollisionPolyCount, S32, 0, 0, "() points of the collision polygon") {
  return S32(object->getPhysics().getLocalCollisionPolygon().size());
}
ConsoleMethod(c2dSceneObject, getCollisionPoly, const char*, 0, 0, "() the local collision polygon, \"x y \" each") {
  return object->getCollisionPoly();
}

ConsoleMethod(c2dSceneObject, setCollisionMaterial, void, 1, 1, "(materialDatablock)") {
  object->setCollisionMaterial(argv[2]);
}

ConsoleMethod(c2dSceneObject, castCollision, const char*, 1, 1,
              "(elapsed) \"id time x y normalX normalY\" of the first contact, or \"\"") {
  c2dCollisionStatus status;
  const bool found = object->castCollision(Platform::atof(argv[2]), status);
  // Casts fill the object's own collision list, so it is emptied here whether or not something was
  // hit, before the early return. The answer comes from status, which is a separate local.
  object->getCollisionList().clear();
  if (!found) return "";
  const c2dPhysics& body = object->getPhysics();
  const F32 time = status.collisionTime;
  // This is where the object itself will be at contact, not the point of touch. From (10, 0) at
  // velocity (4, 0), a contact at time 0.5 gives (12, 0). At time 0 or below the object already
  // touches, so its present position is used.
  const Point2F at = time > 0.0f ? body.getPosition() + body.getLinearVelocity() * time : body.getPosition();
  char* buffer = Con::getReturnBuffer(256);
  // A contact without an object reports id 0. With finite values the longest text, an 11-character
  // id and five floats of 47 characters, takes 252 of the 256 bytes with spaces and terminator, so
  // another field would need a larger buffer.
  Platform::sprintf(buffer, 256, "%d %f %f %f %f %f", status.dstObject ? S32(status.dstObject->getId()) : 0, time,
                    at.x, at.y, status.collisionNormal.x, status.collisionNormal.y);
  return buffer;
}

ConsoleMethod(c2dSceneObject, castCollisionList, const char*, 1, 1, "(elapsed) id of every object the sweep meets") {
  // No contact gives an empty string, the same answer as castCollision, so scripts can test both
  // alike.
  if (!object->castCollisionList(Platform::atof(argv[2]))) return "";
  std::vector<S32> ids;
  for (const c2dCollisionStatus& status : object->getCollisionList())
    ids.push_back(status.dstObject ? S32(status.dstObject->getId()) : 0);
  // Emptied only after the ids have been taken out, since the loop above reads this very list. The
  // ids hold one number per entry, so an object entered twice is listed twice.
  object->getCollisionList().clear();
  return formatIdList(ids, "c2dSceneObject::castCollisionList() - Too many collisions to return to scripts!");
}

//-----------------------------------------------------------------------------
// World limits

ConsoleMethod(c2dSceneObject, setWorldLimit, void, 1, 6,
              "(mode, [\"minX minY maxX maxY\" | \"minX minY\", \"maxX maxY\" | minX, minY, maxX, maxY], [callback])") {
  // An unknown mode name becomes WORLD_LIMIT_INVALID and is still passed on to the object in the
  // branch below.
  const U32 mode = U32(gWorldLimitModeTable.valueOf(argv[2], c2dSceneObject::WORLD_LIMIT_INVALID));
  // Neither mode uses bounds, so anything after the mode is ignored and zero corners are passed
  // with the callback off. This has to come before the bounds check, or switching a limit off
  // would demand bounds.
  if (mode == c2dSceneObject::WORLD_LIMIT_OFF || mode == c2dSceneObject::WORLD_LIMIT_INVALID) {
    object->setWorldLimit(mode, Point2F(0.0f, 0.0f), Point2F(0.0f, 0.0f), false);
    return;
  }
  // Counts the arguments after the mode. Zero must be caught before argv[3] is read below.
  const S32 bounds = argc - 3;
  if (bounds == 0) {
    Con::warnf("c2dSceneObject::setWorldLimit() - Must specify bounds with this limit mode!");
    return;
  }
  Point2F min, max;
  bool callback = false;
  const U32 words = c2dGetStringElementCount(argv[3]);
  // The word count of the first bound tells the three forms apart. (mode, \"-50 -40 50 40\", true)
  // has four words and two arguments, so min is (-50, -40), max is (50, 40) and the callback comes
  // from argv[4].
  if (words == 4 && bounds <= 2) {
    min = c2dGetStringElementVector(argv[3], 0);
    max = c2dGetStringElementVector(argv[3], 2);
    callback = bounds == 2 && Platform::atob(argv[4]);
  } else if (words == 2 && bounds >= 2 && bounds <= 3 && c2dGetStringElementCount(argv[4]) == 2) {
    min = c2dGetStringElementVector(argv[3]);
    max = c2dGetStringElementVector(argv[4]);
    callback = bounds == 3 && Platform::atob(argv[5]);
  } else if (bounds >= 4) {
    min.set(Platform::atof(argv[3]), Platform::atof(argv[4]));
    max.set(Platform::atof(argv[5]), Platform::atof(argv[6]));
    callback = bounds >= 5 && Platform::atob(argv[7]);
  } else {
    c2dScriptArgs::warnParameters("c2dSceneObject::setWorldLimit");
    return;
  }
  object->setWorldLimit(mode, min, max, callback);
}

ConsoleMethod(c2dSceneObject, getWorldLimit, const char*, 0, 0, "() \"mode minX minY maxX maxY callback\"") {
  return object->getWorldLimit();
}

ConsoleMethod(c2dSceneObject, setDefaultWorldLimit, void, 0, 0, "() a limit around the object's position and size") {
  object->setDefaultWorldLimit();
}

//-----------------------------------------------------------------------------
// Forces, impulses and mass

ConsoleMethod(c2dSceneObject, setImpulseForce, void, 1, 3, "(\"x y\" or x, y, [gravitic]) gravitic: times the mass") {
  Point2F impulse;
  bool gravitic = false;
  // The flag follows the point in either form, so it is argv[3] after \"x y\" and argv[4] after x,
  // y. It stays false when left out. A failed read applies no impulse.
  if (!c2dScriptArgs::readPointAndFlag(argc, argv, impulse, gravitic)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setImpulseForce");
    return;
  }
  object->setImpulseForce(impulse, gravitic);
}

ConsoleMethod(c2dSceneObject, setImpulseForcePolar, void, 2, 3, "(degrees, magnitude, [gravitic])") {
  // Angle and magnitude are always two arguments here, so the flag has the fixed place argv[4].
  // The direction follows polar: 0 degrees pushes up the screen, 90 to the right.
  object->setImpulseForce(polar(argv[2], argv[3]), argc >= 5 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dSceneObject, setConstantForce, void, 1, 3, "(\"x y\" or x, y, [gravitic])") {
  Point2F force;
  bool gravitic = false;
  if (!c2dScriptArgs::readPointAndFlag(argc, argv, force, gravitic)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setConstantForce");
    return;
  }
  object->setConstantForce(force, gravitic);
}

ConsoleMethod(c2dSceneObject, setConstantForcePolar, void, 2, 3, "(degrees, magnitude, [gravitic])") {
  object->setConstantForce(polar(argv[2], argv[3]), argc >= 5 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dSceneObject, setConstantForceX, void, 1, 1, "(x)") {
  // Only x is new; y is read back from the body, because the setter takes both components at once.
  // The Y method below mirrors this.
  object->setConstantForce(Point2F(Platform::atof(argv[2]), object->getPhysics().getConstantForce().y));
}
ConsoleMethod(c2dSceneObject, setConstantForceY, void, 1, 1, "(y)") {
  object->setConstantForce(Point2F(object->getPhysics().getConstantForce().x, Platform::atof(argv[2])));
}
ConsoleMethod(c2dSceneObject, setGraviticConstantForce, void, 1, 1, "(gravitic)") {
  object->setGraviticConstantForce(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, stopConstantForce, void, 0, 0, "()") { object->stopConstantForce(); }
ConsoleMethod(c2dSceneObject, getConstantForce, const char*, 0, 0, "()") {
  const Point2F& force = object->getPhysics().getConstantForce();
  return formatPair(force.x, force.y);
}
ConsoleMethod(c2dSceneObject, getConstantForceX, F32, 0, 0, "()") { return object->getPhysics().getConstantForce().x; }
ConsoleMethod(c2dSceneObject, getConstantForceY, F32, 0, 0, "()") { return object->getPhysics().getConstantForce().y; }
ConsoleMethod(c2dSceneObject, getGraviticConstantForce, bool, 0, 0, "()") {
  return object->getPhysics().getGraviticConstantForce();
}

ConsoleMethod(c2dSceneObject, setForceScale, void, 1, 1, "(scale)") {
  object->getPhysics().setForceScale(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, getForceScale, F32, 0, 0, "()") { return object->getPhysics().getForceScale(); }

ConsoleMethod(c2dSceneObject, setAtRest, void, 0, 0, "() stops every motion and force") {
  // Stops the motion once and does not hold the body: a later force or velocity can move it again.
  // The body's own setAtRest is a different switch, reached by setPhysicsSuppress below.
  object->getPhysics().stopMotion();
}
ConsoleMethod(c2dSceneObject, getAtRest, bool, 0, 0, "() whether the object is not moving") {
  const c2dPhysics& body = object->getPhysics();
  // Judged by the present velocities, not by the body's at-rest flag, which getPhysicsSuppress
  // reports. A slow drift within tolerance counts as still. The linear test compares squared
  // speed, which spares a root, so its limit on the speed itself is the square root of the
  // tolerance.
  return body.getLinearVelocity().lenSquared() < kScriptPhysicsTol && std::fabs(body.getAngularVelocity()) < kScriptPhysicsTol;
}
ConsoleMethod(c2dSceneObject, setPhysicsSuppress, void, 1, 1, "(suppress) holds the body at rest") {
  // The script names and the body's names cross here: suppressing physics sets the body's at-rest
  // flag. While it is set, the script getters for collision physics also answer false, as
  // physicsSend and physicsReceive check it.
  object->getPhysics().setAtRest(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getPhysicsSuppress, bool, 0, 0, "()") { return object->getPhysics().getAtRest(); }

ConsoleMethod(c2dSceneObject, setFriction, void, 1, 1, "(friction) 0 or more") {
  // Friction, restitution, density and damping are set through the object, while mass, inertial
  // moment and the automatic switch go straight to the body.
  object->setFriction(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, setRestitution, void, 1, 1, "(restitution) 0 to 1") {
  object->setRestitution(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, setDensity, void, 1, 1, "(density) 0 or more") {
  object->setDensity(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, setAutoMassInertia, void, 1, 1, "(on)") {
  object->getPhysics().setAutoMassInertia(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, setMass, void, 1, 1, "(mass)") { object->getPhysics().setMass(Platform::atof(argv[2])); }
ConsoleMethod(c2dSceneObject, setInertialMoment, void, 1, 1, "(moment)") {
  object->getPhysics().setInertialMoment(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, setDamping, void, 1, 1, "(damping) 0 or more") {
  object->setDamping(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, setImmovable, void, 0, 1, "([immovable = true])") {
  // Called without an argument, argc is 2 and the object becomes immovable; only an explicit false
  // frees it.
  object->getPhysics().setImmovable(argc < 3 || Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getImmovable, bool, 0, 0, "() immovable, or of no mass") {
  // Asks the body whether it is static, which is wider than the flag set above: a body of no mass
  // answers true even if setImmovable was never called.
  return object->getPhysics().isStatic();
}
ConsoleMethod(c2dSceneObject, getFriction, F32, 0, 0, "()") { return object->getPhysics().getFriction(); }
ConsoleMethod(c2dSceneObject, getRestitution, F32, 0, 0, "()") { return object->getPhysics().getRestitution(); }
ConsoleMethod(c2dSceneObject, getDensity, F32, 0, 0, "()") { return object->getPhysics().getDensity(); }
ConsoleMethod(c2dSceneObject, getMass, F32, 0, 0, "()") { return object->getPhysics().getMass(); }
ConsoleMethod(c2dSceneObject, getInertialMoment, F32, 0, 0, "()") { return object->getPhysics().getInertialMoment(); }
ConsoleMethod(c2dSceneObject, getDamping, F32, 0, 0, "()") { return object->getPhysics().getDamping(); }
ConsoleMethod(c2dSceneObject, getAutoMassInertia, bool, 0, 0, "()") { return object->getPhysics().getAutoMassInertia(); }

ConsoleMethod(c2dSceneObject, setUsesPhysics, void, 1, 1, "(uses)") { object->setUsesPhysics(Platform::atob(argv[2])); }
ConsoleMethod(c2dSceneObject, getUsesPhysics, bool, 0, 0, "()") { return object->getUsesPhysics(); }

//-----------------------------------------------------------------------------
// Velocities

ConsoleMethod(c2dSceneObject, setLinearVelocity, void, 1, 2, "(\"x y\") or (x, y)") {
  Point2F velocity;
  // Accepts only the two forms in the usage text. On anything else the velocity is left alone, so
  // a bad call does not stop the object.
  if (!readStrictPoint(argc, argv, 2, velocity)) {
    Con::warnf("c2dSceneObject::setLinearVelocity - Invalid number of parameters!");
    return;
  }
  object->setLinearVelocity(velocity);
}
ConsoleMethod(c2dSceneObject, setLinearVelocityPolar, void, 2, 2, "(degrees, speed) 0 is up the screen") {
  object->setLinearVelocity(polar(argv[2], argv[3]));
}
ConsoleMethod(c2dSceneObject, setLinearVelocityX, void, 1, 1, "(x)") {
  // The setter takes a whole vector, so the other component is read back from the body and passed
  // along unchanged.
  object->setLinearVelocity(Point2F(Platform::atof(argv[2]), object->getPhysics().getLinearVelocity().y));
}
ConsoleMethod(c2dSceneObject, setLinearVelocityY, void, 1, 1, "(y)") {
  object->setLinearVelocity(Point2F(object->getPhysics().getLinearVelocity().x, Platform::atof(argv[2])));
}
ConsoleMethod(c2dSceneObject, getLinearVelocity, const char*, 0, 0, "()") {
  const Point2F& v = object->getPhysics().getLinearVelocity();
  return formatPair(v.x, v.y);
}
ConsoleMethod(c2dSceneObject, getLinearVelocityX, F32, 0, 0, "()") { return object->getPhysics().getLinearVelocity().x; }
ConsoleMethod(c2dSceneObject, getLinearVelocityY, F32, 0, 0, "()") { return object->getPhysics().getLinearVelocity().y; }
ConsoleMethod(c2dSceneObject, getLinearVelocityPolar, const char*, 0, 0, "() \"degrees speed\"") {
  const Point2F& v = object->getPhysics().getLinearVelocity();
  // Reverses polar: swapping the arguments and negating y measures the angle from straight up.
  // Velocity (10, 0) gives 90 degrees and speed 10. atan2 answers from -180 to 180, so a velocity
  // set at 270 degrees reads back as about -90.
  return formatPair(std::atan2(v.x, -v.y) * 180.0f / F32(M_PI), v.len());
}

ConsoleMethod(c2dSceneObject, setAngularVelocity, void, 1, 1, "(degreesPerSecond)") {
  object->setAngularVelocity(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, getAngularVelocity, F32, 0, 0, "()") { return object->getPhysics().getAngularVelocity(); }

ConsoleMethod(c2dSceneObject, setMinLinearVelocity, void, 1, 1, "(speed)") {
  // These four limits go straight to the body, whereas the velocities themselves are set through
  // the object. The linear limits are speeds, not vectors, so they do not depend on direction.
  object->getPhysics().setMinLinearVelocity(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, setMaxLinearVelocity, void, 1, 1, "(speed)") {
  object->getPhysics().setMaxLinearVelocity(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, setMinAngularVelocity, void, 1, 1, "(degreesPerSecond)") {
  object->getPhysics().setMinAngularVelocity(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, setMaxAngularVelocity, void, 1, 1, "(degreesPerSecond)") {
  object->getPhysics().setMaxAngularVelocity(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, getMinLinearVelocity, F32, 0, 0, "()") {
  return object->getPhysics().getMinLinearVelocity();
}
ConsoleMethod(c2dSceneObject, getMaxLinearVelocity, F32, 0, 0, "()") {
  return object->getPhysics().getMaxLinearVelocity();
}
ConsoleMethod(c2dSceneObject, getMinAngularVelocity, F32, 0, 0, "()") {
  return object->getPhysics().getMinAngularVelocity();
}
ConsoleMethod(c2dSceneObject, getMaxAngularVelocity, F32, 0, 0, "()") {
  return object->getPhysics().getMaxAngularVelocity();
}

//-----------------------------------------------------------------------------
// Blending

ConsoleMethod(c2dSceneObject, setBlendingStatus, void, 1, 1, "(enabled)") {
  object->setBlendingStatus(Platform::atob(argv[2]));
}
// A name not in the table stores -1.
ConsoleMethod(c2dSceneObject, setSrcBlendFactor, void, 1, 1, "(factorName)") {
  object->setSrcBlendFactor(c2dGetSrcBlendFactorEnum(argv[2]));
}
ConsoleMethod(c2dSceneObject, setDstBlendFactor, void, 1, 1, "(factorName)") {
  object->setDstBlendFactor(c2dGetDstBlendFactorEnum(argv[2]));
}
ConsoleMethod(c2dSceneObject, getBlendingStatus, bool, 0, 0, "()") { return object->getBlendingEnabled(); }
ConsoleMethod(c2dSceneObject, getSrcBlendFactor, const char*, 0, 0, "()") {
  return c2dGetSrcBlendFactorDescription(object->getSrcBlendFactor());
}
ConsoleMethod(c2dSceneObject, getDstBlendFactor, const char*, 0, 0, "()") {
  return c2dGetDstBlendFactorDescription(object->getDstBlendFactor());
}

ConsoleMethod(c2dSceneObject, setBlending, void, 1, 3,
              "(enabled, [srcFactor = SRC_ALPHA], [dstFactor = ONE_MINUS_SRC_ALPHA])") {
  // The defaults are looked up by name in the same tables as the script's factors, so no number is
  // repeated here.
  const S32 srcDefault = c2dGetSrcBlendFactorEnum("SRC_ALPHA");
  const S32 dstDefault = c2dGetDstBlendFactorEnum("ONE_MINUS_SRC_ALPHA");
  S32 src = srcDefault, dst = dstDefault;
  if (argc >= 4) {
    src = c2dGetSrcBlendFactorEnum(argv[3]);
    // A negative result marks an unknown name. Unlike setSrcBlendFactor, which stores it, this
    // method warns and uses the default, so one misspelt factor does not stop the other settings
    // from being applied.
    if (src < 0) {
      Con::warnf("c2dSceneObject::setBlending() - Invalid srcBlendFactor '%s', defaulting to SRC_ALPHA!", argv[3]);
      src = srcDefault;
    }
  }
  // The destination factor is handled on its own: a bad source name above does not discard a good
  // destination here. Leaving either out sets its default rather than keeping the object's present
  // factor.
  if (argc >= 5) {
    dst = c2dGetDstBlendFactorEnum(argv[4]);
    if (dst < 0) {
      Con::warnf("c2dSceneObject::setBlending() - Invalid dstBlendFactor '%s', defaulting to ONE_MINUS_SRC_ALPHA!",
                 argv[4]);
      dst = dstDefault;
    }
  }
  // All three settings are passed in one call, and the factors go along even when the first
  // argument turns blending off.
  object->setBlending(Platform::atob(argv[2]), src, dst);
}

ConsoleMethod(c2dSceneObject, getBlending, const char*, 0, 0, "() \"enabled srcFactor dstFactor\"") {
  // The text starts with a std::string so that each + joins strings; two plain character pointers
  // could not be added. The flag is written as 1 or 0, as in the other script results.
  const std::string text = std::to_string(object->getBlendingEnabled() ? 1 : 0) + " " +
                           c2dGetSrcBlendFactorDescription(object->getSrcBlendFactor()) + " " +
                           c2dGetDstBlendFactorDescription(object->getDstBlendFactor());
  return Con::getReturnBuffer(text.c_str());
}

ConsoleMethod(c2dSceneObject, setAlphaTestValue, void, 1, 1, "(value)") {
  object->setAlphaTestValue(Platform::atoi(argv[2]));
}
ConsoleMethod(c2dSceneObject, getAlphaTestValue, const char*, 0, 0, "()") {
  char* buffer = Con::getReturnBuffer(16);
  // The longest integer has 11 characters, so with the terminator it fits the 16 bytes.
  Platform::sprintf(buffer, 16, "%d", object->getAlphaTestValue());
  return buffer;
}

ConsoleMethod(c2dSceneObject, setBlendColour, void, 1, 4, "(\"r g b [a]\") or (r, g, b, [a])") {
  // Calls the helper at the top of the file, which takes the raw arguments. The other spelling
  // below shares it, so both accept the same forms and give the same warning.
  setBlendColour(object, argc, argv);
}
ConsoleMethod(c2dSceneObject, setBlendColor, void, 1, 4, "(\"r g b [a]\") or (r, g, b, [a])") {
  setBlendColour(object, argc, argv);
}
ConsoleMethod(c2dSceneObject, setBlendAlpha, void, 1, 1, "(alpha)") { object->setBlendAlpha(Platform::atof(argv[2])); }
ConsoleMethod(c2dSceneObject, getBlendColour, const char*, 0, 0, "() \"r g b a\"") {
  // The alpha is included, so the result can be handed back to setBlendColour as one string of
  // four words.
  return formatBlendColour(object);
}
ConsoleMethod(c2dSceneObject, getBlendColor, const char*, 0, 0, "() \"r g b a\"") { return formatBlendColour(object); }
ConsoleMethod(c2dSceneObject, getBlendAlpha, F32, 0, 0, "()") { return object->getBlendColour().alpha; }
