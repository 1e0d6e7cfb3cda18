#pragma once
// Base of every 2D data block: a valid flag, a default-configuration name and
// membership of one process-wide set of all registered 2D data blocks.
#include "console/simDataBlock.h"
#include "console/simObject.h"

class c2dBaseDatablock : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  c2dBaseDatablock();
  DECLARE_CONOBJECT(c2dBaseDatablock);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;

  bool getIsValid() const { return mValid; }
  void setIsValid(bool valid) { mValid = valid; }
  StringTableEntry getDefaultConfig() const { return mDefaultConfig; }
  void setDefaultConfig(const char* name);

  // The set of every registered 2D data block, in the order they were added.
  // It is registered with the simulation only while it has members.
  static SimSet& getGlobalSet();

 protected:
  bool mValid = false;
  StringTableEntry mDefaultConfig;
};

// The global set's own class: scripts get its id, and a script delete of it
// is refused, so it is never freed under its data blocks. Only the one
// instance may be registered.
class c2dDatablockSet : public SimSet {
  typedef SimSet Parent;

 public:
  DECLARE_CONOBJECT(c2dDatablockSet);
  bool onAdd() override { return this == &c2dBaseDatablock::getGlobalSet() && Parent::onAdd(); }
};

// A field naming a 2D data block by name or id. The storage is a
// SimObjectPtr<c2dBaseDatablock>, so it clears itself when the block goes.
DefineConsoleType(Typec2dBaseDatablockPtr)
