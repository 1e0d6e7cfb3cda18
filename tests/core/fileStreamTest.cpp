#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "core/fileStream.h"
#include "testUtil.h"

using corvex::test::readFile;
using corvex::test::runCommand;
using corvex::test::writeFile;

namespace {
class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { mDir = corvex::test::makeTempDir("filestream"); }
  void TearDown() override { corvex::test::removeTree(mDir); }
  std::string path(const char* name) const { return mDir + "/" + name; }
  static long diskSize(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? long(st.st_size) : -1;
  }
  static std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + i / 251) & 0xFF);
    return s;
  }
  std::string mDir;
};
}  // namespace

TEST_F(FileStreamTest, LargeWriteGoesStraightToTheFile) {
  const std::string data = pattern(20000);
  const std::string p = path("big.bin");
  FileStream fs;
  ASSERT_TRUE(fs.open(p.c_str(), File::Write));
  ASSERT_TRUE(fs.write(U32(data.size()), data.data()));
  EXPECT_EQ(diskSize(p), 20000) << "nothing held back in the buffer";
  EXPECT_EQ(fs.getPosition(), 20000u);
  fs.close();
  EXPECT_EQ(readFile(p), data);

  // Read back in one call and in odd-sized pieces across block boundaries.
  ASSERT_TRUE(fs.open(p.c_str(), File::Read));
  std::string back(20000, '\0');
  ASSERT_TRUE(fs.read(20000, back.data()));
  EXPECT_EQ(back, data);
  ASSERT_TRUE(fs.setPosition(0));
  std::string pieces;
  char piece[777];
  for (U32 left = 20000; left > 0;) {
    U32 n = left < sizeof(piece) ? left : U32(sizeof(piece));
    ASSERT_TRUE(fs.read(n, piece)) << "at " << fs.getPosition();
    pieces.append(piece, n);
    left -= n;
  }
  EXPECT_EQ(pieces, data);
}

TEST_F(FileStreamTest, SmallWritesAreBufferedPerBlock) {
  const std::string data = pattern(20000);
  const std::string p = path("pieces.bin");
  FileStream fs;
  ASSERT_TRUE(fs.open(p.c_str(), File::Write));
  for (size_t off = 0; off < data.size(); off += 100) {
    ASSERT_TRUE(fs.write(100, data.data() + off));
    size_t written = off + 100;
    // On disk: whole 8192-byte blocks only, until the stream is closed.
    EXPECT_EQ(diskSize(p), long(written / 8192 * 8192)) << "after " << written;
  }
  EXPECT_EQ(fs.getStreamSize(), 20000u);
  fs.close();
  EXPECT_EQ(readFile(p), data);

  ASSERT_TRUE(fs.open(p.c_str(), File::Read));
  std::string back;
  char buf[100];
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(fs.read(100, buf));
    back.append(buf, 100);
  }
  EXPECT_EQ(back, data);
  EXPECT_FALSE(fs.read(1, buf));
  EXPECT_EQ(fs.getStatus(), Stream::EOS);
}

TEST_F(FileStreamTest, ReadingPastTheEndFails) {
  const std::string p = path("four.bin");
  writeFile(p, "abcd");
  FileStream fs;
  ASSERT_TRUE(fs.open(p.c_str(), File::Read));
  EXPECT_EQ(fs.getStreamSize(), 4u);
  char buf[10] = {};
  // The four bytes that exist arrive, but the read did not get what it asked.
  EXPECT_FALSE(fs.read(10, buf));
  EXPECT_EQ(std::string(buf, 4), "abcd");
  EXPECT_EQ(fs.getStatus(), Stream::EOS);
  EXPECT_FALSE(fs.read(1, buf));

  // A read ending exactly at the end succeeds; the next one fails.
  ASSERT_TRUE(fs.setPosition(0));
  EXPECT_EQ(fs.getStatus(), Stream::Ok);
  EXPECT_TRUE(fs.read(4, buf));
  EXPECT_FALSE(fs.read(1, buf));
  EXPECT_EQ(fs.getStatus(), Stream::EOS);

  // The same through the unbuffered path (a read larger than a block).
  const std::string big = pattern(10000);
  writeFile(path("big.bin"), big);
  ASSERT_TRUE(fs.open(path("big.bin").c_str(), File::Read));
  std::string back(12000, '\0');
  EXPECT_FALSE(fs.read(12000, back.data()));
  EXPECT_EQ(back.substr(0, 10000), big);
  EXPECT_EQ(fs.getStatus(), Stream::EOS);

  // Moving to the end is allowed and reports EOS.
  EXPECT_TRUE(fs.setPosition(10000));
  EXPECT_EQ(fs.getStatus(), Stream::EOS);
  EXPECT_FALSE(fs.read(1, buf));
}

TEST_F(FileStreamTest, ModesAndCapabilities) {
  struct Case {
    File::AccessMode mode;
    bool read, write;
    const char* afterWriteXY;  // file contents after writing "XY" at 0 over "hello"
  };
  const Case cases[] = {
      {File::Read, true, false, "hello"},
      {File::Write, false, true, "XY"},
      {File::ReadWrite, true, true, "XYllo"},
      {File::WriteAppend, false, true, "XYllo"},  // starts at 0, keeps the contents
  };
  for (const Case& c : cases) {
    const std::string p = path("mode.txt");
    writeFile(p, "hello");
    FileStream fs;
    ASSERT_TRUE(fs.open(p.c_str(), c.mode)) << c.mode;
    EXPECT_EQ(fs.hasCapability(Stream::StreamRead), c.read) << c.mode;
    EXPECT_EQ(fs.hasCapability(Stream::StreamWrite), c.write) << c.mode;
    EXPECT_TRUE(fs.hasCapability(Stream::StreamPosition));
    EXPECT_EQ(fs.getPosition(), 0u);
    EXPECT_EQ(fs.write(2, "XY"), c.write) << c.mode;
    if (!c.write) {
      EXPECT_EQ(fs.getStatus(), Stream::IllegalCall);
    }
    fs.close();
    EXPECT_FALSE(fs.hasCapability(Stream::StreamPosition));
    EXPECT_EQ(readFile(p), c.afterWriteXY) << c.mode;
  }

  // Write-only streams refuse reads.
  FileStream w;
  ASSERT_TRUE(w.open(path("w.txt").c_str(), File::Write));
  char b;
  EXPECT_FALSE(w.read(1, &b));
  EXPECT_EQ(w.getStatus(), Stream::IllegalCall);
}

TEST_F(FileStreamTest, AppendAndOverwrite) {
  const std::string p = path("log.txt");
  writeFile(p, "one\r\n");
  FileStream fs;
  ASSERT_TRUE(fs.open(p.c_str(), File::WriteAppend));
  ASSERT_TRUE(fs.setPosition(fs.getStreamSize()));
  ASSERT_TRUE(fs.writeLine("two"));
  EXPECT_EQ(fs.getStreamSize(), 10u) << "unflushed bytes count";
  fs.close();
  EXPECT_EQ(readFile(p), "one\r\ntwo\r\n");

  // Read, move back inside the buffer and overwrite, then read on.
  ASSERT_TRUE(fs.open(p.c_str(), File::ReadWrite));
  U8 line[64];
  fs.readLine(line, sizeof(line));
  EXPECT_STREQ(reinterpret_cast<char*>(line), "one");
  ASSERT_TRUE(fs.setPosition(0));
  ASSERT_TRUE(fs.write(3, "ONE"));
  fs.readLine(line, sizeof(line));
  EXPECT_STREQ(reinterpret_cast<char*>(line), "");  // the rest of line one
  fs.readLine(line, sizeof(line));
  EXPECT_STREQ(reinterpret_cast<char*>(line), "two");
  ASSERT_TRUE(fs.setPosition(10));
  ASSERT_TRUE(fs.write(U32(0xDDCCBBAA)));
  fs.close();
  EXPECT_EQ(readFile(p), "ONE\r\ntwo\r\n\xAA\xBB\xCC\xDD");
}

TEST_F(FileStreamTest, WritesSpanningBlocksAfterSeeks) {
  // Overwrite runs that straddle block boundaries in a file read back earlier.
  std::string model = pattern(30000);
  const std::string p = path("mixed.bin");
  writeFile(p, model);
  FileStream fs;
  ASSERT_TRUE(fs.open(p.c_str(), File::ReadWrite));
  struct Op { U32 pos; U32 len; };
  const Op ops[] = {{8100, 200}, {0, 5}, {16380, 9000}, {29990, 50}, {8191, 1}};
  char tmp[16];
  for (const Op& op : ops) {
    ASSERT_TRUE(fs.setPosition(op.pos));
    if (op.pos + 8 <= model.size()) {
      ASSERT_TRUE(fs.read(8, tmp));  // load a buffer first
    }
    ASSERT_TRUE(fs.setPosition(op.pos));
    std::string bytes(op.len, char('A' + op.pos % 26));
    ASSERT_TRUE(fs.write(op.len, bytes.data()));
    if (model.size() < op.pos + op.len) model.resize(op.pos + op.len);
    model.replace(op.pos, op.len, bytes);
    EXPECT_EQ(fs.getPosition(), op.pos + op.len);
  }
  EXPECT_EQ(fs.getStreamSize(), U32(model.size()));
  ASSERT_TRUE(fs.setPosition(0));
  std::string back(model.size(), '\0');
  ASSERT_TRUE(fs.read(U32(back.size()), back.data()));
  EXPECT_EQ(back, model);
  fs.close();
  EXPECT_EQ(readFile(p), model);
}

TEST_F(FileStreamTest, OpenFailures) {
  FileStream fs;
  EXPECT_EQ(fs.getStatus(), Stream::Closed);
  char b;
  EXPECT_FALSE(fs.read(1, &b));
  EXPECT_FALSE(fs.open(path("missing.txt").c_str(), File::Read));
  EXPECT_EQ(fs.getStatus(), Stream::FileNotFound);
  EXPECT_FALSE(fs.open(mDir.c_str(), File::Read)) << "a folder is not a file";
  EXPECT_FALSE(fs.open(path("no/such/dir/f.txt").c_str(), File::Write));
  EXPECT_FALSE(fs.hasCapability(Stream::StreamRead));

  // Reopening flushes what the old file still held.
  ASSERT_TRUE(fs.open(path("a.txt").c_str(), File::Write));
  ASSERT_TRUE(fs.write(3, "abc"));
  writeFile(path("b.txt"), "b");
  ASSERT_TRUE(fs.open(path("b.txt").c_str(), File::Read));
  EXPECT_EQ(readFile(path("a.txt")), "abc");
}

// A stream's positions are 32-bit: a larger file (sparse here, costing no
// disk) is not opened in any mode that keeps its bytes, and stays as it was;
// a write may fill a file to the last byte a stream reaches, never past it;
// a file another program grows past that is read no further.
TEST_F(FileStreamTest, NothingPastWhatAStreamCanReach) {
  const std::string big = path("big.bin");
  ASSERT_EQ(runCommand("truncate -s 5G '" + big + "' && printf END >>'" + big + "'"), 0);
  const long bigSize = (5L << 30) + 3;
  for (File::AccessMode mode : {File::Read, File::ReadWrite, File::WriteAppend}) {
    FileStream fs;
    errno = 0;
    EXPECT_FALSE(fs.open(big.c_str(), mode)) << mode;
    EXPECT_EQ(errno, EFBIG) << mode;
    EXPECT_FALSE(fs.hasCapability(Stream::StreamRead) || fs.hasCapability(Stream::StreamWrite)) << mode;
  }
  EXPECT_EQ(diskSize(big), bigSize);
  std::ifstream in(big, std::ios::binary);
  in.seekg(bigSize - 3);
  std::string tail(3, '\0');
  in.read(tail.data(), 3);
  EXPECT_EQ(tail, "END");

  const U32 limit = U32(FileStream::MaxSize);
  const std::string edge = path("edge.bin");
  ASSERT_EQ(runCommand("truncate -s " + std::to_string(limit - 16) + " '" + edge + "'"), 0);
  FileStream fs;
  ASSERT_TRUE(fs.open(edge.c_str(), File::ReadWrite));
  EXPECT_EQ(fs.getStreamSize(), limit - 16);
  ASSERT_TRUE(fs.setPosition(limit - 16));
  const std::string bytes = pattern(32);
  errno = 0;
  EXPECT_FALSE(fs.write(32, bytes.data()));
  EXPECT_EQ(errno, EFBIG);
  fs.close();
  EXPECT_EQ(diskSize(edge), long(limit - 16));
  ASSERT_TRUE(fs.open(edge.c_str(), File::ReadWrite));
  ASSERT_TRUE(fs.setPosition(limit - 16));
  EXPECT_TRUE(fs.write(16, bytes.data()));
  EXPECT_TRUE(fs.closeChecked());
  EXPECT_EQ(diskSize(edge), long(limit));

  ASSERT_TRUE(fs.open(edge.c_str(), File::Read));
  ASSERT_EQ(truncate(edge.c_str(), 5L << 30), 0);
  EXPECT_EQ(fs.getStreamSize(), limit);
  ASSERT_TRUE(fs.setPosition(limit - 4));
  char got[8] = {};
  EXPECT_FALSE(fs.read(8, got));
  EXPECT_EQ(fs.getStatus(), Stream::EOS);
  EXPECT_EQ(fs.getPosition(), limit);
  EXPECT_EQ(std::string(got, 4), bytes.substr(12, 4));
}
