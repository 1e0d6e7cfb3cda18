// Chunk files from C++: the byte layout, round trips with the chunk map
// built here, unknown chunks kept byte for byte, and damaged files refused
// with nothing left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "persistence/chunkFile.h"
#include "testUtil.h"

namespace {

using corvex::test::makeTempDir;
using corvex::test::readFile;
using corvex::test::removeTree;
using corvex::test::SimTest;

// Fixture that builds chunk trees, saves them into a temporary directory and loads them from
// memory. The helpers register what they create and hand it to a group, so the tests delete no
// chunk themselves.
class ChunkFiles : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    dir = makeTempDir("chunk");
    // A resource manager that already exists is left alone; ownResources makes TearDown destroy
    // only one that was created here.
    if (!ResourceManager) {
      ResManager::create();
      ownResources = true;
    }
  }
  void TearDown() override {
    if (ownResources) ResManager::destroy();
    removeTree(dir);
    SimTest::TearDown();
  }

  SimChunk* chunk(SimChunk* c, SimChunk* parent = nullptr) {
    // Registration comes before the add, and without a parent the chunk goes to the root group.
    // Returning the chunk lets calls nest, as in text("second", chunk(new SimChunk, root)).
    EXPECT_TRUE(c->registerObject());
    (parent ? parent : Sim::getRootGroup())->addObject(c);
    return c;
  }
  TextChunk* text(const char* t, SimChunk* parent) {
    auto* c = new TextChunk;
    c->setText(t);
    chunk(c, parent);
    return c;
  }
  // An unknown chunk as a reader would have made it.
  UnknownChunk* unknown(const char* code, U32 version, const std::string& data, SimChunk* parent) {
    auto* c = new UnknownChunk;
    std::vector<U8> bytes(data.begin(), data.end());
    // The extra byte keeps the buffer non-empty even for empty data; the stream and readData are
    // still given the real length, so it is not part of the chunk.
    bytes.push_back(0);
    BitStream stream(bytes.data(), S32(data.size()));
    c->readData(stream, U32(data.size()), version, 0, SimChunk::codeFromText(code));
    chunk(c, parent);
    return c;
  }
  std::string save(SimChunk* root, const char* name) {
    ChunkFile file;
    file.setRoot(root);
    std::string path = dir + "/" + name;
    EXPECT_TRUE(file.save(path.c_str()));
    return readFile(path);
  }
  // Loads bytes; the root or null.
  SimChunk* load(std::string bytes) {
    // The stream reads straight from the by-value copy of the bytes. The returned root outlives
    // the local ChunkFile, and the tests go on using it.
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    ChunkFile file;
    return file.load(stream) ? file.getRoot() : nullptr;
  }
  size_t chunkFileGroupSize() { return Sim::getChunkFileGroup()->size(); }

  std::string dir;
  bool ownResources = false;
};

// One record of a file, read back field by field.
struct Record {
  U32 version, dataLength, childCount, checksum;
  std::string code, data;
};
// Reads the record at pos and moves pos just behind its data, so repeated calls walk the file in
// order. A record is one length byte, a bit-packed header of that many bytes, then dataLength
// bytes of data. The header fields have no fixed offsets and must be read in the order they were
// written.
Record readRecord(const std::string& bytes, size_t& pos) {
  U8 headerLength = U8(bytes[pos++]);
  std::vector<U8> header(bytes.begin() + long(pos), bytes.begin() + long(pos + headerLength));
  header.push_back(0);
  pos += headerLength;
  BitStream s(header.data(), headerLength);
  Record r;
  r.version = ChunkFile::readPackedU32(s);
  r.dataLength = ChunkFile::readPackedU32(s);
  char code[256];
  s.readString(code);
  r.code = code;
  r.childCount = ChunkFile::readPackedU32(s);
  r.checksum = U32(s.readInt(32));
  r.data = bytes.substr(pos, r.dataLength);
  pos += r.dataLength;
  return r;
}

TEST_F(ChunkFiles, ARootWithATextChildHasTheDocumentedLayout) {
  SimChunk* root = chunk(new SimChunk);
  text("Hello", root);
  std::string bytes = save(root, "layout.chunk");
  ASSERT_GE(bytes.size(), 8u);
  // The explicit lengths here and below are needed because the expected bytes contain zeros, at
  // which a plain C string would end.
  EXPECT_EQ(bytes.substr(0, 8), std::string("CCHK\x02\0\0\0", 8));
  size_t pos = 8;
  Record r = readRecord(bytes, pos);
  EXPECT_EQ(r.version, 1u);
  EXPECT_EQ(r.dataLength, 0u);
  EXPECT_EQ(r.code, "SCHK");
  EXPECT_EQ(r.childCount, 1u);
  Record c = readRecord(bytes, pos);
  EXPECT_EQ(c.version, 2u);
  EXPECT_EQ(c.code, "TEXT");
  EXPECT_EQ(c.childCount, 0u);
  EXPECT_EQ(c.data, std::string("\x05\0\0\0\x05\0\0\0Hello", 13));
  // The checksum covers the bytes written, nothing else.
  EXPECT_EQ(c.checksum, calculateCRC(c.data.data(), U32(c.data.size()), 0xFFFFFFFF));
  // Two records use up the file: the parent comes first, its child follows, and nothing trails the
  // last one.
  EXPECT_EQ(pos, bytes.size());
}

TEST_F(ChunkFiles, PackedNumbersTakeTheirWidths) {
  // The values sit on both sides of each change of width: 15 still takes 6 bits while 16 takes 11,
  // and 255 takes 11 while 256 takes 20. A width that moved would make existing files unreadable.
  struct Case {
    U32 value;
    S32 bits;
  } cases[] = {{0, 1}, {1, 6}, {15, 6}, {16, 11}, {255, 11}, {256, 20}, {65535, 20},
               {65536, 29}, {(1u << 24) - 1, 29}, {1u << 24, 36}, {0x7FFFFFFF, 36}};
  for (const Case& c : cases) {
    U8 buffer[16] = {};
    BitStream s(buffer, sizeof buffer);
    ChunkFile::writePackedU32(s, c.value);
    EXPECT_EQ(s.getBitPosition(), c.bits) << c.value;
    // Rewinds so that the read starts at the first bit just written.
    s.setBitPosition(0);
    EXPECT_EQ(ChunkFile::readPackedU32(s), c.value);
  }
}

TEST_F(ChunkFiles, WithoutTheMapEveryChunkLoadsAsUnknownAndIsWrittenBackUnchanged) {
  SimChunk* root = chunk(new SimChunk);
  text("first", root);
  text("second", chunk(new SimChunk, root));
  std::string bytes = save(root, "tree.chunk");
  SimChunk* back = load(bytes);
  ASSERT_NE(back, nullptr);
  // The tree holds two plain chunks and two text chunks, hence two messages for each code. This
  // message shows the code's characters in reverse, so 'SCHK' appears as 'KHCS'.
  EXPECT_EQ(linesWith("unknown fourCC 'KHCS'").size(), 2u);
  EXPECT_EQ(linesWith("unknown fourCC 'TXET'").size(), 2u);
  EXPECT_NE(dynamic_cast<UnknownChunk*>(back), nullptr);
  EXPECT_EQ(back->getGroup(), Sim::getChunkFileGroup());
  EXPECT_EQ(save(back, "again.chunk"), bytes);
}

TEST_F(ChunkFiles, WithTheMapChunksComeBackAsTheirClassesAndUnknownOnesAreKept) {
  ChunkFile::buildChunkMap();
  EXPECT_EQ(linesWith("'TEXT' maps to TextChunk").size(), 1u);
  SimChunk* root = chunk(new SimChunk);
  text("Some words", root);
  // Length 6 keeps the zero byte and the "raw" behind it. The code has no class, so the version,
  // the data and the child must all survive through UnknownChunk.
  UnknownChunk* odd = unknown("ZZZZ", 7, std::string("\x01\x02\0raw", 6), root);
  text("inside the unknown", odd);
  // A known code with a version above the supported 2 must also load as an UnknownChunk, which
  // keeps its data instead of misreading it.
  unknown("TEXT", 3, "from a newer writer", root);
  std::string bytes = save(root, "mixed.chunk");

  // Drops the messages from building the map and saving, so the counts below cover the load alone.
  capture.clear();
  SimChunk* back = load(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(linesWith("unknown fourCC 'ZZZZ'").size(), 1u);
  EXPECT_EQ(linesWith("found a 'TEXT' chunk with version 3; highest supported version is 2").size(), 1u);
  ASSERT_EQ(back->size(), 3u);
  auto* words = dynamic_cast<TextChunk*>(back->at(0));
  ASSERT_NE(words, nullptr);
  EXPECT_STREQ(words->getText(), "Some words");
  auto* kept = dynamic_cast<UnknownChunk*>(back->at(1));
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept->getStoredCodeText(), "ZZZZ");
  EXPECT_EQ(kept->getStoredVersion(), 7u);
  EXPECT_EQ(kept->getData(), (std::vector<U8>{1, 2, 0, 'r', 'a', 'w'}));
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_NE(dynamic_cast<TextChunk*>(kept->at(0)), nullptr);
  EXPECT_NE(dynamic_cast<UnknownChunk*>(back->at(2)), nullptr);
  EXPECT_EQ(save(back, "mixed2.chunk"), bytes);
}

TEST_F(ChunkFiles, OtherObjectsUnderAChunkAreLeftOutOfTheCount) {
  SimChunk* root = chunk(new SimChunk);
  auto* stray = new SimObject;
  ASSERT_TRUE(stray->registerObject());  // the chunk, a group, owns it
  root->addObject(stray);
  text("kept", root);
  std::string bytes = save(root, "stray.chunk");
  // The stray object is reported once during the save. Had it been counted, the root would claim
  // two children with one record behind it, and the load would be refused.
  EXPECT_EQ(linesWith("got unexpected class 'SimObject'").size(), 1u);
  SimChunk* back = load(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->size(), 1u);
}

TEST_F(ChunkFiles, DamagedFilesAreRefusedAndLeaveNothingBehind) {
  SimChunk* root = chunk(new SimChunk);
  text("abc", root);
  text("def", root);
  const std::string good = save(root, "good.chunk");
  std::string future = good, past = good, shortData = good, fewer = good, tooMany = good;
  // Byte 4 follows the four magic bytes and is the low byte of the file version, which is 2 in a
  // good file; 3 is too new and 1 too old.
  future[4] = 3;
  past[4] = 1;
  // The last record's data cut short; one record missing; one record more.
  shortData.resize(good.size() - 2);
  // Appends a second root record with its children after the first tree is already complete.
  tooMany += good.substr(8);
  size_t pos = 8;
  readRecord(good, pos);
  size_t firstChild = pos;
  readRecord(good, pos);
  // Cuts out the first child's record, the bytes from firstChild to pos, while the root still
  // claims two children.
  fewer = good.substr(0, firstChild) + good.substr(pos);  // count 2, one record

  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"magic", "XCHK" + good.substr(4), "unexpected header value"},
      {"future", future, "from the future"},
      {"past", past, "from the past"},
      {"empty", "", "unexpected header value"},
      {"header only", good.substr(0, 8), "header is missing"},
      {"data past the end", shortData, "runs past the end"},
      {"fewer records than the count", fewer, "header is missing"},
      {"more records than the count", tooMany, "after the last chunk"},
  };
  for (const Case& c : cases) {
    capture.clear();
    // Loaded roots live in the chunk file group, so an unchanged size shows that a refused load
    // removed what it had already made.
    size_t before = chunkFileGroupSize();
    EXPECT_EQ(load(c.bytes), nullptr) << c.name;
    EXPECT_EQ(linesWith(c.error).size(), 1u) << c.name;
    EXPECT_EQ(chunkFileGroupSize(), before) << c.name;
  }
}

TEST_F(ChunkFiles, NestingIsBounded) {
  SimChunk* root = chunk(new SimChunk);
  SimChunk* parent = root;
  // With the root this makes MaxDepth + 1 levels, one more than a save accepts.
  for (U32 i = 0; i < ChunkFile::MaxDepth; ++i) parent = chunk(new SimChunk, parent);
  ChunkFile file;
  file.setRoot(root);
  EXPECT_FALSE(file.save((dir + "/deep.chunk").c_str()));
  EXPECT_EQ(linesWith("nest deeper than").size(), 1u);

  // A file of records each claiming one child, deeper than the bound.
  std::string bytes = save(chunk(new SimChunk), "one.chunk");
  size_t pos = 8;
  readRecord(bytes, pos);
  U8 header[32] = {};
  BitStream h(header, sizeof header);
  // The writes follow the order readRecord expects: version 1, no data, the code, one child, and
  // the checksum of empty data.
  ChunkFile::writePackedU32(h, 1);
  ChunkFile::writePackedU32(h, 0);
  h.writeString("SCHK", 4);
  ChunkFile::writePackedU32(h, 1);
  h.writeInt(S32(calculateCRC(nullptr, 0, 0xFFFFFFFF)), 32);
  std::string record = std::string(1, char(h.getPosition())) + std::string(reinterpret_cast<char*>(header), h.getPosition());
  std::string deep = bytes.substr(0, 8);
  // MaxDepth + 11 records put the bound well before the end of the file. With too few, the load
  // would fail on a missing header instead of on the depth.
  for (U32 i = 0; i <= ChunkFile::MaxDepth + 10; ++i) deep += record;
  capture.clear();
  EXPECT_EQ(load(deep), nullptr);
  EXPECT_EQ(linesWith("nest deeper than").size(), 1u);
}

}  // namespace
