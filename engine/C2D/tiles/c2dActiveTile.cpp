// Active tiles: the base with its record, the gun turret and the test tile.
#include "C2D/tiles/c2dActiveTile.h"

#include <cmath>

#include "C2D/imagemaps/c2dFrameQuad.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simManager.h"
#include "math/mRandom.h"
#include "platform/platformString.h"
#include "qgl/glBinding.h"

// Implements the tiles that act by themselves: a base class, a turret that turns an image-map
// frame towards a tracked object, and a test tile that pulses in a random colour. Each class has
// its own record. Saving and loading a derived tile handles the base record first, then its own,
// and the save key held by the base decides whether a save is skipped. The turret's setters check
// names and frames before they store them, and drawing then works from the stored values.
IMPLEMENT_CO_DATABLOCK_V1(c2dActiveTileDatablock);
IMPLEMENT_CO_DATABLOCK_V1(c2dTestTileDatablock);
IMPLEMENT_CONOBJECT(c2dActiveTile);
IMPLEMENT_CONOBJECT(c2dGunTurret);
IMPLEMENT_CONOBJECT(c2dTestTile);

namespace {

// An object without a name is reported by its id, so a warning never hands a null string to %s.
const char* tileObjectName(const SimObject* object) { return object->getName() ? object->getName() : object->getIdString(); }

const c2dRecordVersion<c2dActiveTile> kActiveTileVersions[] = {
    {1, false, &c2dActiveTile::readRecordV1, &c2dActiveTile::writeRecordV1}};
const c2dRecordFormat<c2dActiveTile> kActiveTileRecord{"c2dActiveTile", "2DAT", kActiveTileVersions};

const c2dRecordVersion<c2dGunTurret> kGunTurretVersions[] = {
    {1, false, &c2dGunTurret::readRecordV1, &c2dGunTurret::writeRecordV1}};
const c2dRecordFormat<c2dGunTurret> kGunTurretRecord{"c2dGunTurret", "2DAT", kGunTurretVersions};

const c2dRecordVersion<c2dTestTile> kTestTileVersions[] = {
    {1, false, &c2dTestTile::readRecordV1, &c2dTestTile::writeRecordV1}};
const c2dRecordFormat<c2dTestTile> kTestTileRecord{"c2dTestTile", "2DAT", kTestTileVersions};

// A derived level: skipped with the base under the same key, else the base
// record first.
template <class T, class SaveParent>
bool saveDerivedTile(T& tile, const c2dRecordFormat<T>& format, bool skipped, Stream& stream, U32 saveKey,
                     SaveParent&& saveParent) {
  // The caller works this flag out before the base is saved. The base save stores saveKey as the
  // last key, so asking savedUnder after it would answer true and the derived record would be
  // lost.
  if (skipped) return true;
  if (!saveParent()) {
    c2dRecord::reportParentFailed();
    return false;
  }
  return c2dWriteRecord(tile, format, stream, saveKey);
}

}  // namespace

// ---- the base --------------------------------------------------------------------

bool c2dActiveTile::onAdd() {
  if (!Parent::onAdd()) return false;
  c2dActiveTileDatablock* datablock = mDatablock;
  // A tile without a datablock is accepted; one that is set but invalid makes onAdd fail.
  if (datablock && !datablock->getIsValid()) {
    Con::warnf("c2dActiveTile::onAdd() - c2dActiveTile Datablock is invalid! (%s)", tileObjectName(datablock));
    return false;
  }
  return true;
}

bool c2dActiveTile::saveStream(Stream& stream, U32 saveKey) {
  if (savedUnder(saveKey)) return true;
  mRecordKey.lastSaveKey = saveKey;
  return c2dWriteRecord(*this, kActiveTileRecord, stream, saveKey);
}

bool c2dActiveTile::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) {
  return c2dReadRecord(*this, kActiveTileRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

// The base adds no fields to its record, so reading takes nothing from the stream and succeeds.
bool c2dActiveTile::readRecordV1(Stream&, const c2dRecordLoad&) { return true; }
bool c2dActiveTile::writeRecordV1(Stream&, U32) { return true; }

// ---- the gun turret ------------------------------------------------------------------

bool c2dGunTurret::setImageMap(const char* name, U32 frame) {
  // A null or empty name is refused without a warning, unlike a name that finds no valid image
  // map.
  if (!name || !*name) return false;
  c2dImageMapDatablock* map = nullptr;
  if (!Sim::findObject(name, map) || !map->getIsValid()) {
    Con::warnf("c2dGunTurret::setImageMap() - c2dImageMapDatablock Datablock is invalid! (%s)", name);
    return false;
  }
  // Frames count from zero: a map with 4 frames accepts 0 to 3. Map and frame are stored together
  // after both checks, so a refused call leaves the old picture in place.
  if (frame >= map->getFrameTotal()) {
    Con::warnf("c2dGunTurret::setImageMap() - Invalid Frame #%d for c2dImageMapDatablock Datablock! (%s)", S32(frame),
               name);
    return false;
  }
  mImageMap.set(map);
  mFrame = frame;
  return true;
}

bool c2dGunTurret::setFrame(U32 frame) {
  // The limit for the frame comes from the current map, so setImageMap must have succeeded before
  // a frame can be chosen here.
  c2dImageMapDatablock* map = mImageMap.get();
  if (!map) {
    Con::warnf("c2dGunTurret::setFrame() - Cannot set Frame without existing c2dImageMapDatablock Datablock!");
    return false;
  }
  if (frame >= map->getFrameTotal()) {
    Con::warnf("c2dGunTurret::setFrame() - Invalid Frame #%d for c2dImageMapDatablock Datablock! (%s)", S32(frame),
               getIdString());
    return false;
  }
  mFrame = frame;
  return true;
}

bool c2dGunTurret::setTrackObject(const char* name) {
  c2dSceneObject* object = nullptr;
  // A refused name leaves the earlier target in place.
  if (!name || !Sim::findObject(name, object)) {
    Con::warnf("c2dGunTurret::setTrackObject() - Track Object is invalid! (%s)", name ? name : "");
    return false;
  }
  mTrackObject = object;
  return true;
}

void c2dGunTurret::renderTile(const RectF&, const RectF&, const Point2F corners[4]) {
  // The reference clears itself when the map goes; a map without frames
  // (not compiled) has nothing to show.
  c2dImageMapDatablock* map = mImageMap.get();
  // SimObjectPtr becomes null when the tracked object is deleted. The turret then draws nothing
  // until it gets a new target.
  c2dSceneObject* target = mTrackObject;
  if (!map || !map->getIsValid() || map->getFrameTotal() == 0 || !target || !isGLContextCurrent()) return;
  glEnable(GL_TEXTURE_2D);
  map->bindFrameTexture(mFrame);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const TextureArea& area = map->getFrameTextureArea(mFrame);

  // Corners 0 and 2 lie opposite each other, so their mean is the middle of the cell: (0, 0) and
  // (8, 6) give (4, 3).
  const Point2F centre((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
  const Point2F& aim = target->getPhysics().getRenderTickPosition();
  // 0 straight above the centre (y grows downward), clockwise on screen.
  const F32 degrees = F32(std::atan2(aim.x - centre.x, centre.y - aim.y)) * (180.0f / F32(M_PI));
  // A target 10 units to the right of the centre gives atan2(10, 0), which is 90 degrees, so c is
  // 0 and s is 1. A target exactly on the centre gives 0 degrees and the picture stays upright.
  const F32 theta = degrees * (F32(M_PI) / 180.0f);
  const F32 c = std::cos(theta), s = std::sin(theta);
  const c2dMatrix m(c, s, -s, c);
  Point2F turned[4];
  // The corners turn about the centre at their full distance, so the picture keeps its size and
  // can reach beyond the cell at slanted angles.
  for (U32 i = 0; i < 4; ++i) turned[i] = c2dRotatePointAround(m, corners[i], centre);
  c2dDrawFrameQuad(turned, area.x, area.y, area.x2, area.y2);
}

bool c2dGunTurret::saveStream(Stream& stream, U32 saveKey) {
  return saveDerivedTile(*this, kGunTurretRecord, savedUnder(saveKey), stream, saveKey,
                         [&] { return Parent::saveStream(stream, saveKey); });
}

bool c2dGunTurret::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) {
  // The base record comes first in the stream, so it must be read first; if that fails, the
  // turret's own record is not tried.
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy)) return false;
  return c2dReadRecord(*this, kGunTurretRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

bool c2dGunTurret::readRecordV1(Stream&, const c2dRecordLoad&) { return true; }
bool c2dGunTurret::writeRecordV1(Stream&, U32) { return true; }

// ---- the test tile -----------------------------------------------------------------

void c2dTestTile::setDatablock(c2dActiveTileDatablock* datablock) {
  Parent::setDatablock(datablock);
  mTestDatablock = datablock;
}

bool c2dTestTile::onAdd() {
  if (!Parent::onAdd()) return false;
  c2dActiveTileDatablock* datablock = mTestDatablock;
  if (!datablock) return true;
  // The base check accepts a valid datablock of any active tile class. A plain
  // c2dActiveTileDatablock passes there, fails this cast and is reported as UNKNOWN!
  auto* testBlock = dynamic_cast<c2dTestTileDatablock*>(datablock);
  if (!testBlock || !testBlock->getIsValid()) {
    Con::warnf("c2dTestTile::onAdd() - c2dTestTile Datablock is invalid! (%s)",
               testBlock ? tileObjectName(testBlock) : "UNKNOWN!");
    return false;
  }
  return true;
}

void c2dTestTile::resetTile() {
  mTime = 0.0f;
  // Four numbers are drawn in a fixed order: phase, blue, green, red. With a given seed, another
  // order or count would change the colours and what is drawn from this generator afterwards.
  MRandomLCG& random = MRandom::scene();
  mPhase = random.randF();
  mColour.blue = random.randF();
  mColour.green = random.randF();
  mColour.red = random.randF();
  mColour.alpha = 1.0f;
}

// Wrapping keeps the time below 1 however long the tile lives: 0.75 + 0.5 becomes 0.25.
void c2dTestTile::updateTile(F32, F32 elapsed, c2dDebugStats&) { mTime = std::fmod(mTime + elapsed, 1.0f); }

// The factor climbs from 0 towards 1 and then drops back to 0. The phase shifts tiles against each
// other: at time 0.5, phase 0.25 gives 0.75 and phase 0.75 gives 0.25.
F32 c2dTestTile::getPulse() const { return std::fmod(mPhase + mTime, 1.0f); }

void c2dTestTile::renderTile(const RectF&, const RectF&, const Point2F corners[4]) {
  if (!isGLContextCurrent()) return;
  // The quad is plain colour; with texturing left on, it would be mixed with whatever texture was
  // bound last.
  glDisable(GL_TEXTURE_2D);
  const F32 f = getPulse();
  glColor4f(mColour.red * f, mColour.green * f, mColour.blue * f, 1.0f);
  glBegin(GL_QUADS);
  for (U32 i = 0; i < 4; ++i) glVertex3f(corners[i].x, corners[i].y, 0.0f);
  glEnd();
  // Under GL_MODULATE the textured tiles drawn next would be tinted by the pulse colour if it were
  // not set back to white.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glEnable(GL_TEXTURE_2D);
}

bool c2dTestTile::saveStream(Stream& stream, U32 saveKey) {
  return saveDerivedTile(*this, kTestTileRecord, savedUnder(saveKey), stream, saveKey,
                         [&] { return Parent::saveStream(stream, saveKey); });
}

bool c2dTestTile::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) {
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy)) return false;
  return c2dReadRecord(*this, kTestTileRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

// Only the time is stored: phase and colour come from the tile's reset. The
// phase and colour are tried only when the one before them fails.
bool c2dTestTile::writeRecordV1(Stream& stream, U32) {
  if (stream.write(mTime)) return true;
  if (stream.write(mPhase)) return true;
  return stream.write(mColour);
}

bool c2dTestTile::readRecordV1(Stream& stream, const c2dRecordLoad&) {
  if (stream.read(&mTime)) {
    // A NaN or infinite time would make fmod return NaN on each later update and never recover.
    // The time therefore goes back to 0 and the load reports failure.
    if (std::isfinite(mTime)) return true;
    Con::warnf("c2dTestTile::loadStream() - Damaged record: the time must be finite!");
    mTime = 0.0f;
    return false;
  }
  if (stream.read(&mPhase)) return true;
  return stream.read(&mColour);
}

// ---- script methods ------------------------------------------------------------------
