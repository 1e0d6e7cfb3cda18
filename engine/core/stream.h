#pragma once
// The engine's one abstract byte stream. Every file and record format goes
// through it, so its byte layout is fixed: numbers little-endian, strings with
// a one-byte length (at most 255), long strings with a U32 length, lines ending
// in CR LF, colours as four bytes.
//
// Concrete streams implement _read/_write; callers use read/write, which also
// carry the typed overloads (so a derived class never hides them).
#include <bit>
#include <cstring>
#include <type_traits>

#include "platform/types.h"

class ColorI;
class ColorF;

class Stream {
 public:
  enum Status {
    Ok = 0,
    IOError = 1,
    FileNotFound = 2,  // set only by file streams
    EOS = 3,
    IllegalCall = 4,
    Closed = 5,
    UnknownError = 6,
  };

  enum Capability {
    StreamWrite = 1,
    StreamRead = 2,
    StreamPosition = 4,
  };

  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream();

  Status getStatus() const { return mStatus; }
  void setStatus(Status s) { mStatus = s; }
  // "StreamOk", "StreamEOS", ...; "Invalid Stream::Status" for anything else.
  static const char* getStatusName(Status s);

  // Moves n bytes. True only when all n were moved.
  bool read(U32 numBytes, void* buffer) { return _read(numBytes, buffer); }
  bool write(U32 numBytes, const void* buffer) { return _write(numBytes, buffer); }

  virtual bool hasCapability(Capability cap) const = 0;
  virtual U32 getPosition() const = 0;
  virtual bool setPosition(U32 pos) = 0;
  virtual U32 getStreamSize() = 0;

  // One length byte n, then n bytes; buf must hold 256 bytes. buf is always
  // zero-terminated; a stream that ends early yields "".
  virtual void readString(char buf[256]);
  // Writes at most min(maxLen, 255) bytes of text (null writes one zero byte).
  virtual bool writeString(const char* text, S32 maxLen = 255);

  // readString, then the text interned.
  StringTableEntry readSTString(bool caseSensitive = false);

  // U32 length n, then n bytes; buf must hold maxLen + 1 bytes. A stored
  // length above maxLen sets IOError and leaves buf and the stream untouched.
  // True when the whole string was read.
  bool readLongString(U32 maxLen, char* buf);
  bool writeLongString(U32 maxLen, const char* text);

  // One text line (LF ends it, CRs are dropped), zero-terminated, at most
  // bufferSize - 1 bytes; the rest of a longer line stays in the stream.
  void readLine(U8* buffer, U32 bufferSize);
  // The text and CR LF.
  bool writeLine(const char* text);

  bool read(ColorI* c);
  bool write(const ColorI& c);
  // Channels travel as bytes: clamp(int(c * 255 + 0.5)) out, byte / 255 in.
  bool read(ColorF* c);
  bool write(const ColorF& c);

  // Little-endian numbers; bool is one byte, 0 or 1.
  template <typename T>
    requires std::is_arithmetic_v<T>
  bool read(T* value) {
    if constexpr (std::is_same_v<T, bool>) {
      U8 b = 0;
      if (!read(1, &b)) return false;
      *value = b != 0;
      return true;
    } else {
      U8 bytes[sizeof(T)];
      if (!read(U32(sizeof(T)), bytes)) return false;
      if constexpr (std::endian::native == std::endian::big) reverse(bytes, sizeof(T));
      memcpy(value, bytes, sizeof(T));
      return true;
    }
  }

  template <typename T>
    requires std::is_arithmetic_v<T>
  bool write(T value) {
    if constexpr (std::is_same_v<T, bool>) {
      U8 b = value ? 1 : 0;
      return write(1, &b);
    } else {
      U8 bytes[sizeof(T)];
      memcpy(bytes, &value, sizeof(T));
      if constexpr (std::endian::native == std::endian::big) reverse(bytes, sizeof(T));
      return write(U32(sizeof(T)), bytes);
    }
  }

  // Copies the rest of source (from its position) into this stream.
  bool copyFrom(Stream* source);

 protected:
  virtual bool _read(U32 numBytes, void* buffer) = 0;
  virtual bool _write(U32 numBytes, const void* buffer) = 0;

 private:
  static void reverse(U8* bytes, size_t n) {
    for (size_t i = 0; i < n / 2; ++i) {
      U8 t = bytes[i];
      bytes[i] = bytes[n - 1 - i];
      bytes[n - 1 - i] = t;
    }
  }

  Status mStatus = Closed;
};

// The bytes between the position and the end (0 past the end).
inline U32 streamBytesLeft(Stream& stream) {
  U32 size = stream.getStreamSize(), pos = stream.getPosition();
  return size > pos ? size - pos : 0;
}
