#pragma once
// The one way the engine replaces a file. Everything is written to a
// temporary file beside the target, named "<target>.tmp<pid>_<n>"; commit
// checks every write, the flush and the close, then renames it over the
// target. On any failure the old file stays as it was, the temporary file is
// removed, the log says what failed and the system's reason, and the caller
// gets false. A save that was killed leaves its temporary file behind; the
// next save of the same target removes it.
#include <string>

#include "core/fileStream.h"

class SafeFile {
 public:
  SafeFile() = default;
  // Discards what was written unless it was committed.
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Opens the temporary file for the target (missing folders are created).
  // caller begins every message. With keepContents the temporary file starts
  // as a copy of the target, for appending or editing in place. False after
  // an error line when the target may not be written (outside the game and
  // user data folders), is a folder, or the temporary file cannot be made.
  bool open(const char* path, const char* caller, bool keepContents = false);
  bool isOpen() const { return !mTemp.empty(); }
  // What begins later messages, for a file opened in one call and committed
  // in another.
  void setCaller(const char* caller) { mCaller = caller ? caller : "SafeFile::commit"; }
  // Reads and writes go to the temporary file.
  Stream& stream() { return mStream; }
  // The absolute path the commit replaces, and the file written meanwhile
  // (it takes the target's permissions when opened).
  const std::string& target() const { return mTarget; }
  const std::string& temporaryPath() const { return mTemp; }
  // Flushes, closes and renames over the target; false (the temporary file
  // gone, the target untouched) after an error line naming the reason. When
  // the caller could not write everything (complete false) nothing is
  // replaced, and the line comes only when a write failed.
  bool commit(bool complete = true);
  // Drops what was written, leaving the target untouched.
  void discard();
  // The same, after an error line of commit's form giving what failed and
  // the system's reason; false.
  bool fail(const char* what, int error);

 private:
  // Remembers the reason of the first failed write.
  class Out : public FileStream {
   public:
    int mError = 0;

   protected:
    bool _write(U32 numBytes, const void* buffer) override;
  };

  void removeLeftovers();
  bool copyTarget();

  Out mStream;
  std::string mCaller;
  std::string mTarget;
  std::string mTemp;
};
