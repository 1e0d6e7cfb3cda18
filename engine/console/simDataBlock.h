#pragma once
// Shared configuration objects with their own id range, kept in the data
// block group.
#include "console/simSet.h"

class BitStream;

class SimDataBlock : public SimObject {
  typedef SimObject Parent;

 public:
  SimDataBlock();
  DECLARE_CONOBJECT(SimDataBlock);

  bool onAdd() override;
  void onStaticModified(const char* slotName, const char* newValue = nullptr) override;
  virtual void packData(BitStream*) {}
  virtual void unpackData(BitStream*) {}
  // Loads what the block needs; false with a message in errorBuffer.
  virtual bool preload(bool server, char errorBuffer[256]);

  // Gives the block the next data block id unless it already has one in
  // range; false (with a console error) when the range is used up.
  bool assignId();
  // The same without the result, under its usual name.
  void takeDataBlockId() { assignId(); }
  U32 getChangeKey() const { return mModifiedKey; }

  static U32 currentChangeKey();
  static U32 getNextDataBlockId();
  // Counter and numbering back to their start (deleteDataBlocks).
  static void resetDataBlockState();

 protected:
  U32 mModifiedKey = 0;
  // Set when assignId found the id range used up: registration is refused.
  bool mIdRefused = false;
};

class SimDataBlockGroup : public SimGroup {
  typedef SimGroup Parent;

 public:
  SimDataBlockGroup() = default;
  DECLARE_CONOBJECT(SimDataBlockGroup);
  // Orders the members by change key when anything changed since last time.
  void sort();

 private:
  U32 mLastModifiedKey = 0;
};
