// The static sprite: one image-map frame over the object's render corners.
#include "C2D/sprites/c2dStaticSprite.h"

#include <cstdio>
#include <cstring>

#include "C2D/imagemaps/c2dFrameQuad.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "console/mathTypes.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/gBitmap.h"

IMPLEMENT_CONOBJECT(c2dStaticSprite);

namespace {

const char* objectNameText(const SimObject* object) { return object->getName() ? object->getName() : ""; }

}  // namespace

c2dStaticSprite::c2dStaticSprite() = default;

// The sprite owns the terrain map through a raw pointer, so it has to be deleted here; the image
// map is only a reference to be released.
c2dStaticSprite::~c2dStaticSprite() {
  mImageMap.release();
  resetTerrainMap();
}

// Clearing the pointer after the delete keeps a second call harmless, as deleting null does
// nothing. Clearing the tried flag as well is what lets a load that failed be attempted again.
void c2dStaticSprite::resetTerrainMap() {
  delete mMode7Sprite.terrainMap;
  mMode7Sprite.terrainMap = nullptr;
  mMode7Sprite.terrainMapTried = false;
}

// Binding alone is not enough: a map that has become invalid since then is reported as null. The
// methods below go through this check instead of using mImageMap directly, so they treat an
// invalid map like a missing one.
c2dImageMapDatablock* c2dStaticSprite::getImageMapDatablock() const {
  c2dImageMapDatablock* map = mImageMap.get();
  return map && map->getIsValid() ? map : nullptr;
}

void c2dStaticSprite::zeroTextureArea() { mTextureArea[0] = mTextureArea[1] = mTextureArea[2] = mTextureArea[3] = 0; }

// All checks come before the first member is written, so a refused name or frame leaves the old
// map, name and frame in place. A null or empty name is refused without a warning; an unknown map
// or a frame out of range gets one.
bool c2dStaticSprite::bindImageMap(const char* name, U32 frame, bool addFrameStart) {
  if (!name) return false;
  StringTableEntry interned = StringTable->insert(name);
  if (interned == StringTable->EmptyString) return false;
  c2dImageMapDatablock* map = nullptr;
  if (!Sim::findObject(name, map) || !map->getIsValid()) {
    Con::warnf("c2dStaticSprite::setImageMap() - c2dImageMapDatablock Datablock is invalid! (%s) (%s)", name,
               objectNameText(this));
    return false;
  }
  // The range check is on the caller's frame, before the frame start is added. A negative number
  // cast to U32 is refused here too: -1 becomes 4294967295.
  if (frame >= map->getFrameTotal()) {
    Con::warnf("c2dStaticSprite::setImageMap() - Invalid Frame #%d for c2dImageMapDatablock Datablock! (%s) (%s)",
               S32(frame), name, objectNameText(this));
    return false;
  }
  mImageMapName = interned;
  mImageMap.set(map);
  // This has to follow the two lines above, because it reads the map just bound and names it in
  // its warning.
  calculateSourceRect();
  // With a frame start of 10, frame 3 is stored as 13 when addFrameStart is set and as 3 when it
  // is not.
  mFrame = addFrameStart ? frame + U32(mMode7FrameStart) : frame;
  return true;
}

// The frame is relative to the Mode7 frame start, and only the relative value is checked against
// the map. With a start of 8, setFrame(2) stores 10. A frame out of range returns false without a
// warning, unlike a missing map.
bool c2dStaticSprite::setFrame(U32 frame) {
  c2dImageMapDatablock* map = getImageMapDatablock();
  if (!map) {
    Con::warnf("c2dStaticSprite::setFrame() - Cannot set Frame without existing c2dImageMapDatablock Datablock!");
    return false;
  }
  if (frame >= map->getFrameTotal()) return false;
  mFrame = frame + U32(mMode7FrameStart);
  return true;
}

// Derives the quad's texture coordinates from the map and the source rectangle. Call it after
// changing either of them, as the plain setters in the header do not.
void c2dStaticSprite::calculateSourceRect() {
  c2dImageMapDatablock* map = getImageMapDatablock();
  if (!map) {
    zeroTextureArea();
    // The stored rectangle is dropped together with the area when there is no usable map, so bind
    // the map first and set the rectangle afterwards.
    mSourceRect = RectF();
    return;
  }
  if (!mUseSourceRect) {
    // Frame 0 is just a starting value here: while the source rectangle is off, renderObject
    // replaces the area with that of the current frame at each draw.
    const TextureArea& area = map->getFrameTextureArea(0);
    mTextureArea[0] = area.x;
    mTextureArea[1] = area.y;
    mTextureArea[2] = area.x2;
    mTextureArea[3] = area.y2;
    return;
  }
  if (mSourceRect.extent.x > 0 && mSourceRect.extent.y > 0) {
    c2dSourceRectArea(*map, mSourceRect, mTextureArea);
    return;
  }
  Con::warnf("c2dStaticSprite :: Invalid Source Rect (%s) Ignoring (no rendering will happen!)",
             mImageMapName ? mImageMapName : "");
  zeroTextureArea();
}

bool c2dStaticSprite::onAdd() {
  if (!Parent::onAdd()) return false;
  // The source rectangle fields write straight to their members, so the texture area has to be
  // derived from them once the object is added.
  calculateSourceRect();
  return true;
}

void c2dStaticSprite::copyTo(SimObject* object) {
  if (auto* dest = dynamic_cast<c2dStaticSprite*>(object)) {
    c2dImageMapDatablock* map = getImageMapDatablock();
    // A source without a usable map passes null, which is refused, so the destination then keeps
    // the map it had.
    dest->setImageMap(map ? map->getName() : nullptr, mFrame);
  }
  Parent::copyTo(object);
}

void c2dStaticSprite::renderObject(const RectF& viewArea, const RectF& clipRect) {
  c2dImageMapDatablock* map = getImageMapDatablock();
  // Quads waiting in the batch were queued on the current context; asking GL
  // would draw them one sprite at a time.
  if (!map || !(qglQuadsWaiting() || isGLContextCurrent())) return;
  // With a source rectangle in use the area from calculateSourceRect is kept as it is, whatever
  // the frame; the frame then only selects which texture is drawn.
  if (!mUseSourceRect) {
    // A stored frame past the end (the frame start added) shows the last one.
    const TextureArea& area = map->getFrameTextureArea(mFrame);
    mTextureArea[0] = area.x;
    mTextureArea[1] = area.y;
    mTextureArea[2] = area.x2;
    mTextureArea[3] = area.y2;
  }
  // Ordinary sprites only queue their quad, while a Mode7 sprite sets up the GL state itself and
  // draws at once.
  if (!getMode7().mode7) {
    // Consecutive sprites on one texture with one blend state draw together.
    QglQuadBlend blend;
    getBlendOptions(blend);
    qglQueueFrameQuad(map->getFrameTexture(mFrame).getGLName(), blend, mWorldCorners, mTextureArea[0],
                      mTextureArea[1], mTextureArea[2], mTextureArea[3]);
  } else {
    glEnable(GL_TEXTURE_2D);
    map->bindFrameTexture(mFrame);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    setBlendOptions();
    {
      // The inner block ends the tilt object's life right after the quad, before texturing is
      // switched off and the parent renders.
      c2dMode7Tilt tilt(*this);
      c2dDrawFrameQuad(mWorldCorners, mTextureArea[0], mTextureArea[1], mTextureArea[2], mTextureArea[3]);
    }
    glDisable(GL_TEXTURE_2D);
  }
  Parent::renderObject(viewArea, clipRect);
}

// ---- the record ------------------------------------------------------------------

namespace {

// Version 3 is the one layout listed. A changed layout needs an entry of its own with a matching
// pair of read and write methods.
const c2dRecordVersion<c2dStaticSprite> kStaticSpriteVersions[] = {
    {3, false, &c2dStaticSprite::readRecordV3, &c2dStaticSprite::writeRecordV3}};
const c2dRecordFormat<c2dStaticSprite> kStaticSpriteRecord{"c2dStaticSprite", "2DSS", kStaticSpriteVersions};

}  // namespace

bool c2dStaticSprite::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  return c2dSaveChildRecord(*this, kStaticSpriteRecord, mSpriteRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dStaticSprite::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects,
                                 bool copy) {
  // The parent's data precedes this record in the stream, so it has to be read first, and a
  // failure there stops the load.
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy)) return false;
  return c2dReadRecord(*this, kStaticSpriteRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

// The record is a flag byte, followed by the map's name and the stored frame only when the flag is
// 1. readRecordV3 must consume exactly the same sequence.
bool c2dStaticSprite::writeRecordV3(Stream& stream, U32) {
  const c2dImageMapDatablock* map = getImageMapDatablock();
  if (!stream.write(U8(map ? 1 : 0))) return false;
  if (!map) return true;
  return stream.writeString(map->getName() ? map->getName() : mImageMapName) && stream.write(mFrame);
}

bool c2dStaticSprite::readRecordV3(Stream& stream, const c2dRecordLoad&) {
  U8 hasImageMap = 0;
  if (!stream.read(&hasImageMap)) return false;
  if (!hasImageMap) return true;
  char name[256];
  U32 frame = 0;
  // Both values are read before the map is looked up, so the stream stands at the end of the
  // record even when the map is then refused.
  if (!c2dRecord::readShortString(stream, name) || !stream.read(&frame)) return false;
  // A map that no longer resolves, or a frame it lacks, keeps the sprite as it
  // was (with the warning): the rest of the scene still loads.
  setImageMap(name, frame);
  return true;
}

// ---- persistent fields ------------------------------------------------------------

struct c2dStaticSpriteFields {
  static c2dStaticSprite* of(ConsoleObject* o) { return static_cast<c2dStaticSprite*>(o); }
  static bool imageMap(ConsoleObject* o, const char* d) {
    // The setter has already stored the value by way of the checks, so false tells the console not
    // to write the raw text into the member.
    of(o)->setImageMap(d, of(o)->mFrame);
    return false;
  }
  // Needs a bound map, so a frame assigned before the imageMap field is refused with a warning.
  static bool frame(ConsoleObject* o, const char* d) {
    of(o)->setFrame(U32(Platform::atoi(d)));
    return false;
  }
  static const char* asIs(ConsoleObject*, const char* d) { return d; }
};

void c2dStaticSprite::initPersistFields() {
  typedef c2dStaticSpriteFields F;
  addProtectedField("imageMap", TypeString, Offset(mImageMapName, c2dStaticSprite), &F::imageMap, &F::asIs);
  addProtectedField("frame", TypeS32, Offset(mFrame, c2dStaticSprite), &F::frame, &F::asIs);
  // Assigning this field or the next one later does not refresh the texture area; only
  // calculateSourceRect does that.
  addField("mUseSourceRect", TypeBool, Offset(mUseSourceRect, c2dStaticSprite));
  addField("sourceRect", TypeRectF, Offset(mSourceRect, c2dStaticSprite));
  Parent::initPersistFields();
}
