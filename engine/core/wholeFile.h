#pragma once
// Reading a whole file into memory. Every such read goes through here, so
// that one bound holds for all: a file (or an archive entry that inflates)
// of gigabytes is refused before it is read, with one console line.
#include <memory>

#include "platform/types.h"

class Stream;

namespace WholeFile {

// The most bytes a file read whole may hold.
constexpr U32 MaxBytes = 64u << 20;

// What the refusal line calls the file: "... more than the 64 MiB a script
// file may have; not read."
inline constexpr const char* ScriptFile = "a script file";
inline constexpr const char* AnyFile = "a file read whole";

// True when size bytes fit the bound; otherwise false and the console error
// "<who>: <path> holds <size> bytes, more than the 64 MiB <what> may have;
// not read." (who may be null: then nothing is printed).
bool fits(U64 size, const char* who, const char* path, const char* what = AnyFile);

// A file's bytes with a zero byte after them.
struct Text {
  std::unique_ptr<char[]> bytes;
  U32 size = 0;
  const char* c_str() const { return bytes ? bytes.get() : ""; }
};

enum class Result {
  Ok,
  Short,     // the stream failed before its end: text holds what arrived
  TooLarge,  // refused, the error printed; text is empty
};

// Reads the stream from its position to its end. A stream whose size is over
// the bound is refused before anything is read; one that yields more than
// its size says is read no further than one byte past the bound, and then
// refused too.
Result read(Stream& stream, Text& text, const char* who, const char* path, const char* what = AnyFile);

// Opens the file on disk and reads it as above; false when it cannot be
// opened or read, or is too large (refused set, error printed, also for a
// file larger than a stream can open).
bool readFile(const char* path, Text& text, const char* who, bool& refused, const char* what = AnyFile);

// The size of a file on disk; -1 when the path is not a regular file.
S64 fileSize(const char* path);

}  // namespace WholeFile
