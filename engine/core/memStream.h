#pragma once
// A stream over a caller's memory block (not owned). Never touches a byte
// outside the block.
#include "core/stream.h"

class MemStream : public Stream {
 public:
  MemStream(U32 size, void* buffer, bool allowRead = true, bool allowWrite = true);
  ~MemStream() override;

  bool hasCapability(Capability cap) const override;
  U32 getPosition() const override { return mPosition; }
  bool setPosition(U32 pos) override;
  U32 getStreamSize() override { return mSize; }

 protected:
  bool _read(U32 numBytes, void* buffer) override;
  bool _write(U32 numBytes, const void* buffer) override;

 private:
  U32 mSize;
  U8* mBuffer;
  U32 mCapabilities;
  U32 mPosition = 0;
};
