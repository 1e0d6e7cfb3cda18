#include "sim/connectionProtocol.h"

#include <cstring>

#include "console/console.h"
#include "core/bitStream.h"

namespace Stats {
S32 netBitsSent = 0;
S32 netBitsReceived = 0;
S32 netGhostUpdates = 0;
}  // namespace Stats

namespace {
bool gLogging = false;

// The full sequence number nearest above `reference` whose low nine bits are
// `low9` (a number below the reference is taken to have wrapped).
U32 widenSequence(U32 low9, U32 reference) {
  U32 seq = low9 | (reference & ~0x1FFu);
  if (seq < reference) seq += 0x200;
  return seq;
}
}  // namespace

ConnectionProtocol::ConnectionProtocol() : mAlive(std::make_shared<bool>(true)) {
  memset(mLastSeqRecvdAtSend, 0, sizeof mLastSeqRecvdAtSend);
}

ConnectionProtocol::~ConnectionProtocol() { *mAlive = false; }

void ConnectionProtocol::setLogging(bool enable) { gLogging = enable; }
bool ConnectionProtocol::isLogging() { return gLogging; }

const char* ConnectionProtocol::packetTypeName(U32 type) {
  switch (type) {
    case DataPacket: return "DataPacket";
    case PingPacket: return "PingPacket";
    case AckPacket: return "AckPacket";
    default: return "InvalidPacket";
  }
}

void ConnectionProtocol::buildPacketHeader(BitStream* stream, U32 packetType) {
  if (packetType == DataPacket) ++mLastSendSeq;
  if (gLogging) Con::printf("build hdr %d %d", S32(mLastSendSeq), S32(packetType));

  // Ack bits older than the last acknowledged ack are known to the peer.
  U32 ackByteCount = (mLastSeqRecvd - mLastRecvAckAck + 7) >> 3;
  if (ackByteCount > 4) ackByteCount = 4;

  stream->writeFlag(true);
  stream->writeInt(S32(mConnectSequence & 1), 1);
  stream->writeInt(S32(mLastSendSeq & 0x1FF), 9);
  stream->writeInt(S32(mLastSeqRecvd & 0x1FF), 9);
  stream->writeInt(S32(packetType), 2);
  stream->writeInt(S32(ackByteCount), 3);
  if (ackByteCount) stream->writeInt(S32(mLastSeqRecvdAckMask), S32(ackByteCount * 8));

  if (packetType == DataPacket) mLastSeqRecvdAtSend[mLastSendSeq & 0x1F] = mLastSeqRecvd;
}

void ConnectionProtocol::sendPingPacket() {
  U8 buffer[16];
  BitStream stream(buffer, sizeof buffer);
  buildPacketHeader(&stream, PingPacket);
  if (gLogging) Con::printf("send ping %d", S32(mLastSendSeq));
  sendPacket(&stream);
}

void ConnectionProtocol::sendAckPacket() {
  U8 buffer[16];
  BitStream stream(buffer, sizeof buffer);
  buildPacketHeader(&stream, AckPacket);
  if (gLogging) Con::printf("send ack %d", S32(mLastSendSeq));
  sendPacket(&stream);
}

void ConnectionProtocol::processRawPacket(BitStream* stream) {
  Stats::netBitsReceived = S32(stream->getStreamSize());

  stream->readFlag();  // the connection-packet flag the interface dispatched on
  U32 parity = U32(stream->readInt(1));
  U32 seq = U32(stream->readInt(9));
  U32 ackSeq = U32(stream->readInt(9));
  U32 packetType = U32(stream->readInt(2));
  U32 ackByteCount = U32(stream->readInt(3));
  // A datagram shorter than its header is no packet of ours.
  if (stream->hasError()) return;

  if (parity != (mConnectSequence & 1) || ackByteCount > 4 || packetType == InvalidPacketType) return;

  U32 ackMask = ackByteCount ? U32(stream->readInt(S32(ackByteCount * 8))) : 0;
  if (stream->hasError()) return;

  U32 seqNumber = widenSequence(seq, mLastSeqRecvd);
  if (seqNumber > mLastSeqRecvd + 31) return;

  U32 highestAck = widenSequence(ackSeq, mHighestAckedSeq);
  if (highestAck > mLastSendSeq) return;

  if (gLogging) {
    for (U32 i = mLastSeqRecvd + 1; i < seqNumber; ++i) Con::printf("Not recv %d", S32(i));
    Con::printf("Recv %d %s", S32(seqNumber), packetTypeName(packetType));
  }

  // A data packet is new unless its number's bit is already set: a ping that
  // overtook it carries the same number but leaves the bit clear, and the
  // data packet arriving after it must still be handed up, since the mask
  // will report it delivered.
  bool newData = packetType == DataPacket && (seqNumber != mLastSeqRecvd || !(mLastSeqRecvdAckMask & 1));

  // The mask keeps one bit per received sequence number, newest in bit 0.
  U32 shift = seqNumber - mLastSeqRecvd;
  mLastSeqRecvdAckMask = shift >= 32 ? 0 : mLastSeqRecvdAckMask << shift;
  if (packetType == DataPacket) mLastSeqRecvdAckMask |= 1;

  // Hooks below may delete this connection (script callbacks).
  std::shared_ptr<bool> alive = mAlive;
  for (U32 i = mHighestAckedSeq + 1; i <= highestAck; ++i) {
    U32 bit = highestAck - i;
    bool delivered = bit < 32 && (ackMask & (1u << bit)) != 0;
    // Advance first, so that a hook sees each packet's fate only once.
    mHighestAckedSeq = i;
    handleNotify(delivered);
    if (!*alive) return;
    if (gLogging) Con::printf("Ack %d %d", S32(i), delivered ? 1 : 0);
    if (delivered) {
      mLastRecvAckAck = mLastSeqRecvdAtSend[i & 0x1F];
      if (!mConnectionEstablished) {
        mConnectionEstablished = true;
        handleConnectionEstablished();
        if (!*alive) return;
      }
    }
  }

  if (seqNumber - mLastRecvAckAck > 32) mLastRecvAckAck = seqNumber - 32;
  mHighestAckedSeq = highestAck;

  // Stored before a ping is answered: the answer's mask is already shifted
  // to this number, and must travel with it.
  mLastSeqRecvd = seqNumber;

  if (packetType == PingPacket) {
    sendAckPacket();
    if (!*alive) return;
  }

  keepAlive();
  if (!*alive) return;

  if (newData) handlePacket(stream);
}

void ConnectionProtocol::writeDemoStartBlock(BitStream* stream) {
  for (U32 word : mLastSeqRecvdAtSend) stream->write(word);
  stream->write(mLastSeqRecvd);
  stream->write(mHighestAckedSeq);
  stream->write(mLastSendSeq);
  stream->write(mLastSeqRecvdAckMask);
  stream->write(mConnectSequence);
  stream->write(mLastRecvAckAck);
  stream->write(U8(mConnectionEstablished ? 1 : 0));
}

bool ConnectionProtocol::readDemoStartBlock(BitStream* stream) {
  for (U32& word : mLastSeqRecvdAtSend) stream->read(&word);
  stream->read(&mLastSeqRecvd);
  stream->read(&mHighestAckedSeq);
  stream->read(&mLastSendSeq);
  stream->read(&mLastSeqRecvdAckMask);
  stream->read(&mConnectSequence);
  stream->read(&mLastRecvAckAck);
  U8 established = 0;
  if (stream->read(&established)) mConnectionEstablished = established != 0;
  return true;
}
