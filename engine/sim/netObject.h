#pragma once
// Objects a server replicates to its clients. The server object records
// which of its state groups changed (a dirty mask); once per frame the
// changes go to every connection that ghosts it, and each connection sends
// them when it has room. On a client the copy is an object of the same
// class flagged as a ghost.
#include "console/simObject.h"
#include "math/mPoint.h"

class BitStream;
class NetConnection;
class NetObject;
struct GhostRef;

// What a scope query starts from: the camera and what it sees.
struct CameraScopeQuery {
  NetObject* camera = nullptr;
  Point3F pos = Point3F(0, 0, 0);
  Point3F orientation = Point3F(0, 1, 0);
  F32 fov = 0.785398f;
  F32 sinFov = 0.7071f;
  F32 cosFov = 0.7071f;
  F32 visibleDistance = 1.0f;
};

// One object ghosted on one connection (the server side keeps 4096 of them
// per connection).
struct GhostInfo {
  enum Flags : U32 {
    InScope = 2,
    ScopeAlways = 4,
    NotYetGhosted = 8,
    Ghosting = 0x10,
    KillGhost = 0x20,
    KillingGhost = 0x40,
    ScopedEvent = 0x80,
    ScopeLocalAlways = 0x100,
  };
  NetObject* obj = nullptr;
  U32 updateMask = 0;
  // Newest update not yet acknowledged; each links to the next older one.
  GhostRef* lastUpdateChain = nullptr;
  GhostInfo* nextObjectRef = nullptr;
  GhostInfo* prevObjectRef = nullptr;
  NetConnection* connection = nullptr;
  GhostInfo* nextLookupInfo = nullptr;
  U32 updateSkipCount = 0;
  U32 flags = 0;
  F32 priority = 0;
  U32 index = 0;
  U32 arrayIndex = 0;
};

// One ghost update written into a packet.
struct GhostRef {
  U32 mask = 0;
  U32 ghostInfoFlags = 0;
  GhostInfo* ghost = nullptr;
  GhostRef* nextRef = nullptr;
  GhostRef* nextUpdateChain = nullptr;
};

class NetObject : public SimObject {
  typedef SimObject Parent;
  friend class NetConnection;

 public:
  enum NetFlags : U32 {
    IsGhost = 2,
    ScopeAlways = 0x40,
    ScopeLocal = 0x80,
    Ghostable = 0x100,
  };

  DECLARE_CONOBJECT(NetObject);
  NetObject() = default;
  ~NetObject() override;

  // ---- virtual operations, in slot order
  virtual F32 getUpdatePriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips);
  // Returns the mask bits still to send.
  virtual U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream);
  virtual void unpackUpdate(NetConnection* connection, BitStream* stream);
  virtual void onCameraScopeQuery(NetConnection* connection, CameraScopeQuery* query);

  bool onAdd() override;
  void onRemove() override;

  void setMaskBits(U32 bits);
  void clearMaskBits(U32 bits);
  // Hands every dirty object's mask to the connections that ghost it.
  static void flushDirtyObjects();
  void setScopeAlways();
  void clearScopeAlways();

  U32 getNetFlags() const { return mNetFlags; }
  void setNetFlags(U32 flags) { mNetFlags = flags; }
  bool isGhost() const { return (mNetFlags & IsGhost) != 0; }
  bool isScopeLocal() const { return (mNetFlags & ScopeLocal) != 0; }
  bool isScopeable() const { return (mNetFlags & Ghostable) && !(mNetFlags & ScopeAlways); }
  bool isGhostable() const { return (mNetFlags & Ghostable) != 0; }
  bool isGhostAlways() const { return (mNetFlags & ScopeAlways) != 0; }
  S32 getNetIndex() const { return mNetIndex; }
  void setNetIndex(S32 index) { mNetIndex = index; }
  U32 getDirtyMask() const { return mDirtyMaskBits; }
  bool isOnDirtyList() const { return mDirtyMaskBits != 0; }
  SimObject* getServerObject() const { return mServerObject.getObject(); }
  GhostInfo* getFirstObjectRef() const { return mFirstObjectRef; }
  // Objects on the process-wide dirty list, head first (for checks).
  static NetObject* getDirtyList() { return mDirtyList; }
  NetObject* getNextDirty() const { return mNextDirtyList; }

 protected:
  U32 mDirtyMaskBits = 0;
  NetObject* mPrevDirtyList = nullptr;
  NetObject* mNextDirtyList = nullptr;
  SimObjectPtr<SimObject> mServerObject;
  U32 mNetFlags = 0;
  S32 mNetIndex = -1;
  GhostInfo* mFirstObjectRef = nullptr;
  // The client connection whose ghost slot holds this object; its removal
  // clears the slot.
  NetConnection* mGhostOwner = nullptr;

 private:
  void unlinkDirty();
  static NetObject* mDirtyList;
};
