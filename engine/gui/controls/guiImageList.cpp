/*
 * Owns a list of loaded textures and finds them by id or by path. insert loads a texture and gives
 * its entry the next id; the lookups go through byId or byPath, which walk the list from the front
 * and return null when nothing matches, and the public getters turn that into -1, empty text, null
 * or an empty handle. Ids are not positions: a removal leaves the other ids unchanged, and
 * numbering restarts only in clear.
 */
#include "gui/controls/guiImageList.h"

#include <strings.h>

#include "core/stringTable.h"

IMPLEMENT_CONOBJECT(GuiImageList);

GuiImageList::GuiImageList() = default;

GuiImageList::~GuiImageList() { clear(); }

// The same path inserted twice makes two entries with their own ids; lookups by path then find the
// earlier one.
S32 GuiImageList::insert(const char* path) {
  if (!path || !path[0]) return -1;
  auto* entry = new ImageEntry;
  entry->path = StringTable->insert(path, true);
  entry->texture = TextureHandle(path, BitmapTexture);
  if (entry->texture.isNull()) {
    delete entry;
    return -1;
  }
  entry->textureObject = entry->texture.getObject();
  // The counter moves only after a successful load, so a failure uses up no id. The first id is 1.
  entry->id = ++mNextId;
  mEntries.push_back(entry);
  return S32(entry->id);
}

bool GuiImageList::remove(U32 id) {
  for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
    if ((*it)->id != id) continue;
    delete *it;
    // erase makes the iterator invalid, so the loop must end here; ids are unique, so nothing is
    // missed.
    mEntries.erase(it);
    return true;
  }
  return false;
}

void GuiImageList::clear() {
  for (ImageEntry* entry : mEntries) delete entry;
  mEntries.clear();
  // Ids start from 1 again, so an id kept from before the clear may name a different image later.
  mNextId = 0;
}

const GuiImageList::ImageEntry* GuiImageList::byId(U32 id) const {
  for (const ImageEntry* entry : mEntries)
    if (entry->id == id) return entry;
  return nullptr;
}

const GuiImageList::ImageEntry* GuiImageList::byPath(const char* path) const {
  if (!path) return nullptr;
  for (const ImageEntry* entry : mEntries)
    if (strcasecmp(entry->path, path) == 0) return entry;
  return nullptr;
}

S32 GuiImageList::indexOf(const char* path) const {
  const ImageEntry* entry = byPath(path);
  return entry ? S32(entry->id) : -1;
}

const char* GuiImageList::pathOf(U32 id) const {
  const ImageEntry* entry = byId(id);
  return entry ? entry->path : "";
}

TextureHandle GuiImageList::getTextureHandle(U32 id) const {
  const ImageEntry* entry = byId(id);
  return entry ? entry->texture : TextureHandle();
}

TextureHandle GuiImageList::getTextureHandle(const char* path) const {
  const ImageEntry* entry = byPath(path);
  return entry ? entry->texture : TextureHandle();
}

TextureObject* GuiImageList::getTextureObject(U32 id) const {
  const ImageEntry* entry = byId(id);
  return entry ? entry->textureObject : nullptr;
}

TextureObject* GuiImageList::getTextureObject(const char* path) const {
  const ImageEntry* entry = byPath(path);
  return entry ? entry->textureObject : nullptr;
}
