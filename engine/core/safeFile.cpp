#include "core/safeFile.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "core/resManager.h"
#include "platform/logSink.h"
#include "platform/platformFile.h"
#include "platform/platformFileReplace.h"

namespace {
constexpr const char* kTempMarker = ".tmp";
// The longest "<pid>_<n>" after the marker.
constexpr size_t kTempTailMax = 10 + 1 + 10;

// Temporary files this process has open: never taken for leftovers. Never
// destroyed, since a file may be committed while the program ends.
struct LiveTemps {
  std::mutex mutex;
  std::set<std::string> names;
  U32 next = 0;
};
LiveTemps& liveTemps() {
  static LiveTemps* live = new LiveTemps;
  return *live;
}

void setLive(const std::string& temp, bool live) {
  LiveTemps& all = liveTemps();
  std::lock_guard<std::mutex> lock(all.mutex);
  if (live) all.names.insert(temp);
  else all.names.erase(temp);
}

bool isLive(const std::string& temp) {
  LiveTemps& all = liveTemps();
  std::lock_guard<std::mutex> lock(all.mutex);
  return all.names.count(temp) != 0;
}

U32 nextTempNumber() {
  LiveTemps& all = liveTemps();
  std::lock_guard<std::mutex> lock(all.mutex);
  return all.next++;
}

// The process id in "<pid>_<n>", or false when the tail is not of that form.
bool parseTempTail(const char* tail, U32& pid) {
  U64 value = 0;
  const char* p = tail;
  while (*p >= '0' && *p <= '9' && value <= 0xFFFFFFFFu) value = value * 10 + U32(*p++ - '0');
  if (p == tail || *p != '_' || value > 0xFFFFFFFFu) return false;
  const char* n = ++p;
  while (*p >= '0' && *p <= '9') ++p;
  if (p == n || *p) return false;
  pid = U32(value);
  return true;
}

// The folder and the name of an absolute path.
std::string folderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}
std::string fileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
}  // namespace

bool SafeFile::Out::_write(U32 numBytes, const void* buffer) {
  const bool ok = FileStream::_write(numBytes, buffer);
  if (!ok && !mError) mError = errno ? errno : EIO;
  return ok;
}

bool SafeFile::Out::finish(U32 mode, bool sync) {
  errno = 0;
  if (!flush()) {
    if (!mError) mError = errno ? errno : EIO;
    return false;
  }
  // A mode the system refuses (a group the user is not in) leaves the file
  // owner-only, the safe side.
  getFile().setMode(mode);
  if (sync && getFile().flush() != File::Ok) {
    mError = errno ? errno : EIO;
    return false;
  }
  return true;
}

SafeFile::~SafeFile() { discard(); }

bool SafeFile::fail(const char* what, int error) {
  Log::errorf("%s - could not save '%.512s': %s (%s).", mCaller.c_str(), mTarget.c_str(), what,
              error ? strerror(error) : "unknown reason");
  discard();
  return false;
}

void SafeFile::discard() {
  if (mTemp.empty()) return;
  mStream.close();
  Platform::removeFile(mTemp.c_str());
  setLive(mTemp, false);
  mTemp.clear();
}

// Checks the target's path against the system's limits before anything is
// written, and gives the start of the temporary names: the target's name, or
// as much of it as leaves room for the marker and the tail.
bool SafeFile::checkLimits(std::string& stem) {
  const std::string folder = folderOfPath(mTarget), name = fileNameOf(mTarget);
  U32 maxName = 0, maxPath = 0;
  Platform::getPathLimits(folder.c_str(), maxName, maxPath);
  const size_t extra = strlen(kTempMarker) + kTempTailMax;
  stem = name;
  if (stem.size() + extra > maxName) {
    stem.resize(maxName > extra ? maxName - extra : 0);
    // Cut between characters, never inside one.
    while (!stem.empty() && (U8(name[stem.size()]) & 0xC0) == 0x80) stem.pop_back();
  }
  bool fits = mTarget.size() <= maxPath && folder.size() + 1 + stem.size() + extra <= maxPath;
  for (size_t start = 1; fits && start < mTarget.size();) {
    size_t end = mTarget.find('/', start);
    if (end == std::string::npos) end = mTarget.size();
    fits = end - start <= maxName;
    start = end + 1;
  }
  return fits || fail("its path is too long", ENAMETOOLONG);
}

void SafeFile::removeLeftovers(const std::string& stem) {
  const std::string folder = folderOfPath(mTarget);
  const std::string prefix = stem + kTempMarker;
  std::vector<std::string> names;
  if (!Platform::listNamesWithPrefix(folder.c_str(), prefix.c_str(), names)) return;
  const U32 self = Platform::getProcessId();
  for (const std::string& name : names) {
    U32 pid = 0;
    if (!parseTempTail(name.c_str() + prefix.size(), pid)) continue;
    const std::string path = (folder == "/" ? "" : folder) + "/" + name;
    // Another running process may be saving the same file.
    if (pid == self ? isLive(path) : Platform::isProcessRunning(pid)) continue;
    if (Platform::isFile(path.c_str())) Platform::removeFile(path.c_str());
  }
}

// To the end of the file, whatever size it had when it was opened.
bool SafeFile::copyFrom(File& source) {
  std::vector<char> block(64 * 1024);
  for (;;) {
    U32 got = 0;
    errno = 0;
    const File::Status s = source.read(U32(block.size()), block.data(), &got);
    if (s != File::Ok && s != File::EOS) return fail("it could not be read", errno ? errno : EIO);
    if (got && !mStream.write(got, block.data())) return fail("a write failed", mStream.mError);
    if (s == File::EOS || !got) return true;
  }
}

bool SafeFile::open(const char* path, const char* caller, bool keepContents) {
  discard();
  mCaller = caller ? caller : "SafeFile::open";
  mTarget.clear();
  mStream.mError = 0;
  if (!path || !*path || !ResManager::getWriteTarget(path, mTarget)) {
    Log::errorf("%s - invalid file name '%.256s'.", mCaller.c_str(), path ? path : "");
    return false;
  }
  if (!ResManager::checkWritePath(mCaller.c_str(), mTarget.c_str())) return false;
  if (Platform::isDirectory(mTarget.c_str())) return fail("a folder has its name", EISDIR);
  std::string stem;
  if (!checkLimits(stem)) return false;
  // The file copied is the one measured: opened before anything is made.
  File source;
  if (keepContents && Platform::isFile(mTarget.c_str())) {
    errno = 0;
    if (source.open(mTarget.c_str(), File::Read) != File::Ok) return fail("it could not be read", errno);
    // Its copy could not be served by a stream; nor written without its holes.
    if (source.getSize() > FileStream::MaxSize)
      return fail("it is larger than the 4 GiB - 1 bytes a stream can hold", EFBIG);
  }
  Platform::createPath(mTarget.c_str());
  removeLeftovers(stem);
  const std::string start =
      folderOfPath(mTarget) + "/" + stem + kTempMarker + std::to_string(Platform::getProcessId()) + "_";
  int error = 0;
  for (U32 attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = start + std::to_string(nextTempNumber());
    errno = 0;
    if (mStream.open(candidate.c_str(), File::ReadWriteNew)) {
      mTemp = candidate;
      setLive(mTemp, true);
      return source.getStatus() == File::Closed || copyFrom(source);
    }
    error = errno;
    if (error != EEXIST) break;
  }
  return fail("the temporary file could not be made", error);
}

bool SafeFile::commit(bool complete) {
  if (mTemp.empty()) return false;
  if (mStream.mError) return fail("a write failed", mStream.mError);
  if (!complete) {
    discard();
    return false;
  }
  if (mStream.getStatus() != Stream::Ok && mStream.getStatus() != Stream::EOS) return fail("a write failed", EIO);
  U32 mode = 0;
  const bool replacing = Platform::getFileMode(mTarget.c_str(), mode);
  if (!replacing) mode = Platform::getNewFileMode();
  if (mPrivate) mode = 0600;
  if (!mStream.finish(mode, replacing)) return fail("a write failed", mStream.mError);
  if (!mStream.closeChecked()) return fail("a write failed", mStream.mError ? mStream.mError : errno);
  if (!Platform::replaceFile(mTemp.c_str(), mTarget.c_str())) return fail("it could not be replaced", errno);
  setLive(mTemp, false);
  mTemp.clear();
  // The resource manager learns of the file (it may be new).
  if (ResourceManager) ResourceManager->noteFileWritten(mTarget.c_str());
  if (replacing && !Platform::syncFolder(folderOfPath(mTarget).c_str())) {
    const int error = errno;
    Log::errorf("%s - saved '%.512s', but it may not be on the disk yet (%s).", mCaller.c_str(), mTarget.c_str(),
                strerror(error ? error : EIO));
    return false;
  }
  return true;
}
