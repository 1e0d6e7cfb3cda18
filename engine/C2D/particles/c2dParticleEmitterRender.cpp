// What an emitter does with its live particles besides integrating them:
// drawing, the collision test against the scene, and copying its settings.
#include <cmath>

#include "C2D/sprites/c2dAnimationDatablock.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "qgl/glBinding.h"

namespace {
// Draws an emitter's live particles, tests their next move against the scene and copies settings
// to another emitter. Drawing and collision both walk the circular list closed by mLiveSentinel.
// While the emitter is attached, node positions are relative to the effect, so drawing puts the
// effect's transform on the modelview matrix and the collision test maps points with
// c2dEmitterTurn. The collision test marks the particles it stopped and raises mCollisionMarks,
// which lets clearCollisionMarks return at once when nothing was marked.
constexpr F32 kGrazing = 0.0001f;
constexpr F32 kDegreesToRadians = F32(M_PI) / 180.0f;

// The rotation glRotatef(degrees, 0, 0, 1) applies, as a 2 x 2 matrix.
struct c2dEmitterTurn {
  F32 c = 1.0f, s = 0.0f;
  // At 90 degrees c is 0 and s is 1, so apply turns (1, 0) into (0, 1) and undo brings it back.
  explicit c2dEmitterTurn(F32 degrees) : c(std::cos(degrees * kDegreesToRadians)), s(std::sin(degrees * kDegreesToRadians)) {}
  Point2F apply(const Point2F& v) const { return Point2F(c * v.x - s * v.y, s * v.x + c * v.y); }
  // The transpose of the matrix in apply, which for a pure rotation is its inverse.
  Point2F undo(const Point2F& v) const { return Point2F(c * v.x + s * v.y, -s * v.x + c * v.y); }
};
}  // namespace

void c2dParticleEmitter::renderEmitter(const RectF& /*viewArea*/, const RectF& /*clipRect*/) {
  // The early returns all come before glPushMatrix, so the matrix stack stays balanced.
  if (mActiveParticleCount == 0 || !mParentEffect) return;
  c2dImageMapDatablock* map = mImageMap.get();
  if (!mUsingAnimation) {
    if (!map || !map->getIsValid()) return;
  } else {
    c2dAnimationDatablock* animation = mAnimationController.getDatablock();
    if (!animation || !animation->getImageMap()) return;
  }

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Additive blending takes precedence over the emitter's own factors: a source of 0.5 at alpha
  // 0.5 over 0.4 gives 0.25 + 0.4 = 0.65.
  if (mIntenseParticles) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  } else if (mBlending) {
    glEnable(GL_BLEND);
    glBlendFunc(GLenum(mSrcBlendFactor), GLenum(mDstBlendFactor));
  } else {
    glDisable(GL_BLEND);
  }
  glEnable(GL_TEXTURE_2D);

  TextureArea area;
  // Without an animation all particles share one frame, so one bind and one texture area serve the
  // whole loop.
  if (!mUsingAnimation) {
    map->bindFrameTexture(mFrame);
    area = map->getFrameTextureArea(mFrame);
  }

  c2dParticleEffect& effect = *mParentEffect;
  if (mAttachPositionToEmitter) {
    const Point2F& at = effect.getPhysics().getPosition();
    glTranslatef(at.x, at.y, 0.0f);
    // Rotation counts only together with attached position, and is applied to a vertex before the
    // translation, in the same order as turn.apply(p) + origin below.
    if (mAttachRotationToEmitter) glRotatef(effect.getPhysics().getRenderTickRotation(), 0.0f, 0.0f, 1.0f);
  }

  // Has to come before the loop, which reads the nodes' vertices directly.
  finishQuads();
  GLuint boundName = 0;
  bool anyBound = false;
  F32 last[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  const c2dParticleNode* const end = &mLiveSentinel;
  // New particles are linked at the head, so next runs from newest to oldest. With A, B, C emitted
  // in that order, the flag draws C, B, A and leaves A on top.
  const c2dParticleNode* p = mFirstInFrontOrder ? mLiveSentinel.next : mLiveSentinel.previous;
  for (; p != end; p = mFirstInFrontOrder ? p->next : p->previous) {
    if (mUsingAnimation) {
      // A particle whose animation never started has nothing to show.
      if (!p->animation || !p->animation->getDatablock()) continue;
      const GLuint name = p->animation->getFrameTexture().getGLName();
      // anyBound makes the first bind happen even when the texture name equals the initial 0.
      if (!anyBound || name != boundName) {
        glBindTexture(GL_TEXTURE_2D, name);
        boundName = name;
        anyBound = true;
      }
      area = p->animation->getFrameTextureArea();
    }
    const F32 colour[4] = {p->colour.red, p->colour.green, p->colour.blue, p->colour.alpha};
    if (colour[0] != last[0] || colour[1] != last[1] || colour[2] != last[2] || colour[3] != last[3]) {
      glColor4fv(colour);
      for (U32 i = 0; i < 4; ++i) last[i] = colour[i];
    }
    // In a Mode7 view each particle stands upright on the ground at its own
    // place, as a sprite does: tilted about its own centre, so that it keeps
    // its depth and scale. Tilting them all about the effect would stand the
    // trail behind a kart up into a column.
    if (mMode7Tilt) {
      // The mean of the four corners: (0,0), (2,0), (2,2), (0,2) give (1,1). Moving it to the
      // origin and back around the rotation keeps the centre in place.
      const Point2F c((p->vertices[0].x + p->vertices[1].x + p->vertices[2].x + p->vertices[3].x) * 0.25f,
                      (p->vertices[0].y + p->vertices[1].y + p->vertices[2].y + p->vertices[3].y) * 0.25f);
      glPushMatrix();
      glTranslatef(c.x, c.y, 0.0f);
      glRotatef(45.0f, 1.0f, 0.0f, 0.0f);
      glTranslatef(-c.x, -c.y, 0.0f);
    }
    // Each quad has its own glBegin and glEnd, because matrix changes and texture binds are not
    // allowed between the two.
    glBegin(GL_QUADS);
    glTexCoord2f(area.x, area.y);
    glVertex2fv(&p->vertices[0].x);
    glTexCoord2f(area.x2, area.y);
    glVertex2fv(&p->vertices[1].x);
    glTexCoord2f(area.x2, area.y2);
    glVertex2fv(&p->vertices[2].x);
    glTexCoord2f(area.x, area.y2);
    glVertex2fv(&p->vertices[3].x);
    glEnd();
    if (mMode7Tilt) glPopMatrix();
  }

  // The current colour is GL state that outlives this call, so it goes back to white for whatever
  // draws next.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

bool c2dParticleEmitter::checkParticleCollisions(c2dParticleEffect* effect, F32 elapsed, c2dCollisionStatus&,
                                                 c2dDebugStats&) {
  if (!effect) return false;
  c2dSceneGraph* scene = effect->getSceneGraph();
  if (!scene) return false;
  const U32 groups = effect->getCollisionGroups();
  const U32 layers = effect->getCollisionLayers();
  const U32 response = effect->getPhysics().getCollisionResponse();
  const F32 restitution = effect->getPhysics().getRestitution();

  // Attached particles live relative to the effect: their move is cast in
  // world space, and the contact normal brought back into theirs.
  const bool attached = mAttachPositionToEmitter;
  const Point2F origin = attached ? effect->getPhysics().getPosition() : Point2F(0.0f, 0.0f);
  const c2dEmitterTurn turn(attached && mAttachRotationToEmitter ? effect->getPhysics().getRotation() : 0.0f);

  bool result = false;
  // The loop header has no step: each path through the body sets p to next, which is taken first
  // because freeParticle may unlink the node.
  for (c2dParticleNode* p = mLiveSentinel.next; p != &mLiveSentinel;) {
    c2dParticleNode* next = p->next;
    p->collided = false;
    // The move is velocity times speed times elapsed: velocity (1, 0), speed 10 and 0.1 seconds
    // end one unit to the right.
    const Point2F end(p->position.x + p->velocity.x * p->speed * elapsed,
                      p->position.y + p->velocity.y * p->speed * elapsed);
    const Point2F worldStart = attached ? turn.apply(p->position) + origin : p->position;
    const Point2F worldEnd = attached ? turn.apply(end) + origin : end;
    if (scene->pickLine(worldStart, worldEnd, groups, layers, false, effect) == 0 || scene->getPickList().empty()) {
      p = next;
      continue;
    }
    result = true;
    c2dSceneObject* hit = scene->getPickList().front();
    Point2F normal(0.0f, 0.0f);
    F32 fraction = 0.0f;
    hit->getPhysics().castLine(worldStart, worldEnd, normal, fraction);
    // A fraction that is not finite would spoil the position for good; 0 leaves the particle at
    // its start.
    if (!std::isfinite(fraction)) fraction = 0.0f;
    if (attached) normal = turn.undo(normal);
    // The fraction found in world space holds in the particle's own space too, since rotation and
    // translation keep ratios along a line.
    p->position.x += (end.x - p->position.x) * fraction;
    p->position.y += (end.y - p->position.y) * fraction;
    const F32 d = normal.x * p->velocity.x + normal.y * p->velocity.y;
    switch (response) {
      case c2dPhysics::BOUNCE_RESPONSE:
        // With velocity (3, -4) and normal (0, 1), d is -4: restitution 1 gives (3, 4), and 0.5
        // gives (3, 0). A near-parallel move is left alone.
        if (std::fabs(d) >= kGrazing) {
          p->velocity.x -= normal.x * 2.0f * d * restitution;
          p->velocity.y -= normal.y * 2.0f * d * restitution;
        }
        break;
      case c2dPhysics::CLAMP_RESPONSE:
        // Takes out just the part along the normal: (3, -4) against (0, 1) becomes (3, 0), so the
        // particle slides.
        if (std::fabs(d) >= kGrazing) {
          p->velocity.x -= normal.x * d;
          p->velocity.y -= normal.y * d;
        }
        break;
      case c2dPhysics::STICKY_RESPONSE:
        p->velocity.set(0.0f, 0.0f);
        break;
      case c2dPhysics::KILL_RESPONSE:
        // The node is gone after this, so the path skips the marking below; result is already
        // true.
        freeParticle(p);
        p = next;
        continue;
      default:
        break;
    }
    p->collided = true;
    mCollisionMarks = true;
    p = next;
  }
  scene->clearPickLists();
  return result;
}

void c2dParticleEmitter::clearCollisionMarks() {
  if (!mCollisionMarks) return;
  for (c2dParticleNode* p = mLiveSentinel.next; p != &mLiveSentinel; p = p->next) p->collided = false;
  mCollisionMarks = false;
}

// The name, pause state, emission time and live particles are not copied. A null target or one of
// another type is ignored silently.
void c2dParticleEmitter::copyTo(SimObject* object) {
  auto* other = dynamic_cast<c2dParticleEmitter*>(object);
  if (!other || other == this) return;
  other->mFixedAspect = mFixedAspect;
  other->mFixedForceDirection = mFixedForceDirection;
  other->mFixedForceAngle = mFixedForceAngle;
  other->mParticleOrientation = mParticleOrientation;
  other->mAlignAngleOffset = mAlignAngleOffset;
  other->mAlignKeepAligned = mAlignKeepAligned;
  other->mRandomAngleOffset = mRandomAngleOffset;
  other->mRandomArc = mRandomArc;
  other->mFixedAngleOffset = mFixedAngleOffset;
  other->mEmitterType = mEmitterType;
  if (mImageMapName && *mImageMapName) other->setImageMap(mImageMapName, mFrame);
  if (mAnimationName && *mAnimationName) {
    if (other->mAnimationController.playAnimation(mAnimationName, false, -1, false)) {
      other->mUsingAnimation = true;
      other->mAnimationName = StringTable->insert(mAnimationName);
    }
  }
  // Set after both calls above, so the source's mode decides whatever they left behind.
  other->mUsingAnimation = mUsingAnimation;
  other->setPivotPoint(mPivotPoint.x, mPivotPoint.y);
  other->mUseEffectEmission = mUseEffectEmission;
  other->mLinkEmissionRotation = mLinkEmissionRotation;
  other->mIntenseParticles = mIntenseParticles;
  other->mSingleParticle = mSingleParticle;
  other->mAttachPositionToEmitter = mAttachPositionToEmitter;
  other->mAttachRotationToEmitter = mAttachRotationToEmitter;
  other->mFirstInFrontOrder = mFirstInFrontOrder;
  other->mBlending = mBlending;
  other->mSrcBlendFactor = mSrcBlendFactor;
  other->mDstBlendFactor = mDstBlendFactor;
  other->mEmitterCollisionStatus = mEmitterCollisionStatus;
  const U32 graphs = std::min(mGraphTable.size(), other->mGraphTable.size());
  // Graphs are matched by index and their contents copied, so each emitter keeps its own graph
  // objects.
  for (U32 i = 0; i < graphs; ++i) mGraphTable.at(i).graph->copyTo(*other->mGraphTable.at(i).graph);
}
