/*
 * Packs values into a byte buffer at any bit position, lowest bit of each byte first, and reads
 * them back. The typed writers and readers build mainly on the bit, value and flag calls, which
 * check the limit, set mError when it would be passed and advance mBitNum. The data carries no
 * widths or types, so a reader must repeat the writer's calls in the same order with the same
 * widths. Strings are Huffman coded and may reuse the start of the string kept in mStringBuffer,
 * which both ends must hold alike.
 */
#include "core/bitStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "math/mQuat.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// Little-endian word access that never touches a byte at or past `size`.
inline U64 loadWord(const U8* data, U32 size, U32 byte) {
  if (byte + 8 <= size) {
    U64 w;
    memcpy(&w, data + byte, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  // Near the end of the buffer the word is built bytewise, and bytes beyond the end count as zero.
  U64 w = 0;
  for (U32 i = 0; i < 8 && byte + i < size; ++i) w |= U64(data[byte + i]) << (8 * i);
  return w;
}

// The counterpart of loadWord: near the end, the part of the word that lies past the buffer is
// dropped.
inline void storeWord(U8* data, U32 size, U32 byte, U64 w) {
  if (byte + 8 <= size) {
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    memcpy(data + byte, &w, 8);
    return;
  }
  for (U32 i = 0; i < 8 && byte + i < size; ++i) data[byte + i] = U8(w >> (8 * i));
}

// Shifting a 64-bit value by 64 is undefined, so full width is a case of its own.
inline U64 lowMask(U32 n) { return n >= 64 ? ~U64(0) : (U64(1) << n) - 1; }

// Up to 57 bits at bit `pos`; the caller has checked the limits.
inline U64 getBits(const U8* data, U32 size, U32 pos, U32 n) {
  // Position 13 with 5 bits loads the word at byte 1, shifts it right by 5 and keeps the low 5
  // bits. The offset can be 7, which is why 57 bits is the most one word can serve.
  return (loadWord(data, size, pos >> 3) >> (pos & 7)) & lowMask(n);
}

// Reads the word, replaces n bits and writes it back, so neighbouring bits survive and excess high
// bits of value are masked off. At position 13 with 5 bits the mask is 31 shifted left by 5, or
// 0x3E0.
inline void putBits(U8* data, U32 size, U32 pos, U32 n, U64 value) {
  U32 byte = pos >> 3, off = pos & 7;
  U64 mask = lowMask(n) << off;
  U64 w = loadWord(data, size, byte);
  w = (w & ~mask) | ((value << off) & mask);
  storeWord(data, size, byte, w);
}

// Up to 8 bytes of src, little-endian, as one word.
inline U64 loadSrc(const U8* src, U32 bytes) {
  U64 w = 0;
  if (bytes == 8) {
    memcpy(&w, src, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  for (U32 i = 0; i < bytes; ++i) w |= U64(src[i]) << (8 * i);
  return w;
}

inline void storeDest(U8* dest, U32 bytes, U64 w) {
  for (U32 i = 0; i < bytes; ++i) dest[i] = U8(w >> (8 * i));
}

constexpr U32 kChunkBits = 56;  // a whole number of bytes that fits any bit offset

}  // namespace

// --- BitStream -----------------------------------------------------------------

BitStream::BitStream(void* data, S32 size, S32 maxWriteSize) { setBuffer(data, size, maxWriteSize); }

BitStream::~BitStream() = default;

// Reads are limited by size and writes by maxWriteSize, or by size as well when maxWriteSize is
// negative. The position, the error and the relative compression mode are reset, while
// mStringBuffer is left as it is.
void BitStream::setBuffer(void* data, S32 size, S32 maxWriteSize) {
  mData = static_cast<U8*>(data);
  mBufSize = data ? std::max(size, 0) : 0;
  // The caller's memory holds the larger of the two sizes.
  mDataSize = data ? std::max(mBufSize, maxWriteSize) : 0;
  mBitNum = 0;
  mMaxReadBitNum = mBufSize * 8;
  mMaxWriteBitNum = (maxWriteSize < 0 ? mBufSize : maxWriteSize) * 8;
  if (!data) mMaxWriteBitNum = 0;
  mError = false;
  mCompressRelative = false;
  setStatus(Ok);
}

U32 BitStream::getReadByteSize() const {
  S32 left = mMaxReadBitNum / 8 - S32(getPosition());
  return left > 0 ? U32(left) : 0;
}

void BitStream::clear() {
  if (mData && mBufSize) memset(mData, 0, size_t(mBufSize));
}

// The position just past the last usable bit is allowed; a refused move leaves the old position in
// place.
bool BitStream::setBitPosition(S32 bit) {
  if (bit < 0 || bit > std::max(mMaxReadBitNum, mMaxWriteBitNum)) return false;
  mBitNum = bit;
  return true;
}

// The string buffer is saved with the position because a rewound writeString has already changed
// it, and later prefixes would then refer to a string the reader never got.
void BitStream::mark(Mark& m) const {
  m.bit = mBitNum;
  m.error = mError;
  if (mStringBuffer) memcpy(m.strings, mStringBuffer, sizeof m.strings);
}

// Goes only backwards, and the bits already written stay in the buffer until they are overwritten.
void BitStream::rewindTo(const Mark& m) {
  if (m.bit >= 0 && m.bit <= mBitNum) mBitNum = m.bit;
  if (mStringBuffer) memcpy(mStringBuffer, m.strings, sizeof m.strings);
  mError = m.error;
}

bool BitStream::setPosition(U32 pos) {
  // Anywhere a read or a write may still reach.
  if (U64(pos) * 8 > U64(std::max(mMaxReadBitNum, mMaxWriteBitNum))) return false;
  mBitNum = S32(pos * 8);
  return true;
}

// A plain stream has a fixed buffer; InfiniteBitStream overrides this to reallocate.
bool BitStream::growFor(S32) { return false; }

bool BitStream::writeBits(S32 bitCount, const void* bitPtr) {
  if (bitCount <= 0) return bitCount == 0;
  // The sum is made in 64 bits so that a large bitCount cannot overflow it. Nothing is written
  // when the room is missing.
  if (S64(mBitNum) + bitCount > mMaxWriteBitNum && !growFor(bitCount)) {
    mError = true;
    return false;
  }
  const U8* src = static_cast<const U8*>(bitPtr);
  // Position and data pointer are used only after growFor, which may have moved the buffer.
  U32 pos = U32(mBitNum), left = U32(bitCount);
  const U32 size = U32(mDataSize);
  if ((pos & 7) == 0) {
    // Byte-aligned: whole bytes go in one copy.
    U32 bytes = left >> 3;
    memcpy(mData + (pos >> 3), src, bytes);
    src += bytes;
    pos += bytes * 8;
    left &= 7;
  }
  while (left >= kChunkBits) {
    putBits(mData, size, pos, kChunkBits, loadSrc(src, kChunkBits / 8));
    src += kChunkBits / 8;
    pos += kChunkBits;
    left -= kChunkBits;
  }
  // The rest is less than one chunk: 60 bits at an odd offset go as 56 and then 4, the last read
  // from a single source byte.
  if (left) putBits(mData, size, pos, left, loadSrc(src, (left + 7) >> 3));
  mBitNum += bitCount;
  return true;
}

bool BitStream::readBits(S32 bitCount, void* bitPtr) {
  if (bitCount <= 0) return bitCount == 0;
  // A read that would pass the limit takes nothing: the position stays and the destination is not
  // touched.
  if (S64(mBitNum) + bitCount > mMaxReadBitNum) {
    mError = true;
    setStatus(EOS);
    return false;
  }
  U8* dest = static_cast<U8*>(bitPtr);
  U32 pos = U32(mBitNum), left = U32(bitCount);
  const U32 size = U32(mDataSize);
  if ((pos & 7) == 0) {
    U32 bytes = left >> 3;
    memcpy(dest, mData + (pos >> 3), bytes);
    dest += bytes;
    pos += bytes * 8;
    left &= 7;
  }
  while (left >= kChunkBits) {
    storeDest(dest, kChunkBits / 8, getBits(mData, size, pos, kChunkBits));
    dest += kChunkBits / 8;
    pos += kChunkBits;
    left -= kChunkBits;
  }
  // The unused high bits of the last destination byte become zero, since getBits masks them.
  if (left) storeDest(dest, (left + 7) >> 3, getBits(mData, size, pos, left));
  mBitNum += bitCount;
  return true;
}

// The value is a U32, and writeInt holds widths to 32; a width over 57 would not fit the word
// putBits works on.
bool BitStream::writeValue(U32 value, S32 bitCount) {
  if (bitCount <= 0) return bitCount == 0;
  if (S64(mBitNum) + bitCount > mMaxWriteBitNum && !growFor(bitCount)) {
    mError = true;
    return false;
  }
  putBits(mData, U32(mDataSize), U32(mBitNum), U32(bitCount), value);
  mBitNum += bitCount;
  return true;
}

bool BitStream::readValue(U32* value, S32 bitCount) {
  *value = 0;
  // The result was zeroed first, so a zero width or a failed read yields 0.
  if (bitCount <= 0) return bitCount == 0;
  if (S64(mBitNum) + bitCount > mMaxReadBitNum) {
    mError = true;
    setStatus(EOS);
    return false;
  }
  *value = U32(getBits(mData, U32(mDataSize), U32(mBitNum), U32(bitCount)));
  mBitNum += bitCount;
  return true;
}

// Returns the flag and not success, so callers can write it and branch on it in one step. A full
// stream also gives false, and only mError tells the two apart.
bool BitStream::writeFlag(bool val) {
  if (mBitNum + 1 > mMaxWriteBitNum && !growFor(1)) {
    mError = true;
    return false;
  }
  U8& b = mData[mBitNum >> 3];
  U8 bit = U8(1u << (mBitNum & 7));
  b = val ? U8(b | bit) : U8(b & ~bit);
  ++mBitNum;
  return val;
}

// Past the limit the answer is false with mError set, so a caller skips the optional part the flag
// would announce.
bool BitStream::readFlag() {
  if (mBitNum + 1 > mMaxReadBitNum) {
    mError = true;
    setStatus(EOS);
    return false;
  }
  bool val = (mData[mBitNum >> 3] >> (mBitNum & 7)) & 1;
  ++mBitNum;
  return val;
}

// Only the low bitCount bits are kept, and readInt does not extend a sign: -1 written in 8 bits
// reads back as 255.
bool BitStream::writeInt(S32 value, S32 bitCount) {
  if (bitCount > 32) bitCount = 32;
  return writeValue(U32(value), bitCount);
}

S32 BitStream::readInt(S32 bitCount) {
  if (bitCount > 32) bitCount = 32;
  U32 v;
  readValue(&v, bitCount);
  return S32(v);
}

// Stores a sign flag and then the magnitude in one bit less, so 4 bits cover -7 to 7 and -5 goes
// as a set flag and 5. Negating as unsigned avoids the overflow S32_MIN would cause.
bool BitStream::writeSignedInt(S32 value, S32 bitCount) {
  if (bitCount > 32) bitCount = 32;
  U32 magnitude = U32(value);
  if (writeFlag(value < 0)) magnitude = 0u - magnitude;
  return writeValue(magnitude, bitCount - 1);
}

S32 BitStream::readSignedInt(S32 bitCount) {
  if (bitCount > 32) bitCount = 32;
  bool negative = readFlag();
  U32 m;
  readValue(&m, bitCount - 1);
  return negative ? S32(0u - m) : S32(m);
}

namespace {
// trunc(v), held to the n-bit range so that a value outside its range cannot
// overflow the conversion.
U32 quantise(F64 v, S32 bitCount) {
  F64 top = F64((U64(1) << std::clamp(bitCount, 0, 32)) - 1);
  // The negated test also catches NaN. In 8 bits the top is 255, so 12.9 gives 12 and 300 gives
  // 255.
  if (!(v > 0)) return 0;
  return v >= top ? U32(top) : U32(v);
}
}  // namespace

// Expects 0 to 1 and clamps anything outside. In 8 bits 0.5 becomes 127.5, is cut to 127 and reads
// back as about 0.498.
bool BitStream::writeFloat(F32 f, S32 bitCount) {
  F32 maxValue = F32((U64(1) << std::clamp(bitCount, 0, 32)) - 1);
  return writeInt(S32(quantise(F64(f * maxValue), bitCount)), bitCount);
}

F32 BitStream::readFloat(S32 bitCount) {
  // The lower clamp of 1 keeps the divisor from being zero.
  return F32(U32(readInt(bitCount))) / F32((U64(1) << std::clamp(bitCount, 1, 32)) - 1);
}

// Maps -1 to 1 onto the unsigned range. Zero falls between two codes: in 8 bits it becomes 127 and
// reads back as about -0.004.
bool BitStream::writeSignedFloat(F32 f, S32 bitCount) {
  F64 maxValue = F64((U64(1) << std::clamp(bitCount, 0, 32)) - 1);
  return writeInt(S32(quantise((F64(f) + 1.0) * 0.5 * maxValue, bitCount)), bitCount);
}

F32 BitStream::readSignedFloat(S32 bitCount) {
  F64 maxValue = F64((U64(1) << std::clamp(bitCount, 1, 32)) - 1);
  return F32(2.0 * F64(U32(readInt(bitCount))) / maxValue - 1.0);
}

// --- vectors and points ---------------------------------------------------------

namespace {
F64 maxOf(S32 bitCount) { return F64((U64(1) << std::clamp(bitCount, 0, 32)) - 1); }
}  // namespace

// The reader must set the same point before reading, because only offsets from it are sent.
// setBuffer switches the mode off again, so it has to be set anew for each buffer.
void BitStream::setCompressionPoint(const Point3F& p) {
  mCompressRelative = true;
  mCompressPoint = p;
}

// Sends the direction as two angles, so the length is lost. The heading phi covers a full turn and
// theta only half of one, hence the extra bit for phi, which gives both about the same step.
bool BitStream::writeNormalVector(const Point3F& vec, S32 bitCount) {
  F64 phi = std::atan2(F64(vec.x), F64(vec.y));
  F64 theta = std::atan2(F64(vec.z), std::sqrt(F64(vec.x) * vec.x + F64(vec.y) * vec.y));
  writeInt(S32(quantise((phi / M_PI + 1.0) * 0.5 * maxOf(bitCount + 1), bitCount + 1)), bitCount + 1);
  return writeInt(S32(quantise((theta / (M_PI / 2.0) + 1.0) * 0.5 * maxOf(bitCount), bitCount)), bitCount);
}

void BitStream::readNormalVector(Point3F* vec, S32 bitCount) {
  F64 p = F64(U32(readInt(bitCount + 1))), t = F64(U32(readInt(bitCount)));
  F64 phi = (2.0 * p / maxOf(bitCount + 1) - 1.0) * M_PI;
  // The lower bound of 1 avoids a division by zero for a zero bit count; phi has one bit more and
  // needs no such guard.
  F64 theta = (2.0 * t / std::max(maxOf(bitCount), 1.0) - 1.0) * (M_PI / 2.0);
  vec->set(F32(std::sin(phi) * std::cos(theta)), F32(std::cos(phi) * std::cos(theta)), F32(std::sin(theta)));
}

// Passes the vector through a scratch stream, giving exactly what a reader would decode, so the
// sender can calculate with the same rounded normal.
Point3F BitStream::dumbDownNormal(const Point3F& vec, S32 bitCount) {
  U8 buffer[128];
  BitStream temp(buffer, sizeof(buffer));
  temp.writeNormalVector(vec, bitCount);
  temp.setPosition(0);
  Point3F out;
  temp.readNormalVector(&out, bitCount);
  return out;
}

// Expects a unit vector, since the reader rebuilds the horizontal length from z alone. For x = 1,
// y = 0 the heading is a quarter turn, stored as 0.625 of the range; the reader computes (2 *
// 0.625 - 1) * 2 pi and gets the quarter turn back.
bool BitStream::writeNormalVector(const Point3F& vec, S32 angleBitCount, S32 zBitCount) {
  writeInt(S32(quantise((F64(vec.z) + 1.0) * 0.5 * maxOf(zBitCount), zBitCount)), zBitCount);
  // Straight up or down has no heading, so the middle code is sent, which reads back as about
  // zero.
  F64 angle = std::fabs(vec.z) == 1.0f
                  ? maxOf(angleBitCount) * 0.5
                  : (std::atan2(F64(vec.x), F64(vec.y)) / (2.0 * M_PI) + 1.0) * 0.5 * maxOf(angleBitCount);
  return writeInt(S32(quantise(angle, angleBitCount)), angleBitCount);
}

void BitStream::readNormalVector(Point3F* vec, S32 angleBitCount, S32 zBitCount) {
  F64 z = 2.0 * F64(U32(readInt(zBitCount))) / std::max(maxOf(zBitCount), 1.0) - 1.0;
  F64 angle = (2.0 * F64(U32(readInt(angleBitCount))) / std::max(maxOf(angleBitCount), 1.0) - 1.0) * 2.0 * M_PI;
  // Rounding must not push the root's argument below zero.
  F64 r = std::sqrt(std::max(0.0, 1.0 - z * z));
  vec->set(F32(std::sin(angle) * r), F32(std::cos(angle) * r), F32(z));
}

namespace {
// Bits per component by type, sign included. Type 3 is sent as raw floats and does not use its
// entry.
constexpr S32 kPointBits[4] = {16, 18, 20, 32};
}

// Sends the offset from the compression point in units of scale, in the smallest size that holds
// it. At scale 0.01 an offset of 100 is 10000 units, below 32768, so type 0 is used and the point
// takes 2 + 3 * 16 = 50 bits. Both ends must use the same scale.
bool BitStream::writeCompressedPoint(const Point3F& p, F32 scale) {
  F32 inv = 1.0f / scale;
  U32 type = 3;
  if (mCompressRelative) {
    F32 d = (p - mCompressPoint).len() * inv;
    // No component exceeds the distance, so each limit matches the magnitude bits: 15, 17 and 19.
    // A NaN distance fails each comparison and goes as raw floats.
    type = d < 32768.0f ? 0 : d < 131072.0f ? 1 : d < 524288.0f ? 2 : 3;
  }
  writeInt(S32(type), 2);
  if (type == 3) return write(p.x) && write(p.y) && write(p.z);
  for (int i = 0; i < 3; ++i) {
    S32 v = S32((p[i] - mCompressPoint[i]) * inv);
    U32 magnitude = U32(v);
    if (writeFlag(v < 0)) magnitude = 0u - magnitude;
    writeValue(magnitude, kPointBits[type] - 1);
  }
  return !mError;
}

void BitStream::readCompressedPoint(Point3F* p, F32 scale) {
  U32 type = U32(readInt(2)) & 3;
  if (type == 3) {
    // Starts at zero, so a component whose read stores nothing is 0.
    F32 v[3] = {};
    read(&v[0]);
    read(&v[1]);
    read(&v[2]);
    p->set(v[0], v[1], v[2]);
    return;
  }
  for (int i = 0; i < 3; ++i) (*p)[i] = F32(readSignedInt(kPointBits[type])) * scale + mCompressPoint[i];
}

bool BitStream::writeAffineTransform(const MatrixF& matrix) {
  Point3F pos = matrix.getPosition();
  write(pos.x);
  write(pos.y);
  write(pos.z);
  QuaternionF q(matrix);
  q.normalize();
  write(q.x);
  write(q.y);
  write(q.z);
  // A unit quaternion's w follows from the other three except for its sign, so one bit replaces a
  // float.
  writeFlag(q.w < 0.0f);
  return !mError;
}

void BitStream::readAffineTransform(MatrixF* matrix) {
  Point3F pos;
  QuaternionF q;
  read(&pos.x);
  read(&pos.y);
  read(&pos.z);
  read(&q.x);
  read(&q.y);
  read(&q.z);
  // Rounding or bad input can push the sum above 1; the limit keeps the square root real.
  q.w = std::sqrt(1.0f - std::min(1.0f, q.x * q.x + q.y * q.y + q.z * q.z));
  if (readFlag()) q.w = -q.w;
  q.setMatrix(matrix);
  matrix->setPosition(pos);
}

// --- strings -------------------------------------------------------------------

bool BitStream::writeString(const char* text, S32 maxLen) {
  if (!text) text = "";
  // Lengths travel in 8 bits, and the string buffer needs a byte for the terminator.
  maxLen = std::clamp(maxLen, 0, 255);
  if (!mStringBuffer) return HuffmanProcessor::writeHuffBuffer(this, text, maxLen);

  // After "player/tank", the text "player/car" shares 7 characters, so the prefix length 7 and the
  // Huffman coded "car" are sent.
  S32 shared = 0;
  while (shared < maxLen && text[shared] && text[shared] == mStringBuffer[shared]) ++shared;
  // Must follow the comparison above, which needs the old string.
  Platform::strNCpy(mStringBuffer, text, size_t(maxLen));
  mStringBuffer[maxLen] = 0;

  // The prefix length itself takes 8 bits, so a match of one or two characters is not used.
  if (writeFlag(shared > 2)) {
    writeInt(shared, 8);
    return HuffmanProcessor::writeHuffBuffer(this, text + shared, maxLen - shared);
  }
  return HuffmanProcessor::writeHuffBuffer(this, text, maxLen);
}

void BitStream::readString(char buf[256]) {
  buf[0] = 0;
  if (mStringBuffer) {
    if (readFlag()) {
      U32 prefix = U32(readInt(8));
      // An 8-bit prefix is at most 255, so the room computed below cannot go under zero.
      if (mError) return;
      // The prefix and the new text must fit the 256-byte buffer together.
      if (!HuffmanProcessor::readHuffBuffer(this, mStringBuffer + prefix, 255 - prefix)) return;
      // The tail was decoded in place behind the kept prefix, so the buffer now holds the whole
      // string for the caller and for the next call.
      memcpy(buf, mStringBuffer, 256);
      buf[255] = 0;
      return;
    }
    if (mError) return;
    if (!HuffmanProcessor::readHuffBuffer(this, buf)) return;
    // Keeps the string for the next prefix, as the writer did with its own copy.
    memcpy(mStringBuffer, buf, strlen(buf) + 1);
    return;
  }
  HuffmanProcessor::readHuffBuffer(this, buf);
}

// --- growable streams ------------------------------------------------------------

ResizeBitStream::ResizeBitStream(U32 minSpace, U32 initialSize) : BitStream(nullptr, 0), mMinSpace(minSpace) {
  U32 size = initialSize ? initialSize : minSpace * 2;
  setBuffer(memAlloc(size), S32(size));
}

// Frees the buffer the constructor allocated; a plain BitStream leaves its memory to the caller.
ResizeBitStream::~ResizeBitStream() { memFree(mData); }

// The data may move, so pointers into the old buffer are invalid afterwards. The position and the
// error state stay, and reads are allowed up to the new end.
void ResizeBitStream::resizeTo(U32 newSize) {
  mData = static_cast<U8*>(memRealloc(mData, newSize));
  mBufSize = mDataSize = S32(newSize);
  mMaxReadBitNum = mMaxWriteBitNum = S32(newSize * 8);
}

// Makes sure mMinSpace bytes remain past the position and grows by twice that, so that not every
// call reallocates. With 1500, position 2000 and a 3000-byte buffer, it grows to 5000.
void ResizeBitStream::validate() {
  if (U32(mBufSize) < getPosition() + mMinSpace) resizeTo(getPosition() + mMinSpace * 2);
}

InfiniteBitStream::InfiniteBitStream() : ResizeBitStream(1500, 3000) {}

bool InfiniteBitStream::growFor(S32 bitCount) {
  // Stream sizes are S32 byte counts.
  U64 wanted = U64(getPosition()) + mMinSpace + U64(bitCount) / 8 + 1;
  // This many bytes times 8 is 0x7FFFFFF8, the largest whole-byte bit count an S32 position can
  // hold.
  if (wanted > 0x0FFFFFFFu) return false;
  if (U64(mBufSize) < wanted) resizeTo(U32(wanted));
  return S64(mBitNum) + bitCount <= mMaxWriteBitNum;
}

// Reserves room ahead of a large write. Above the size limit it does nothing, and the write itself
// then fails in growFor.
void InfiniteBitStream::validate(U32 upcomingBytes) {
  U64 wanted = U64(getPosition()) + mMinSpace + upcomingBytes;
  if (U64(mBufSize) < wanted && wanted <= 0x0FFFFFFFu) resizeTo(U32(wanted));
}

// Sizes the buffer to the data plus twice the spare space, which can shrink it or enlarge it.
void InfiniteBitStream::compact() {
  U32 size = getPosition() + mMinSpace * 2;
  resizeTo(size);
}

bool InfiniteBitStream::writeToStream(Stream& s) { return s.write(getPosition(), mData); }

// --- packet stream -----------------------------------------------------------------

namespace {
// One buffer and one stream serve all packets, so a packet must be sent before getPacketStream is
// called again, which starts over at bit 0.
U8 gPacketBuffer[BitStream::MaxPacketSize];
BitStream gPacketStream(gPacketBuffer, BitStream::MaxPacketSize);
}  // namespace

BitStream* BitStream::getPacketStream(U32 writeSize) {
  // Zero or an oversized request falls back to the full packet size.
  if (writeSize == 0 || writeSize > MaxPacketSize) writeSize = MaxPacketSize;
  // Reads stop at the nominal size; writes may use the whole buffer.
  gPacketStream.setBuffer(gPacketBuffer, S32(writeSize), S32(MaxPacketSize));
  return &gPacketStream;
}

NetStatus BitStream::sendPacketStream(const NetAddress* address) {
  return Net::sendto(address, gPacketBuffer, S32(gPacketStream.getPosition()));
}

// --- Huffman coder -------------------------------------------------------------------

namespace {

// A child index of 0 or more names a node, and a negative one names the leaf -(index + 1).
struct HuffNode {
  U32 weight;
  S16 index0;
  S16 index1;
};

// The code's lowest bit is the first step from the root and the first bit in the stream.
struct HuffLeaf {
  U32 weight;
  U8 numBits;
  U8 symbol;
  U32 code;
};

// How often characters occur in typical game text (character, count); every
// other character counts 0. Each character's weight is its count + 1, so all
// 256 have a code.
struct CharCount {
  U8 c;
  U16 count;
};
constexpr CharCount kCharCounts[] = {
    {9, 329}, {10, 21}, {32, 2809}, {33, 68}, {35, 27}, {37, 58}, {38, 3}, {39, 62},
    {40, 4}, {41, 7}, {44, 15}, {45, 65}, {46, 554}, {47, 3}, {48, 394}, {49, 404},
    {50, 189}, {51, 117}, {52, 30}, {53, 51}, {54, 27}, {55, 15}, {56, 34}, {57, 32},
    {58, 80}, {59, 1}, {60, 142}, {61, 3}, {62, 142}, {63, 39}, {65, 144}, {66, 125},
    {67, 44}, {68, 122}, {69, 275}, {70, 70}, {71, 135}, {72, 61}, {73, 127}, {74, 8},
    {75, 12}, {76, 113}, {77, 246}, {78, 122}, {79, 36}, {80, 185}, {81, 1}, {82, 149},
    {83, 309}, {84, 335}, {85, 12}, {86, 11}, {87, 14}, {88, 54}, {89, 151}, {92, 2},
    {95, 211}, {97, 2090}, {98, 344}, {99, 736}, {100, 993}, {101, 2872}, {102, 701}, {103, 605},
    {104, 646}, {105, 1552}, {106, 328}, {107, 305}, {108, 1240}, {109, 735}, {110, 1533}, {111, 1713},
    {112, 562}, {113, 3}, {114, 1775}, {115, 1149}, {116, 1469}, {117, 979}, {118, 407}, {119, 553},
    {120, 59}, {121, 279}, {122, 31}, {126, 68},
};

// Builds the code tree from fixed weights. Both ends must arrive at the same codes, and ties
// between equal weights are settled by list order, so a change to the counts, the search or the
// slot handling changes the stream format.
class HuffTables {
 public:
  HuffTables() {
    std::vector<HuffNode> nodes;
    // Room for the root slot and the 255 merges of 256 leaves.
    nodes.reserve(256);
    for (U32 i = 0; i < 256; ++i) mLeaves[i] = {1, 0, U8(i), 0};
    for (const CharCount& cc : kCharCounts) mLeaves[cc.c].weight = cc.count + 1u;
    nodes.push_back({0, 0, 0});  // node 0 becomes the root

    // Working list: >= 0 a node index, < 0 the leaf -(ref + 1).
    S16 list[256];
    for (S32 i = 0; i < 256; ++i) list[i] = S16(-(i + 1));
    auto weightOf = [&](S16 ref) { return ref >= 0 ? nodes[size_t(ref)].weight : mLeaves[-(ref + 1)].weight; };

    S32 count = 256;
    while (count > 1) {
      U32 min1 = 0xFFFFFFFEu, min2 = 0xFFFFFFFFu;
      S32 index1 = -1, index2 = -1;
      for (S32 i = 0; i < count; ++i) {
        U32 w = weightOf(list[i]);
        if (w < min1) {
          // The former smallest becomes the second smallest, so one pass finds both.
          min2 = min1;
          index2 = index1;
          min1 = w;
          index1 = i;
        } else if (w < min2) {
          min2 = w;
          index2 = i;
        }
      }
      nodes.push_back({weightOf(list[index1]) + weightOf(list[index2]), list[index1], list[index2]});
      S32 mergeIndex = std::min(index1, index2), nukeIndex = std::max(index1, index2);
      list[mergeIndex] = S16(nodes.size() - 1);
      // The last entry fills the hole left by the merge. If index1 is the last one, the entry is
      // copied onto itself, which changes nothing.
      if (index2 != count - 1) list[nukeIndex] = list[count - 1];
      --count;
    }
    // The last merge is the root; copying it to slot 0 lets each walk begin at index 0.
    nodes[0] = nodes.back();
    mNodes = std::move(nodes);
    assignCodes(0, 0, 0);
  }

  const HuffLeaf& leaf(U8 c) const { return mLeaves[c]; }
  const HuffNode& node(size_t i) const { return mNodes[i]; }

 private:
  void assignCodes(S16 ref, U32 code, U32 depth) {
    if (ref < 0) {
      HuffLeaf& l = mLeaves[-(ref + 1)];
      l.code = code;
      l.numBits = U8(depth);
      return;
    }
    const HuffNode n = mNodes[size_t(ref)];
    assignCodes(n.index0, code, depth + 1);
    // Taking the second child sets the bit numbered by the depth, the same order in which
    // readHuffBuffer tests bits.
    assignCodes(n.index1, code | (1u << depth), depth + 1);
  }

  HuffLeaf mLeaves[256];
  std::vector<HuffNode> mNodes;
};

const HuffTables& huff() {
  // Built once, on first use, and only read after that.
  static const HuffTables tables;
  return tables;
}

}  // namespace

U32 HuffmanProcessor::getCode(U8 c, U32* numBits) {
  const HuffLeaf& l = huff().leaf(c);
  if (numBits) *numBits = l.numBits;
  return l.code;
}

bool HuffmanProcessor::writeHuffBuffer(BitStream* stream, const char* text, S32 maxLen) {
  if (!text) {
    // Null is sent as an uncompressed string of length 0 and reads back as empty.
    stream->writeFlag(false);
    return stream->writeInt(0, 8);
  }
  maxLen = std::clamp(maxLen, 0, 255);
  U32 n = U32(strnlen(text, size_t(maxLen)));
  const HuffTables& t = huff();
  U32 bits = 0;
  for (U32 i = 0; i < n; ++i) bits += t.leaf(U8(text[i])).numBits;

  // Text that coding would not shorten goes as plain bytes. This includes the empty string, where
  // both sides are 0.
  if (bits >= n * 8) {
    stream->writeFlag(false);
    stream->writeInt(S32(n), 8);
    return stream->write(n, text);
  }
  stream->writeFlag(true);
  stream->writeInt(S32(n), 8);
  // Codes are at most 15 bits: gather them into words before writing.
  U64 acc = 0;
  U32 accBits = 0;
  bool ok = true;
  for (U32 i = 0; i < n; ++i) {
    const HuffLeaf& l = t.leaf(U8(text[i]));
    // At most 31 bits are left over from before, so another code still fits the 64-bit word. With
    // 28 bits held and a code of 7, 32 are written and 3 remain.
    acc |= U64(l.code) << accBits;
    accBits += l.numBits;
    if (accBits >= 32) {
      ok &= stream->writeValue(U32(acc), 32);
      acc >>= 32;
      accBits -= 32;
    }
  }
  if (accBits) ok &= stream->writeValue(U32(acc), S32(accBits));
  return ok && !stream->hasError();
}

// The room excludes the terminator, so dest must hold room + 1 bytes. A longer string is refused
// before any text is stored.
bool HuffmanProcessor::readHuffBuffer(BitStream* stream, char* dest, U32 room) {
  dest[0] = 0;
  bool compressed = stream->readFlag();
  U32 n = U32(stream->readInt(8));
  if (stream->hasError()) return false;
  if (n > room) {
    stream->mError = true;
    return false;
  }
  if (!compressed) {
    if (!stream->read(n, dest)) {
      dest[0] = 0;
      return false;
    }
    dest[n] = 0;
    return true;
  }
  const HuffTables& t = huff();
  for (U32 i = 0; i < n; ++i) {
    // Peek as many bits as a code can take and walk the tree in a register.
    S32 avail = std::min(32, stream->mMaxReadBitNum - stream->mBitNum);
    // Close to the read limit fewer than 32 bits are available, and the walk below fails if the
    // code does not end within them.
    U64 bits = avail > 0 ? getBits(stream->mData, U32(stream->mDataSize), U32(stream->mBitNum), U32(avail)) : 0;
    S32 used = 0;
    S16 ref = 0;
    while (ref >= 0) {
      if (used >= avail) {
        stream->mError = true;
        stream->setStatus(Stream::EOS);
        dest[0] = 0;
        return false;
      }
      const HuffNode& nd = t.node(size_t(ref));
      ref = ((bits >> used) & 1) ? nd.index1 : nd.index0;
      ++used;
    }
    // The walk ended on a leaf: reference -102 stands for character 101, an "e".
    dest[i] = char(-(ref + 1));
    // Only the bits the code used are consumed; the rest of the peeked bits belong to the next
    // character.
    stream->mBitNum += used;
  }
  dest[n] = 0;
  return true;
}
