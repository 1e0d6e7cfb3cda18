// Chunked images and the sprite that draws them tile by tile.
#include "C2D/sprites/c2dChunkedSprite.h"

#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "platform/platformString.h"
#include "qgl/glBinding.h"

IMPLEMENT_CO_DATABLOCK_V1(c2dChunkedImageDatablock);
IMPLEMENT_CONOBJECT(c2dChunkedSprite);

// ---- the data block --------------------------------------------------------------

c2dChunkedImageDatablock::~c2dChunkedImageDatablock() { mChunkedTexture.unlock(); }

void c2dChunkedImageDatablock::initPersistFields() {
  Parent::initPersistFields();
  addField("imageName", TypeFilename, Offset(mImageName, c2dChunkedImageDatablock));
}

void c2dChunkedImageDatablock::calculateChunkedImage() {
  // Cleared first so that a failed load leaves the block invalid, even if an earlier image had
  // loaded.
  mValid = false;
  ChunkedTextureHandle loaded(ChunkedTextureManager::loadTexture(mImageName));
  // The new texture is locked before the old one is unlocked, so reloading the same image does not
  // leave it without a lock in between.
  loaded.lock();
  mChunkedTexture.unlock();
  mChunkedTexture = loaded;
  if (mChunkedTexture.isNull()) {
    Con::warnf("c2dChunkedImageDatablock::calculateChunkedImage() - Failed to load Chunked-Image!");
    return;
  }
  mValid = true;
}

bool c2dChunkedImageDatablock::onAdd() {
  calculateChunkedImage();
  if (!mValid) return false;
  return Parent::onAdd();
}

// ---- the sprite ------------------------------------------------------------------

bool c2dChunkedSprite::onAdd() { return Parent::onAdd(); }

bool c2dChunkedSprite::setChunkedImage(const char* name) {
  if (!name || !*name) return false;
  c2dChunkedImageDatablock* image = nullptr;
  // A name that is not found, or whose image did not load, leaves the current image in place.
  if (Sim::findObject(name, image) && image->getIsValid()) {
    mChunkedImage = image;
    return true;
  }
  Con::warnf("c2dChunkedSprite::setChunkedImage() - c2dChunkedImageDatablock Datablock is invalid! (%s)",
             image ? (image->getName() ? image->getName() : name) : "UNKNOWN!");
  return false;
}

bool c2dChunkedSprite::setRepeat(S32 x, S32 y) {
  // Both axes are checked before either is stored, so a refused call changes nothing. Values below
  // one are handled differently: they are raised to one with a warning and the call succeeds, so
  // (0, 3) stores 1 and 3. renderObject divides by both counts, so neither may be zero.
  if (x > S32(MaxRepeat) || y > S32(MaxRepeat)) {
    Con::warnf("c2dChunkedSprite::setRepeat() - Repeats cannot be more than %u!", MaxRepeat);
    return false;
  }
  if (x < 1 || y < 1) Con::warnf("c2dChunkedSprite::setRepeat() - Repeats cannot be less than one!");
  mRepeatX = U32(x < 1 ? 1 : x);
  mRepeatY = U32(y < 1 ? 1 : y);
  return true;
}

// Draws one copy of the image as a grid of quads. across and down are the full edges of that copy
// in world space, so a rotated sprite needs no special case.
void c2dChunkedSprite::drawChunkedTexture(const ChunkedTextureHandle& texture, const Point2F& c0,
                                          const Point2F& across, const Point2F& down) {
  constexpr U32 tile = ChunkedTextureObject::TileSize;
  const U32 w = texture.getWidth(), h = texture.getHeight();
  const U32 columns = texture.getTextureCountWidth(), rows = texture.getTextureCountHeight();
  // The last column and row may be partly filled. Their sizes are read once, from the first row
  // and the first column, and used for the whole edge.
  const TextureHandle lastColumn = texture.getSubTexture(S32(columns - 1), 0);
  const TextureHandle lastRow = texture.getSubTexture(0, S32(rows - 1));
  const TextureObject* lc = lastColumn.getObject();
  const TextureObject* lr = lastRow.getObject();
  // Between the textures' kill and their return the tiles are gone.
  if (!lc || !lr || !lc->texWidth || !lr->texHeight) return;
  // The world step for one image pixel along each edge; tile positions and sizes below are
  // multiples of these.
  const Point2F dx = across * (1.0f / F32(w)), dy = down * (1.0f / F32(h));
  // The last tile's texture may be wider than the pixels it holds, so u must stop early. If tiles
  // were 256 wide, a 300 pixel image would have 44 pixels in its second column, and in a 64 wide
  // texture u would end at 44 / 64 = 0.6875.
  const F32 uLast = F32(w - tile * (columns - 1)) / F32(lc->texWidth);
  const F32 vLast = F32(h - tile * (rows - 1)) / F32(lr->texHeight);
  const Point2F lastWidth = dx * F32(lc->bitmapWidth), lastHeight = dy * F32(lr->bitmapHeight);
  for (U32 j = 0; j < rows; ++j)
    for (U32 i = 0; i < columns; ++i) {
      const TextureHandle sub = texture.getSubTexture(S32(i), S32(j));
      // A texture cannot be bound between glBegin and glEnd, so each tile needs its own pair.
      glBindTexture(GL_TEXTURE_2D, sub.getGLName());
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      // Computed from the corner each time instead of being summed, so rounding does not build up
      // across the grid. Full tile sizes are right even for the last tile, because the ones before
      // it are full.
      const Point2F q0 = c0 + dx * F32(tile * i) + dy * F32(tile * j);
      const bool lastI = i == columns - 1, lastJ = j == rows - 1;
      const Point2F a = lastI ? lastWidth : dx * F32(tile);
      const Point2F b = lastJ ? lastHeight : dy * F32(tile);
      const F32 uMax = lastI ? uLast : 1.0f, vMax = lastJ ? vLast : 1.0f;
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0);
      glVertex2f(q0.x, q0.y);
      glTexCoord2f(uMax, 0);
      glVertex2f(q0.x + a.x, q0.y + a.y);
      glTexCoord2f(uMax, vMax);
      glVertex2f(q0.x + a.x + b.x, q0.y + a.y + b.y);
      glTexCoord2f(0, vMax);
      glVertex2f(q0.x + b.x, q0.y + b.y);
      glEnd();
    }
}

void c2dChunkedSprite::renderObject(const RectF& viewArea, const RectF& clipRect) {
  c2dChunkedImageDatablock* image = mChunkedImage;
  if (!image || !isGLContextCurrent()) return;
  const ChunkedTextureHandle& texture = image->getChunkedTexture();
  if (texture.isNull() || texture.getTextureCountWidth() == 0 || texture.getTextureCountHeight() == 0) return;
  glEnable(GL_TEXTURE_2D);
  setBlendOptions();
  const Point2F& c0 = mWorldCorners[0];
  // Corner 1 lies along the x edge from corner 0 and corner 3 along the y edge. With repeats of 4
  // by 2, each copy covers a quarter of the width and half of the height, and the image is drawn 8
  // times.
  const Point2F stepX = (mWorldCorners[1] - c0) * (1.0f / F32(mRepeatX));
  const Point2F stepY = (mWorldCorners[3] - c0) * (1.0f / F32(mRepeatY));
  for (U32 j = 0; j < mRepeatY; ++j)
    for (U32 i = 0; i < mRepeatX; ++i) drawChunkedTexture(texture, c0 + stepX * F32(i) + stepY * F32(j), stepX, stepY);
  // Texturing is switched off before the base class draws, so its drawing does not pick up the
  // last tile.
  glDisable(GL_TEXTURE_2D);
  Parent::renderObject(viewArea, clipRect);
}

// ---- the record ------------------------------------------------------------------

namespace {

const c2dRecordVersion<c2dChunkedSprite> kChunkedSpriteVersions[] = {
    {1, false, &c2dChunkedSprite::readRecordV1, &c2dChunkedSprite::writeRecordV1}};
const c2dRecordFormat<c2dChunkedSprite> kChunkedSpriteRecord{"c2dChunkedSprite", "2DCS", kChunkedSpriteVersions};

}  // namespace

bool c2dChunkedSprite::saveStream(Stream& stream, U32 saveKey, U32 referenceId) {
  return c2dSaveChildRecord(*this, kChunkedSpriteRecord, mChunkedRecordKey, stream, saveKey,
                            [&] { return Parent::saveStream(stream, saveKey, referenceId); });
}

bool c2dChunkedSprite::loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects,
                                  bool copy) {
  // The base class's data comes first in the stream, so it has to be consumed before this class's
  // record can be read.
  if (!Parent::loadStream(stream, sceneGraph, loadedObjects, copy)) return false;
  return c2dReadRecord(*this, kChunkedSpriteRecord, stream, c2dRecordLoad{sceneGraph, loadedObjects, copy});
}

bool c2dChunkedSprite::writeRecordV1(Stream& stream, U32) {
  const c2dChunkedImageDatablock* image = mChunkedImage;
  // The flag tells the reader whether a name follows. The image is saved by name only, so a data
  // block of that name must exist when the scene is loaded.
  if (!stream.write(U8(image ? 1 : 0))) return false;
  if (image && !stream.writeString(image->getName())) return false;
  return stream.write(mRepeatX) && stream.write(mRepeatY);
}

bool c2dChunkedSprite::readRecordV1(Stream& stream, const c2dRecordLoad&) {
  U8 hasImage = 0;
  char name[256] = "";
  U32 repeatX = 0, repeatY = 0;
  // Short-circuiting keeps the reads in the order writeRecordV1 wrote them and skips the name when
  // the flag is zero. Everything goes into locals, so a truncated record fails before the sprite's
  // own fields change.
  if (!stream.read(&hasImage) || (hasImage && !c2dRecord::readShortString(stream, name)) || !stream.read(&repeatX) ||
      !stream.read(&repeatY))
    return false;
  // No file this engine writes holds more: such a record is damaged.
  if (repeatX > MaxRepeat || repeatY > MaxRepeat) {
    Con::warnf("c2dChunkedSprite::loadStream() - Repeats cannot be more than %u!", MaxRepeat);
    return false;
  }
  // The result is ignored on purpose of loading: a missing image only warns, and the rest of the
  // scene still loads.
  if (hasImage) setChunkedImage(name);
  // The limit was checked on the unsigned values, so these casts cannot turn negative. A stored 0
  // is raised to 1 with a warning.
  setRepeat(S32(repeatX), S32(repeatY));
  return true;
}

// ---- script methods --------------------------------------------------------------
