#pragma once
// Streams that wrap another stream. FilterStream forwards to the inner stream
// and cannot write; ResizeFilterStream is a read-only window onto part of it.
#include "core/stream.h"

class FilterStream : public Stream {
 public:
  ~FilterStream() override;

  virtual bool attachStream(Stream* io) = 0;
  virtual void detachStream() = 0;
  virtual Stream* getStream() = 0;

  bool hasCapability(Capability cap) const override;
  U32 getPosition() const override;
  bool setPosition(U32 pos) override;
  U32 getStreamSize() override;

 protected:
  bool _read(U32 numBytes, void* buffer) override;
  bool _write(U32, const void*) override { return false; }

 private:
  Stream* inner() const { return const_cast<FilterStream*>(this)->getStream(); }
};

// The window [start, start + length) of the inner stream (not owned). Reads
// leave the inner stream's position where it was.
class ResizeFilterStream : public FilterStream {
 public:
  ResizeFilterStream() = default;
  ~ResizeFilterStream() override;

  bool attachStream(Stream* io) override;
  void detachStream() override;
  Stream* getStream() override { return mStream; }

  bool setStreamOffset(U32 start, U32 length);

  bool hasCapability(Capability cap) const override;
  U32 getPosition() const override { return mStream ? mPosition : 0; }
  bool setPosition(U32 pos) override;
  U32 getStreamSize() override { return mLength; }

 protected:
  bool _read(U32 numBytes, void* buffer) override;

 private:
  Stream* mStream = nullptr;
  U32 mStart = 0;
  U32 mLength = 0;
  U32 mPosition = 0;
};
