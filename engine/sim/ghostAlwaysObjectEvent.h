#pragma once
// Carries one ghost-always object to a client, whole, as a guaranteed
// ordered event; the client registers such objects one by one (downloading
// missing files first) before normal ghosting starts.
#include "sim/netEvent.h"

class NetObject;

class GhostAlwaysObjectEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  DECLARE_CONOBJECT(GhostAlwaysObjectEvent);
  GhostAlwaysObjectEvent() = default;
  GhostAlwaysObjectEvent(S32 objectId, U32 ghostIndex) : mObjectId(objectId), mGhostIndex(ghostIndex) {}
  ~GhostAlwaysObjectEvent() override;

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;

  S32 mObjectId = 0;
  U32 mGhostIndex = 0;
  // The client's new copy, owned here until processed.
  NetObject* mObject = nullptr;
  bool mValidObject = false;
};
