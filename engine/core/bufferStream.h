#pragma once
// A stream over its own fixed buffer: writes append, reads follow behind.
// Holds at most 8191 bytes.
#include "core/stream.h"

class BufferStream : public Stream {
 public:
  static constexpr U32 BufferSize = 8192;

  BufferStream();

  bool hasCapability(Capability) const override { return false; }
  U32 getPosition() const override { return mReadPos; }
  // Moves the read position; only within what was written.
  bool setPosition(U32 pos) override;
  U32 getStreamSize() override { return mWriteLen; }

  virtual void resetRead() { mReadPos = 0; }
  virtual void clear();

  const U8* getBuffer() const { return mData; }

 protected:
  bool _read(U32 numBytes, void* buffer) override;
  bool _write(U32 numBytes, const void* buffer) override;

 private:
  U32 mWriteLen = 0;
  U32 mReadPos = 0;
  U8 mData[BufferSize];
};
