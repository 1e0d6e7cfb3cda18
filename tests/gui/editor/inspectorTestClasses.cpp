/*
 * Makes a small set of test classes known to the console and builds two field types whose values
 * refer to data blocks. Each type object hands ConsoleBaseType the address of its own id variable,
 * and the initPersistFields functions then pass those ids to addField, so the ids must be assigned
 * before the fields are declared. One type finds and prints real blocks; the other holds nothing
 * and names a class that cannot be found.
 */
#include "inspectorTestClasses.h"

#include <cstdio>

#include "console/console.h"
#include "console/mathTypes.h"
#include "console/simManager.h"

IMPLEMENT_CONOBJECT(InspectorTestBlock);
IMPLEMENT_CONOBJECT(InspectorTestFastBlock);
IMPLEMENT_CONOBJECT(InspectorTestOtherBlock);
IMPLEMENT_CONOBJECT(InspectorTestThing);
IMPLEMENT_CONOBJECT(InspectorTestGrouped);
IMPLEMENT_CONOBJECT(InspectorTestLost);

namespace inspectorTestClasses {
// Position and value differ for each entry: Fast sits at position 0 with value 2, Off at 1 with
// value 0, Slow at 2 with value 1. Code that mixes up the two shows the wrong name.
const EnumTable::Enums kModes[] = {{2, "Fast"}, {0, "Off"}, {1, "Slow"}};
const EnumTable gModeTable(kModes);
}  // namespace inspectorTestClasses

// A reference to an InspectorTestBlock by name or id, as the data block
// types of the engine are.
S32 TypeInspectorTestBlockPtr = -1;
S32 TypeInspectorLostBlockPtr = -1;
namespace inspectorTestClasses {
class ConsoleTypeInspectorTestBlockPtr final : public ConsoleBaseType {
 public:
  // The size is that of the smart pointer stored in the object, not of the block, so a field of
  // this type must be a SimObjectPtr member such as mBlock.
  ConsoleTypeInspectorTestBlockPtr()
      : ConsoleBaseType(S32(sizeof(SimObjectPtr<InspectorTestBlock>)), &TypeInspectorTestBlockPtr,
                        "TypeInspectorTestBlockPtr") {}
  void setData(void* dptr, S32 argc, const char** argv, const EnumTable*, U32) override {
    auto& ref = *static_cast<SimObjectPtr<InspectorTestBlock>*>(dptr);
    // Cleared first, so an empty string, several arguments or a name that finds nothing leaves a
    // null reference instead of the previous block.
    ref = nullptr;
    InspectorTestBlock* block = nullptr;
    if (argc == 1 && argv[0] && *argv[0] && Sim::findObject(argv[0], block)) ref = block;
  }
  const char* getData(void* dptr, const EnumTable*, U32) override {
    InspectorTestBlock* block = *static_cast<SimObjectPtr<InspectorTestBlock>*>(dptr);
    if (!block) return "";
    // An unnamed block is written as its id, which setData can look up again; a null reference
    // gives the empty string, which setData turns back into null.
    return block->getName() ? block->getName() : block->getIdString();
  }
  const char* getTypeClassName() override { return "InspectorTestBlock"; }
  bool isDatablock() override { return true; }
};
ConsoleTypeInspectorTestBlockPtr gTypeInspectorTestBlockPtr;

// Names a data block class no program has.
class ConsoleTypeInspectorLostBlockPtr final : public ConsoleBaseType {
 public:
  ConsoleTypeInspectorLostBlockPtr()
      : ConsoleBaseType(S32(sizeof(SimObjectPtr<SimDataBlock>)), &TypeInspectorLostBlockPtr,
                        "TypeInspectorLostBlockPtr") {}
  // Ignores its input, so setting lostBlock leaves mGhost untouched.
  void setData(void*, S32, const char**, const EnumTable*, U32) override {}
  const char* getData(void*, const EnumTable*, U32) override { return ""; }
  const char* getTypeClassName() override { return "NoSuchBlockClass"; }
  bool isDatablock() override { return true; }
};
ConsoleTypeInspectorLostBlockPtr gTypeInspectorLostBlockPtr;
}  // namespace inspectorTestClasses

void InspectorTestThing::initPersistFields() {
  Parent::initPersistFields();
  addField("thingLabel", TypeString, Offset(mLabel, InspectorTestThing));
  addField("thingCount", TypeS32, Offset(mCount, InspectorTestThing));
  // The element count has to match the array member: 3 for mFrame here, 2 for mModes below.
  addField("frame", TypeS32, Offset(mFrame, InspectorTestThing), 3);
  addField("thingModes", TypeEnum, Offset(mModes, InspectorTestThing), 2, &inspectorTestClasses::gModeTable);
  addField("thingLit", TypeBool, Offset(mEnabled, InspectorTestThing));
  addField("thingFile", TypeFilename, Offset(mFile, InspectorTestThing));
  addField("thingTint", TypeColorI, Offset(mTint, InspectorTestThing));
  addField("thingShade", TypeColorF, Offset(mShade, InspectorTestThing));
  addField("thingBlock", TypeInspectorTestBlockPtr, Offset(mBlock, InspectorTestThing));
  addDeprecatedField("thingOld");
  // Two begin-group records whose names differ only in case: one group.
  addGroup("ThingLooks");
  addField("thingWidth", TypeS32, Offset(mWidth, InspectorTestThing));
  endGroup("ThingLooks");
  addGroup("THINGLOOKS");
  addField("thingHeight", TypeS32, Offset(mHeight, InspectorTestThing));
  endGroup("THINGLOOKS");
  addGroup("ThingPlace");
  addField("thingSpot", TypePoint2I, Offset(mSpot, InspectorTestThing));
  endGroup("ThingPlace");
}

void InspectorTestGrouped::initPersistFields() {
  Parent::initPersistFields();
  addGroup("GroupedOnly");
  addField("groupedSize", TypeS32, Offset(mSize, InspectorTestGrouped));
  endGroup("GroupedOnly");
}

void InspectorTestLost::initPersistFields() {
  Parent::initPersistFields();
  addField("lostBlock", TypeInspectorLostBlockPtr, Offset(mGhost, InspectorTestLost));
}
