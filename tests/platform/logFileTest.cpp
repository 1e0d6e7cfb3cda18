// Logs written in place: a new one is private, an existing one keeps its
// mode, and nothing but a regular file at the name itself is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platformFile.h"
#include "testUtil.h"

namespace logFileTest {

using corvex::test::readFile;
using corvex::test::writeFile;

mode_t modeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(PlatformLogFile, WritesRegularFilesInPlace) {
  const std::string dir = corvex::test::makeTempDir("logfile");
  struct Case {
    const char* name;
    const char* before;  // null: no file
    mode_t mode;         // of the file before
    bool empty;
    const char* after;
    mode_t modeAfter;
  } cases[] = {
      {"new.log", nullptr, 0, false, "line\n", 0600},
      {"newEmptied.log", nullptr, 0, true, "line\n", 0600},
      {"kept.log", "old\n", 0644, false, "old\nline\n", 0644},
      {"emptied.log", "old\n", 0640, true, "line\n", 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    if (c.before) {
      writeFile(path, c.before);
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    }
    FILE* f = Platform::openLogFile(path.c_str(), c.empty);
    ASSERT_NE(f, nullptr) << strerror(errno);
    fputs("line\n", f);
    fclose(f);
    EXPECT_EQ(readFile(path), c.after);
    EXPECT_EQ(modeOf(path), c.modeAfter);
  }
  corvex::test::removeTree(dir);
}

// A link at the name is refused even when it leads to a file that may be
// written: the folder check was made on the resolved name, and a link put
// there since then must not be followed. A folder or a pipe is no log, and
// a pipe without a reader does not hold the open.
TEST(PlatformLogFile, RefusesLinksFoldersAndPipes) {
  const std::string dir = corvex::test::makeTempDir("logrefused");
  writeFile(dir + "/target.txt", "precious");
  ASSERT_EQ(::symlink((dir + "/target.txt").c_str(), (dir + "/link.log").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "/missing.txt").c_str(), (dir + "/dangling.log").c_str()), 0);
  ASSERT_EQ(::mkdir((dir + "/folder.log").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir + "/pipe.log").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {"link.log", ELOOP},
      {"dangling.log", ELOOP},
      {"folder.log", EISDIR},
      {"pipe.log", ENXIO},
  };
  for (const Case& c : cases) {
    for (bool empty : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (empty ? " emptied" : ""));
      errno = 0;
      FILE* f = Platform::openLogFile((dir + "/" + c.name).c_str(), empty);
      EXPECT_EQ(f, nullptr);
      if (f) fclose(f);
      EXPECT_EQ(errno, c.error);
    }
  }
  // With a reader the pipe opens, and is then found to be no file.
  const int reader = ::open((dir + "/pipe.log").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  errno = 0;
  EXPECT_EQ(Platform::openLogFile((dir + "/pipe.log").c_str(), false), nullptr);
  EXPECT_EQ(errno, EINVAL);
  ::close(reader);
  EXPECT_EQ(readFile(dir + "/target.txt"), "precious");
  EXPECT_EQ(::access((dir + "/missing.txt").c_str(), F_OK), -1);
  corvex::test::removeTree(dir);
}

}  // namespace logFileTest
