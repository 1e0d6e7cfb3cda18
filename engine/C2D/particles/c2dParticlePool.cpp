// The emitter's particle pool, emission and per-tick integration. Every
// random number comes from the 2D scene's generator in a fixed order, so a
// run can be replayed.
#include <cmath>
#include <cstring>
#include <new>

#include "C2D/particles/c2dParticleEffect.h"
#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneContainer.h"
#include "math/mRandom.h"

namespace {
constexpr F32 kParticleEpsilon = 0.0001f;
constexpr F32 kPoolDegreesToRadians = F32(M_PI) / 180.0f;
constexpr F32 kRadiansToDegrees = 180.0f / F32(M_PI);

F32 drawUniform(MRandomLCG& random, F32 a, F32 b) { return random.randF() * (b - a) + a; }
F32 drawUniform(F32 a, F32 b) { return drawUniform(MRandom::scene(), a, b); }

// fmod leaves a value already within (-modulus, modulus) as it is.
F32 wrapped(F32 value, F32 modulus) {
  return value > -modulus && value < modulus ? value : std::fmod(value, modulus);
}

// A pair whose ends are equal takes that value without a draw.
F32 drawBetween(F32 a, F32 b) {
  if (a == b) return a;
  if (a > b) std::swap(a, b);
  return drawUniform(a, b);
}

void buildMatrix(c2dParticleNode& p) {
  const F32 theta = -p.rotation * kPoolDegreesToRadians;
  const F32 c = std::cos(theta), s = std::sin(theta);
  p.matrix[0] = c * p.size.x;
  p.matrix[1] = -s * p.size.y;
  p.matrix[2] = s * p.size.x;
  p.matrix[3] = c * p.size.y;
}

void placeVertices(c2dParticleNode& p, const Point2F corners[4], const Point2F& at) {
  const F32* m = p.matrix;
  for (U32 i = 0; i < 4; ++i) {
    const Point2F& c = corners[i];
    p.vertices[i].set(m[0] * c.x + m[1] * c.y + at.x, m[2] * c.x + m[3] * c.y + at.y);
  }
}

// The quad the tick would have built: the owed matrix, then the corners at the place.
void finishQuad(c2dParticleNode& p, const Point2F corners[4], const Point2F& at) {
  if (p.matrixPending) {
    buildMatrix(p);
    p.matrixPending = false;
  }
  placeVertices(p, corners, at);
}
}  // namespace

bool c2dParticleEmitter::createParticleNodeBlock() {
  // Allocation failure ends the emission of this tick; nothing else depends on it.
  c2dParticleNode* block = new (std::nothrow) c2dParticleNode[mNodeBlockSize];
  if (!block) return false;
  mNodeBlocks.push_back(block);
  for (U32 i = 0; i + 1 < mNodeBlockSize; ++i) block[i].next = &block[i + 1];
  block[mNodeBlockSize - 1].next = mFreeList;
  mFreeList = block;
  return true;
}

c2dParticleNode* c2dParticleEmitter::createParticle() {
  // A particle made outside a tick gets its quad at once, the others theirs first.
  if (!mEmitting) finishQuads();
  if (!mFreeList && !createParticleNodeBlock()) return nullptr;
  c2dParticleNode* p = mFreeList;
  mFreeList = p->next;
  p->previous = &mLiveSentinel;
  p->next = mLiveSentinel.next;
  mLiveSentinel.next->previous = p;
  mLiveSentinel.next = p;
  ++mActiveParticleCount;
  configureParticle(p);
  return p;
}

void c2dParticleEmitter::freeParticle(c2dParticleNode* p) {
  p->previous->next = p->next;
  p->next->previous = p->previous;
  p->previous = nullptr;
  p->next = mFreeList;
  mFreeList = p;
  --mActiveParticleCount;
}

void c2dParticleEmitter::freeAllParticles() {
  while (mLiveSentinel.next != &mLiveSentinel) freeParticle(mLiveSentinel.next);
}

void c2dParticleEmitter::destroyParticleNodes() {
  freeAllParticles();
  for (c2dParticleNode* block : mNodeBlocks) delete[] block;
  mNodeBlocks.clear();
  mFreeList = nullptr;
}

void c2dParticleEmitter::playEmitter(bool resetParticles) {
  mParticleEmissionTime = 0.0f;
  if (resetParticles) freeAllParticles();
  mPaused = false;
}

void c2dParticleEmitter::stopEmitter() {
  mPaused = true;
  if (mSingleParticle) freeAllParticles();
}

// A graph's bounds as clampValue applies them.
struct GraphBounds {
  explicit GraphBounds(const c2dGraphField& graph) : min(graph.getMinValue()), max(graph.getMaxValue()) {}
  F32 operator()(F32 value) const {
    if (value > max) value = max;
    if (!(value > min)) value = min;
    return value;
  }
  F32 min, max;
};

// Everything a particle's integration reads of the emitter, read once a tick,
// so the loop over the particles keeps it in registers or on the stack.
struct c2dParticleEmitter::LifeGraphs {
  explicit LifeGraphs(const c2dParticleEmitter& e)
      : sizeX(e.mSizeX.life),
        sizeY(e.mSizeY.life),
        speed(e.mSpeed.life),
        spin(e.mSpin.life),
        fixedForce(e.mFixedForce.life),
        randomMotion(e.mRandomMotion.life),
        red(e.mRedLife.life),
        green(e.mGreenLife.life),
        blue(e.mBlueLife.life),
        visibility(e.mVisibilityLife.life),
        visibilityScale(e.mParentEffect->getVisibilityScale()),
        sizeXBounds(e.mSizeX.base),
        sizeYBounds(e.mSizeY.base),
        speedBounds(e.mSpeed.base),
        fixedForceBounds(e.mFixedForce.base),
        randomMotionBounds(e.mRandomMotion.base),
        redBounds(e.mRedLife.life),
        greenBounds(e.mGreenLife.life),
        blueBounds(e.mBlueLife.life),
        visibilityBounds(e.mVisibilityLife.life),
        forceDirection(e.mFixedForceDirection),
        fixedAspect(e.mFixedAspect),
        singleParticle(e.mSingleParticle),
        keepAligned(e.mParticleOrientation == ALIGNED && e.mAlignKeepAligned),
        usingAnimation(e.mUsingAnimation) {
    for (U32 i = 0; i < 4; ++i) corners[i] = e.mQuadCorners[i];
  }
  c2dGraphField::Sampler sizeX, sizeY, speed, spin, fixedForce, randomMotion, red, green, blue, visibility,
      visibilityScale;
  GraphBounds sizeXBounds, sizeYBounds, speedBounds, fixedForceBounds, randomMotionBounds, redBounds, greenBounds,
      blueBounds, visibilityBounds;
  Point2F forceDirection;
  Point2F corners[4];
  bool fixedAspect, singleParticle, keepAligned, usingAnimation;
};

c2dAnimationController& c2dParticleEmitter::particleAnimation(c2dParticleNode* p) {
  if (!p->animation) p->animation = std::make_unique<c2dAnimationController>();
  return *p->animation;
}

// What the over-life graphs give at one life fraction, before a particle's
// own base values: the same for every particle of that age, so a tick's run
// of particles born together and living alike samples the graphs once.
struct c2dParticleEmitter::LifeValues {
  void sample(const LifeGraphs& g, F32 f) {
    sizeX = g.sizeX(f);
    if (!g.fixedAspect) sizeY = g.sizeY(f);
    speed = g.speed(f);
    if (!g.keepAligned) spin = g.spin(f);
    fixedForce = g.fixedForce(f);
    randomMotion = g.randomMotion(f);
    colour.red = g.redBounds(g.red(f));
    colour.green = g.greenBounds(g.green(f));
    colour.blue = g.blueBounds(g.blue(f));
    colour.alpha = g.visibilityBounds(g.visibility(f) * g.visibilityScale(f));
  }
  F32 sizeX = 0.0f, sizeY = 0.0f, speed = 0.0f, spin = 0.0f, fixedForce = 0.0f, randomMotion = 0.0f;
  ColorF colour;
};

[[gnu::always_inline]] inline void c2dParticleEmitter::integrateParticle(c2dParticleNode* p, F32 dt,
                                                                       const LifeGraphs& g,
                                                                       const LifeValues& v, MRandomLCG& draws) {
  p->previousPosition = p->currentPosition;

  p->size.x = g.sizeXBounds(v.sizeX * p->baseSize.x);
  p->size.y = g.fixedAspect ? p->size.x : g.sizeYBounds(v.sizeY * p->baseSize.y);
  p->speed = g.speedBounds(v.speed * p->baseSpeed);
  if (!g.keepAligned) p->spin = v.spin * p->baseSpin;
  p->fixedForce = g.fixedForceBounds(v.fixedForce * p->baseFixedForce);
  p->randomMotion = g.randomMotionBounds(v.randomMotion * p->baseRandomMotion);
  p->colour = v.colour;
  if (g.usingAnimation) {
    // An animation may draw from the scene's generator itself.
    MRandom::scene().setSeed(draws.getState());
    particleAnimation(p).updateAnimation(dt);
    draws.setSeed(MRandom::scene().getState());
  }

  if (!g.singleParticle) {
    if (std::fabs(p->randomMotion) >= kParticleEpsilon) {
      const F32 h = p->randomMotion * 0.5f;
      p->velocity.y += drawUniform(draws, -h, h) * dt;
      p->velocity.x += drawUniform(draws, -h, h) * dt;
    }
    if (std::fabs(p->fixedForce) >= kParticleEpsilon) {
      p->velocity.x += g.forceDirection.x * p->fixedForce * dt;
      p->velocity.y += g.forceDirection.y * p->fixedForce * dt;
    }
    if (!p->collided) {
      p->position.x += p->velocity.x * p->speed * dt;
      p->position.y += p->velocity.y * p->speed * dt;
    }
  }

  if (g.keepAligned) {
    F32 d = std::atan2(p->velocity.x, -p->velocity.y) * kRadiansToDegrees;
    if (d < 0.0f) d += 360.0f;
    p->rotation = -d - mAlignAngleOffset;
    buildMatrix(*p);
    p->matrixPending = false;
  } else {
    bool rebuild;
    if (std::fabs(p->spin) >= kParticleEpsilon) {
      p->rotation = wrapped(p->rotation + p->spin * dt, 360.0f);
      rebuild = true;
    } else {
      rebuild = p->size.x != p->lastMatrixSize.x || p->size.y != p->lastMatrixSize.y;
    }
    // The rotation and size stay as they are until the next decision, so the
    // matrix can be built from them later.
    if (rebuild) {
      p->matrixPending = true;
      p->lastMatrixSize = p->size;
    }
  }
  p->currentPosition = p->position;
}

void c2dParticleEmitter::updateEmitter(F32 /*sceneTime*/, F32 elapsed, c2dDebugStats& stats) {
  if (mParentEffect) {
    const LifeGraphs graphs(*this);
    const bool single = mSingleParticle;
    // The graphs' values at the last life fraction sampled, by its bits (a
    // NaN fraction is a fraction like any other here).
    LifeValues values;
    // The scene generator's state in a local for the walk (a register, not
    // memory), given back after it.
    MRandomLCG draws(MRandom::scene().getState());
    U32 sampledBits = 0;
    bool sampled = false;
    for (c2dParticleNode* p = mLiveSentinel.next; p != &mLiveSentinel;) {
      c2dParticleNode* next = p->next;
      // The walk is a chain of loads; ask for the particle after next early.
      __builtin_prefetch(next->next);
      p->age += elapsed;
      if ((!single && p->age > p->lifetime) || p->lifetime == 0.0f) {
        freeParticle(p);
      } else {
        const F32 f = p->age / p->lifetime;
        U32 bits;
        std::memcpy(&bits, &f, sizeof bits);
        if (!sampled || bits != sampledBits) {
          values.sample(graphs, f);
          sampledBits = bits;
          sampled = true;
        }
        integrateParticle(p, elapsed, graphs, values, draws);
      }
      p = next;
    }
    MRandom::scene().setSeed(draws.getState());

    if (!mPaused) {
      if (mSingleParticle) {
        if (mActiveParticleCount == 0) {
          mEmitting = true;
          createParticle();
          mEmitting = false;
        }
      } else {
        mParticleEmissionTime += elapsed;
        const F32 t = mParentEffect->getEffectAge();
        const F32 b = mQuantity.base.getGraphValue(t);
        const F32 v = mQuantity.variation.getGraphValue(t);
        const F32 r = MRandom::scene().randF();
        const F32 q = mParentEffect->getQuantityScale().getGraphValue(t);
        const F32 rate = mQuantity.base.clampValue(((b + r * v) - v * 0.5f) * q * mQuantityPrefScale);
        if (!(rate > 0.0f) || !std::isfinite(rate)) {
          // No time is saved up while nothing may be emitted.
          mParticleEmissionTime = 0.0f;
        } else {
          F32 count = std::floor(mParticleEmissionTime * rate);
          if (count > MaxEmissionPerTick) count = MaxEmissionPerTick;
          if (count > 0.0f) {
            mParticleEmissionTime -= count / rate;
            if (mParticleEmissionTime < 0.0f) mParticleEmissionTime = 0.0f;
            if (std::fabs(mParticleEmissionTime) < kParticleEpsilon) mParticleEmissionTime = 0.0f;
            mEmitting = true;
            for (U32 n = U32(count); n > 0; --n)
              if (!createParticle()) break;
            mEmitting = false;
          }
        }
      }
    }
    // Every live particle was integrated or made in this tick: its vertices
    // are owed at its place with these corners.
    mQuadsPending = true;
    for (U32 i = 0; i < 4; ++i) mPendingCorners[i] = mQuadCorners[i];
  }
  stats.particleStat0 += mNodeBlocks.size() * mNodeBlockSize;
  stats.particleStat1 += U32(mActiveParticleCount);
}

void c2dParticleEmitter::configureParticle(c2dParticleNode* p) {
  c2dParticleEffect* effect = mParentEffect;
  p->collided = false;
  const Point2F effectPos = effect->getPhysics().getPosition();
  const F32 t = effect->getEffectAge();

  // Types outside the enumeration emit as POINT.
  const bool shaped = !mSingleParticle && (mEmitterType == LINEX || mEmitterType == LINEY || mEmitterType == AREA);
  if (!shaped) {
    p->position = mAttachPositionToEmitter ? Point2F(0.0f, 0.0f) : effectPos;
  } else {
    const Point2F* c = effect->getLocalCorners();
    Point2F local;
    if (mEmitterType == LINEX) {
      local.set(drawBetween(c[0].x, c[1].x), (c[0].y + c[3].y) * 0.5f);
    } else if (mEmitterType == LINEY) {
      local.set((c[0].x + c[1].x) * 0.5f, drawBetween(c[0].y, c[3].y));
    } else {
      const F32 y = drawBetween(c[0].y, c[3].y);
      local.set(drawBetween(c[0].x, c[1].x), y);
    }
    const Point2F origin = mAttachPositionToEmitter ? Point2F(0.0f, 0.0f) : effectPos;
    if (mAttachPositionToEmitter && mAttachRotationToEmitter) {
      p->position = local + origin;
    } else {
      Point2F turned;
      effect->getPhysics().getRotationMatrix().mulVector(local, turned);
      p->position = turned + origin;
    }
  }

  p->age = 0.0f;
  p->lifetime = evaluateBaseVariationScaled(mParticleLife.base, mParticleLife.variation,
                                            effect->getParticleLifeScale(), t, false, 0.0f);
  p->baseSize.x = evaluateBaseVariationScaled(mSizeX.base, mSizeX.variation, effect->getSizeXScale(), t, false, 0.0f);
  p->baseSize.y = mFixedAspect ? p->baseSize.x
                               : evaluateBaseVariationScaled(mSizeY.base, mSizeY.variation, effect->getSizeYScale(),
                                                             t, false, 0.0f);
  if (!mSingleParticle)
    p->baseSpeed = evaluateBaseVariationScaled(mSpeed.base, mSpeed.variation, effect->getSpeedScale(), t, false, 0.0f);
  p->baseSpin = evaluateBaseVariationScaled(mSpin.base, mSpin.variation, effect->getSpinScale(), t, false, 0.0f);
  p->baseFixedForce = evaluateBaseVariationScaled(mFixedForce.base, mFixedForce.variation,
                                                  effect->getFixedForceScale(), t, false, 0.0f);
  F32 emissionAngle = 0.0f;
  if (!mSingleParticle) {
    p->baseRandomMotion = evaluateBaseVariationScaled(mRandomMotion.base, mRandomMotion.variation,
                                                      effect->getRandomMotionScale(), t, false, 0.0f);
    const c2dGraphField_BV& force = mUseEffectEmission ? effect->getEmissionForce() : mEmissionForce;
    const c2dGraphField_BV& angle = mUseEffectEmission ? effect->getEmissionAngle() : mEmissionAngle;
    const c2dGraphField_BV& arc = mUseEffectEmission ? effect->getEmissionArc() : mEmissionArc;
    const F32 F = evaluateBaseVariation(force.base, force.variation, t, false, 0.0f);
    F32 A = evaluateBaseVariation(angle.base, angle.variation, t, false, 0.0f);
    const F32 W = evaluateBaseVariation(arc.base, arc.variation, t, false, 0.0f);
    if (mLinkEmissionRotation) A += effect->getPhysics().getRotation();
    const F32 halfArc = W * 0.5f;
    emissionAngle = std::fmod(drawUniform(A - halfArc, A + halfArc), 360.0f);
    const F32 radians = emissionAngle * kPoolDegreesToRadians;
    p->velocity.set(std::sin(radians) * F, -std::cos(radians) * F);
  } else {
    // Never drawn in single-particle mode; nothing moves such a particle.
    p->baseSpeed = 0.0f;
    p->baseRandomMotion = 0.0f;
    p->velocity.set(0.0f, 0.0f);
  }

  // Orientations outside the enumeration start as FIXED.
  if (mParticleOrientation == ALIGNED) {
    p->rotation = std::fmod(emissionAngle - mAlignAngleOffset, 360.0f);
  } else if (mParticleOrientation == RANDOM) {
    const F32 halfArc = mRandomArc * 0.5f;
    p->rotation = std::fmod(drawUniform(mRandomAngleOffset - halfArc, mRandomAngleOffset + halfArc), 360.0f);
  } else {
    p->rotation = std::fmod(mFixedAngleOffset, 360.0f);
  }

  if (mUsingAnimation) particleAnimation(p).playAnimation(mAnimationName, false, -1, false);
  p->lastMatrixSize.set(-1.0f, -1.0f);
  p->previousPosition = p->currentPosition = p->renderPosition = p->position;
  integrateParticle(p, 0.0f, 0.0f);
}

void c2dParticleEmitter::finishQuads() const {
  if (!mQuadsPending) return;
  mQuadsPending = false;
  for (c2dParticleNode* p = mLiveSentinel.next; p != &mLiveSentinel; p = p->next) {
    __builtin_prefetch(p->next->next);
    finishQuad(*p, mPendingCorners, p->currentPosition);
  }
}

void c2dParticleEmitter::integrateParticle(c2dParticleNode* p, F32 f, F32 dt) {
  // Outside a tick's emission the particle's quad is made at once.
  if (!mEmitting) finishQuads();
  const LifeGraphs graphs(*this);
  LifeValues values;
  values.sample(graphs, f);
  integrateParticle(p, dt, graphs, values, MRandom::scene());
  if (!mEmitting) finishQuad(*p, mQuadCorners, p->currentPosition);
}

void c2dParticleEmitter::interpolateParticles(F32 fraction) {
  // Copies: the particles' stores could otherwise be the corners for the compiler.
  Point2F corners[4];
  for (U32 i = 0; i < 4; ++i) corners[i] = mQuadCorners[i];
  const F32 rest = 1.0f - fraction;
  // These vertices replace the ones the last tick owes.
  mQuadsPending = false;
  for (c2dParticleNode* p = mLiveSentinel.next; p != &mLiveSentinel; p = p->next) {
    __builtin_prefetch(p->next->next);
    p->renderPosition.x = p->currentPosition.x * rest + p->previousPosition.x * fraction;
    p->renderPosition.y = p->currentPosition.y * rest + p->previousPosition.y * fraction;
    finishQuad(*p, corners, p->renderPosition);
  }
}
