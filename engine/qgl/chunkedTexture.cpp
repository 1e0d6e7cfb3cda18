/*
 * Cuts large bitmaps into grids of textures and keeps the resulting objects in one linked list
 * headed by gChunkHead. The manager adds objects with a count of zero and cuts their tiles;
 * handles raise and lower the count, and the last unlock takes the object off the list and deletes
 * it. Killing drops the tiles but leaves the objects listed, so handles keep their object until
 * resurrecting cuts the tiles again, from a kept bitmap or one loaded by name.
 */
#include "qgl/chunkedTexture.h"

#include <algorithm>
#include <cstring>

#include "qgl/gBitmap.h"

namespace {

ChunkedTextureObject* gChunkHead = nullptr;

constexpr U32 kTile = ChunkedTextureObject::TileSize;

// Rounds up, so 256 gives 1 and 257 gives (257 + 255) / 256 = 2; an empty side still counts as one
// tile.
U32 tileCount(U32 size) { return size ? (size + kTile - 1) / kTile : 1; }

void releaseTiles(ChunkedTextureObject* obj) {
  delete[] obj->tiles;
  obj->tiles = nullptr;
}

void cutTiles(ChunkedTextureObject* obj) {
  if (!obj->bitmap) return;
  releaseTiles(obj);
  obj->tiles = new TextureHandle[size_t(obj->columns) * obj->rows];
  const GBitmap* source = obj->bitmap;
  const U32 bpp = source->getBytesPerPixel();
  for (U32 r = 0; r < obj->rows; ++r) {
    const U32 y = r * kTile;
    const U32 h = std::min(kTile, obj->height - y);
    for (U32 c = 0; c < obj->columns; ++c) {
      const U32 x = c * kTile;
      // The last column and row take what is left: at width 600 the third tile starts at 512 and
      // is 88 wide.
      const U32 w = std::min(kTile, obj->width - x);
      GBitmap* tile = new GBitmap(w, h, false, source->getFormat());
      for (U32 row = 0; row < h; ++row)
        memcpy(tile->getAddress(0, S32(row)), source->getAddress(S32(x), S32(y + row)), size_t(w) * bpp);
      obj->tiles[c + r * obj->columns].set(nullptr, tile, BitmapTexture, true);
    }
  }
}

void unlinkChunk(ChunkedTextureObject* obj) {
  for (ChunkedTextureObject** walk = &gChunkHead; *walk; walk = &(*walk)->next) {
    if (*walk == obj) {
      *walk = obj->next;
      return;
    }
  }
}

}  // namespace

void ChunkedTextureHandle::lock() {
  if (mObject) ++mObject->refCount;
}

void ChunkedTextureHandle::unlock() {
  if (!mObject) return;
  if (--mObject->refCount > 0) return;
  unlinkChunk(mObject);
  releaseTiles(mObject);
  delete mObject->bitmap;
  delete mObject;
  mObject = nullptr;
}

TextureHandle ChunkedTextureHandle::getSubTexture(S32 column, S32 row) const {
  if (!mObject || !mObject->tiles) return TextureHandle();
  // Out-of-range tiles give a null handle instead of reading past the array.
  if (column < 0 || row < 0 || U32(column) >= mObject->columns || U32(row) >= mObject->rows) return TextureHandle();
  return mObject->tiles[U32(column) + U32(row) * mObject->columns];
}

ChunkedTextureObject* ChunkedTextureManager::getListHead() { return gChunkHead; }

ChunkedTextureObject* ChunkedTextureManager::loadTexture(const char* name) {
  if (!name) return nullptr;
  StringTableEntry interned = StringTable->insert(name);
  for (ChunkedTextureObject* obj = gChunkHead; obj; obj = obj->next)
    if (obj->texFileName == interned) return obj;
  GBitmap* bitmap = TextureManager::loadBitmapInstance(interned, true);
  if (!bitmap) return nullptr;
  return registerTexture(interned, bitmap, false);
}

ChunkedTextureObject* ChunkedTextureManager::registerTexture(const char* name, GBitmap* bitmap, bool keep) {
  if (!bitmap) return nullptr;
  StringTableEntry interned = name ? StringTable->insert(name) : nullptr;
  ChunkedTextureObject* obj = nullptr;
  // Reuse keeps the object's address and count, so handles already holding it see the new picture.
  // An entry whose bitmap was dropped is passed over, and the new object goes in at the head,
  // where loadTexture finds it first.
  if (interned)
    for (ChunkedTextureObject* walk = gChunkHead; walk && !obj; walk = walk->next)
      if (walk->texFileName == interned && walk->bitmap) obj = walk;
  if (obj) {
    if (obj->bitmap != bitmap) delete obj->bitmap;
  } else {
    obj = new ChunkedTextureObject;
    obj->texFileName = interned;
    obj->next = gChunkHead;
    gChunkHead = obj;
  }
  obj->bitmap = bitmap;
  obj->width = std::max<U32>(1, bitmap->getWidth());
  obj->height = std::max<U32>(1, bitmap->getHeight());
  obj->columns = tileCount(bitmap->getWidth());
  obj->rows = tileCount(bitmap->getHeight());
  cutTiles(obj);
  if (!keep) {
    delete obj->bitmap;
    obj->bitmap = nullptr;
  }
  return obj;
}

void ChunkedTextureManager::killTextures() {
  for (ChunkedTextureObject* obj = gChunkHead; obj; obj = obj->next) releaseTiles(obj);
}

void ChunkedTextureManager::resurrectTextures() {
  for (ChunkedTextureObject* obj = gChunkHead; obj; obj = obj->next) {
    // Noted before loading, so that only a bitmap fetched here is deleted again and a kept one
    // survives. An object with neither bitmap nor name gets no tiles, as cutTiles returns at once.
    const bool loadedHere = !obj->bitmap;
    if (loadedHere && obj->texFileName) obj->bitmap = TextureManager::loadBitmapInstance(obj->texFileName, true);
    cutTiles(obj);
    if (loadedHere) {
      delete obj->bitmap;
      obj->bitmap = nullptr;
    }
  }
}
