/*
 * Streams that stand between an archive and the data of one entry, each working on a source or
 * target it is attached to and does not delete. Readers inflate, window or decrypt the entry's
 * bytes; the inflating and stored readers also hold the data to the size the entry declares. The
 * writer deflates into a buffer and completes its data only on detach, so the target must outlive
 * that call. A filter keeps size and CRC in a directory record while data passes, and a temporary
 * file holds data and remembers its first write error.
 */
#include "core/zip/zipStreams.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/crc.h"
#include "platform/logSink.h"
#include "platform/platformFile.h"
#include "platform/platformFileReplace.h"

namespace Zip {

// --- ZipSubRStream ---------------------------------------------------------------

ZipSubRStream::ZipSubRStream() { setStatus(Closed); }

ZipSubRStream::~ZipSubRStream() { detachStream(); }

// The source must already stand at the first compressed byte, since that position becomes
// mStartPos, to which every restart returns.
bool ZipSubRStream::attachStream(Stream* io) {
  detachStream();
  if (!io) return false;
  mStream = io;
  mStartPos = mSourcePos = io->getPosition();
  mPosition = 0;
  mEOS = false;
  mReported = false;
  mInBuffer.reset(new U8[InBufferSize]);
  mZip = std::make_unique<z_stream>();
  memset(mZip.get(), 0, sizeof(z_stream));
  // Negative window bits select raw deflate data, without the zlib header and checksum, which is
  // how zip entries hold it.
  if (inflateInit2(mZip.get(), -MAX_WBITS) != Z_OK) {
    mZip.reset();
    mStream = nullptr;
    return false;
  }
  setStatus(Ok);
  return true;
}

void ZipSubRStream::detachStream() {
  if (mZip) inflateEnd(mZip.get());
  mZip.reset();
  mInBuffer.reset();
  mStream = nullptr;
  mPosition = 0;
  mEOS = false;
  mStartPos = mSourcePos = 0;
  setStatus(Closed);
}

// Goes back to the first compressed byte without allocating anew. Clearing avail_in drops input
// left in the buffer, so the next inflateInto refills from mStartPos. mReported stays set, so a
// size fault is not logged again on a second pass.
bool ZipSubRStream::restart() {
  if (!mZip) return false;
  inflateReset(mZip.get());
  mZip->avail_in = 0;
  mSourcePos = mStartPos;
  mPosition = 0;
  mEOS = false;
  setStatus(Ok);
  return true;
}

bool ZipSubRStream::fail(const char* why) {
  Log::errorf("ZipSubRStream::read - damaged deflate data (%s)", why);
  mEOS = true;
  setStatus(IOError);
  return false;
}

// Inflates until want bytes are out or the deflate data ends. True with *delivered below want
// therefore means that the end marker was reached, and mEOS is then set. Bytes produced before a
// failure are still counted in *delivered.
bool ZipSubRStream::inflateInto(U8* out, U32 want, U32* delivered) {
  *delivered = 0;
  while (*delivered < want) {
    bool inputLeft = mSourcePos - mStartPos < mCompressedSize;
    if (mZip->avail_in == 0 && inputLeft) {
      // Never asks for more than the entry's own compressed bytes: with 10 declared and 6 already
      // taken, at most 4 are read, so the inflater is not fed what follows the entry.
      U32 n = std::min(InBufferSize, mCompressedSize - (mSourcePos - mStartPos));
      // Other users of the source may have moved it since the last refill.
      if (mStream->getPosition() != mSourcePos && !mStream->setPosition(mSourcePos)) return fail("cannot seek");
      U32 before = mStream->getPosition();
      bool ok = mStream->read(n, mInBuffer.get());
      // The distance moved tells how much arrived, as a read can succeed with fewer bytes. Zero
      // counts as a failure, or the loop would never advance.
      U32 got = mStream->getPosition() - before;
      if (!ok || got == 0) return fail("cannot read the compressed data");
      mSourcePos += got;
      mZip->next_in = mInBuffer.get();
      mZip->avail_in = got;
    }
    U32 room = want - *delivered;
    mZip->next_out = out + *delivered;
    mZip->avail_out = room;
    uInt inBefore = mZip->avail_in;
    int ret = inflate(mZip.get(), Z_SYNC_FLUSH);
    U32 produced = room - mZip->avail_out;
    *delivered += produced;
    if (ret == Z_STREAM_END) {
      mEOS = true;
      break;
    }
    // Z_BUF_ERROR only says that this call could make no progress; the next round may feed more
    // input. Only when there is none left is it treated as truncated data, below.
    if (ret != Z_OK && ret != Z_BUF_ERROR) return fail(mZip->msg ? mZip->msg : "inflate error");
    // No progress with nothing left to feed: the data ends too soon.
    if (produced == 0 && mZip->avail_in == inBefore && !(mSourcePos - mStartPos < mCompressedSize))
      return fail("unexpected end of data");
  }
  return true;
}

namespace {
// The one line an entry's reader prints when the data and the declared size
// disagree: cut short (EOS) or going on past it.
void reportEntrySizeFault(const char* reader, const std::string& name, Stream::Status status, U32 got,
                          U32 declared) {
  if (status == Stream::EOS)
    Log::errorf("%s::read - %s ends after %u of the %u bytes it declares", reader, name.c_str(), got, declared);
  else
    Log::errorf("%s::read - %s holds more than the %u bytes it declares; refused", reader, name.c_str(), declared);
}
}  // namespace

// Logs once per attach, however often the caller retries. EOS stands for data that is too short,
// IOError for data that is too long.
bool ZipSubRStream::sizeFault(Status status) {
  if (!mReported) reportEntrySizeFault("ZipSubRStream", mName, status, mPosition, mUncompressedSize);
  mReported = true;
  setStatus(status);
  return false;
}

// Never delivers more than the declared size: a caller sizes its buffer by
// it. Data that goes on past it is an error, found by the read that reaches
// it, so a reader of the whole entry never takes a lie for the whole text.
bool ZipSubRStream::_read(U32 numBytes, void* buffer) {
  if (numBytes == 0) return true;
  if (getStatus() != Ok || !mZip) return false;
  U8* out = static_cast<U8*>(buffer);
  // Cannot wrap: mPosition grows by at most want, which is capped here.
  const U32 left = mUncompressedSize - mPosition;
  const U32 want = std::min(numBytes, left);
  U32 delivered = 0;
  if (want > 0 && !mEOS) {
    bool ok = inflateInto(out, want, &delivered);
    mPosition += delivered;
    if (!ok) return false;
  }
  if (mPosition < mUncompressedSize) {
    // The request was met in full before the declared end. Otherwise the deflate data ran out:
    // with 100 bytes declared and 60 present, a first read of 80 puts 60 in the buffer but returns
    // false with EOS.
    if (delivered == numBytes) {
      setStatus(Ok);
      return true;
    }
    // The data ended before the declared size.
    return sizeFault(EOS);
  }
  if (!mEOS) {
    // At the declared end the deflate data must end too.
    U8 probe = 0;
    // The inflater can fill the output exactly without having reached its end marker. Asking for
    // one more byte makes it go on: none delivered means a proper end, one means the entry holds
    // more than declared. The probe byte is not added to mPosition.
    U32 more = 0;
    if (!inflateInto(&probe, 1, &more)) return false;
    if (more) return sizeFault(IOError);
  }
  // A read cut short by the end delivered the entry's last piece.
  if (delivered > 0) {
    // Success here can mean fewer bytes than asked for: 2 bytes before the end, a read of 5
    // returns true and moves the position by 2. The read after that returns false with EOS.
    setStatus(Ok);
    return true;
  }
  setStatus(EOS);
  return false;
}

// Deflate data cannot be entered in the middle, so moving back inflates again from the start and
// moving forward inflates and discards. From 5000 to 3000 this restarts, then reads 2048 and 952
// bytes. The cost grows with the target position.
bool ZipSubRStream::setPosition(U32 pos) {
  if (!mZip) return false;
  if (pos > mUncompressedSize) return false;
  if (pos == 0 || pos < mPosition) {
    if (!restart()) return false;
    if (pos == 0) return true;
  }
  U8 scratch[2048];
  bool ok = true;
  while (ok && mPosition < pos) {
    U32 before = mPosition;
    ok = read(std::min<U32>(sizeof(scratch), pos - mPosition), scratch);
    if (mPosition == before) break;
  }
  return ok && mPosition == pos;
}

// --- ZipStoredRStream -------------------------------------------------------------

bool ZipStoredRStream::setWindow(U32 start, U32 held, U32 declared, const std::string& name) {
  mHeld = held;
  mDeclared = declared;
  mName = name;
  mReported = false;
  // The window covers the smaller of the two sizes, and _read uses the difference to tell the
  // fault. Held 60 and declared 80 ends in EOS; held 100 and declared 80 delivers 80 bytes and
  // ends in IOError.
  U32 length = std::min(held, declared);
  // An empty window may stand anywhere; an empty source has only one place.
  if (length == 0 && getStream() && getStream()->getStreamSize() == 0) return true;
  return setStreamOffset(length == 0 ? 0 : start, length);
}

bool ZipStoredRStream::setPosition(U32 pos) {
  return pos <= ResizeFilterStream::getStreamSize() && ResizeFilterStream::setPosition(pos);
}

bool ZipStoredRStream::sizeFault(Status status) {
  if (!mReported) reportEntrySizeFault("ZipStoredRStream", mName, status, mHeld, mDeclared);
  mReported = true;
  setStatus(status);
  return false;
}

bool ZipStoredRStream::_read(U32 numBytes, void* buffer) {
  if (numBytes == 0) return true;
  const U32 length = ResizeFilterStream::getStreamSize();
  // The inner min keeps the subtraction from wrapping if the position lies past the window.
  const U32 want = std::min(numBytes, length - std::min(length, getPosition()));
  if (want > 0 && !ResizeFilterStream::_read(want, buffer)) return false;
  if (getPosition() < mDeclared) {
    if (want == numBytes) return true;
    return sizeFault(EOS);
  }
  // Checked on reaching the declared end, so the read that takes the last declared byte already
  // fails, although its bytes are in the buffer.
  if (mHeld > mDeclared) return sizeFault(IOError);
  // A read that ends exactly at the end succeeds. One cut short by it returns false with EOS even
  // though it delivered bytes, unlike ZipSubRStream, which returns true for such a last piece.
  if (want == numBytes) return true;
  setStatus(EOS);
  return false;
}

// --- ZipSubWStream ---------------------------------------------------------------

ZipSubWStream::ZipSubWStream() { setStatus(Closed); }

// Destroying an attached writer still writes the rest of the deflate data, so the target must be
// alive at this point.
ZipSubWStream::~ZipSubWStream() { detachStream(); }

bool ZipSubWStream::attachStream(Stream* io) {
  detachStream();
  if (!io) return false;
  mStream = io;
  mInCount = 0;
  mFailed = false;
  mOutBuffer.reset(new U8[OutBufferSize]);
  mZip = std::make_unique<z_stream>();
  memset(mZip.get(), 0, sizeof(z_stream));
  if (deflateInit2(mZip.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    mZip.reset();
    mStream = nullptr;
    return false;
  }
  mZip->next_out = mOutBuffer.get();
  mZip->avail_out = OutBufferSize;
  setStatus(Ok);
  return true;
}

// Bytes waiting in mOutBuffer are always OutBufferSize minus avail_out. On failure they stay there
// and mFailed is set, which makes later calls to _write fail.
bool ZipSubWStream::flushOut() {
  U32 n = OutBufferSize - mZip->avail_out;
  if (n && !mStream->write(n, mOutBuffer.get())) {
    mFailed = true;
    return false;
  }
  mZip->next_out = mOutBuffer.get();
  mZip->avail_out = OutBufferSize;
  return true;
}

// Returns once zlib has taken all the input, not once it is written: compressed bytes may remain
// in mOutBuffer or inside zlib until detachStream. mInCount counts uncompressed bytes, and only
// those of writes that succeeded whole.
bool ZipSubWStream::_write(U32 numBytes, const void* buffer) {
  if (numBytes == 0) return true;
  if (getStatus() == Closed || !mZip || mFailed) return false;
  mZip->next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  mZip->avail_in = numBytes;
  while (mZip->avail_in > 0) {
    if (mZip->avail_out == 0 && !flushOut()) {
      setStatus(IOError);
      return false;
    }
    if (deflate(mZip.get(), Z_NO_FLUSH) == Z_STREAM_ERROR) {
      setStatus(IOError);
      return false;
    }
  }
  mInCount += numBytes;
  setStatus(Ok);
  return true;
}

// Ends the deflate data with Z_FINISH, emptying the buffer each time it fills, until zlib reports
// the stream end. Nothing is returned, so a failure here shows only in mFailed.
void ZipSubWStream::detachStream() {
  if (mZip) {
    for (;;) {
      if (mZip->avail_out == 0 && !flushOut()) break;
      int ret = deflate(mZip.get(), Z_FINISH);
      if (ret == Z_STREAM_END) {
        flushOut();
        break;
      }
      if (ret != Z_OK && ret != Z_BUF_ERROR) {
        mFailed = true;
        break;
      }
    }
    deflateEnd(mZip.get());
  }
  mZip.reset();
  mOutBuffer.reset();
  mStream = nullptr;
  setStatus(Closed);
}

// --- ZipCryptRStream ---------------------------------------------------------------

ZipCryptRStream::~ZipCryptRStream() { detachStream(); }

// Belongs before attachStream: set afterwards, it puts the keys back to their state before the
// header, and the data no longer decrypts.
void ZipCryptRStream::setPassword(const char* password) {
  mPassword = password ? password : "";
  initKeys();
}

void ZipCryptRStream::initKeys() {
  mKeys[0] = 0x12345678;
  mKeys[1] = 0x23456789;
  mKeys[2] = 0x34567890;
  for (char c : mPassword) updateKeys(U8(c));
}

// Takes the plaintext byte, not the encrypted one. Each key feeds on the new value of the one
// before, so the three steps must keep this order.
void ZipCryptRStream::updateKeys(U8 c) {
  mKeys[0] = calculateCRC(&c, 1, mKeys[0]);
  mKeys[1] = (mKeys[1] + (mKeys[0] & 0xFF)) * 134775813u + 1;
  U8 top = U8(mKeys[1] >> 24);
  mKeys[2] = calculateCRC(&top, 1, mKeys[2]);
}

// Gives the next keystream byte without changing the keys. If the low 16 bits of mKeys[2] are
// 0x0100, temp is 258, 258 * 259 is 66822, shifted right by 8 that is 261, and the low byte kept
// is 5.
U8 ZipCryptRStream::decryptByte() const {
  U32 temp = (mKeys[2] | 2) & 0xFFFF;
  return U8((temp * (temp ^ 1)) >> 8);
}

// mPos is the source position that belongs to the current keys, so it moves only after a
// successful read, and the source is put back there if something else moved it.
bool ZipCryptRStream::readSource(U32 numBytes, void* buffer) {
  if (mStream->getPosition() != mPos && !mStream->setPosition(mPos)) return false;
  if (!mStream->read(numBytes, buffer)) return false;
  mPos += numBytes;
  return true;
}

bool ZipCryptRStream::attachStream(Stream* io) {
  if (!io) return false;
  mStream = io;
  mStartPos = mPos = io->getPosition();
  initKeys();
  U8 header[HeaderSize];
  if (!readSource(HeaderSize, header)) {
    mStream = nullptr;
    return false;
  }
  // The header is decrypted only to bring the keys to the state the first data byte needs; its
  // plaintext is not kept.
  for (U8 b : header) updateKeys(U8(b ^ decryptByte()));
  mDataStart = mWanted = mPos;
  setStatus(Ok);
  return true;
}

void ZipCryptRStream::detachStream() {
  mStream = nullptr;
  mKeys[0] = mKeys[1] = mKeys[2] = 0;
  setStatus(Closed);
}

bool ZipCryptRStream::catchUp() {
  if (mWanted == mPos) return true;
  if (mWanted < mPos) {
    // The keys cannot run backwards: decrypt again from the header.
    Stream* source = mStream;
    // Saved because attachStream resets mWanted to the start of the data.
    U32 wanted = mWanted;
    if (!source->setPosition(mStartPos)) return false;
    setPassword(mPassword.c_str());
    if (!attachStream(source)) return false;
    mWanted = wanted;
  }
  U8 scratch[1024];
  while (mPos < mWanted) {
    U32 n = std::min<U32>(sizeof(scratch), mWanted - mPos);
    if (!readSource(n, scratch)) return false;
    // Skipped bytes must be decrypted too, as the keys depend on all the plaintext before them.
    for (U32 i = 0; i < n; ++i) updateKeys(U8(scratch[i] ^ decryptByte()));
  }
  return true;
}

bool ZipCryptRStream::_read(U32 numBytes, void* buffer) {
  if (!mStream) return false;
  if (!catchUp()) {
    setStatus(IOError);
    return false;
  }
  bool cut = false;
  if (mPos >= mEndPos) {
    numBytes = 0;
  } else if (numBytes > mEndPos - mPos) {
    // With 10 bytes left, a read of 16 decrypts 10 and then returns false with EOS.
    numBytes = mEndPos - mPos;
    cut = true;
  }
  if (numBytes == 0) {
    setStatus(EOS);
    return false;
  }
  U8* out = static_cast<U8*>(buffer);
  if (!readSource(numBytes, out)) {
    setStatus(mStream->getStatus());
    return false;
  }
  for (U32 i = 0; i < numBytes; ++i) {
    out[i] ^= decryptByte();
    updateKeys(out[i]);
  }
  mWanted = mPos;
  // A read cut at the end did not deliver everything asked for.
  setStatus(cut ? EOS : Ok);
  return !cut;
}

U32 ZipCryptRStream::fillBuffer(U32 numBytes, void* buffer) {
  if (!mStream || !catchUp() || mPos >= mEndPos) return 0;
  numBytes = std::min(numBytes, mEndPos - mPos);
  if (!readSource(numBytes, buffer)) return 0;
  mWanted = mPos;
  return numBytes;
}

// The move happens when the next read needs it. A window over this stream
// puts the position back after every read and moves forward again before
// the next one, so moving at once would decrypt the entry from its start
// for every read.
bool ZipCryptRStream::setPosition(U32 pos) {
  // Positions are those of the source, not counted from the entry's start: the first data byte is
  // mDataStart, and mEndPos itself is allowed.
  if (!mStream || pos > mEndPos || pos < mDataStart) return false;
  mWanted = pos;
  return true;
}

// --- ZipStatFilter ---------------------------------------------------------------

ZipStatFilter::~ZipStatFilter() { detachStream(); }

bool ZipStatFilter::attachStream(Stream* io) {
  if (!mCD || !io) return false;
  mStream = io;
  mCD->mUncompressedSize = 0;
  // The CRC runs from all ones and is inverted in detachStream, so the record's value is not final
  // until then.
  mCD->mCRC32 = 0xFFFFFFFF;
  mFinished = false;
  setStatus(Ok);
  return true;
}

void ZipStatFilter::detachStream() {
  // mFinished keeps a second detach, such as the one from the destructor, from inverting the CRC
  // back. It also means that the record is not touched again after the first.
  if (!mFinished && mCD) mCD->mCRC32 = ~mCD->mCRC32;
  mFinished = true;
  mStream = nullptr;
  setStatus(Closed);
}

bool ZipStatFilter::_read(U32 numBytes, void* buffer) {
  if (!mStream) return false;
  U32 before = mStream->getPosition();
  bool ok = mStream->read(numBytes, buffer);
  setStatus(mStream->getStatus());
  if (ok && mCD) {
    // Count what was delivered: an inflater's last read may be short.
    U32 got = mStream->hasCapability(StreamPosition) ? mStream->getPosition() - before : numBytes;
    got = std::min(got, numBytes);
    mCD->mUncompressedSize += got;
    mCD->mCRC32 = calculateCRC(buffer, got, mCD->mCRC32);
  }
  return ok;
}

bool ZipStatFilter::_write(U32 numBytes, const void* buffer) {
  if (!mStream) return false;
  bool ok = mStream->write(numBytes, buffer);
  setStatus(mStream->getStatus());
  if (ok && mCD) {
    mCD->mUncompressedSize += numBytes;
    mCD->mCRC32 = calculateCRC(buffer, numBytes, mCD->mCRC32);
  }
  return ok;
}

// --- ZipTempStream ---------------------------------------------------------------

ZipTempStream::~ZipTempStream() { close(); }

bool ZipTempStream::openTemp() {
  // A name that cannot be opened as a new file is given up for another one, at most 16 times.
  for (int tries = 0; tries < 16; ++tries) {
    StringTableEntry name = Platform::getTemporaryFileName();
    if (!name) return false;
    if (FileStream::open(name, File::ReadWriteNew)) {
      mFilename = name;
      // Owner-only from its creation, and gone from the folder at once: the
      // open file lives on without a name, so no kill leaves it behind.
      mDeleteOnClose = !Platform::removeFile(name);
      setCapabilities(StreamRead | StreamWrite);
      return true;
    }
  }
  return false;
}

// Removes by name only after closing, for the case where openTemp could not remove the open file.
// Clearing the flag keeps a repeated close from deleting another file that has since taken the
// name.
void ZipTempStream::close() {
  FileStream::close();
  if (mDeleteOnClose && !mFilename.empty()) Platform::removeFile(mFilename.c_str());
  mDeleteOnClose = false;
}

bool ZipTempStream::seekTo(U32 pos) { return FileStream::setPosition(pos); }

bool ZipTempStream::_write(U32 numBytes, const void* buffer) {
  const bool ok = FileStream::_write(numBytes, buffer);
  // Keeps the first error, as later ones may only follow from it. EIO stands in when errno is 0,
  // so a failure is never recorded as success.
  if (!ok && !mWriteError) mWriteError = errno ? errno : EIO;
  return ok;
}

// Call it after the last write: it is false if the flush fails or if any earlier write did, even
// when the flush itself succeeds. errno is cleared first so that an old value is not taken for the
// flush's error.
bool ZipTempStream::finish() {
  errno = 0;
  if (!flush() && !mWriteError) mWriteError = errno ? errno : EIO;
  return mWriteError == 0;
}

}  // namespace Zip
