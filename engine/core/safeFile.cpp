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
}  // namespace

bool SafeFile::Out::_write(U32 numBytes, const void* buffer) {
  const bool ok = FileStream::_write(numBytes, buffer);
  if (!ok && !mError) mError = errno ? errno : EIO;
  return ok;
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
  Platform::deleteFile(mTemp.c_str());
  setLive(mTemp, false);
  mTemp.clear();
}

void SafeFile::removeLeftovers() {
  const size_t slash = mTarget.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = slash ? mTarget.substr(0, slash) : "/";
  const std::string prefix = mTarget.substr(slash + 1) + kTempMarker;
  std::vector<std::string> names;
  if (!Platform::listNamesWithPrefix(folder.c_str(), prefix.c_str(), names)) return;
  const U32 self = Platform::getProcessId();
  for (const std::string& name : names) {
    U32 pid = 0;
    if (!parseTempTail(name.c_str() + prefix.size(), pid)) continue;
    const std::string path = mTarget.substr(0, slash + 1) + name;
    // Another running process may be saving the same file.
    if (pid == self ? isLive(path) : Platform::isProcessRunning(pid)) continue;
    if (Platform::isFile(path.c_str())) Platform::deleteFile(path.c_str());
  }
}

bool SafeFile::copyTarget() {
  if (!Platform::isFile(mTarget.c_str())) return true;
  FileStream in;
  if (!in.open(mTarget.c_str(), File::Read)) return fail("it could not be read", errno);
  U8 block[8192];
  for (U32 left = in.getStreamSize(); left;) {
    const U32 n = left < sizeof block ? left : U32(sizeof block);
    if (!in.read(n, block)) return fail("it could not be read", errno ? errno : EIO);
    if (!mStream.write(n, block)) return fail("a write failed", mStream.mError);
    left -= n;
  }
  return true;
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
  Platform::createPath(mTarget.c_str());
  removeLeftovers();
  const std::string stem = mTarget + kTempMarker + std::to_string(Platform::getProcessId()) + "_";
  int error = 0;
  for (U32 attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = stem + std::to_string(nextTempNumber());
    errno = 0;
    if (mStream.open(candidate.c_str(), File::ReadWriteNew)) {
      mTemp = candidate;
      setLive(mTemp, true);
      // The new file keeps the old one's permissions.
      Platform::copyFileMode(mTarget.c_str(), mTemp.c_str());
      return keepContents ? copyTarget() : true;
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
  if (!mStream.closeChecked()) return fail("a write failed", mStream.mError ? mStream.mError : errno);
  if (!Platform::fileRename(mTemp.c_str(), mTarget.c_str()))
    return fail("it could not be replaced", errno);
  setLive(mTemp, false);
  mTemp.clear();
  // The resource manager learns of the file (it may be new).
  if (ResourceManager) {
    FileStream known;
    if (ResourceManager->openFileForWrite(known, mTarget.c_str(), File::ReadWrite)) known.close();
  }
  return true;
}
