#pragma once
// The one way the engine replaces a file. Everything is written to a
// temporary file beside the target, named "<name>.tmp<pid>_<n>" (the name cut
// short when that would not fit the file system's name limit). The temporary
// file is created owner-only and exclusively, never through a link, so no
// other user can open it while it is written; commit gives it its final mode
// on the open descriptor (the old file's, or for a new file 0666 less the
// umask), checks every write, the flush and the close, then renames it over
// the target with the system's own rename.
//
// What commit promises when it returns true:
// - it replaced a file: the temporary file was synced before the rename and
//   the folder after it, so the new contents are on the disk; a power cut at
//   any moment of the save leaves the old file or the new one, whole;
// - the file is new: it is in place but not synced (compiled scripts and
//   first saves stay cheap); a power cut soon after may lose it or leave it
//   cut short, but never touches another file.
// On any failure the old file stays as it was, the temporary file is
// removed, the log says what failed and the system's reason, and the caller
// gets false. A path whose names or length the system cannot take is refused
// before anything is written or created. A save that was killed leaves its
// temporary file behind; the next save of the same target removes it.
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
  // as a copy of the whole target, for appending or editing in place. False
  // after an error line when the target may not be written (outside the game
  // and user data folders), is a folder, has a path too long, is too large
  // for a stream to hold (keepContents), or the temporary file cannot be made.
  bool open(const char* path, const char* caller, bool keepContents = false);
  // The file stays owner-only when it replaces the target, whatever mode the
  // target had.
  void setPrivate() { mPrivate = true; }
  bool isOpen() const { return !mTemp.empty(); }
  // What begins later messages, for a file opened in one call and committed
  // in another.
  void setCaller(const char* caller) { mCaller = caller ? caller : "SafeFile::commit"; }
  // Reads and writes go to the temporary file.
  Stream& stream() { return mStream; }
  // The absolute path the commit replaces, and the file written meanwhile.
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
    // Writes what is buffered, gives the file its mode and, with sync, puts
    // it on the disk; false with mError set.
    bool finish(U32 mode, bool sync);

   protected:
    bool _write(U32 numBytes, const void* buffer) override;
  };

  bool checkLimits(std::string& stem);
  void removeLeftovers(const std::string& stem);
  bool copyFrom(File& source);

  Out mStream;
  std::string mCaller;
  std::string mTarget;
  std::string mTemp;
  bool mPrivate = false;
};
