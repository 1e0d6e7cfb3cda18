// The kart game's Mode7 members of the scene classes: ground placement, the
// direction-frame selection of rotate3D sprites, and their script methods.
#include <algorithm>
#include <cmath>

#include "C2D/sprites/c2dAnimatedSprite.h"
#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/sprites/c2dScroller.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/simManager.h"
#include "kart/mode7.h"
#include "platform/platformString.h"

namespace KartGame {

namespace {
constexpr F64 kMode7Pi = 3.14159265358979323846;

F32 length(const Point2F& p) { return std::sqrt(p.x * p.x + p.y * p.y); }
}  // namespace

// Turns the parent's place on the scrolled ground into a place on screen: the offset from the
// scrolled centre is rotated by minus the camera's rotation about groundPosition. With the ground
// at (0, 0), size 100, scroll (0.2, 0) and the parent at (30, 0), the offset is (10, 0); a camera
// rotation of 90 places the object at (0, -10).
void placeOnGround(c2dSceneObject* object) {
  const c2dSceneObject::Mode7Block& m = object->getMode7();
  const Point2F d(m.parentPosition.x - m.groundSize.x * m.groundScroll.x - m.groundPosition.x,
                  m.parentPosition.y - m.groundSize.y * m.groundScroll.y - m.groundPosition.y);
  const F64 c = -F64(m.cameraRotation) * kMode7Pi / 180.0;
  const F32 r = length(d);
  // A parent exactly on the scrolled centre has angle 0 and radius 0, so it lands on
  // groundPosition.
  const F64 theta = F64(F32(std::atan2(F64(d.y), F64(d.x)))) + c;
  Point2F placed(m.groundPosition.x + F32(std::cos(theta)) * r, m.groundPosition.y + F32(std::sin(theta)) * r);
  // The offset applies only while the object's mode7 flag is off; objects standing in Mode7 get
  // none here.
  if (!m.mode7) placed = Point2F(placed.x + m.offset.x, placed.y + m.offset.y);
  object->setPosition(placed);
}

// Turns the viewing angle into a frame in three stages: the angle is brought into one turn,
// rounded to a direction group, and the animation counter is added within that group. The counters
// in s change, so each call counts as a step of the animation.
DirectionFrame directionFrame(const Point2F& C, const Point2F& P, const Point2F& groundSize, F32 cameraRotation,
                              F32 parentRotation, c2dStaticSprite::Mode7Sprite& s) {
  DirectionFrame out;
  const F32 g = length(groundSize);
  // A ground size of 0 makes this infinite or NaN, which the finite check below turns into an
  // unset result. If C or P is at the origin, k is 0 and only the two rotations count.
  const F32 k = (length(C) * length(P)) / (g * g);
  const F32 h = F32(std::atan2(F64(C.x - P.x), F64(C.y - P.y)) * 180.0 / kMode7Pi);
  F32 a = h * k - cameraRotation + parentRotation;
  // h × k can reach hundreds of degrees: one correction is not always enough.
  if (!std::isfinite(a)) return out;
  if (a < 0.0f || a >= 360.0f) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign, so a negative remainder is lifted by a turn. A tiny one can round to
    // exactly 360, which the next line maps to 0.
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a = 0.0f;
  }
  // Keeps the division below from dividing by 0, and is written back to the sprite's settings.
  if (s.directionStep == 0) s.directionStep = 1;
  // Number of directions over half a turn: 24 frames in steps of 3 give 8, each 22.5 degrees wide.
  // A step larger than the frame count gives 0, and the counters are then left untouched.
  const S32 q = s.directionFrames / s.directionStep;
  if (q == 0) return out;
  const F32 v = a / (180.0f / F32(q));
  const F64 rounded = v > 0.0f ? std::floor(F64(v) + 0.5) : std::ceil(F64(v) - 0.5);
  // First frame of the nearest direction's group: with 24 frames in steps of 3, an angle of 100
  // gives v = 4.44, rounded to 4, so i = 12.
  S32 i = S32(F64(s.directionStep) * rounded);
  // Moves i up to the next multiple of frameStep: 12 with a frameStep of 5 becomes 15. Testing for
  // 0 first avoids a remainder by 0.
  if (s.frameStep != 0 && i % s.frameStep != 0) i = i + s.frameStep - i % s.frameStep;
  out.flipX = a > 180.0f;
  // The frames cover half a turn and the other half mirrors them: with 24 frames in steps of 3,
  // 260 degrees gives i = 36, then 48 - 36 = 12, the same group as 100 degrees, flipped.
  if (out.flipX) i = 2 * s.directionFrames - i;
  // The toggle lets the counter advance on every second call only.
  if (s.counterToggle) s.frameCounter += 1;
  s.counterToggle = !s.counterToggle;
  // An angle of 180 would start one group past the end: 24 is pulled back to 21, so that adding up
  // to 2 from the counter stays within 24 frames.
  if (i > s.directionFrames - s.directionStep) i = s.directionFrames - s.directionStep;
  if (s.directionPingPong) {
    // A lowered step could leave the counter beyond it: reset at or past.
    if (s.frameCounter >= 2 * s.directionStep) s.frameCounter = 0;
    // The group plays forwards, then backwards, with each end shown for two counts: a step of 3
    // gives 0, 1, 2, 2, 1, 0.
    out.frame = i + (s.frameCounter >= s.directionStep ? 2 * s.directionStep - s.frameCounter - 1 : s.frameCounter);
  } else {
    if (s.frameCounter >= s.directionStep) s.frameCounter = 0;
    out.frame = i + s.frameCounter;
  }
  out.set = true;
  return out;
}

// Gathers the camera and ground values from the sprite's Mode7 block but reads the parent's
// position and rotation live. Without a parent the sprite keeps its present frame.
void selectDirectionFrame(c2dStaticSprite* sprite) {
  c2dStaticSprite::Mode7Sprite& s = sprite->getMode7Sprite();
  c2dStaticSprite* parent = s.spriteParent;
  if (!parent) return;
  const c2dSceneObject::Mode7Block& m = sprite->getMode7();
  const DirectionFrame d = directionFrame(m.cameraPosition, parent->getPhysics().getPosition(), m.groundSize,
                                          m.cameraRotation, parent->getPhysics().getRotation(), s);
  // Nothing was picked, so the previous frame and flip stay.
  if (!d.set) return;
  sprite->setFlip(d.flipX, false);
  sprite->setFrame(U32(d.frame));
  if (s.directionPingPong) Con::printf("%d: %d", S32(sprite->getId()), d.frame);
}

}  // namespace KartGame

// ---- every scene object --------------------------------------------------------------

ConsoleMethod(c2dSceneObject, setMode7, void, 0, 0, "() Stands the object upright on the Mode7 ground.") {
  object->getMode7().mode7 = true;
  object->setLayer(28);
}

ConsoleMethod(c2dSceneObject, resetMode7, void, 0, 0, "()") {
  object->getMode7().mode7 = false;
  // Layer 30 is set whatever layer the object had before setMode7.
  object->setLayer(30);
}

ConsoleMethod(c2dSceneObject, getMode7, bool, 0, 0, "()") { return object->getMode7().mode7; }

ConsoleMethod(c2dSceneObject, setMode7Position, void, 0, 0, "() Places the object on the ground.") {
  KartGame::placeOnGround(object);
}

ConsoleMethod(c2dSceneObject, setShouldTick, void, 1, 1, "(flag)") {
  // Writes the same flag as setMode7ShouldTick, so the later call of the two wins. In these
  // methods the script's first argument is argv[2].
  object->getMode7().shouldTick = Platform::atob(argv[2]);
}

ConsoleMethod(c2dSceneObject, setMode7ShouldTick, void, 1, 1, "(flag)") {
  object->getMode7().shouldTick = Platform::atob(argv[2]);
}

ConsoleMethod(c2dSceneObject, setMode7ShouldUpdate, void, 1, 1, "(flag)") {
  object->getMode7().shouldUpdate = Platform::atob(argv[2]);
}

ConsoleMethod(c2dSceneObject, setMode7CanBeDisabled, void, 1, 1, "(flag)") {
  object->getMode7().canBeDisabled = Platform::atob(argv[2]);
}

ConsoleMethod(c2dSceneObject, setMode7Offset, void, 2, 2, "(x, y)") {
  // Only stored here; the object moves at its next placeOnGround.
  object->getMode7().offset = Point2F(Platform::atof(argv[2]), Platform::atof(argv[3]));
}

ConsoleMethod(c2dSceneObject, getMode7OffsetX, F32, 0, 0, "()") { return object->getMode7().offset.x; }
ConsoleMethod(c2dSceneObject, getMode7OffsetY, F32, 0, 0, "()") { return object->getMode7().offset.y; }

ConsoleMethod(c2dSceneObject, setMode7GroundSize, void, 2, 2, "(x, y)") {
  // Used both as the unit of ground scroll in placeOnGround and as the divisor that scales the
  // viewing angle in directionFrame.
  object->getMode7().groundSize = Point2F(Platform::atof(argv[2]), Platform::atof(argv[3]));
}

// ---- static sprites ----------------------------------------------------------------------

ConsoleMethod(c2dStaticSprite, mode7AddObject, bool, 2, 2, "(view, parent) Registers the sprite with a view.") {
  c2dStaticSprite* parent = dynamic_cast<c2dStaticSprite*>(Sim::findObject(argv[3]));
  // Both links are written before the check, so a failed lookup also clears the earlier parent.
  // selectDirectionFrame reads spriteParent.
  object->getMode7Sprite().spriteParent = parent;
  object->getMode7().parent = parent;
  if (!parent) {
    Con::warnf("Failed to find sprite parent: %s", argv[3]);
    return false;
  }
  // A false from here, for a bad view or a full list, leaves the parent links set.
  return Mode7Window::addSprite(Platform::atoi(argv[2]), object);
}

ConsoleMethod(c2dStaticSprite, mode7AddSetAnimationParameters, void, 4, 4, "(step, frames, frameStep, pingPong)") {
  c2dStaticSprite::Mode7Sprite& s = object->getMode7Sprite();
  // Frame counts, bounded so that the selection's sums and products stay
  // within 32 bits; nothing below 0 names a frame.
  const auto count = [](const char* text) { return std::clamp(Platform::atoi(text), 0, KartGame::MaxDirectionFrames); };
  // A step of 0 is accepted here; directionFrame raises it to 1 at its first use.
  s.directionStep = count(argv[2]);
  s.directionFrames = count(argv[3]);
  const S32 frameStep = count(argv[4]);
  // A frameStep of 1 means no rounding, since every index is a multiple of 1.
  s.frameStep = frameStep < 2 ? 1 : frameStep;
  s.directionPingPong = Platform::atob(argv[5]);
}

ConsoleMethod(c2dStaticSprite, initRotate3D, void, 1, 1, "(unused) Picks the frame from the viewing angle.") {
  // Goes through the normal selection, so it also moves the sprite's animation counters on.
  KartGame::selectDirectionFrame(object);
}

ConsoleMethod(c2dStaticSprite, setMode7FrameStart, void, 1, 1, "(start)") {
  const S32 start = Platform::atoi(argv[2]);
  object->setMode7FrameStart(start);
  Con::printf("Setting m7 frame to %d", start);
}

ConsoleMethod(c2dStaticSprite, setMode7RotationOffset, void, 1, 1, "(degrees)") {
  // Kept as a whole number of degrees.
  object->getMode7Sprite().mode7RotationOffset = Platform::atoi(argv[2]);
}

ConsoleMethod(c2dStaticSprite, setHasMesh, const char*, 1, 1, "(flag) Does nothing.") { return ""; }

// ---- scrollers ------------------------------------------------------------------------------

ConsoleMethod(c2dScroller, mode7AddObject, bool, 2, 2, "(view, parent) Registers the scroller with a view.") {
  // The parent has to be a scroller itself; an object of another class counts as not found and
  // clears both links.
  c2dScroller* parent = dynamic_cast<c2dScroller*>(Sim::findObject(argv[3]));
  object->getMode7Scroller().scrollerParent = parent;
  object->getMode7().parent = parent;
  if (!parent) {
    Con::warnf("Failed to find scroller parent: %s", argv[3]);
    return false;
  }
  return Mode7Window::addScroller(Platform::atoi(argv[2]), object);
}

// ---- animated sprites -------------------------------------------------------------------------

ConsoleMethod(c2dAnimatedSprite, mode7AddObject, bool, 2, 2, "(view, parent) Registers the sprite with a view.") {
  c2dAnimatedSprite* parent = dynamic_cast<c2dAnimatedSprite*>(Sim::findObject(argv[3]));
  // getAnimatedParent hands out a reference to the stored link, so this assignment changes the
  // sprite itself.
  object->getAnimatedParent() = parent;
  object->getMode7().parent = parent;
  if (!parent) {
    Con::warnf("Failed to find sprite parent: %s", argv[3]);
    return false;
  }
  return Mode7Window::addAnimatedSprite(Platform::atoi(argv[2]), object);
}

// ---- particle effects ---------------------------------------------------------------------------

ConsoleMethod(c2dParticleEffect, mode7AddObject, bool, 2, 2, "(view, parent) Registers the effect with a view.") {
  c2dParticleEffect* parent = dynamic_cast<c2dParticleEffect*>(Sim::findObject(argv[3]));
  // As with the sprites, the links are set first, so after a failed lookup the effect has no
  // parent and is not registered.
  object->getParticleParent() = parent;
  object->getMode7().parent = parent;
  if (!parent) {
    Con::warnf("Failed to find particle parent:");
    return false;
  }
  return Mode7Window::addParticle(Platform::atoi(argv[2]), object);
}

// ---- scene windows ----------------------------------------------------------------------------

ConsoleMethod(c2dSceneWindow, setMode7Camera, void, 0, ConsoleAnyArgs, "() Shows the scene through the Mode7 camera.") {
  // Any arguments are accepted and ignored.
  object->setMode7Camera(true);
}

ConsoleMethod(c2dSceneWindow, setMode7CameraAngle, void, 4, 4, "(angle, x, y, z) The camera's tilt.") {
  object->setMode7CameraAngle(Platform::atof(argv[2]),
                              Point3F(Platform::atof(argv[3]), Platform::atof(argv[4]), Platform::atof(argv[5])));
}
