#pragma once
// Event classes for tests only: a numbered event of any guarantee type, one
// that only a server may send, and one that carries a string through the
// connection's string packing. Arrivals and delivery notices are recorded on
// the test connection and printed, and every instance is counted.
#include <string>

#include "sim/netEvent.h"

class NetTestEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  DECLARE_CONOBJECT(NetTestEvent);
  NetTestEvent();
  NetTestEvent(S32 guaranteeType, U32 number);
  ~NetTestEvent() override;

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;
  void notifyDelivered(NetConnection* connection, bool madeIt) override;

  U32 mNumber = 0;

  // Instances made and destroyed since the counters were reset.
  static U32 sCreated;
  static U32 sDestroyed;
  // Whether arrivals and notices print console lines.
  static bool sPrint;
};

// The same, accepted only on a connection to a server.
class NetTestServerEvent : public NetTestEvent {
  typedef NetTestEvent Parent;

 public:
  DECLARE_CONOBJECT(NetTestServerEvent);
  NetTestServerEvent() = default;
  explicit NetTestServerEvent(U32 number) : NetTestEvent(GuaranteedOrdered, number) {}
};

// A text sent with packString: a tagged string goes as its slot, which the
// receiver turns back into the text through the peer's announcements.
class NetTestStringEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  DECLARE_CONOBJECT(NetTestStringEvent);
  NetTestStringEvent() = default;
  explicit NetTestStringEvent(const char* text) : mText(text) {}

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;

  std::string mText;
};
