/*
 * Builds strings, text lines and colours out of raw read and write calls, while the byte transfer
 * itself comes from the derived stream. Nothing is buffered here, so a call that fails part-way
 * leaves the earlier bytes consumed or written. Values must be read back in the order they were
 * written.
 */
#include "core/stream.h"

#include <algorithm>
#include <cmath>

#include "core/color.h"
#include "core/stringTable.h"

Stream::~Stream() = default;

const char* Stream::getStatusName(Status s) {
  switch (s) {
    case Ok: return "StreamOk";
    case IOError: return "StreamIOError";
    case EOS: return "StreamEOS";
    case IllegalCall: return "StreamIllegalCall";
    case Closed: return "StreamClosed";
    case UnknownError: return "StreamUnknownError";
    default: return "Invalid Stream::Status";
  }
}

void Stream::readString(char buf[256]) {
  U8 len = 0;
  if (!read(&len) || !read(len, buf)) {
    buf[0] = 0;
    return;
  }
  buf[len] = 0;
}

bool Stream::writeString(const char* text, S32 maxLen) {
  // The length travels in one byte, so more than 255 bytes would desynchronise
  // the reader.
  S32 len = text ? S32(std::min<size_t>(strlen(text), 255)) : 0;
  // The lower bound turns a negative maxLen into an empty string, written as a lone zero byte.
  len = std::clamp(std::min(len, maxLen), 0, 255);
  bool ok = write(U8(len));
  if (len) ok = write(U32(len), text);
  return ok;
}

// The local buffer fits the longest string, 255 bytes and its terminator. A failed read interns
// "", and the global table must already exist.
StringTableEntry Stream::readSTString(bool caseSensitive) {
  char buf[256];
  readString(buf);
  return StringTable->insert(buf, caseSensitive);
}

bool Stream::readLongString(U32 maxLen, char* buf) {
  U32 len = 0;
  if (!read(&len)) {
    buf[0] = 0;
    return false;
  }
  if (len > maxLen) {
    setStatus(IOError);
    return false;
  }
  if (!read(len, buf)) {
    buf[0] = 0;
    return false;
  }
  buf[len] = 0;
  return true;
}

bool Stream::writeLongString(U32 maxLen, const char* text) {
  U32 len = U32(std::min<size_t>(text ? strlen(text) : 0, maxLen));
  write(len);
  return write(len, text);
}

// CRs are skipped wherever they stand, so "ab\r\n" gives "ab". If the stream ends after some text,
// that text is still returned as the last line.
void Stream::readLine(U8* buffer, U32 bufferSize) {
  if (bufferSize == 0) return;
  U8 c = 0;
  do {
    if (!read(1, &c)) {
      buffer[0] = 0;
      return;
    }
  } while (c == '\r');
  U32 i = 0;
  if (c != '\n') {
    for (;;) {
      if (c != '\r') {
        buffer[i] = c;
        if (i == bufferSize - 1) break;  // this byte gives way to the terminator
        ++i;
      }
      if (!read(1, &c) || c == '\n') break;
    }
  }
  buffer[i] = 0;
}

bool Stream::writeLine(const char* text) {
  write(U32(strlen(text)), text);
  return write(2, "\r\n");
}

bool Stream::read(ColorI* c) {
  U8 bytes[4];
  // Reading into a local array first leaves the caller's colour unchanged when the stream ends
  // early.
  if (!read(4, bytes)) return false;
  c->set(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

bool Stream::write(const ColorI& c) {
  const U8 bytes[4] = {c.red, c.green, c.blue, c.alpha};
  return write(4, bytes);
}

namespace {
// Limits are tested before the conversion because casting an out-of-range float to an integer is
// undefined. For example 0.5 becomes 127.5 + 0.5 = 128.
U8 channelToByte(F32 c) {
  if (!(c > 0.0f)) return 0;  // also NaN
  if (c >= 1.0f) return 255;
  return U8(S32(c * 255.0f + 0.5f));
}
}  // namespace

bool Stream::read(ColorF* c) {
  U8 bytes[4];
  if (!read(4, bytes)) return false;
  const F32 k = 0.003921569f;
  c->set(bytes[0] * k, bytes[1] * k, bytes[2] * k, bytes[3] * k);
  return true;
}

bool Stream::write(const ColorF& c) {
  const U8 bytes[4] = {channelToByte(c.red), channelToByte(c.green), channelToByte(c.blue),
                       channelToByte(c.alpha)};
  return write(4, bytes);
}

bool Stream::copyFrom(Stream* source) {
  U32 size = source->getStreamSize();
  U32 pos = source->getPosition();
  // The comparison keeps the unsigned subtraction from wrapping when the position lies past the
  // end.
  U32 remaining = size > pos ? size - pos : 0;
  if (source->getStatus() == EOS) return true;
  U8 chunk[1024];
  while (remaining > 0) {
    // With 2500 bytes left the rounds move 1024, 1024 and 452 bytes.
    U32 n = std::min<U32>(remaining, sizeof(chunk));
    if (!source->read(n, chunk)) return false;
    if (!write(n, chunk)) return false;
    remaining -= n;
    if (source->getStatus() == EOS) break;
  }
  return true;
}
