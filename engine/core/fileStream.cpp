/*
 * Serves reads and writes of a file through one buffer that holds either loaded bytes or bytes
 * waiting to be written. Small requests go through the buffer, and larger ones pass straight to
 * the file once the buffer is used up and flushed. While a buffer is loaded, mBuffPos is the
 * stream position; otherwise the file's own position is. A dirty buffer therefore has to be
 * flushed before it is dropped, or its bytes are lost.
 */
#include "core/fileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

FileStream::FileStream() { setStatus(Closed); }

FileStream::~FileStream() { close(); }

void FileStream::dropBuffer() {
  mBuffStart = NoBuffer;
  mBuffPos = 0;
  mBuffEnd = 0;
  mDirty = false;
}

bool FileStream::open(const char* path, File::AccessMode mode) {
  close();  // a dirty buffer belongs to the old file
  dropBuffer();
  mEOF = false;
  mCapabilities = 0;
  if (mFile.open(path, mode) != File::Ok) {
    takeFileStatus();
    return false;
  }
  if (mFile.getSize() > MaxSize) {
    // The file is closed before errno is set, so the close cannot replace EFBIG.
    mFile.close();
    setStatus(IOError);
    errno = EFBIG;
    return false;
  }
  takeFileStatus();
  switch (mode) {
    case File::Read: mCapabilities = StreamRead | StreamPosition; break;
    case File::Write:
    case File::WriteAppend: mCapabilities = StreamWrite | StreamPosition; break;
    default: mCapabilities = StreamRead | StreamWrite | StreamPosition; break;
  }
  return true;
}

void FileStream::close() {
  // Keeps the caller's errno intact, since closeChecked overwrites it and this also runs from open
  // and the destructor.
  const int saved = errno;
  closeChecked();
  errno = saved;
}

bool FileStream::closeChecked() {
  if (getStatus() == Closed) return false;
  // Starting from zero shows whether a failing call gave a reason; a failure without one is
  // reported as EIO below.
  errno = 0;
  bool ok = flush();
  int error = errno;
  // Some file systems report a lost write only when the file is closed.
  if (mFile.close() != File::Closed) {
    // The first failure wins: an error from the close is taken only when the flush succeeded.
    if (ok) error = errno;
    ok = false;
    mFile.close();
  }
  mCapabilities = 0;
  setStatus(Closed);
  dropBuffer();
  mEOF = false;
  errno = ok ? 0 : error ? error : EIO;
  return ok;
}

U32 FileStream::getPosition() const {
  return bufferLoaded() ? mBuffPos : U32(std::min<U64>(mFile.getPosition(), MaxSize));
}

bool FileStream::setPosition(U32 pos) {
  // A move within the loaded range only shifts mBuffPos, so dirty bytes stay buffered and the file
  // is not touched.
  if (bufferLoaded() && pos >= mBuffStart && pos <= mBuffEnd) {
    mBuffPos = pos;
    if (pos < mBuffEnd) setStatus(Ok);
    return true;
  }
  if (mDirty && !flush()) return false;
  dropBuffer();
  mEOF = false;
  mFile.setPosition(S64(pos), true);
  takeFileStatus();
  if (getStatus() == EOS) mEOF = true;
  return getStatus() == Ok || getStatus() == EOS;
}

U32 FileStream::getStreamSize() {
  // A file another program made larger since it was opened shows no more
  // than the stream can reach.
  U32 size = U32(std::min<U64>(mFile.getSize(), MaxSize));
  // mBuffEnd is the offset of the last buffered byte, not one past it. An empty file with
  // unflushed bytes at 0 to 99 has size 100.
  if (mDirty) size = std::max(size, mBuffEnd + 1);
  return size;
}

bool FileStream::flush() {
  if (!mDirty) return true;
  // Loading the buffer left the file positioned after the loaded bytes, so changed bytes need a
  // seek back to land where they came from.
  if (mFile.getPosition() != mBuffStart) {
    File::Status s = mFile.setPosition(S64(mBuffStart), true);
    if (s != File::Ok && s != File::EOS) {
      takeFileStatus();
      return false;
    }
  }
  mFile.write(mBuffEnd - mBuffStart + 1, reinterpret_cast<const char*>(mBuffer + mBuffStart % BufferSize));
  takeFileStatus();
  if (getStatus() == EOS) mEOF = true;
  else if (getStatus() != Ok) return false;
  mDirty = false;
  return true;
}

// Loads from pos to the end of its block at most. True with no buffer loaded means the file has
// nothing at pos, which _read then reports as EOS.
bool FileStream::fillBuffer(U32 pos) {
  if (mFile.getPosition() != pos) {
    File::Status s = mFile.setPosition(S64(pos), true);
    takeFileStatus();
    if (s != File::Ok && s != File::EOS) return false;
  }
  if (getStatus() == EOS) {
    dropBuffer();
    mEOF = true;
    return true;
  }
  // Stopping at the block's end keeps the index from wrapping: pos 8200 gives index 8 and a read
  // of at most 8184 bytes.
  U32 index = pos % BufferSize;
  U32 got = 0;
  File::Status s = mFile.read(BufferSize - index, reinterpret_cast<char*>(mBuffer + index), &got);
  if (s != File::Ok && s != File::EOS) {
    takeFileStatus();
    dropBuffer();
    return false;
  }
  if (got == 0) {
    dropBuffer();
    mEOF = true;
    setStatus(EOS);
    return true;
  }
  mBuffStart = mBuffPos = pos;
  mBuffEnd = pos + got - 1;
  // The end of the file is only remembered here. The status stays Ok until _read has handed out
  // the loaded bytes and needs more.
  if (s == File::EOS) mEOF = true;
  setStatus(Ok);
  return true;
}

bool FileStream::_read(U32 numBytes, void* buffer) {
  if (!(mCapabilities & StreamRead)) {
    setStatus(IllegalCall);
    return false;
  }
  if (getStatus() != Ok) return false;
  if (numBytes == 0) return true;
  // Nothing past the last position a stream has, even when the file grew.
  const U64 room = MaxSize - getPosition();
  if (numBytes > room) {
    // Delivers what still fits, then reports the end. The inner call asks for exactly the room
    // left, so it does not come back here.
    if (room && !_read(U32(room), buffer)) return false;
    mEOF = true;
    setStatus(EOS);
    return false;
  }

  U8* dest = static_cast<U8*>(buffer);
  U32 remaining = numBytes;
  if (bufferLoaded()) {
    U32 avail = mBuffPos <= mBuffEnd ? mBuffEnd - mBuffPos + 1 : 0;
    U32 n = std::min(remaining, avail);
    if (n) memcpy(dest, mBuffer + mBuffPos % BufferSize, n);
    mBuffPos += n;
    dest += n;
    remaining -= n;
    if (remaining > 0) {
      // Once the buffer is dropped, the position comes from the file, which stands just after
      // mBuffEnd following a fill or a flush. Reading continues from there.
      if (mDirty && !flush()) return false;
      dropBuffer();
      if (mEOF) setStatus(EOS);
    }
  }
  if (remaining == 0) return true;
  // The file ended before everything asked for arrived.
  if (mEOF) {
    setStatus(EOS);
    return false;
  }

  U32 p = getPosition();
  // Decides between buffer and direct read. From position 0, up to 8191 bytes go through the
  // buffer, while 8192 or more are read straight into the caller's memory.
  if (U64(p) + remaining <= U64(p | (BufferSize - 1))) {
    if (!fillBuffer(p)) return false;
    U32 avail = bufferLoaded() ? mBuffEnd - mBuffPos + 1 : 0;
    U32 n = std::min(remaining, avail);
    if (n) memcpy(dest, mBuffer + mBuffPos % BufferSize, n);
    mBuffPos += n;
    if (n < remaining) {
      setStatus(EOS);
      return false;
    }
    return true;
  }

  dropBuffer();
  U32 got = 0;
  File::Status s = mFile.read(remaining, reinterpret_cast<char*>(dest), &got);
  takeFileStatus();
  if (s != File::Ok && s != File::EOS) return false;
  if (s == File::EOS) mEOF = true;
  if (got < remaining) {
    setStatus(EOS);
    return false;
  }
  setStatus(Ok);
  return true;
}

bool FileStream::_write(U32 numBytes, const void* buffer) {
  if (!(mCapabilities & StreamWrite)) {
    setStatus(IllegalCall);
    return false;
  }
  // EOS is accepted because writing at the end is how a file grows.
  if (getStatus() != Ok && getStatus() != EOS) return false;
  if (numBytes == 0) return true;
  if (U64(getPosition()) + numBytes > MaxSize) {
    setStatus(IOError);
    errno = EFBIG;
    return false;
  }

  const U8* src = static_cast<const U8*>(buffer);
  U32 remaining = numBytes;
  if (bufferLoaded()) {
    U64 blockEnd = U64(mBuffStart | (BufferSize - 1));
    // Counts to the end of the block, not to mBuffEnd, so a write can extend the buffered range.
    // With mBuffPos 8300 the block ends at 16383 and 8084 bytes fit.
    U32 left = U32(blockEnd + 1 - mBuffPos);
    U32 n = std::min(remaining, left);
    if (n) {
      memcpy(mBuffer + mBuffPos % BufferSize, src, n);
      mBuffPos += n;
      if (mBuffPos - 1 > mBuffEnd) mBuffEnd = mBuffPos - 1;
      mDirty = true;
      src += n;
      remaining -= n;
    }
  }
  if (remaining == 0) return true;

  if (mDirty && !flush()) return false;
  U32 p = getPosition();
  if (U64(p) + remaining <= U64(p | (BufferSize - 1))) {
    // The rest of the block is not read first. Only the range from mBuffStart to mBuffEnd is
    // valid, and flush writes just that range.
    memcpy(mBuffer + p % BufferSize, src, remaining);
    mBuffStart = p;
    mBuffPos = p + remaining;
    mBuffEnd = p + remaining - 1;
    mDirty = true;
    return true;
  }
  dropBuffer();
  mEOF = false;
  File::Status s = mFile.write(remaining, reinterpret_cast<const char*>(src));
  takeFileStatus();
  return s == File::Ok || s == File::EOS;
}
