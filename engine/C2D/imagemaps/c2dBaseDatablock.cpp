/*
 * Keeps the process-wide set of 2D data blocks in step with registration, and lets console fields
 * refer to a block by name or id. The first block to be added registers the set with the
 * simulation and the last one to leave unregisters it, while the set object itself stays
 * allocated. The console type at the end works on a SimObjectPtr: text goes in through a look-up,
 * and the block's id comes out as text.
 */
#include "C2D/imagemaps/c2dBaseDatablock.h"

#include <cstdio>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"

IMPLEMENT_CO_DATABLOCK_V1(c2dBaseDatablock);

IMPLEMENT_CONOBJECT(c2dDatablockSet);

SimSet& c2dBaseDatablock::getGlobalSet() {
  // Lives for the whole run; only its registration follows its members.
  static SimSet* set = new c2dDatablockSet;
  return *set;
}

c2dBaseDatablock::c2dBaseDatablock() : mDefaultConfig(StringTable->insert("")) {}

void c2dBaseDatablock::initPersistFields() {
  Parent::initPersistFields();
  addField("defaultConfig", TypeString, Offset(mDefaultConfig, c2dBaseDatablock), "");
}

void c2dBaseDatablock::setDefaultConfig(const char* name) { mDefaultConfig = StringTable->insert(name ? name : ""); }

bool c2dBaseDatablock::onAdd() {
  if (!Parent::onAdd()) return false;
  SimSet& set = getGlobalSet();
  if (!set.isProperlyAdded() && set.registerObject()) Sim::keepForEngine(&set);
  set.addObject(this);
  // Set without looking at the block's content; a derived class with its own verdict has to write
  // it back after calling this, as c2dImageMapDatablock::onAdd does.
  mValid = true;
  return true;
}

void c2dBaseDatablock::onRemove() {
  Parent::onRemove();
  SimSet& set = getGlobalSet();
  set.removeObject(this);
  // Tested after the removal, so the last block out finds the set empty and takes its registration
  // down; the next onAdd puts it back.
  if (set.empty() && set.isProperlyAdded()) set.unregisterObject();
  mValid = false;
}

//-----------------------------------------------------------------------------
// Script interface

//-----------------------------------------------------------------------------

// Written out by hand: unlike the plain types it reports itself as a
// data-block type.
S32 Typec2dBaseDatablockPtr = -1;
namespace {
class ConsoleTypeTypec2dBaseDatablockPtr final : public ConsoleBaseType {
 public:
  ConsoleTypeTypec2dBaseDatablockPtr()
      : ConsoleBaseType(S32(sizeof(SimObjectPtr<c2dBaseDatablock>)), &Typec2dBaseDatablockPtr,
                        "Typec2dBaseDatablockPtr") {}
  void setData(void* dptr, S32 argc, const char** argv, const EnumTable* tbl, U32 flag) override;
  const char* getData(void* dptr, const EnumTable* tbl, U32 flag) override;
  const char* getTypeClassName() override { return "c2dBaseDatablock"; }
  bool isDatablock() override { return true; }
};
ConsoleTypeTypec2dBaseDatablockPtr gConsoleTypeTypec2dBaseDatablockPtrInstance;
}  // namespace

ConsoleSetType(Typec2dBaseDatablockPtr) {
  SimObjectPtr<c2dBaseDatablock>& ref = *static_cast<SimObjectPtr<c2dBaseDatablock>*>(dptr);
  if (argc != 1) {
    Con::printf("Cannot set multiple args to a single pointer.");
    return;
  }
  // Cleared before the look-up, so an empty or unknown name leaves no block selected, while the
  // multiple-argument case above keeps the old one.
  ref = nullptr;
  if (!argv[0] || !*argv[0]) return;
  c2dBaseDatablock* block = nullptr;
  if (Sim::findObject(argv[0], block))
    ref = block;
  else
    Con::printf("Object '%s' is not a member of the '%s' data block class", argv[0], "c2dBaseDatablock");
}

ConsoleGetType(Typec2dBaseDatablockPtr) {
  c2dBaseDatablock* block = *static_cast<SimObjectPtr<c2dBaseDatablock>*>(dptr);
  if (!block) return "";
  char* buffer = Con::getConversionBuffer(16);
  std::snprintf(buffer, 16, "%u", U32(block->getId()));
  return buffer;
}
