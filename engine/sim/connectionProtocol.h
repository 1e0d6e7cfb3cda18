#pragma once
// The lowest layer of every connection: numbers the datagrams a connection
// sends, acknowledges the peer's inside its own headers, tells the layer
// above the fate of each data packet (handleNotify) and answers pings. It
// never retransmits: the layer above re-sends what must arrive.
#include <memory>

#include "platform/types.h"

class BitStream;

// Sizes of the last packets, as BitStream reports them (console variables).
namespace Stats {
extern S32 netBitsSent;
extern S32 netBitsReceived;
extern S32 netGhostUpdates;
}  // namespace Stats

class ConnectionProtocol {
 public:
  enum PacketType : U32 {
    DataPacket = 0,
    PingPacket = 1,
    AckPacket = 2,
    InvalidPacketType = 3,
  };
  // Data packets in flight at most; one more waits for an acknowledgement.
  static constexpr U32 MaxWindow = 30;
  // Bytes of the smallest header (25 bits, no ack bytes).
  static constexpr U32 MinHeaderBytes = 4;

  ConnectionProtocol();
  virtual ~ConnectionProtocol();
  ConnectionProtocol(const ConnectionProtocol&) = delete;
  ConnectionProtocol& operator=(const ConnectionProtocol&) = delete;

  // ---- virtual operations, in slot order
  // Own state for a recording's start block; readDemoStartBlock reads it back.
  virtual void writeDemoStartBlock(BitStream* stream);
  virtual bool readDemoStartBlock(BitStream* stream);
  // One received datagram (header and payload).
  virtual void processRawPacket(BitStream* stream);
  virtual void sendPacket(BitStream* stream) = 0;
  virtual void keepAlive() = 0;
  virtual void handleConnectionEstablished() = 0;
  // Once per own data packet, oldest first: arrived or lost.
  virtual void handleNotify(bool delivered) = 0;
  // A new data packet, the stream positioned after the header.
  virtual void handlePacket(BitStream* stream) = 0;

  void buildPacketHeader(BitStream* stream, U32 packetType = DataPacket);
  void sendPingPacket();
  void sendAckPacket();
  bool windowFull() const { return mLastSendSeq - mHighestAckedSeq >= MaxWindow; }

  void setConnectSequence(U32 seq) { mConnectSequence = seq; }
  U32 getConnectSequence() const { return mConnectSequence; }
  bool isConnectionEstablished() const { return mConnectionEstablished; }
  U32 getLastSendSeq() const { return mLastSendSeq; }
  U32 getLastSeqRecvd() const { return mLastSeqRecvd; }
  U32 getHighestAckedSeq() const { return mHighestAckedSeq; }
  U32 getAckMask() const { return mLastSeqRecvdAckMask; }
  U32 getLastRecvAckAck() const { return mLastRecvAckAck; }

  // The process-wide protocol log switch (QNetSetLogging).
  static void setLogging(bool enable);
  static bool isLogging();
  static const char* packetTypeName(U32 type);

 protected:
  // False once this object is removed or destroyed: a caller that runs a hook
  // which may delete the connection keeps a copy and stops when it turns false.
  std::shared_ptr<bool> getAliveToken() const { return mAlive; }
  // A connection deleted while held is removed long before it is destroyed.
  void markRemoved() { *mAlive = false; }

  U32 mLastSeqRecvdAtSend[32];
  U32 mLastSeqRecvd = 0;
  U32 mHighestAckedSeq = 0;
  U32 mLastSendSeq = 0;
  U32 mLastSeqRecvdAckMask = 0;
  U32 mConnectSequence = 0;
  U32 mLastRecvAckAck = 0;
  bool mConnectionEstablished = false;

 private:
  std::shared_ptr<bool> mAlive;
};
