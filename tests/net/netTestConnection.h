#pragma once
// A connection class for tests only (never in the shipped program): a peer
// may create it, its hooks raise script callbacks of the same names, and its
// data packets carry numbered payloads that are re-sent until they arrive.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "sim/netConnection.h"

class NetTestConnection : public NetConnection {
  typedef NetConnection Parent;

 public:
  DECLARE_CONOBJECT(NetTestConnection);

  struct Note : PacketNotify {
    std::vector<U32> payloads;
  };

  bool canRemoteCreate() override { return true; }
  void onTimedOut() override;
  void onConnectTimedOut() override;
  void onDisconnect(const char* reason) override;
  void onConnectionRejected(const char* reason) override;
  void onConnectionEstablished(bool isInitiator) override;
  void handleStartupError(const char* errorString) override;
  void connectionError(const char* errorString) override;
  void demoPlaybackComplete() override;

  PacketNotify* allocNotify() override { return new Note; }
  void writePacket(BitStream* stream, PacketNotify* note) override;
  void readPacket(BitStream* stream) override;
  void packetReceived(PacketNotify* note) override;
  void packetDropped(PacketNotify* note) override;

  // Posts a numbered test event of a guarantee type (0 ordered, 1
  // guaranteed, 2 unguaranteed); false when sending is off.
  bool postTestEvent(S32 guaranteeType, U32 number);
  // Sends a text in a test event through validateSendString and packString:
  // a tagged string goes as its slot.
  void sendString(const char* text);
  // (guarantee type, number) of test events processed here, in order.
  std::vector<std::pair<S32, U32>> eventArrivals;
  // (number, made it) of the delivery notices of test events sent from here.
  std::vector<std::pair<U32, bool>> eventNotices;
  // Texts of string events processed here ("tag TEXT" for a tagged one).
  std::vector<std::string> stringArrivals;

  // Payloads first..first+count-1 wait to be sent.
  void queuePayloads(U32 first, U32 count);
  // Payload numbers in the order the peer's packets handed them up.
  std::vector<U32> arrivals;
  // Packet fates in the order handleNotify reported them (1 arrived, 0 lost).
  std::vector<U8> notifies;
  // Payload numbers whose packet was reported arrived, in that order.
  std::vector<U32> delivered;
  std::deque<U32> queued;
  // Payloads a packet carries at most.
  U32 payloadsPerPacket = 8;
  // Whether the notify hook raises "onNotify" (tests of deletion in hooks).
  bool notifyCallbacks = false;
  // Whether test events raise "onTestEvent" (number) on arrival and
  // "onTestNotice" (number, made it) on their delivery notice.
  bool eventCallbacks = false;
};
