#pragma once
// Ghost classes for tests only: one with a numbered field per mask bit, one
// that registers only when the resource file it names exists, and a
// SimpleNetObject that also tells each update it reads.
#include <string>
#include <vector>

#include "console/simObject.h"
#include "sim/netObject.h"
#include "sim/simpleNetObject.h"

class NetTestGhost : public NetObject {
  typedef NetObject Parent;

 public:
  DECLARE_CONOBJECT(NetTestGhost);
  NetTestGhost();

  F32 getUpdatePriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips) override;
  U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
  void unpackUpdate(NetConnection* connection, BitStream* stream) override;

  // Sets field bit and marks that bit dirty.
  void setField(U32 bit, U32 value);

  U32 fields[32] = {};
  // When set, each unpackUpdate appends "index:bit=value ..." of what it read.
  static std::vector<std::string>* unpackTrace;
  // Bits packUpdate leaves for a later packet; a fixed priority when set.
  U32 deferBits = 0;
  bool fixedPriority = false;
  F32 priority = 0;
};

class NetTestFileGhost : public NetObject {
  typedef NetObject Parent;

 public:
  DECLARE_CONOBJECT(NetTestFileGhost);
  NetTestFileGhost();
  static void initPersistFields();

  bool onAdd() override;
  U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
  void unpackUpdate(NetConnection* connection, BitStream* stream) override;

  // Space-separated resource paths that must exist.
  StringTableEntry mFiles = nullptr;

 private:
  SimObjectPtr<NetConnection> mConnection;
};

// Every update read, as "UPDATE text", beside the throttled line of its
// parent: for tests that follow each update through a lossy link.
class NetTestTextGhost : public SimpleNetObject {
  typedef SimpleNetObject Parent;

 public:
  DECLARE_CONOBJECT(NetTestTextGhost);
  void unpackUpdate(NetConnection* connection, BitStream* stream) override;
};
