// Log files, written in place rather than replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platformFile.h"

namespace Platform {

FILE* openLogFile(const char* path, bool empty) {
  if (!path || !*path) {
    errno = ENOENT;
    return nullptr;
  }
  // Non-blocking, so that a named pipe cannot hold the open.
  const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = -1;
  // A file removed between the two opens is made on the next pass.
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = ::open(path, flags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) fd = ::open(path, flags);
    if (fd < 0 && errno != ENOENT) return nullptr;
  }
  if (fd < 0) return nullptr;
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (empty && ::ftruncate(fd, 0) != 0)
    error = errno;
  else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    error = errno;
  FILE* file = error ? nullptr : ::fdopen(fd, "ab");
  if (!file) {
    if (!error) error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

}  // namespace Platform
