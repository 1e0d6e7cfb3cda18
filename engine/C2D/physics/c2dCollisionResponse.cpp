// What happens once a contact pair is found: moving the source to the impact
// or out of the overlap, the velocity responses of the six modes, the record
// seen from the other side, the contact history and the debug drawings.
#include <cmath>

#include "C2D/physics/c2dPhysics.h"
#include "console/console.h"
#include "console/simObject.h"
#include "qgl/glBinding.h"

namespace {
// This shares the body's own tolerance, so a separation or mass counted as zero here is measured
// by the same constant as in the collision tests.
constexpr F32 kResponseTol = c2dPhysics::Tolerance;
// Bodies are left this far apart after an impact.
constexpr F32 kSeparation = 0.001f;
// Angular velocities are stored in degrees; the rigid response divides by this to work in radians
// and multiplies by it when storing the result.
constexpr F32 kRadToDeg = 180.0f / F32(M_PI);

F32 responseDot(const Point2F& a, const Point2F& b) { return a.x * b.x + a.y * b.y; }
// A zero vector gives zero rather than NaN, so a record without a normal leads to a zero dot
// product and no bounce or clamp.
Point2F responseUnitOrZero(const Point2F& v) {
  const F32 l = v.len();
  return l > 0.0f ? v / l : Point2F(0.0f, 0.0f);
}
Point2F responseScaledTo(const Point2F& v, F32 length) {
  const F32 l = v.len();
  return l > 0.0f ? v * (length / l) : Point2F(0.0f, 0.0f);
}

c2dPhysicsOwner* ownerOf(const c2dPhysics* body) { return body ? body->getOwner() : nullptr; }

// Null when there is no body, no owner, or an owner that has no object; OwnerWatch treats these
// alike.
SimObject* ownerObject(const c2dPhysics* body) {
  c2dPhysicsOwner* owner = ownerOf(body);
  return owner ? owner->getPhysicsOwnerObject() : nullptr;
}

// The modes that act on one body alone.
void respondOwnMode(U32 mode, c2dPhysics* body, c2dCollisionStatus& st) {
  // The rigid, bounce and clamp modes fall through to the default and leave the record untouched.
  // The three modes here mark it handled even if the body has no owner to call.
  switch (mode) {
    case c2dPhysics::STICKY_RESPONSE:
      st.handled = true;
      body->stopMotion();
      break;
    case c2dPhysics::KILL_RESPONSE:
      st.handled = true;
      if (c2dPhysicsOwner* owner = ownerOf(body)) owner->onKillResponse();
      break;
    case c2dPhysics::CUSTOM_RESPONSE:
      st.handled = true;
      if (c2dPhysicsOwner* owner = ownerOf(body)) owner->onCustomCollisionResponse(st);
      break;
    default:
      break;
  }
}

// A KILL or CUSTOM response may delete an object straight away (one in no
// scene): the other side must not touch it afterwards.
struct OwnerWatch {
  // The watched pointers must be declared before the two flags: members are initialised in
  // declaration order, and the flags read the pointers.
  SimObjectPtr<SimObject> src, dst;
  bool hadSrc, hadDst;
  explicit OwnerWatch(const c2dCollisionStatus& st)
      : src(ownerObject(st.srcPhysics)),
        dst(ownerObject(st.dstPhysics)),
        hadSrc(!src.isNull()),
        hadDst(!dst.isNull()) {}
  // A side counts as dead only if it had an object when the watch was made and has lost it since.
  // A body without an owner object therefore stays alive, and the watch must be built before the
  // first response runs.
  bool srcAlive() const { return !hadSrc || !src.isNull(); }
  bool dstAlive() const { return !hadDst || !dst.isNull(); }
  bool intact() const { return srcAlive() && dstAlive(); }
};

// Velocity mirrored (bounce) or its approaching part removed (clamp) for one body.
void bounceOrClamp(c2dPhysics& body, const Point2F& normal, bool bounce) {
  // The normal must point from the other body towards this one, so a negative dot product means
  // approach. With v = (3,-4) and n = (0,1), d is -4: clamp leaves (3,0), while bounce mirrors to
  // (3,4) and then multiplies by the restitution, which scales the sliding part as well.
  const Point2F n = responseUnitOrZero(normal);
  const Point2F v = body.getLinearVelocity();
  const F32 d = responseDot(v, n);
  // A body already leaving, or one whose normal is zero, keeps its velocity; mirroring it would
  // send it back into the contact.
  if (!(d < 0.0f)) return;
  if (bounce)
    body.setLinearVelocity((v - n * (2.0f * d)) * body.getRestitution());
  else
    body.setLinearVelocity(v - n * d);
}

void moveSource(c2dCollisionStatus& st, const Point2F& by) {
  st.srcPhysics->setPosition(st.srcPhysics->getPosition() + by);
}
}  // namespace

// Position is corrected first and velocity second: an overlap is separated, an impact ahead is
// travelled to, and then applyResponse runs. A record that did not collide or lacks a body is
// ignored.
void c2dPhysics::resolveCollision(c2dCollisionStatus& st) {
  if (!st.collided || !st.srcPhysics || !st.dstPhysics) return;
  c2dPhysics& src = *st.srcPhysics;
  if (st.srcSolve) {
    src.setPositionTargetOff();
    src.setRotationTargetOff();
  }
  // Recorded before anything moves or the contacts are averaged, so the history keeps both contact
  // points as the tests found them.
  if (src.getContactHistoryOn() && Con::getBoolVariable("$pref::C2D::contactHistorySolvedOnly", true))
    src.addContactHistory(st);
  if (st.overlapped) {
    if (src.getOverlapSeparation()) {
      // A trigger reports overlaps but is never pushed out of them.
      c2dPhysicsOwner* owner = ownerOf(st.srcPhysics);
      // Returning here skips the velocity response too, not just the separation.
      if (owner && owner->getPhysicsIsTrigger()) return;
      separateAndMark(st);
    }
    applyResponse(st);
    return;
  }
  // A time of zero means the bodies touch at the start of the tick, so there is no distance to
  // travel.
  if (st.collisionTime > 0.0f) moveToImpact(st);
  applyResponse(st);
}

// Advances the source along its own velocity, whether or not srcSolve is set, and stops just short
// of contact. At velocity (10,0) and time 0.5 the step is 5 and the source moves 4.999.
void c2dPhysics::moveToImpact(c2dCollisionStatus& st) {
  if (st.overlapped) return;
  const Point2F step = st.srcPhysics->getLinearVelocity() * st.collisionTime;
  moveSource(st, step - responseScaledTo(step, kSeparation));
}

// Moves the source so that its contact lands on the destination's, plus a small gap. For unit
// circles at x = 0 and x = 1 the contacts are 1 and 0, so the source moves by -1.001 and the
// centres end 2.001 apart.
void c2dPhysics::separateOverlap(c2dCollisionStatus& st, S32 i) {
  const Point2F sep = st.dstContacts[i] - st.srcContacts[i];
  // When the contacts nearly coincide their difference gives no reliable direction, so the gap is
  // taken along the normal.
  const Point2F direction = sep.len() < kResponseTol ? st.collisionNormal : sep;
  // With neither a separation nor a normal there is no way out to take.
  const Point2F by = sep + responseScaledTo(direction, kSeparation);
  if (st.srcSolve) moveSource(st, by);
}

void c2dPhysics::separateAndMark(c2dCollisionStatus& st) {
  // Uses contact 0 as the test left it, since averaging happens later in applyResponse. The record
  // is marked handled even when srcSolve is off and nothing moved.
  separateOverlap(st, 0);
  st.handled = true;
}

void c2dPhysics::pushAlongNormal(c2dCollisionStatus& st) {
  // The normal points towards the source, so this widens the gap without regard to the contacts.
  if (st.srcSolve) moveSource(st, responseScaledTo(st.collisionNormal, kSeparation));
}

void c2dPhysics::averageContacts(c2dCollisionStatus& st) {
  // Two contacts of a flat landing become their midpoint, so the rigid response applies one
  // impulse instead of two. Contacts at x = -1 and x = 1 merge at 0; under a centre at 0 that
  // leaves no lever arm and no spin.
  if (st.contactCount != 2) return;
  st.srcContacts[0] = (st.srcContacts[0] + st.srcContacts[1]) * 0.5f;
  st.dstContacts[0] = (st.dstContacts[0] + st.dstContacts[1]) * 0.5f;
  st.contactCount = 1;
}

void c2dPhysics::applyResponse(c2dCollisionStatus& st) {
  // A response may move or turn either body, the one hit included.
  st.srcPhysics->touch();
  st.dstPhysics->touch();
  averageContacts(st);
  // A negative time was an overlap measure; from here on the responses and owner callbacks see
  // zero.
  if (st.collisionTime < 0.0f) st.collisionTime = 0.0f;
  const bool a = st.srcSolve, b = st.dstSolve;
  if (!a && !b) return;
  c2dPhysics* src = st.srcPhysics;
  c2dPhysics* dst = st.dstPhysics;
  const U32 srcMode = src->getCollisionResponse();
  const U32 dstMode = dst->getCollisionResponse();

  // Matching modes are answered in one call for both sides, so a rigid pair shares a single
  // impulse. With one responder its own mode decides and the other body's mode is not consulted.
  if (srcMode == dstMode || !a || !b) {
    const U32 mode = a ? srcMode : dstMode;
    for (S32 i = 0; i < st.contactCount; ++i) {
      switch (mode) {
        case RIGID_RESPONSE:
          respondRigid(a, b, st, i);
          break;
        case BOUNCE_RESPONSE:
          respondBounce(a, b, st, i);
          break;
        case CLAMP_RESPONSE:
          respondClamp(a, b, st, i);
          break;
        case STICKY_RESPONSE:
        case KILL_RESPONSE:
        case CUSTOM_RESPONSE: {
          // Taken before the source responds, because that response may delete the destination's
          // object.
          const OwnerWatch watch(st);
          if (a) respondOwnMode(mode, src, st);
          if (b && watch.dstAlive()) respondOwnMode(mode, dst, st);
          break;
        }
        default:
          break;
      }
    }
    return;
  }

  // Both respond in different modes: each side alone, the source first.
  const OwnerWatch watch(st);
  for (int side = 0; side < 2; ++side) {
    const bool isSrc = side == 0;
    // The destination's rigid response reads the source too.
    if (!isSrc && !(dstMode == RIGID_RESPONSE ? watch.intact() : watch.dstAlive())) return;
    // The destination goes second and sees what the source's response left behind, including its
    // changed velocity when the destination is rigid.
    c2dPhysics* body = isSrc ? src : dst;
    switch (isSrc ? srcMode : dstMode) {
      case RIGID_RESPONSE:
        // Solves one side per call; the impulse is still worked out from both bodies.
        for (S32 i = 0; i < st.contactCount; ++i) respondRigid(isSrc, !isSrc, st, i);
        break;
      case BOUNCE_RESPONSE:
        st.handled = true;
        // The stored normal points towards the source, so the destination needs it reversed for
        // approach to read as negative.
        bounceOrClamp(*body, isSrc ? st.collisionNormal : -st.collisionNormal, true);
        break;
      case CLAMP_RESPONSE:
        st.handled = true;
        bounceOrClamp(*body, isSrc ? st.collisionNormal : -st.collisionNormal, false);
        break;
      default:
        respondOwnMode(isSrc ? srcMode : dstMode, body, st);
        break;
    }
  }
}

// Applies one impulse at contact i, from the relative velocity of the two contact points,
// including spin. Restitution and friction are the source's alone.
void c2dPhysics::respondRigid(bool srcSolve, bool dstSolve, c2dCollisionStatus& st, S32 i) {
  st.handled = true;
  c2dPhysics& a = *st.srcPhysics;
  c2dPhysics& b = *st.dstPhysics;
  const Point2F rA = st.srcContacts[i] - a.getPosition();
  const Point2F rB = st.dstContacts[i] - b.getPosition();
  // Reversed to point from source to destination, which makes the closing speed vn negative.
  const Point2F m = -st.collisionNormal;
  const F32 wA = a.getAngularVelocity() / kRadToDeg;
  const F32 wB = b.getAngularVelocity() / kRadToDeg;
  const Point2F vA = a.getLinearVelocity() + Point2F(-wA * rA.y, wA * rA.x);
  const Point2F vB = b.getLinearVelocity() + Point2F(-wB * rB.y, wB * rB.x);
  const Point2F vr = vB - vA;
  const F32 vn = responseDot(vr, m);
  // The contact points are already parting, so an impulse would pull the bodies together. The
  // record stays marked handled.
  if (vn > 0.0f) return;

  auto inverses = [](const c2dPhysics& body, F32& invMass, F32& invInertia) {
    // An immovable or massless body acts as infinitely heavy: zero inverses keep it still and
    // leave the whole impulse to the other.
    const bool fixed = body.getImmovable() || std::fabs(body.getMass()) < kResponseTol;
    invMass = fixed ? 0.0f : body.getInverseMass();
    invInertia = fixed ? 0.0f : body.getInverseInertialMoment();
  };
  F32 invMassA, invInertiaA, invMassB, invInertiaB;
  inverses(a, invMassA, invInertiaA);
  inverses(b, invMassB, invInertiaB);
  const F32 armA = mCross(rA, m), armB = mCross(rB, m);
  // The combined readiness of both bodies to yield along the normal; an off-centre contact adds to
  // it through the lever arms.
  const F32 k = invMassA + invMassB + armA * armA * invInertiaA + armB * armB * invInertiaB;
  // Two bodies that nothing can move take no impulse.
  if (!(k > kResponseTol)) return;
  // With two bodies of mass 1, A at (2,0) and B at rest, and central contacts, vn = -2 and k = 2,
  // so j = -1. At restitution 1 the impulse is (2,0): A stops and B leaves at (2,0).
  const F32 j = vn / k;
  const Point2F t = responseUnitOrZero(vr - m * vn);
  // Since j is zero or negative, the first term pushes the bodies apart and the second opposes the
  // sliding direction t. Without sliding t is zero and friction drops out.
  const Point2F p = m * (-(1.0f + a.getRestitution()) * j) + t * (a.getFriction() * j);
  if (srcSolve) {
    a.setLinearVelocity(a.getLinearVelocity() - p * invMassA);
    a.setAngularVelocity((wA - mCross(rA, p) * invInertiaA) * kRadToDeg);
  }
  if (dstSolve) {
    b.setLinearVelocity(b.getLinearVelocity() + p * invMassB);
    b.setAngularVelocity((wB + mCross(rB, p) * invInertiaB) * kRadToDeg);
  }
}

void c2dPhysics::respondBounce(bool srcSolve, bool dstSolve, c2dCollisionStatus& st, S32 /*i*/) {
  st.handled = true;
  if (srcSolve) bounceOrClamp(*st.srcPhysics, st.collisionNormal, true);
  if (dstSolve) bounceOrClamp(*st.dstPhysics, -st.collisionNormal, true);
}

void c2dPhysics::respondClamp(bool srcSolve, bool dstSolve, c2dCollisionStatus& st, S32 /*i*/) {
  st.handled = true;
  if (srcSolve) bounceOrClamp(*st.srcPhysics, st.collisionNormal, false);
  if (dstSolve) bounceOrClamp(*st.dstPhysics, -st.collisionNormal, false);
}

// The two records must be distinct, because fields of out are written before their counterparts in
// st are read. The handled, overlapped and solve flags are not copied, so out keeps its own.
void c2dPhysics::mirrorCollisionStatus(const c2dCollisionStatus& st, c2dCollisionStatus& out) {
  out.collided = st.collided;
  out.srcObject = st.dstObject;
  out.dstObject = st.srcObject;
  out.srcPhysics = st.dstPhysics;
  out.dstPhysics = st.srcPhysics;
  out.collisionNormal = st.collisionNormal;
  out.fullTimeStep = st.fullTimeStep;
  out.collisionTime = st.collisionTime;
  out.tickTime = st.tickTime;
  out.contactCount = st.contactCount;
  for (S32 i = 0; i < 2; ++i) {
    out.srcContacts[i] = st.dstContacts[i];
    out.dstContacts[i] = st.srcContacts[i];
  }
}

void c2dPhysics::addContactHistory(const c2dCollisionStatus& st) {
  if (!mContactHistoryOn) return;
  const U32 max = U32(Con::getIntVariable("$pref::C2D::contactHistoryMax", 1));
  // The oldest entry sits at the front and makes room for the new one; with the default limit of 1
  // only the latest contact is kept.
  if (!mContactHistory.empty() && mContactHistory.size() >= max) mContactHistory.erase(U32(0));
  mContactHistory.push_back(st);
}

// Position and velocity are read from the source at the time of the call, so the output differs
// before and after the response. Both contact slots are printed whatever contactCount says; slot 1
// means something only when the count is 2.
void c2dPhysics::dumpCollisionStatus(const char* label, const c2dCollisionStatus& st) {
  const Point2F pos = st.srcPhysics ? st.srcPhysics->getPosition() : Point2F(0.0f, 0.0f);
  const Point2F vel = st.srcPhysics ? st.srcPhysics->getLinearVelocity() : Point2F(0.0f, 0.0f);
  Con::printf(
      "%s - ColStat> SrcColPos(%f,%f) / Vel(%f,%f) / Norm(%f,%f) / Col-Time(%f) / Tick-Time(%f) / Contacts:(%d) / "
      "SrcContact#0(%f,%f) / DstContact#0(%f,%f) / SrcContact#1(%f,%f) / DstContact#1(%f,%f)",
      label ? label : "", pos.x, pos.y, vel.x, vel.y, st.collisionNormal.x, st.collisionNormal.y, st.collisionTime,
      st.tickTime, st.contactCount, st.srcContacts[0].x, st.srcContacts[0].y, st.dstContacts[0].x,
      st.dstContacts[0].y, st.srcContacts[1].x, st.srcContacts[1].y, st.dstContacts[1].x, st.dstContacts[1].y);
}

void c2dPhysics::renderCollisionBounds() const {
  const bool circle = mCollisionDetection == FULL_DETECTION || mCollisionDetection == CIRCLE_DETECTION;
  const bool polygon = mCollisionDetection == FULL_DETECTION || mCollisionDetection == POLYGON_DETECTION;
  if (circle) {
    const F32 r = mCollisionCircleRadius;
    const F32 cx = mPosition.x, cy = mPosition.y;
    const F32 step = F32(M_PI) / 180.0f;
    // The outline starts at the top of the circle and goes round in one-degree steps, joining each
    // point to the previous one.
    F32 px = cx, py = cy + r;
    glBegin(GL_LINES);
    for (F32 theta = 0.0f; theta < 2.0f * F32(M_PI); theta += step) {
      const F32 x = cx - std::sin(theta) * r, y = cy + std::cos(theta) * r;
      glVertex2f(px, py);
      glVertex2f(x, y);
      px = x;
      py = y;
    }
    glEnd();
  }
  if (!polygon) return;
  const U32 n = mWorldCollisionPolygon.size();
  if (n == 0) return;
  // Vertices are rotated and placed at draw time, so the outline follows the body's current pose.
  auto world = [this](U32 i) { return mRotationMatrix * mWorldCollisionPolygon[i] + mPosition; };
  glBegin(GL_LINES);
  for (U32 i = 0; i < n; ++i) {
    // The modulo closes the outline; a two-point polygon simply draws its segment twice.
    const Point2F a = world(i), b = world((i + 1) % n);
    glVertex2f(a.x, a.y);
    glVertex2f(b.x, b.y);
  }
  glEnd();
  constexpr F32 h = 0.4f;
  for (U32 i = 0; i < n; ++i) {
    const Point2F p = world(i);
    // The outlines above use the caller's colour, but the vertex markers set their own and leave
    // green as the current colour.
    glColor3f(1.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2f(p.x - h, p.y - h);
    glVertex2f(p.x + h, p.y - h);
    glVertex2f(p.x + h, p.y + h);
    glVertex2f(p.x - h, p.y + h);
    glEnd();
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(p.x - h, p.y - h);
    glVertex2f(p.x + h, p.y - h);
    glVertex2f(p.x + h, p.y + h);
    glVertex2f(p.x - h, p.y + h);
    glEnd();
  }
}

void c2dPhysics::renderContactHistory() const {
  if (mContactHistory.empty()) return;
  F32 length = Con::getFloatVariable("$pref::C2D::contactHistoryArrowLength", 5.0f);
  // Written as a negated comparison so that a NaN setting also ends up at the minimum of 1.
  if (!(length > 1.0f)) length = 1.0f;
  const F32 head = 0.3f * length;
  // Half the side of the marker box. At the default length of 5 it would be 0.5 and is raised to
  // 1, so it grows only for arrows longer than 10.
  F32 b = 0.1f * length;
  if (!(b > 1.0f)) b = 1.0f;
  // The arrow head's two strokes: the reversed normal turned by -30 and +30 degrees.
  const F32 c30 = std::cos(F32(M_PI) / 6.0f), s30 = std::sin(F32(M_PI) / 6.0f);
  const c2dMatrix turnLeft(c30, s30, -s30, c30), turnRight(c30, -s30, s30, c30);
  auto line = [](const Point2F& p, const Point2F& q) {
    glVertex2f(p.x, p.y);
    glVertex2f(q.x, q.y);
  };
  glBegin(GL_LINES);
  for (U32 r = 0; r < mContactHistory.size(); ++r) {
    const c2dCollisionStatus& st = mContactHistory[r];
    if (st.overlapped)
      glColor3f(255.0f, 0.0f, 0.0f);
    else
      glColor3f(0.0f, 255.0f, 0.0f);
    const Point2F h = -st.collisionNormal * head;
    // The record has room for two contacts, so the extra bound keeps a larger count from reading
    // past the arrays.
    for (S32 i = 0; i < st.contactCount && i < 2; ++i) {
      const Point2F& s = st.srcContacts[i];
      const Point2F& d = st.dstContacts[i];
      // The arrow leaves the source contact along the normal; a box marks the source contact and a
      // diagonal cross the destination's, so a gap between them shows the overlap depth.
      const Point2F t = s + st.collisionNormal * length;
      line(s, t);
      line(t, t + turnLeft * h);
      line(t, t + turnRight * h);
      line(Point2F(s.x - b, s.y - b), Point2F(s.x + b, s.y - b));
      line(Point2F(s.x + b, s.y - b), Point2F(s.x + b, s.y + b));
      line(Point2F(s.x + b, s.y + b), Point2F(s.x - b, s.y + b));
      line(Point2F(s.x - b, s.y + b), Point2F(s.x - b, s.y - b));
      line(Point2F(d.x - b, d.y - b), Point2F(d.x + b, d.y + b));
      line(Point2F(d.x + b, d.y - b), Point2F(d.x - b, d.y + b));
    }
  }
  glEnd();
}
