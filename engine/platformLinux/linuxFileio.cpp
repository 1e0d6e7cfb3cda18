// Files, folders and paths on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformFileReplace.h"

namespace {

// Paths longer than this are refused by delete, rename and copy.
constexpr size_t kMaxShortPath = 259;
// Folder walks stop descending here, so a pathological tree cannot exhaust
// the stack.
constexpr S32 kMaxFolderDepth = 64;

// Null and the empty string count as the same "no path" throughout, so callers test both at once
// before handing a path to the system.
bool emptyPath(const char* p) { return !p || !*p; }

// Every backslash becomes a separator here, although POSIX would allow one inside a name. Null
// gives an empty string, so callers need no check of their own before converting.
std::string toSlashes(const char* path) {
  std::string s = path ? path : "";
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

bool endsWithSlash(const std::string& s) { return !s.empty() && s.back() == '/'; }

// An empty first part yields the second unchanged rather than "/b", which would turn a relative
// name into one under the root.
std::string joinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (endsWithSlash(a)) return a + b;
  return a + "/" + b;
}

bool statPath(const char* path, struct stat* st) {
  return !emptyPath(path) && ::stat(path, st) == 0;
}

// A folder that a walk may enter: a real folder, never a link to one.
bool isRealDirectory(const std::string& path) {
  // lstat looks at the entry itself, so a link to a folder reports as a link and fails the test.
  // That keeps the recursive walks from circling through a link that points back up the tree.
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Entry names of a folder, sorted so that listings do not depend on the
// file system's order. False when the folder cannot be searched.
bool readFolder(const std::string& path, std::vector<std::string>* names) {
  // An empty path stands for the current folder. Names are appended to whatever the vector already
  // holds, and the sort at the end covers the whole vector, so callers pass an empty one.
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (!dir) return false;
  while (dirent* e = ::readdir(dir)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    names->push_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names->begin(), names->end());
  return true;
}

// A FileTime counts steps of 100 ns from 1601, while a timespec counts from 1970. The seconds are
// shifted first and then scaled: second 0 of 1970 becomes 11644473600 * 10000000 =
// 116444736000000000. The nanoseconds lose their last two digits in the division by 100.
FileTime toFileTime(const struct timespec& ts) {
  const S64 kSecondsFrom1601To1970 = 11644473600LL;
  return U64(S64(ts.tv_sec) + kSecondsFrom1601To1970) * 10000000ULL + U64(ts.tv_nsec) / 100;
}

// The reverse of toFileTime. For 116444736010000005 the division gives 11644473601 seconds, hence
// second 1 of 1970, and the remainder 5 gives 500 ns. The comparison before the subtraction
// matters because the values are unsigned: a time before 1970 would wrap to a huge number, so its
// seconds become 0 instead.
struct timespec fromFileTime(FileTime t) {
  const U64 kSecondsFrom1601To1970 = 11644473600ULL;
  struct timespec ts;
  U64 secs = t / 10000000ULL;
  ts.tv_sec = time_t(secs >= kSecondsFrom1601To1970 ? secs - kSecondsFrom1601To1970 : 0);
  ts.tv_nsec = long((t % 10000000ULL) * 100);
  return ts;
}

// --- settings --------------------------------------------------------------

// Console variables; until the console runs, the values a fresh game has.
std::string getSetting(const char* name) {
  // The folder functions can be called before the console is up, when no variable can be read.
  // Only the exclusion list has a built-in value then; other names read as empty and leave the
  // choice of a default to the caller, as getPrefsPath does.
  if (!Con::isActive())
    return strcmp(name, "$Pref::ResourceManager::excludedDirectories") == 0 ? ".svn;CVS" : "";
  const char* v = Con::getVariable(name);
  return v ? v : "";
}

// --- excluded folders ------------------------------------------------------

std::vector<std::string>& excludedList() {
  // One list shared by the whole process. The walks read it through isExcludedDirectory, and the
  // public functions that fill it from the setting empty it again when they are done. Being a
  // function-local static, it is built on first use, whatever the start-up order.
  static std::vector<std::string> list;
  return list;
}

// Replaces the list with the semicolon-separated names of the setting; anything added by hand
// before is dropped. For ".svn;CVS" the pieces are 0 to 4 and 5 to 8, then start becomes 9, past
// the size of 8, and the loop ends.
void refreshExcludedFromSetting() {
  Platform::clearExcludedDirectories();
  std::string pref = getSetting("$Pref::ResourceManager::excludedDirectories");
  size_t start = 0;
  while (start <= pref.size()) {
    size_t end = pref.find(';', start);
    if (end == std::string::npos) end = pref.size();
    // Empty pieces, as in "a;;b" or after a trailing semicolon, are skipped, so an empty name
    // never enters the list from the setting.
    if (end > start) Platform::addExcludedDirectory(pref.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// --- folders -----------------------------------------------------------------

StringTableEntry gMainDirectory = nullptr;

std::string executableFile() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure gives an empty string.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return std::string();
  return std::string(buf, size_t(n));
}

// On success prefixLen is the length of the base without its trailing slashes, which is where the
// caller starts cutting. "/" keeps its one slash, so the root still works as a base. The
// comparison ignores letter case.
bool startsWithNoCase(const char* text, const char* prefix, size_t* prefixLen) {
  size_t n = strlen(prefix);
  while (n > 1 && prefix[n - 1] == '/') --n;  // a base given with its slash
  if (n == 0 || strncasecmp(text, prefix, n) != 0) return false;
  // Only whole components: "/a/bc" does not lie under "/a/b".
  if (text[n] != 0 && text[n] != '/' && prefix[n - 1] != '/') return false;
  *prefixLen = n;
  return true;
}

// --- listings ----------------------------------------------------------------

bool dumpPathRecurse(const std::string& callerPath, Vector<FileInfo>& out, S32 depth, S32 level) {
  // The folder is read through its full path, but results and recursion keep the caller's
  // spelling, so a relative request produces relative pFullPath entries.
  char full[1024];
  Platform::makeFullPath(callerPath.c_str(), full, sizeof(full));
  std::vector<std::string> names;
  if (!readFolder(full, &names)) return false;
  StringTableEntry pathEntry = nullptr;
  for (const std::string& name : names) {
    std::string entry = joinPath(full, name);
    if (isRealDirectory(entry)) {
      // depth counts the levels still to go: 0 lists only this folder's files, 1 adds its direct
      // subfolders, and -1 never reaches 0 and so means no limit. level counts separately from the
      // top, so the nesting cap holds for unlimited walks too.
      if (depth == 0 || Platform::isExcludedDirectory(name.c_str())) continue;
      if (level >= kMaxFolderDepth) {
        Con::errorf("Platform::dumpPath - folders nested deeper than %d levels under %s", kMaxFolderDepth,
                    callerPath.c_str());
        continue;
      }
      // The result is ignored on purpose of the contract: only the top folder decides success, and
      // a subfolder that cannot be read is left out of the listing.
      dumpPathRecurse(joinPath(callerPath, name), out, depth > 0 ? depth - 1 : -1, level + 1);
      continue;
    }
    struct stat st;
    // stat follows links here, unlike the folder test above, so a link to a regular file is listed
    // with its target's size. Links to folders, broken links, pipes and devices drop out.
    if (::stat(entry.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The folder name is interned once, at the first file found, and shared by all of this
    // folder's entries. A folder without files adds nothing to the string table.
    if (!pathEntry) pathEntry = StringTable->insert(callerPath.c_str(), true);
    FileInfo info;
    info.pFullPath = pathEntry;
    info.pFileName = StringTable->insert(name.c_str(), true);
    info.fileSize = U64(st.st_size);
    out.push_back(info);
  }
  return true;
}

bool dumpDirsRecurse(const std::string& base, const std::string& sub, Vector<StringTableEntry>& out,
                     S32 curDepth, S32 maxDepth, bool noBasePath) {
  // Joins base and sub with exactly one slash, whichever side brings it: "/a" with "/b", "/a/"
  // with "b" and "/a/" with "/b" all give "/a/b". An empty sub means the base folder itself.
  std::string searchDir = sub.empty() ? base : (endsWithSlash(base) && sub[0] == '/' ? base + sub.substr(1)
                                                : endsWithSlash(base) || sub[0] == '/' ? base + sub
                                                                                      : base + "/" + sub);
  std::vector<std::string> names;
  if (!readFolder(searchDir, &names)) return false;
  if (!Platform::isExcludedDirectory(sub.c_str())) {
    // With the base path, each entry is the joined path and the base folder comes first. Without
    // it, entries are relative to the base and the base is left out, since its relative name would
    // be empty.
    if (!noBasePath)
      out.push_back(StringTable->insert(searchDir.c_str(), true));
    else if (!sub.empty())
      out.push_back(StringTable->insert(sub.c_str(), true));
  }
  for (const std::string& name : names) {
    if (Platform::isExcludedDirectory(name.c_str())) continue;
    if (!isRealDirectory(joinPath(searchDir, name))) continue;
    // The first level gets a leading slash only when the base has none at its end, so base "/a"
    // yields "/b" while base "/a/" yields "b". The same form is what callers see when they ask for
    // no base path.
    std::string child = sub.empty() ? (endsWithSlash(base) ? name : "/" + name)
                                    : (endsWithSlash(sub) ? sub + name : sub + "/" + name);
    // The walk starts at curDepth -1, so a maxDepth of 0 still lists the direct subfolders (-1 <
    // 0) and stops below them (0 < 0 fails). The separate test for -1 is needed because -1 < -1 is
    // false at the very top.
    if (curDepth < maxDepth || maxDepth == -1) {
      if (curDepth + 1 >= kMaxFolderDepth) {
        Con::errorf("Platform::dumpDirectories - folders nested deeper than %d levels under %s",
                    kMaxFolderDepth, base.c_str());
        continue;
      }
      dumpDirsRecurse(base, child, out, curDepth + 1, maxDepth, noBasePath);
    }
  }
  return true;
}

// The process's umask. The kernel tells it without changing it; umask()
// itself would change it for every thread for a moment.
U32 currentUmask() {
  U32 mask = 0;
  bool found = false;
  if (FILE* status = fopen("/proc/self/status", "re")) {
    char line[256];
    // The value is octal text, so "0022" must be read with %o to become 022. A line that does not
    // parse leaves found false and leads to the fallback.
    while (!found && fgets(line, sizeof line, status))
      if (strncmp(line, "Umask:", 6) == 0) found = sscanf(line + 6, "%o", &mask) == 1;
    fclose(status);
  }
  if (!found) {
    // The fallback has to set a mask in order to learn the old one. With 077, a file that another
    // thread creates in the gap before the old mask returns is closed to others rather than open
    // to them.
    mask = U32(::umask(077));
    ::umask(mode_t(mask));
  }
  return mask & 0777;
}

bool copyOneFile(const std::string& from, const std::string& to, bool noOverwrite) {
  // Opening first and checking the open descriptor ties the regular-file test to the very file
  // that is read, not to whatever the name means a moment later.
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // A new copy is owner-only until it is whole, then takes the source's mode
  // as a new file would; an old one keeps its own. No link is written through.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool created = out >= 0;
  // The second open happens only when the exclusive one failed because the name is taken and
  // overwriting is allowed. Any other error, or noOverwrite, leaves out negative and ends the
  // copy.
  if (!created && errno == EEXIST && !noOverwrite)
    out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { ok = false; break; }
    if (n == 0) break;
    // write may take fewer bytes than offered, so the loop continues from done until the whole
    // block is out. An interrupted read or write is simply repeated.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) { ok = false; break; }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // The mode is widened only after all the data is in. A source with 0777 and a umask of 022 gives
  // 0755; masking with 0777 first drops the set-user, set-group and sticky bits.
  if (ok && created) ::fchmod(out, st.st_mode & 0777 & ~currentUmask());
  // Some file systems report a failed write only at close, so its result counts towards success.
  if (::close(out) != 0) ok = false;
  return ok;
}

}  // namespace

// --- File ----------------------------------------------------------------------

File::File() = default;

File::~File() { close(); }

// Must run straight after the failing call, before another call can change errno. The code that
// still has a descriptor to close therefore takes the status first and closes afterwards. Refusing
// a link under O_NOFOLLOW gives ELOOP, which falls to UnknownError.
File::Status File::setStatusFromErrno() {
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return mStatus = FileNotFound;
    case EMFILE:
    case ENFILE:
    case EBADF:
    case EACCES:
    case EPERM:
    case EEXIST:
    case ETXTBSY:
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
      return mStatus = IOError;
    default:
      return mStatus = UnknownError;
  }
}

// Opens in a fixed order: open without blocking and without truncating, check the type on the
// descriptor, switch back to blocking, then truncate. mHandle and the capabilities are set only
// once all steps have worked, so a failed open leaves nothing readable or writable.
File::Status File::open(const char* path, AccessMode mode) {
  if (mStatus != Closed) close();
  mCapabilities = 0;
  // errno is set by hand so that a missing path goes through the same mapping as a missing file
  // and reports FileNotFound.
  if (emptyPath(path)) {
    errno = ENOENT;
    return setStatusFromErrno();
  }
  int flags = O_CLOEXEC | O_NONBLOCK;  // a named pipe must not block the open
  U32 caps = 0;
  switch (mode) {
    case Read: flags |= O_RDONLY; caps = FileRead; break;
    case Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; caps = FileWrite; break;
    case ReadWrite: flags |= O_RDWR | O_CREAT; caps = FileRead | FileWrite; break;
    case WriteAppend: flags |= O_WRONLY | O_CREAT; caps = FileWrite; break;
    case ReadWriteNew: flags |= O_RDWR | O_CREAT | O_EXCL; caps = FileRead | FileWrite; break;
    default: return mStatus = UnknownError;
  }
  // A file written here is never reached through a link, and one made here
  // is its owner's alone (a log may hold what was typed at the console).
  if (mode != Read) flags |= O_NOFOLLOW;
  std::string p = toSlashes(path);
  // Truncation is deferred until the target is known to be a regular file.
  bool truncate = (flags & O_TRUNC) != 0;
  flags &= ~O_TRUNC;
  int fd = ::open(p.c_str(), flags, 0600);
  if (fd < 0) return setStatusFromErrno();
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    Status s = setStatusFromErrno();
    ::close(fd);
    return s;
  }
  if (!S_ISREG(st.st_mode)) {  // folders, pipes and devices are not files to us
    ::close(fd);
    return mStatus = IOError;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (truncate && ::ftruncate(fd, 0) != 0) {
    Status s = setStatusFromErrno();
    ::close(fd);
    return s;
  }
  mHandle = fd;
  mCapabilities = caps;
  return mStatus = Ok;
}

// Calling it again on a closed file does nothing. The handle is forgotten before the result is
// examined, because Linux releases the descriptor even when close reports an error; a retry could
// close a number that another thread has just been given. For the same reason EINTR counts as
// closed.
File::Status File::close() {
  if (mStatus == Closed) return Closed;
  if (mHandle >= 0) {
    int rc = ::close(mHandle);
    mHandle = -1;
    mCapabilities = 0;
    if (rc != 0 && errno != EINTR) return setStatusFromErrno();
  }
  mCapabilities = 0;
  return mStatus = Closed;
}

U64 File::getPosition() const {
  if (mHandle < 0) return 0;
  off_t p = ::lseek(mHandle, 0, SEEK_CUR);
  return p < 0 ? 0 : U64(p);
}

// Refuses to move while the status is an error. EOS is accepted, so seeking back is the way to
// read again after reaching the end.
File::Status File::setPosition(S64 position, bool absolutePos) {
  if (mStatus != Ok && mStatus != EOS) return mStatus;
  off_t p = ::lseek(mHandle, off_t(position), absolutePos ? SEEK_SET : SEEK_CUR);
  if (p < 0) return setStatusFromErrno();
  struct stat st;
  if (::fstat(mHandle, &st) != 0) return setStatusFromErrno();
  // Standing at or beyond the end is already EOS: in a file of 10 bytes position 10 gives EOS and
  // position 9 gives Ok.
  return mStatus = (p >= st.st_size ? EOS : Ok);
}

U64 File::getSize() const {
  if (mStatus != Ok && mStatus != EOS) return 0;
  struct stat st;
  if (::fstat(mHandle, &st) != 0) return 0;
  return U64(st.st_size);
}

File::Status File::flush() {
  if (mHandle < 0) return mStatus;
  // EINVAL means the file system offers no syncing for this descriptor, which is not treated as a
  // failed write.
  if (::fsync(mHandle) != 0 && errno != EINVAL) return setStatusFromErrno();
  return mStatus = Ok;
}

File::Status File::setMode(U32 mode) {
  if (mHandle < 0) return mStatus;
  if (::fchmod(mHandle, mode_t(mode & 07777)) != 0) return setStatusFromErrno();
  return mStatus;
}

// Loops until size bytes are in or the file ends. A short read returns EOS with the count in
// bytesRead, so EOS can come with valid data: asking for 100 bytes with 30 left gives 30 and EOS.
// The next read then returns at once with 0 bytes until the position is changed.
File::Status File::read(U32 size, char* dst, U32* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (mStatus != Ok) return mStatus;
  if (size == 0) return Ok;
  if (!hasCapability(FileRead)) {
    errno = EBADF;
    return setStatusFromErrno();
  }
  U32 done = 0;
  while (done < size) {
    ssize_t n = ::read(mHandle, dst + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (bytesRead) *bytesRead = done;
      return setStatusFromErrno();
    }
    if (n == 0) break;
    done += U32(n);
  }
  if (bytesRead) *bytesRead = done;
  return mStatus = (done < size ? EOS : Ok);
}

// Works at EOS as well, since writing at the end is how a file grows. On failure bytesWritten
// tells how much had already gone out, so the caller can see a partial write.
File::Status File::write(U32 size, const char* src, U32* bytesWritten) {
  if (bytesWritten) *bytesWritten = 0;
  if (mStatus != Ok && mStatus != EOS) return mStatus;
  if (size == 0) return mStatus;
  if (!hasCapability(FileWrite)) {
    errno = EBADF;
    return setStatusFromErrno();
  }
  U32 done = 0;
  while (done < size) {
    ssize_t n = ::write(mHandle, src + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, so one is supplied; otherwise the status would
      // come from some older error. Leaving the loop here also prevents it from spinning without
      // progress.
      if (n == 0) errno = ENOSPC;
      if (bytesWritten) *bytesWritten = done;
      return setStatusFromErrno();
    }
    done += U32(n);
  }
  if (bytesWritten) *bytesWritten = done;
  return mStatus = Ok;
}

// --- Platform -------------------------------------------------------------------

namespace Platform {

StringTableEntry getCurrentDirectory() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof(buf))) return StringTable->insert("", true);
  return StringTable->insert(buf, true);
}

bool setCurrentDirectory(const char* path) {
  if (emptyPath(path)) return false;
  return ::chdir(toSlashes(path).c_str()) == 0;
}

StringTableEntry getExecutablePath() {
  static StringTableEntry cached = nullptr;
  if (!cached) {
    std::string exe = executableFile();
    // "/usr/bin/game" becomes "/usr/bin". A program directly in the root has its slash at 0, where
    // cutting would leave an empty string, so that case is set to "/".
    size_t slash = exe.rfind('/');
    if (slash == 0) exe = "/";
    else if (slash != std::string::npos) exe.resize(slash);
    cached = StringTable->insert(exe.c_str(), true);
  }
  return cached;
}

StringTableEntry getExecutableName() {
  static StringTableEntry cached = nullptr;
  if (!cached) {
    std::string exe = executableFile();
    size_t slash = exe.rfind('/');
    cached = StringTable->insert(slash == std::string::npos ? exe.c_str() : exe.c_str() + slash + 1, true);
  }
  return cached;
}

void setMainDirectory(const char* path) { gMainDirectory = StringTable->insert(path ? path : "", true); }

// Unless setMainDirectory has been called before, the first call settles on the executable's
// folder and keeps it.
StringTableEntry getMainDirectory() {
  if (!gMainDirectory) gMainDirectory = getExecutablePath();
  return gMainDirectory;
}

// Trailing slashes are removed so that callers can append "/name". If the chosen folder does not
// exist, the current directory takes its place.
StringTableEntry getTemporaryDirectory() {
  const char* env = getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  while (dir.size() > 1 && endsWithSlash(dir)) dir.pop_back();
  if (!isDirectory(dir.c_str())) return getCurrentDirectory();
  return StringTable->insert(dir.c_str(), true);
}

// Returns a name only; no file is created. lstat makes even a broken link count as taken, and each
// further try draws a new time and random number.
StringTableEntry getTemporaryFileName() {
  const char* dir = getTemporaryDirectory();
  char name[512];
  for (;;) {
    snprintf(name, sizeof(name), "%s/cgb.%08x.%02x.tmp", dir, unsigned(getRealMilliseconds()),
             unsigned(U32(getRandom() * 255.0f)));
    struct stat st;
    if (::lstat(name, &st) != 0) break;
  }
  return StringTable->insert(name, true);
}

bool isFullPath(const char* path) { return path && path[0] == '/'; }

// Turns a relative path into one under baseDir or the current directory. With base "/a/b",
// "../x/./y" cuts to "/a", adds "x", skips "." and ends as "/a/x/y". An absolute path is passed on
// without folding. The result is always terminated and is cut to size - 1 bytes, without any sign
// to the caller.
char* makeFullPath(const char* path, char* buffer, U32 size, const char* baseDir) {
  if (!buffer || size == 0) return buffer;
  std::string work = toSlashes(path);
  if (work.size() > 1023) work.resize(1023);
  std::string out;
  if (isFullPath(work.c_str())) {
    out = work;
  } else {
    out = baseDir ? toSlashes(baseDir) : std::string(getCurrentDirectory());
    while (out.size() > 1 && endsWithSlash(out)) out.pop_back();
    size_t start = 0;
    for (;;) {
      size_t slash = work.find('/', start);
      std::string seg = work.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      bool last = slash == std::string::npos;
      // Only components followed by a slash are folded. The last one is appended as it stands, so
      // an empty path gives the base with a slash at its end.
      if (!last && (seg == "." || seg.empty())) {
        // nothing to add
      } else if (!last && seg == "..") {
        size_t cut = out.rfind('/');
        if (cut == std::string::npos) out.clear();
        else out.resize(cut == 0 ? 1 : cut);  // never above the root
      } else {
        if (!endsWithSlash(out)) out += '/';
        out += seg;
      }
      if (last) break;
      start = slash + 1;
    }
  }
  size_t n = std::min<size_t>(out.size(), size - 1);
  memcpy(buffer, out.data(), n);
  buffer[n] = 0;
  return buffer;
}

// Walks both paths while they agree, remembering the last common slash, then adds one "../" for
// each base component left and appends the rest of the path. "/a/b/c" against "/a/d" agrees up to
// index 3 with lastSlash 2, which gives "../b/c". The base always gets a closing slash, so its
// last component counts as a folder.
StringTableEntry makeRelativePathName(const char* path, const char* base) {
  if (!isFullPath(path) || !base) return StringTable->insert(path ? path : "");
  std::string b = base;
  if (!endsWithSlash(b)) b += '/';
  const char* p = path;
  size_t i = 0;
  size_t lastSlash = 0;
  while (p[i] && i < b.size() && tolower(U8(p[i])) == tolower(U8(b[i]))) {
    if (p[i] == '/') lastSlash = i;
    ++i;
  }
  bool baseDone = i >= b.size() || (b[i] == '/' && i + 1 == b.size());
  bool pathDone = p[i] == 0 || (p[i] == '/' && p[i + 1] == 0);
  std::string out;
  // Both name the same folder. The answer is "." or, when the path was written with a closing
  // slash, "./".
  if (baseDone && pathDone) {
    out = ".";
    if (p[i] == '/' || (i > 0 && p[i - 1] == '/')) out += '/';
    return StringTable->insert(out.c_str());
  }
  // The path ended exactly where a base component ends, so that component is common too. For
  // "/a/b" against "/a/b/c" this moves lastSlash from 2 to 4, giving ".." instead of "../../b".
  if (p[i] == 0 && i < b.size() && b[i] == '/') lastSlash = i;
  for (size_t k = lastSlash; k < b.size(); ++k)
    if (b[k] == '/' && k + 1 < b.size()) out += "../";
  const char* rest = p + lastSlash + (p[lastSlash] == '/' ? 1 : 0);
  if (*rest) out += rest;
  else if (endsWithSlash(out)) out.pop_back();
  if (out.size() > 1023) out.resize(1023);
  return StringTable->insert(out.c_str());
}

// Null means the path does not lie under the base, which stripBasePath uses to try the next one. A
// path equal to the base gives an empty string, not null.
StringTableEntry stripGivenBasePath(const char* path, const char* base) {
  if (!path || emptyPath(base)) return nullptr;
  size_t n = 0;
  if (!startsWithNoCase(path, base, &n)) return nullptr;
  const char* rest = path + n;
  if (*rest == '/') ++rest;
  return StringTable->insert(rest, true);
}

StringTableEntry stripBasePath(const char* path) {
  if (!path) return path;
  // The order decides when bases overlap: the first that fits wins, even if a later one is longer.
  // A null from getPrefsPath is harmless to the loop because stripGivenBasePath rejects an empty
  // base.
  const char* bases[] = {getMainDirectory(), getCurrentDirectory(), getPrefsPath()};
  for (const char* base : bases)
    if (StringTableEntry s = stripGivenBasePath(path, base)) return s;
  return path;
}

bool isFile(const char* path) {
  struct stat st;
  return statPath(path, &st) && S_ISREG(st.st_mode);
}

bool isDirectory(const char* path) {
  struct stat st;
  return statPath(path, &st) && S_ISDIR(st.st_mode);
}

S64 getFileSize(const char* path) {
  struct stat st;
  if (!statPath(path, &st) || !S_ISREG(st.st_mode)) return -1;
  return S64(st.st_size);
}

bool getFileTimes(const char* path, FileTime* createTime, FileTime* modifyTime) {
  if (emptyPath(path)) return false;
  struct statx sx;
  if (::statx(AT_FDCWD, path, 0, STATX_MTIME | STATX_BTIME, &sx) != 0) return false;
  auto conv = [](const struct statx_timestamp& t) {
    struct timespec ts;
    ts.tv_sec = t.tv_sec;
    ts.tv_nsec = t.tv_nsec;
    return toFileTime(ts);
  };
  FileTime modify = conv(sx.stx_mtime);
  // Not every file system records a creation time. The returned mask tells whether it was filled
  // in; if not, the modification time is given instead.
  if (createTime) *createTime = (sx.stx_mask & STATX_BTIME) ? conv(sx.stx_btime) : modify;
  if (modifyTime) *modifyTime = modify;
  return true;
}

bool setFileTimes(const char* path, FileTime accessTime, FileTime modifyTime) {
  if (emptyPath(path)) return false;
  struct timespec ts[2] = {fromFileTime(accessTime), fromFileTime(modifyTime)};
  return ::utimensat(AT_FDCWD, path, ts, 0) == 0;
}

// A null time pointer sets both access and modification time to now. A missing file is not
// created; the call fails.
bool touchFile(const char* path) {
  if (emptyPath(path)) return false;
  return ::utimensat(AT_FDCWD, path, nullptr, 0) == 0;
}

// The name must be a single component. Links to folders count here, because isDirectory follows
// them, whereas the walks do not enter them.
bool isSubDirectory(const char* parent, const char* name) {
  if (!parent || emptyPath(name) || strchr(name, '/')) return false;
  return isDirectory(joinPath(parent, name).c_str());
}

bool hasSubDirectory(const char* path) {
  if (emptyPath(path)) return false;
  refreshExcludedFromSetting();
  std::vector<std::string> names;
  bool found = false;
  if (readFolder(path, &names)) {
    for (const std::string& name : names)
      if (!isExcludedDirectory(name.c_str()) && isRealDirectory(joinPath(path, name))) {
        found = true;
        break;
      }
  }
  clearExcludedDirectories();
  return found;
}

// Uses the exclusion list as it stands, without loading the setting. A caller who wants the
// setting applied must fill the list first and clear it afterwards, as pathCopy does.
bool dumpPath(const char* path, Vector<FileInfo>& fileVector, S32 depth) {
  if (!path) return false;
  return dumpPathRecurse(path, fileVector, depth < 0 ? -1 : depth, 0);
}

// Loads the exclusions for this call and clears the list at the end, so names added earlier with
// addExcludedDirectory are lost.
bool dumpDirectories(const char* path, Vector<StringTableEntry>& directoryVector, S32 depth,
                     bool noBasePath) {
  if (emptyPath(path)) return false;
  refreshExcludedFromSetting();
  bool ok = dumpDirsRecurse(path, "", directoryVector, -1, depth < 0 ? -1 : depth, noBasePath);
  clearExcludedDirectories();
  return ok;
}

void addExcludedDirectory(const char* name) {
  if (name) excludedList().push_back(name);
}

void clearExcludedDirectories() { excludedList().clear(); }

bool isExcludedDirectory(const char* name) {
  if (!name) return false;
  for (const std::string& e : excludedList())
    if (strcasecmp(e.c_str(), name) == 0) return true;
  return false;
}

bool pathExists(const char* path) {
  struct stat st;
  return !emptyPath(path) && ::lstat(path, &st) == 0;
}

// Returns the first match in the folder's own order. If several names differ only in case, an
// exact match gets no preference.
bool findNameNoCase(const char* folder, const char* name, std::string& match) {
  DIR* dir = ::opendir(emptyPath(folder) ? "/" : folder);
  if (!dir) return false;
  bool found = false;
  while (dirent* ent = ::readdir(dir)) {
    if (strcasecmp(ent->d_name, name) == 0) {
      match = ent->d_name;
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Creates each part that is followed by a slash: "a/b/c.txt" makes "a" and "a/b" and leaves
// "c.txt" alone. To create a whole folder path, end it with a slash.
bool createPath(const char* path, U32 mode) {
  if (!path) return true;
  std::string p = toSlashes(path);
  bool ok = true;
  for (size_t slash = p.find('/'); slash != std::string::npos; slash = p.find('/', slash + 1)) {
    if (slash == 0) continue;
    std::string dir = p.substr(0, slash);
    // Each step overwrites the result, so a failure on an upper folder that may not be written is
    // forgiven if the deeper ones are there. EEXIST is also reported for a plain file of that
    // name, so true does not prove that a folder exists.
    if (::mkdir(dir.c_str(), mode_t(mode)) != 0 && errno != EEXIST) ok = false;
    else ok = true;
  }
  return ok;
}

// Finds where a write would really land, links resolved, even if the target does not exist yet.
// For "/tmp/new/x" with only "/tmp" present, rest collects "x" and "new", realpath resolves
// "/tmp", and the parts are put back in reverse order. The result is meaningful only when true is
// returned.
bool resolveWritePath(const char* path, std::string& out) {
  if (emptyPath(path) || strlen(path) >= PATH_MAX) return false;
  char full[PATH_MAX];
  std::string p = toSlashes(path);
  if (p[0] != '/') {
    const char* cwd = getCurrentDirectory();
    if (!cwd || !*cwd) return false;
    p = std::string(cwd) + "/" + p;
  }
  // Split off trailing components until what is left exists.
  std::vector<std::string> rest;
  std::string head = p;
  while (true) {
    while (head.size() > 1 && head.back() == '/') head.pop_back();
    struct stat st;
    if (::lstat(head.c_str(), &st) == 0) {
      // It exists (maybe as a link): it must resolve, or a write through it
      // would create the link's target wherever it points.
      if (!::realpath(head.c_str(), full)) return false;
      break;
    }
    // A name too long for the file system cannot exist yet either.
    if (errno != ENOENT && errno != ENAMETOOLONG) return false;
    // Moves the last component to rest and tries its parent. A leading slash at 0 makes the parent
    // "/", which exists, so the climb ends there at the latest.
    size_t slash = head.rfind('/');
    if (slash == std::string::npos || head == "/") return false;
    rest.push_back(head.substr(slash + 1));
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
  out = full;
  // What is missing holds no links yet: fold "." and ".." by text.
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
    if (it->empty() || *it == ".") continue;
    // ".." removes the last component already placed and stays at "/" once there, so the text
    // cannot climb above the root.
    if (*it == "..") {
      size_t slash = out.rfind('/');
      out = slash == 0 || slash == std::string::npos ? "/" : out.substr(0, slash);
      continue;
    }
    if (out.size() > 1) out += '/';
    out += *it;
  }
  return out.size() < PATH_MAX;
}

// lstat makes a link count as itself, so the link goes and its target stays. A folder is removed
// only when empty, since rmdir refuses otherwise.
bool deleteFile(const char* path) {
  if (emptyPath(path) || strlen(path) > kMaxShortPath) return false;
  struct stat st;
  if (::lstat(path, &st) != 0) return false;
  return S_ISDIR(st.st_mode) ? ::rmdir(path) == 0 : ::unlink(path) == 0;
}

bool fileRename(const char* oldName, const char* newName) {
  if (emptyPath(oldName) || emptyPath(newName)) return false;
  if (strlen(oldName) > kMaxShortPath || strlen(newName) > kMaxShortPath) return false;
  return ::rename(oldName, newName) == 0;
}

bool getFileMode(const char* path, U32& mode) {
  struct stat st;
  if (emptyPath(path) || ::stat(path, &st) != 0) return false;
  mode = U32(st.st_mode & 07777);
  return true;
}

// The mode an ordinary new file would get: with a umask of 022 it is 0666 & ~022 = 0644.
U32 getNewFileMode() { return 0666 & ~currentUmask(); }

// rename swaps the name in one step, so others see either the old file or the new one. Both paths
// must lie on the same file system. errno tells the caller why it failed, hence the value set by
// hand for empty paths.
bool replaceFile(const char* from, const char* to) {
  if (emptyPath(from) || emptyPath(to)) {
    errno = ENOENT;
    return false;
  }
  return ::rename(from, to) == 0;
}

bool removeFile(const char* path) {
  if (emptyPath(path)) {
    errno = ENOENT;
    return false;
  }
  return ::unlink(path) == 0;
}

bool syncFolder(const char* path) {
  int fd = ::open(emptyPath(path) ? "/" : path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A folder's own sync makes created, renamed or removed names last through a crash. File systems
  // that cannot sync a folder answer EINVAL, which counts as done.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  // Saved before close, which could overwrite it; the caller finds the reason for a failure in
  // errno.
  const int error = errno;
  ::close(fd);
  errno = ok ? 0 : error;
  return ok;
}

// Starts from the system's general limits and lowers maxName if the folder's file system allows
// less. As the path need not exist yet, it climbs to the nearest existing folder; a relative path
// with no existing parent keeps the general limits.
void getPathLimits(const char* path, U32& maxName, U32& maxPath) {
  maxName = NAME_MAX;
  maxPath = PATH_MAX - 1;
  std::string folder = emptyPath(path) ? "/" : toSlashes(path);
  while (!isDirectory(folder.c_str())) {
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder == "/") return;
    folder = slash ? folder.substr(0, slash) : "/";
  }
  const long name = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name > 0 && name < long(maxName)) maxName = U32(name);
}

// An empty or missing prefix matches every name. Matches are appended in the folder's own order,
// unsorted, and can include folders.
bool listNamesWithPrefix(const char* folder, const char* prefix, std::vector<std::string>& names) {
  DIR* dir = ::opendir(emptyPath(folder) ? "/" : folder);
  if (!dir) return false;
  const size_t length = prefix ? strlen(prefix) : 0;
  while (dirent* ent = ::readdir(dir))
    if (strncmp(ent->d_name, prefix ? prefix : "", length) == 0 && strcmp(ent->d_name, ".") && strcmp(ent->d_name, ".."))
      names.emplace_back(ent->d_name);
  ::closedir(dir);
  return true;
}

U32 getProcessId() { return U32(::getpid()); }

bool isProcessRunning(U32 pid) {
  // These numbers must not reach kill: 0 addresses the caller's own process group, and values
  // above INT_MAX would turn negative and address groups as well. Signal 0 itself only tests and
  // sends nothing.
  if (pid == 0 || pid > U32(INT_MAX)) return false;
  // EPERM: it runs under another user.
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool pathCopy(const char* from, const char* to, bool noOverwrite) {
  if (emptyPath(from) || emptyPath(to)) return false;
  if (strlen(from) > kMaxShortPath || strlen(to) > kMaxShortPath) return false;
  std::string src = toSlashes(from);
  std::string dst = toSlashes(to);
  while (src.size() > 1 && endsWithSlash(src)) src.pop_back();
  while (dst.size() > 1 && endsWithSlash(dst)) dst.pop_back();
  if (isFile(src.c_str())) return copyOneFile(src, dst, noOverwrite);
  if (!isDirectory(src.c_str())) return false;
  struct stat st;
  // For folders noOverwrite is all or nothing: if anything has the target's name, even a broken
  // link, nothing is copied.
  if (noOverwrite && ::lstat(dst.c_str(), &st) == 0) return false;

  Vector<StringTableEntry> dirs;
  Vector<FileInfo> files;
  // Both listings are complete before the first folder is created, so copying a folder into one of
  // its own subfolders does not pick up the new copies. Excluded folders are left out of both.
  if (!dumpDirectories(src.c_str(), dirs, -1, false)) return false;
  // dumpDirectories has just emptied the exclusion list and dumpPath does not load it, so it must
  // be filled again. Otherwise files of excluded folders would be listed without a target folder
  // to hold them.
  refreshExcludedFromSetting();
  dumpPath(src.c_str(), files, -1);
  clearExcludedDirectories();

  // Swaps the source prefix for the target: with src "/a/b" and dst "/x", "/a/b/c" becomes "/x/c"
  // and "/a/b" itself becomes "/x". It relies on the listings starting with src exactly as spelled
  // here.
  auto targetFor = [&](const char* dir) -> std::string {
    std::string rest = dir + std::min(strlen(dir), src.size());
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return rest.empty() ? dst : dst + "/" + rest;
  };
  for (StringTableEntry dir : dirs) {
    std::string target = targetFor(dir);
    // The added slash makes createPath create the last component too. The folder test afterwards
    // is the real check, as createPath also accepts a plain file in that place.
    createPath((target + "/").c_str());
    if (!isDirectory(target.c_str())) return false;
  }
  for (const FileInfo& f : files) {
    std::string source = std::string(f.pFullPath) + "/" + f.pFileName;
    std::string target = targetFor(f.pFullPath) + "/" + f.pFileName;
    if (!copyOneFile(source, target, noOverwrite)) return false;
  }
  return true;
}

}  // namespace Platform

// Builds user data folder, company, product and optional file name into one path without creating
// anything. Null means no usable path, so callers must check for it.
StringTableEntry getPrefsPath(const char* fileName) {
  std::string company = getSetting("$Game::CompanyName");
  std::string product = getSetting("$Game::ProductName");
  if (company.empty()) company = "Brindlemark";
  if (product.empty()) product = "Skidlark HD v0.9.5";
  std::string userData = Platform::getUserDataDirectory();
  // getUserDataDirectory has said why, once.
  if (userData.empty()) return nullptr;
  // A name that is a path would move the folder out of the user data folder.
  for (const std::string* name : {&company, &product}) {
    if (name->find('/') != std::string::npos || name->find('\\') != std::string::npos || *name == "." ||
        *name == "..") {
      Con::errorf("getPrefsPath - company or product name (%s) is not a plain folder name.", name->c_str());
      return nullptr;
    }
  }
  std::string path = userData + "/" + company + "/" + product;
  if (fileName) {
    // The test looks for the text anywhere, so a name such as "a..b" is refused as well as a real
    // step upwards.
    if (strstr(fileName, "..") || strstr(fileName, "./") || strstr(fileName, "~/")) {
      Con::errorf("getPrefsPath - Filename (%s) cannot be relative.", fileName);
      return nullptr;
    }
    path += "/";
    path += fileName;
  }
  if (path.size() > 1023) path.resize(1023);
  return StringTable->insert(path.c_str(), true);
}

ConsoleFunction(getTemporaryDirectory, const char*, 0, 0, "() The system's temporary folder.") {
  return Platform::getTemporaryDirectory();
}
