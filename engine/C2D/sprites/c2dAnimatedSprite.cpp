/*
 * Plays an animation on a scene object, tells script about its start, frame changes and end, draws
 * the current frame and stores the playback state in a record. The controller holds the animation;
 * the sprite drives it from integrateObject and reads its frame texture in renderObject. The flag
 * mEndReported links these steps: play clears it, the first step after the end sets it, and the
 * record carries it. Script callbacks may delete the sprite, so code that goes on after one needs
 * a guard.
 */
#include "C2D/sprites/c2dAnimatedSprite.h"

#include <cstdio>

#include "C2D/sprites/c2dAnimationDatablock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "qgl/glBinding.h"

IMPLEMENT_CONOBJECT(c2dAnimatedSprite);

// The "animationName" field plays what it is given; the console must go on
// using the sprite afterwards, so "onAnimationStart" may not delete it there.
struct c2dAnimatedSpriteFields {
  static bool animationName(ConsoleObject* o, const char* d) {
    auto* sprite = static_cast<c2dAnimatedSprite*>(o);
    ++sprite->mBusy;
    sprite->play(d, false, -1, false);
    --sprite->mBusy;
    return false;
  }
  static const char* getAnimationName(ConsoleObject* o, const char*) {
    return static_cast<c2dAnimatedSprite*>(o)->mController.getAnimationName();
  }
};

void c2dAnimatedSprite::initPersistFields() {
  addProtectedField("animationName", TypeString, Offset(mAnimationNameField, c2dAnimatedSprite),
                    &c2dAnimatedSpriteFields::animationName, &c2dAnimatedSpriteFields::getAnimationName);
  Parent::initPersistFields();
}

bool c2dAnimatedSprite::play(const char* name, bool autoRestore, S32 frameIndex, bool mergeTime) {
  // Cleared before the new animation starts, so that its end is reported even if the previous
  // one's was.
  mEndReported = false;
  if (!mController.playAnimation(name, autoRestore, frameIndex, mergeTime)) return false;
  // The callback comes last and no member is used after it, since script may delete the sprite
  // there unless the caller has raised mBusy.
  if (isMethod("onAnimationStart")) Con::executef(this, 1, "onAnimationStart");
  return true;
}

void c2dAnimatedSprite::copyTo(SimObject* object) {
  Parent::copyTo(object);
  auto* dest = dynamic_cast<c2dAnimatedSprite*>(object);
  // A target of another class has received the parent's part of the copy and has no animation to
  // start.
  if (!dest) return;
  // The caller goes on with the copy: its "onAnimationStart" may not delete it.
  ++dest->mBusy;
  dest->play(mController.getAnimationName(), false, -1, false);
  --dest->mBusy;
}

void c2dAnimatedSprite::integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  // The pointer clears itself if the sprite is deleted during the parent's step; without the check
  // below, the code would go on with a dead object.
  SimObjectPtr<c2dAnimatedSprite> self(this);
  Parent::integrateObject(sceneTime, elapsed, stats);
  if (!self) return;

  if (mController.getFinished()) {
    if (!mEndReported) {
      // Set before the callback, because "onAnimationEnd" may call play, which clears the flag;
      // setting it afterwards would undo that and keep the next end from being reported.
      mEndReported = true;
      Con::executef(this, 1, "onAnimationEnd");
    }
    return;
  }
  if (!mController.isValidForDrawing()) return;
  // The update runs whether or not script wants frame changes. The speed factor scales time: a
  // factor of 2 and a step of 0.05 advance the animation by 0.1.
  const bool changed = mController.updateAnimation(mSpeedFactor * elapsed);
  if (mFrameChangeCallback && changed && isMethod("onFrameChange")) {
    char frame[16];
    std::snprintf(frame, sizeof frame, "%d", mController.getFrameIndex());
    Con::executef(this, 2, "onFrameChange", frame);
  }
}

void c2dAnimatedSprite::renderObject(const RectF& viewArea, const RectF& clipRect) {
  if (!mController.isValidForDrawing() || !isGLContextCurrent()) return;

  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, mController.getFrameTexture().getGLName());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  setBlendOptions();

  // Mode7: stood up on the ground plane around the object's position.
  const bool mode7 = mMode7.mode7;
  if (mode7) {
    const Point2F& p = mPhysics.getPosition();
    const Point2F& o = mMode7.offset;
    glPushMatrix();
    // OpenGL applies these to a vertex in reverse order: move the object's position to the origin,
    // tilt by 45 degrees about x, move back. With no offset, a corner one unit above the position
    // ends about 0.71 up in y and 0.71 in z.
    glTranslatef(p.x, p.y, 0.0f);
    glRotatef(45.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(o.x - p.x, o.y - p.y, 0.0f);
  }

  const TextureArea& area = mController.getFrameTextureArea();
  const Point2F* corners = mWorldCorners;
  glBegin(GL_QUADS);
  glTexCoord2f(area.x, area.y);
  glVertex2fv(&corners[0].x);
  glTexCoord2f(area.x2, area.y);
  glVertex2fv(&corners[1].x);
  glTexCoord2f(area.x2, area.y2);
  glVertex2fv(&corners[2].x);
  glTexCoord2f(area.x, area.y2);
  glVertex2fv(&corners[3].x);
  glEnd();

  // Has to match the push above, or the tilt would carry over into what is drawn next.
  if (mode7) glPopMatrix();
  glDisable(GL_TEXTURE_2D);
  Parent::renderObject(viewArea, clipRect);
}

// ---- the record ------------------------------------------------------------------

namespace {

const c2dRecordVersion<c2dAnimatedSprite> kAnimatedSpriteVersions[] = {
    {4, false, &c2dAnimatedSprite::readRecordV4, &c2dAnimatedSprite::writeRecordV4}};
const c2dRecordFormat<c2dAnimatedSprite> kAnimatedSpriteRecord{"c2dAnimatedSprite", "2DAS",
                                                               kAnimatedSpriteVersions};

}  // namespace

bool c2dAnimatedSprite::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  return c2dSaveChildRecord(*this, kAnimatedSpriteRecord, mSpriteRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dAnimatedSprite::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects,
                                   bool copy) {
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy)) return false;
  return c2dReadRecord(*this, kAnimatedSpriteRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

bool c2dAnimatedSprite::writeRecordV4(Stream& stream, U32 saveKey) {
  // The flag byte comes before the controller's data, and readRecordV4 must read in the same
  // order.
  return stream.write(U8(mEndReported ? 1 : 0)) && mController.saveStream(stream, saveKey);
}

bool c2dAnimatedSprite::readRecordV4(Stream& stream, const c2dRecordLoad&) {
  U8 endReported = 0;
  if (!stream.read(&endReported) || !mController.loadStream(stream)) return false;
  // Applied only after the controller has loaded, so a failed read leaves the flag as it was.
  // Restoring it keeps a finished animation from reporting its end a second time.
  mEndReported = endReported != 0;
  return true;
}
