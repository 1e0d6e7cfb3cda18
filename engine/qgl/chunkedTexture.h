#pragma once
// Pictures larger than one texture, shown as a grid of tiles of at most
// 256 x 256, each an ordinary texture. Tiles are dropped when the textures
// are killed and cut again from the picture when they come back.
#include "core/stringTable.h"
#include "platform/types.h"
#include "qgl/textureManager.h"

class GBitmap;

struct ChunkedTextureObject {
  static constexpr U32 TileSize = 256;

  ChunkedTextureObject* next = nullptr;
  StringTableEntry texFileName = nullptr;
  U32 columns = 0;
  U32 rows = 0;
  U32 width = 0;
  U32 height = 0;
  TextureHandle* tiles = nullptr;  // columns x rows, row-major
  S32 refCount = 0;
  GBitmap* bitmap = nullptr;
};

class ChunkedTextureHandle {
 public:
  ChunkedTextureHandle() = default;
  explicit ChunkedTextureHandle(ChunkedTextureObject* object) : mObject(object) {}

  // Owners count their references themselves: unlock the old object, assign,
  // lock the new one.
  void lock();
  void unlock();

  ChunkedTextureObject* getObject() const { return mObject; }
  bool isNull() const { return mObject == nullptr; }
  explicit operator bool() const { return mObject != nullptr; }
  U32 getWidth() const { return mObject ? mObject->width : 0; }
  U32 getHeight() const { return mObject ? mObject->height : 0; }
  U32 getTextureCountWidth() const { return mObject ? mObject->columns : 0; }
  U32 getTextureCountHeight() const { return mObject ? mObject->rows : 0; }
  // The tile's texture (null without an object or between kill and resurrect).
  TextureHandle getSubTexture(S32 column, S32 row) const;

 private:
  ChunkedTextureObject* mObject = nullptr;
};

class ChunkedTextureManager {
 public:
  static ChunkedTextureObject* loadTexture(const char* name);
  // The bitmap's ownership passes to the manager; without keep it is deleted
  // once the tiles are cut.
  static ChunkedTextureObject* registerTexture(const char* name, GBitmap* bitmap, bool keep);
  static void killTextures();
  static void resurrectTextures();
  static ChunkedTextureObject* getListHead();
};
