#include "core/wholeFile.h"

#include <algorithm>
#include <cstring>

#include "core/fileStream.h"
#include "core/stream.h"
#include "platform/logSink.h"
#include "platform/platformFile.h"

namespace WholeFile {

namespace {
// Bytes one read moved, told by the position: a read that reaches the end
// reports true with fewer bytes, and one that fails may have moved some.
U32 readSome(Stream& stream, U32 n, char* dest) {
  const U32 before = stream.getPosition();
  stream.read(n, dest);
  const U32 after = stream.getPosition();
  U32 got = after > before ? after - before : 0;
  if (got > n) got = n;
  return got;
}

void refuseUnbounded(const char* who, const char* path, const char* what) {
  if (who)
    Log::errorf("%s: %s holds more than the %u MiB %s may have; not read.", who, path ? path : "", MaxBytes >> 20,
                what);
}
}  // namespace

bool fits(U64 size, const char* who, const char* path, const char* what) {
  if (size <= MaxBytes) return true;
  if (who)
    Log::errorf("%s: %s holds %llu bytes, more than the %u MiB %s may have; not read.", who, path ? path : "",
                static_cast<unsigned long long>(size), MaxBytes >> 20, what);
  return false;
}

Result read(Stream& stream, Text& text, const char* who, const char* path, const char* what) {
  text = Text();
  const U32 start = stream.getPosition();
  const U32 declared = stream.getStreamSize();
  const U32 rest = declared > start ? declared - start : 0;
  if (!fits(rest, who, path, what)) return Result::TooLarge;

  std::unique_ptr<char[]> bytes(new char[size_t(rest) + 1]);
  U32 size = rest ? readSome(stream, rest, bytes.get()) : 0;
  if (size < rest) {
    bytes[size] = 0;
    text.bytes = std::move(bytes);
    text.size = size;
    return Result::Short;
  }

  // The size a stream declares is not trusted: an archive entry can inflate
  // to far more. A first piece tells whether anything follows; if so the
  // rest is read into a buffer that doubles, up to one byte past the bound.
  constexpr U32 Piece = 64u << 10;
  std::unique_ptr<char[]> piece(new char[Piece]);
  // Never more than one byte past the bound is asked for.
  auto nextPiece = [&](U32 have) { return std::min<U64>(Piece, U64(MaxBytes) + 1 - have); };
  U32 got = readSome(stream, U32(nextPiece(size)), piece.get());
  U64 capacity = U64(rest) + 1;  // bytes allocated, the zero included
  while (got) {
    if (U64(size) + got > MaxBytes) {
      refuseUnbounded(who, path, what);
      return Result::TooLarge;
    }
    if (U64(size) + got + 1 > capacity) {
      U64 grown = std::max(capacity * 2, U64(size) + got + 1);
      grown = std::min<U64>(grown, U64(MaxBytes) + 1);
      std::unique_ptr<char[]> bigger(new char[size_t(grown)]);
      memcpy(bigger.get(), bytes.get(), size);
      bytes = std::move(bigger);
      capacity = grown;
    }
    memcpy(bytes.get() + size, piece.get(), got);
    size += got;
    got = readSome(stream, U32(nextPiece(size)), piece.get());
  }
  bytes[size] = 0;
  text.bytes = std::move(bytes);
  text.size = size;
  return Result::Ok;
}

bool readFile(const char* path, Text& text, const char* who, bool& refused, const char* what) {
  text = Text();
  refused = false;
  if (!path || !*path) return false;
  const S64 size = fileSize(path);
  if (size < 0) return false;
  if (!fits(U64(size), who, path, what)) {
    refused = true;
    return false;
  }
  FileStream in;
  if (!in.open(path, File::Read)) return false;
  Result r = read(in, text, who, path, what);
  if (r == Result::TooLarge) refused = true;
  if (r != Result::Ok) {
    text = Text();
    return false;
  }
  return true;
}

S64 fileSize(const char* path) {
  if (!path || !Platform::isFile(path)) return -1;
  return Platform::getFileSize(path);
}

}  // namespace WholeFile
