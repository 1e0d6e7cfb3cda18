/*
 * Passes stream calls on to a wrapped stream, either unchanged or limited to a window. The window
 * keeps its own position and adds its start offset when it reads. A stream must be attached before
 * setStreamOffset can choose the window, and the inner stream has to stay alive until it is
 * detached, as only a pointer is kept.
 */
#include "core/filterStream.h"

FilterStream::~FilterStream() = default;

bool FilterStream::hasCapability(Capability cap) const {
  Stream* s = inner();
  return s && s->hasCapability(cap);
}

U32 FilterStream::getPosition() const {
  Stream* s = inner();
  return s ? s->getPosition() : 0;
}

bool FilterStream::setPosition(U32 pos) {
  Stream* s = getStream();
  return s && s->setPosition(pos);
}

U32 FilterStream::getStreamSize() {
  Stream* s = getStream();
  return s ? s->getStreamSize() : 0;
}

bool FilterStream::_read(U32 numBytes, void* buffer) {
  Stream* s = getStream();
  if (!s) return false;
  bool ok = s->read(numBytes, buffer);
  // Copies the inner status so that callers of the filter see why a read stopped.
  setStatus(s->getStatus());
  return ok;
}

ResizeFilterStream::~ResizeFilterStream() { detachStream(); }

bool ResizeFilterStream::attachStream(Stream* io) {
  mStream = io;
  mStart = 0;
  mLength = io ? io->getStreamSize() : 0;
  mPosition = 0;
  setStatus(io ? EOS : Closed);
  return io != nullptr;
}

void ResizeFilterStream::detachStream() {
  mStream = nullptr;
  mStart = 0;
  mLength = 0;
  mPosition = 0;
  setStatus(Closed);
}

bool ResizeFilterStream::setStreamOffset(U32 start, U32 length) {
  if (!mStream) return false;
  U32 size = mStream->getStreamSize();
  // The sum is 64-bit so a large length cannot wrap past the check. A start equal to the size is
  // refused, even for length 0.
  if (start >= size || U64(start) + length > size) return false;
  mStart = start;
  mLength = length;
  mPosition = 0;
  setStatus(length == 0 ? EOS : Ok);
  return true;
}

bool ResizeFilterStream::hasCapability(Capability cap) const {
  return mStream && mStream->hasCapability(cap);
}

bool ResizeFilterStream::setPosition(U32 pos) {
  if (!mStream) return false;
  if (pos < mLength) {
    mPosition = pos;
    return true;
  }
  // A position at or past the end is clamped to the end and still returns false.
  mPosition = mLength;
  return false;
}

bool ResizeFilterStream::_read(U32 numBytes, void* buffer) {
  if (numBytes == 0) return true;
  if (getStatus() == Closed || !mStream) return false;
  U32 saved = mStream->getPosition();
  if (!mStream->setPosition(mStart + mPosition)) return false;
  U32 n = numBytes;
  // In a 100-byte window at position 90, a request for 20 reads 10 bytes, then returns false with
  // EOS.
  if (n > mLength - mPosition) n = mLength - mPosition;
  if (n == 0) {
    setStatus(EOS);
    mStream->setPosition(saved);
    return false;
  }
  bool ok = mStream->read(n, buffer);
  mPosition += n;
  // Taken before the inner stream moves back, because that seek can change its status.
  setStatus(mStream->getStatus());
  mStream->setPosition(saved);
  // A read cut short at the window's end did not deliver what was asked.
  if (ok && n < numBytes) {
    setStatus(EOS);
    return false;
  }
  return ok;
}
