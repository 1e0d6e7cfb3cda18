#pragma once
// Classes for the inspector's tests only (never in the shipped program): an
// object with plain, grouped, array and enumerated fields and one of every
// type that has its own row, one whose fields all lie in groups, and a small
// family of data block classes with a field type that refers to them.
#include "console/consoleTypes.h"
#include "console/simDataBlock.h"
#include "console/simObject.h"
#include "math/mPoint.h"
#include "core/color.h"

DefineConsoleType(TypeInspectorTestBlockPtr)
DefineConsoleType(TypeInspectorLostBlockPtr)

class InspectorTestBlock : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  DECLARE_CONOBJECT(InspectorTestBlock);
};

class InspectorTestFastBlock : public InspectorTestBlock {
  typedef InspectorTestBlock Parent;

 public:
  DECLARE_CONOBJECT(InspectorTestFastBlock);
};

class InspectorTestOtherBlock : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  DECLARE_CONOBJECT(InspectorTestOtherBlock);
};

class InspectorTestThing : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(InspectorTestThing);
  static void initPersistFields();

  StringTableEntry mLabel = nullptr;
  S32 mCount = 0;
  S32 mFrame[3] = {0, 0, 0};
  S32 mModes[2] = {0, 0};
  bool mEnabled = false;
  StringTableEntry mFile = nullptr;
  ColorI mTint{0, 0, 0, 255};
  ColorF mShade{0.0f, 0.0f, 0.0f, 1.0f};
  SimObjectPtr<InspectorTestBlock> mBlock;
  S32 mWidth = 0;
  S32 mHeight = 0;
  Point2I mSpot{0, 0};
};

class InspectorTestGrouped : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(InspectorTestGrouped);
  static void initPersistFields();

  S32 mSize = 0;
};

// A data block field whose class does not exist.
class InspectorTestLost : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(InspectorTestLost);
  static void initPersistFields();

  SimObjectPtr<SimDataBlock> mGhost;
};
