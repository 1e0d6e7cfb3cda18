// Script methods of the image map, recompileAllImageMaps and the console
// type naming an image map.
#include <cstdio>
#include <vector>

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "platform/platform.h"
#include "platform/platformString.h"

namespace {

// The lower bound is tested before the cast to an unsigned index that the callers make, so -1 is
// refused rather than turning into a huge index. With 4 frames, 0 to 3 pass and 4 fails; a map
// without frames refuses every number.
bool frameInRange(c2dImageMapDatablock* map, S32 frame) { return frame >= 0 && frame < S32(map->getFrameTotal()); }

// The same test against the page list, which callers index directly, so it must come before each
// access.
bool pageInRange(c2dImageMapDatablock* map, S32 page) {
  return page >= 0 && page < S32(map->getTexturePages().size());
}

}  // namespace

ConsoleMethod(c2dImageMapDatablock, compile, bool, 0, 0, "() recompiles; whether the map is valid afterwards") {
  return object->compile();
}

ConsoleMethod(c2dImageMapDatablock, getFilterMode, const char*, 0, 0, "() \"NONE\" or \"SMOOTH\" from the field") {
  // Any stored value other than FILTER_NONE reads as "SMOOTH".
  return object->getFilterMode() == c2dImageMapDatablock::FILTER_NONE ? "NONE" : "SMOOTH";
}

ConsoleMethod(c2dImageMapDatablock, getFrameCount, S32, 0, 0, "() number of frames") {
  return S32(object->getFrameTotal());
}

ConsoleMethod(c2dImageMapDatablock, getFrameSize, const char*, 1, 1, "(frame) \"width height\" on its page") {
  const S32 frame = Platform::atoi(argv[2]);
  // The drawing accessors take a frame past the end as the last one. Scripts get a warning and an
  // empty string instead, so a wrong number doesn't pass as a real size.
  if (!frameInRange(object, frame)) {
    Con::warnf("c2dImageMapDatablock::getImageMapFrameSize() - Invalid Frame; Allowed range is 0 to %d",
               S32(object->getFrameTotal()) - 1);
    return "";
  }
  // The pixel area leaves out the filter border: with padding on and the map not optimised, a
  // frame packed as 34 by 34 reports "32 32".
  const PixelArea& area = object->getFramePixelArea(U32(frame));
  return c2dScriptArgs::formatCell(area.width, area.height);
}

ConsoleMethod(c2dImageMapDatablock, getFrameTexturePage, S32, 1, 1, "(frame) number of the page holding it") {
  const S32 frame = Platform::atoi(argv[2]);
  if (!frameInRange(object, frame)) {
    Con::warnf("c2dImageMapDatablock::getFrameTexturePage() - Invalid Frame; Allowed range is 0 to %d",
               S32(object->getFrameTotal()) - 1);
    return 0;
  }
  // This indexes the packed list itself, without the clamping of the drawing accessors, so the
  // range check above is required. The packer numbers pages from 0 and sorts the list by frame
  // number.
  return S32(object->getPackedFrames()[U32(frame)].page);
}

ConsoleMethod(c2dImageMapDatablock, getImageMapMode, const char*, 0, 0, "() \"FULL\", \"KEY\", \"CELL\" or \"LINK\"") {
  // The order must match the values of ImageMode, FULL = 0 to LINK = 3, because the mode is the
  // index.
  static const char* const names[] = {"FULL", "KEY", "CELL", "LINK"};
  const S32 mode = object->getImageMode();
  // A mode outside the table gives an empty string instead of reading past it.
  return mode >= 0 && mode < 4 ? names[mode] : "";
}

ConsoleMethod(c2dImageMapDatablock, getSrcBitmapName, const char*, 0, 0, "() the imageName field") {
  const char* name = object->getImageName();
  // The field is null until a name is set, and scripts get an empty string for that.
  return name ? name : "";
}

ConsoleMethod(c2dImageMapDatablock, getSrcBitmapSize, const char*, 0, 0, "() \"width height\" of the source") {
  return c2dScriptArgs::formatCell(object->getSourceWidth(), object->getSourceHeight());
}

ConsoleMethod(c2dImageMapDatablock, getTexturePageCount, S32, 0, 0, "() number of texture pages") {
  return S32(object->getTexturePages().size());
}

ConsoleMethod(c2dImageMapDatablock, getTexturePageFrameCount, S32, 1, 1, "(page) frames on that page") {
  const S32 page = Platform::atoi(argv[2]);
  if (!pageInRange(object, page)) {
    Con::warnf("c2dImageMapDatablock::getTexturePageFrameCount() - Invalid Texture Page; Allowed range is 0 to %d",
               S32(object->getTexturePages().size()) - 1);
    return 0;
  }
  return object->getTexturePages()[U32(page)].frameCount;
}

ConsoleMethod(c2dImageMapDatablock, getTexturePageSize, const char*, 1, 1, "(page) \"width height\" of that page") {
  const S32 page = Platform::atoi(argv[2]);
  if (!pageInRange(object, page)) {
    Con::warnf("c2dImageMapDatablock::getImageMapTextureSize() - Invalid Texture Page; Allowed range is 0 to %d",
               S32(object->getTexturePages().size()) - 1);
    return "";
  }
  const TexturePage& p = object->getTexturePages()[U32(page)];
  return c2dScriptArgs::formatCell(p.width, p.height);
}

ConsoleMethod(c2dImageMapDatablock, setFilterMode, void, 1, 1, "(NONE|SMOOTH) filters the loaded pages") {
  // The comparison ignores case, so "smooth" works too. Other text only warns and leaves the
  // filter as it was.
  if (Platform::strICmp(argv[2], "NONE") == 0)
    object->applyFilterMode(c2dImageMapDatablock::FILTER_NONE);
  else if (Platform::strICmp(argv[2], "SMOOTH") == 0)
    object->applyFilterMode(c2dImageMapDatablock::FILTER_SMOOTH);
  else
    Con::warnf("c2dImageMapDatablock::setFilterMode() - Invalid Filter Mode Specified! (%s)", argv[2]);
}

// Compiles every image map in set order. The compiles' callbacks may add,
// remove or delete data blocks: the walk takes the members first, skips those
// gone meanwhile and leaves new ones to the next walk.
ConsoleFunction(recompileAllImageMaps, void, 0, 0, "() recompiles every image map") {
  SimSet& set = c2dBaseDatablock::getGlobalSet();
  std::vector<SimObjectId> ids;
  // Ids are kept rather than pointers, since a pointer would dangle once a callback deletes its
  // object.
  for (SimObject* member : set) ids.push_back(member->getId());
  for (SimObjectId id : ids) {
    // The set is shared by all data blocks built on the base class, so the cast drops other kinds;
    // it also passes on the null of an id that no longer resolves.
    c2dImageMapDatablock* map = dynamic_cast<c2dImageMapDatablock*>(Sim::findObject(id));
    // An object can still exist after leaving the set, so membership is tested again just before
    // compiling.
    if (map && set.isMember(map)) map->compile();
  }
}

//-----------------------------------------------------------------------------

S32 Typec2dImageMapDatablockPtr = -1;
namespace {
class ConsoleTypeTypec2dImageMapDatablockPtr final : public ConsoleBaseType {
 public:
  // The size given is that of a SimObjectPtr, the storage both accessors cast to. A field of this
  // type must therefore be declared as one, not as a raw pointer.
  ConsoleTypeTypec2dImageMapDatablockPtr()
      : ConsoleBaseType(S32(sizeof(SimObjectPtr<c2dImageMapDatablock>)), &Typec2dImageMapDatablockPtr,
                        "Typec2dImageMapDatablockPtr") {}
  void setData(void* dptr, S32 argc, const char** argv, const EnumTable* tbl, U32 flag) override;
  const char* getData(void* dptr, const EnumTable* tbl, U32 flag) override;
  const char* getTypeClassName() override { return "c2dImageMapDatablock"; }
  bool isDatablock() override { return true; }
};
ConsoleTypeTypec2dImageMapDatablockPtr gConsoleTypeTypec2dImageMapDatablockPtrInstance;
}  // namespace

ConsoleSetType(Typec2dImageMapDatablockPtr) {
  SimObjectPtr<c2dImageMapDatablock>& ref = *static_cast<SimObjectPtr<c2dImageMapDatablock>*>(dptr);
  if (argc != 1) {
    Con::printf("Cannot set multiple args to a single pointer.");
    return;
  }
  // Cleared before the lookup, so an empty name or a failed search leaves the field null and not
  // on its former map. The argument count check above returns earlier and keeps the old value.
  ref = nullptr;
  if (!argv[0] || !*argv[0]) return;
  c2dImageMapDatablock* map = nullptr;
  if (Sim::findObject(argv[0], map))
    ref = map;
  else
    Con::printf("Object '%s' is not a member of the '%s' data block class", argv[0], "c2dImageMapDatablock");
}

// Writes the reference as its id, which the setter can look up again; a null reference becomes an
// empty string, which the setter reads as null.
ConsoleGetType(Typec2dImageMapDatablockPtr) {
  c2dImageMapDatablock* map = *static_cast<SimObjectPtr<c2dImageMapDatablock>*>(dptr);
  if (!map) return "";
  // Sixteen bytes are enough: the largest U32, 4294967295, takes 10 digits and a terminator.
  char* buffer = Con::getConversionBuffer(16);
  std::snprintf(buffer, 16, "%u", U32(map->getId()));
  return buffer;
}
