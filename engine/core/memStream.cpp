/*
 * Copies bytes between callers and a fixed block at one position shared by reads and writes,
 * cutting a request to the bytes left.
 */
#include "core/memStream.h"

#include <algorithm>
#include <cstring>

MemStream::MemStream(U32 size, void* buffer, bool allowRead, bool allowWrite)
    : mSize(buffer ? size : 0),
      mBuffer(static_cast<U8*>(buffer)),
      mCapabilities((allowRead ? StreamRead : 0) | (allowWrite ? StreamWrite : 0)) {
  setStatus(Ok);
}

MemStream::~MemStream() {
  setStatus(Closed);
  mBuffer = nullptr;
  mSize = 0;
}

bool MemStream::hasCapability(Capability cap) const {
  if (getStatus() == Closed) return false;
  return (mCapabilities & U32(cap)) != 0 || cap == StreamPosition;
}

bool MemStream::setPosition(U32 pos) {
  if (pos > mSize) {
    setStatus(UnknownError);
    return false;
  }
  mPosition = pos;
  // Standing exactly at the end is allowed and reports EOS; going past it fails and leaves the
  // position alone.
  setStatus(pos == mSize ? EOS : Ok);
  return true;
}

bool MemStream::_read(U32 numBytes, void* buffer) {
  if (numBytes == 0) return true;
  if (!(mCapabilities & StreamRead)) {
    setStatus(IllegalCall);
    return false;
  }
  U32 avail = mSize - mPosition;
  U32 n = std::min(numBytes, avail);
  if (n) memcpy(buffer, mBuffer + mPosition, n);
  mPosition += n;
  // A short read still delivers what is left: asking for 10 with 4 left copies 4, moves on by 4
  // and fails with EOS.
  if (n < numBytes) {
    setStatus(EOS);
    return false;
  }
  setStatus(Ok);
  return true;
}

bool MemStream::_write(U32 numBytes, const void* buffer) {
  if (numBytes == 0) return true;
  if (!(mCapabilities & StreamWrite)) {
    setStatus(IllegalCall);
    return false;
  }
  U32 n = std::min(numBytes, mSize - mPosition);
  if (n) memcpy(mBuffer + mPosition, buffer, n);
  mPosition += n;
  setStatus(mPosition == mSize ? EOS : Ok);
  return n == numBytes;
}
