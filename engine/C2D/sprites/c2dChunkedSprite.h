#pragma once
// Pictures larger than one texture: the chunked image data block loads one as
// a grid of 256 x 256 tiles; the chunked sprite draws it over its quad,
// repeated a whole number of times across and down.
#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "C2D/scene/c2dSceneObject.h"
#include "qgl/chunkedTexture.h"

class c2dChunkedImageDatablock : public c2dBaseDatablock {
  typedef c2dBaseDatablock Parent;

 public:
  c2dChunkedImageDatablock() = default;
  ~c2dChunkedImageDatablock() override;
  DECLARE_CONOBJECT(c2dChunkedImageDatablock);
  static void initPersistFields();

  // Refused when the picture cannot be loaded.
  bool onAdd() override;
  void calculateChunkedImage();

  const ChunkedTextureHandle& getChunkedTexture() const { return mChunkedTexture; }
  StringTableEntry getImageName() const { return mImageName; }

 private:
  ChunkedTextureHandle mChunkedTexture;
  StringTableEntry mImageName = nullptr;
};

class c2dChunkedSprite : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  // More copies than this on an axis multiply every tile's quads past use.
  static constexpr U32 MaxRepeat = 256;

  c2dChunkedSprite() = default;
  DECLARE_CONOBJECT(c2dChunkedSprite);

  bool onAdd() override;
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV1(Stream& stream, U32 saveKey);

  bool setChunkedImage(const char* name);
  // Values below 1 become 1 with a warning; above MaxRepeat the call is refused.
  bool setRepeat(S32 x, S32 y);

  c2dChunkedImageDatablock* getChunkedImage() const { return mChunkedImage; }
  U32 getRepeatX() const { return mRepeatX; }
  U32 getRepeatY() const { return mRepeatY; }

 private:
  void drawChunkedTexture(const ChunkedTextureHandle& texture, const Point2F& c0, const Point2F& across,
                          const Point2F& down);

  // Cleared when the data block is deleted; the sprite then draws nothing.
  SimObjectPtr<c2dChunkedImageDatablock> mChunkedImage;
  U32 mRepeatX = 1;
  U32 mRepeatY = 1;
  c2dRecordKey mChunkedRecordKey;
};
