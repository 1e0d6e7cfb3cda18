/*
 * Appends writes to a fixed array and serves reads from a separate position that never passes the
 * written length.
 */
#include "core/bufferStream.h"

#include <cstring>

BufferStream::BufferStream() { mData[0] = 0; }

bool BufferStream::setPosition(U32 pos) {
  if (pos > mWriteLen) return false;
  mReadPos = pos;
  return true;
}

void BufferStream::clear() {
  mWriteLen = 0;
  mReadPos = 0;
  mData[0] = 0;
}

bool BufferStream::_read(U32 numBytes, void* buffer) {
  if (U64(mReadPos) + numBytes > mWriteLen) return false;
  if (numBytes) memcpy(buffer, mData + mReadPos, numBytes);
  mReadPos += numBytes;
  return true;
}

bool BufferStream::_write(U32 numBytes, const void* buffer) {
  // The 64-bit sum cannot wrap. With 8190 bytes stored, one more fits and two are refused.
  if (U64(mWriteLen) + numBytes >= BufferSize) return false;
  if (numBytes) memcpy(mData + mWriteLen, buffer, numBytes);
  mWriteLen += numBytes;
  return true;
}
