#pragma once
// A script object holding loaded textures, each known by the path it came
// from and by a small id handed out on insertion; controls that draw images
// look textures up by id or by path.
#include <vector>

#include "console/simObject.h"
#include "qgl/textureManager.h"

class GuiImageList : public SimObject {
  typedef SimObject Parent;

 public:
  struct ImageEntry {
    StringTableEntry path = nullptr;
    TextureHandle texture;
    TextureObject* textureObject = nullptr;
    U32 id = 0;
  };

  GuiImageList();
  ~GuiImageList() override;
  DECLARE_CONOBJECT(GuiImageList);

  // The new entry's id, or -1 when the path is empty or does not load.
  S32 insert(const char* path);
  bool remove(U32 id);
  void clear();
  U32 count() const { return U32(mEntries.size()); }
  // The id of the first entry whose path matches ignoring case; -1 none.
  S32 indexOf(const char* path) const;
  const char* pathOf(U32 id) const;

  TextureHandle getTextureHandle(U32 id) const;
  TextureHandle getTextureHandle(const char* path) const;
  TextureObject* getTextureObject(U32 id) const;
  TextureObject* getTextureObject(const char* path) const;

 private:
  const ImageEntry* byId(U32 id) const;
  const ImageEntry* byPath(const char* path) const;

  std::vector<ImageEntry*> mEntries;
  U32 mNextId = 0;
};
