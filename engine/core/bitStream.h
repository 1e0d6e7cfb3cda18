#pragma once
// Streams of bits over a byte buffer: every network packet and several record
// formats are written with them, so each encoding here is a wire format.
//
// Bit i of the stream is bit (i mod 8) of byte i / 8; a value of n bits goes
// out from its bit 0 upwards. Reads and writes move whole machine words where
// they can, since every packet passes through here.
//
// Nothing throws or prints: a read or write that would pass the stream's limit
// sets the error flag, transfers nothing, leaves the position where it was and
// reports false (a read yields zeros). The flag stays set until setBuffer;
// readers of outside data check it.
#include "core/stream.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/platformNet.h"

class BitStream : public Stream {
 public:
  static constexpr U32 MaxPacketSize = 1500;

  BitStream(void* data, S32 size, S32 maxWriteSize = -1);
  ~BitStream() override;

  void setBuffer(void* data, S32 size, S32 maxWriteSize = -1);
  U8* getBuffer() const { return mData; }
  // Buffer bytes from the current (rounded-up) byte position on.
  U8* getBytePtr() const { return mData + getPosition(); }
  U32 getReadByteSize() const;
  // Zeroes the whole buffer.
  void clear();
  void reset() { setPosition(0); }

  S32 getBitPosition() const { return mBitNum; }
  // False (and nothing moved) past the larger of the two limits.
  bool setBitPosition(S32 bit);
  bool hasError() const { return mError; }
  // A place a writer can come back to: the position, the previous string
  // and whether a write had already failed.
  struct Mark {
    S32 bit = 0;
    bool error = false;
    char strings[256];
  };
  void mark(Mark& m) const;
  // Takes back what was written since the mark, with a write that failed
  // since; a failure from before the mark stays.
  void rewindTo(const Mark& m);
  // Room left before the write limit, in bits.
  S32 getWriteRoomBits() const { return mMaxWriteBitNum > mBitNum ? mMaxWriteBitNum - mBitNum : 0; }
  // The writer has used up its nominal size (buffer size); the write limit
  // may still allow more.
  bool isFull() const { return mBitNum > mBufSize * 8; }

  // A caller's 256-byte area holding the previous string, for prefix reuse;
  // null turns reuse off. Both ends must agree.
  void setStringBuffer(char buffer[256]) { mStringBuffer = buffer; }

  // The reference point of compressed points written or read later.
  void setCompressionPoint(const Point3F& p);
  void clearCompressionPoint() { mCompressRelative = false; }

  // --- bit primitives --------------------------------------------------------
  bool writeBits(S32 bitCount, const void* bitPtr);
  // Fills (bitCount + 7) / 8 bytes of bitPtr; the bits of the last byte above
  // bitCount become 0.
  bool readBits(S32 bitCount, void* bitPtr);
  // Returns val (false when the bit could not be written).
  bool writeFlag(bool val);
  bool readFlag();

  // --- integers and floats (1 to 32 bits) ----------------------------------
  bool writeInt(S32 value, S32 bitCount);
  S32 readInt(S32 bitCount);
  bool writeSignedInt(S32 value, S32 bitCount);
  S32 readSignedInt(S32 bitCount);
  // f in [0, 1].
  bool writeFloat(F32 f, S32 bitCount);
  F32 readFloat(S32 bitCount);
  // f in [-1, 1].
  bool writeSignedFloat(F32 f, S32 bitCount);
  F32 readSignedFloat(S32 bitCount);

  // Ids of network classes, in the width the class tables keep for the
  // group and type. readClassId gives -1 for an id no class has.
  bool writeClassId(U32 classId, U32 classType, U32 classGroup);
  S32 readClassId(U32 classType, U32 classGroup);

  // --- vectors and points ----------------------------------------------------
  // A unit vector as two angles: n + 1 bits around z, n bits of elevation.
  bool writeNormalVector(const Point3F& vec, S32 bitCount);
  void readNormalVector(Point3F* vec, S32 bitCount);
  // The vector a receiver sees after writeNormalVector(vec, bitCount).
  static Point3F dumbDownNormal(const Point3F& vec, S32 bitCount);
  // Second form: z first, then the angle around z.
  bool writeNormalVector(const Point3F& vec, S32 angleBitCount, S32 zBitCount);
  void readNormalVector(Point3F* vec, S32 angleBitCount, S32 zBitCount);
  // Relative to the compression point in 16, 18 or 20 bits per component
  // when it is set and near, else three floats.
  bool writeCompressedPoint(const Point3F& p, F32 scale = 0.01f);
  void readCompressedPoint(Point3F* p, F32 scale = 0.01f);
  // Translation and rotation (as a unit quaternion) of an affine transform.
  bool writeAffineTransform(const MatrixF& matrix);
  void readAffineTransform(MatrixF* matrix);

  // --- strings -------------------------------------------------------------
  // At most min(maxLen, 255) characters; null is written as "".
  bool writeString(const char* text, S32 maxLen = 255) override;
  // buf receives at most 255 characters and a terminator; "" on a damaged
  // stream.
  void readString(char buf[256]) override;

  // --- Stream ----------------------------------------------------------------
  bool hasCapability(Capability) const override { return true; }
  U32 getPosition() const override { return U32(mBitNum + 7) >> 3; }
  bool setPosition(U32 pos) override;
  U32 getStreamSize() override { return U32(mBufSize); }

  // The process-wide packet stream over one 1500-byte buffer, rewound, of
  // nominal size `writeSize` (0: 1500; never more than 1500).
  static BitStream* getPacketStream(U32 writeSize = 0);
  // Sends what has been written to the packet stream (its bytes up to the
  // current bit, rounded up) as one datagram.
  static NetStatus sendPacketStream(const NetAddress* address);

 protected:
  bool _read(U32 numBytes, void* buffer) override { return readBits(S32(numBytes * 8), buffer); }
  bool _write(U32 numBytes, const void* buffer) override { return writeBits(S32(numBytes * 8), buffer); }

  // Fast paths for up to 32 bits held in a register.
  bool writeValue(U32 value, S32 bitCount);
  bool readValue(U32* value, S32 bitCount);
  // Called when a write of bitCount bits would pass the write limit; a
  // growable stream makes room and answers true.
  virtual bool growFor(S32 bitCount);

  U8* mData = nullptr;
  S32 mBitNum = 0;
  S32 mBufSize = 0;   // nominal size, bytes
  S32 mDataSize = 0;  // bytes of memory behind mData
  bool mError = false;
  S32 mMaxReadBitNum = 0;
  S32 mMaxWriteBitNum = 0;
  char* mStringBuffer = nullptr;
  bool mCompressRelative = false;
  Point3F mCompressPoint;

  friend class HuffmanProcessor;
};

// A bit stream that owns its buffer and grows it when asked (validate).
class ResizeBitStream : public BitStream {
 public:
  // initialSize 0 means twice minSpace.
  ResizeBitStream(U32 minSpace = 1500, U32 initialSize = 0);
  ~ResizeBitStream() override;
  ResizeBitStream(const ResizeBitStream&) = delete;
  ResizeBitStream& operator=(const ResizeBitStream&) = delete;

  // Makes sure minSpace bytes stay free after the current position.
  void validate();

 protected:
  // Grows to newSize bytes (content kept); both limits follow the size.
  void resizeTo(U32 newSize);
  U32 mMinSpace;
};

// A growable stream that makes room before every write.
class InfiniteBitStream : public ResizeBitStream {
 public:
  InfiniteBitStream();

  void validate(U32 upcomingBytes);
  // Shrinks (or grows) to exactly the position plus twice the minimum space.
  void compact();
  // The first getPosition() bytes.
  bool writeToStream(Stream& s);

 protected:
  // Grows before a write would pass the end.
  bool growFor(S32 bitCount) override;
};

// The Huffman string coder shared by every bit stream.
class HuffmanProcessor {
 public:
  // Strings of at most min(maxLen, 255) characters, Huffman-coded when that
  // is strictly shorter than the raw bytes.
  static bool writeHuffBuffer(BitStream* stream, const char* text, S32 maxLen);
  // Reads one string into dest, which has room for `room` characters and a
  // terminator; a longer string is a damaged stream (error set, false).
  static bool readHuffBuffer(BitStream* stream, char* dest, U32 room = 255);
  // The code of a character: its bits in wire order from bit 0, and its length.
  static U32 getCode(U8 c, U32* numBits);
};
