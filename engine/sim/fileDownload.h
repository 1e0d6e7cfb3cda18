/*
 * Declares the two events of a file transfer: one carries a list of file names to the server, the
 * other carries bytes back, and its delivery notice makes the sender post the next chunk.
 */
#pragma once
// File download over a connection's events: the client asks for the files a
// ghost-always object lacks, the server streams each back in small chunks.
#include "sim/netEvent.h"

class FileDownloadRequestEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  DECLARE_CONOBJECT(FileDownloadRequestEvent);
  static constexpr U32 MaxNames = 31;
  // Five bits count from 0 to 31, so a count read from the wire cannot run past mFileNames.
  static constexpr S32 CountBits = 5;

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;

  U32 mNameCount = 0;
  char mFileNames[MaxNames][256] = {};
};

class FileChunkEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  DECLARE_CONOBJECT(FileChunkEvent);
  static constexpr U32 MaxChunk = 63;
  // Six bits hold lengths from 0 to 63, which fit in the 64 bytes of mChunkData.
  static constexpr S32 LengthBits = 6;
  FileChunkEvent() = default;
  FileChunkEvent(const U8* data, U32 length);

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;
  void notifyDelivered(NetConnection* connection, bool madeIt) override;

  U8 mChunkData[64] = {};
  U32 mChunkLen = 0;
};
