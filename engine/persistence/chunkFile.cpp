/*
 * Saves and loads trees of SimChunk objects as binary files: a magic and a version, then for each
 * chunk a length byte, a bit-packed header, its data and its children. saveInner and loadInner
 * recurse over the tree and must agree on the order of the header fields. Loading picks classes
 * through a map from four-character codes that buildChunkMap fills, so that has to run before the
 * first load. Codes without a match become UnknownChunk, which keeps the raw bytes so that they
 * can be saved again. The script functions at the end wrap both directions.
 */
#include "persistence/chunkFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/safeFile.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(SimChunk);
IMPLEMENT_CONOBJECT(TextChunk);
IMPLEMENT_CONOBJECT(UnknownChunk);

namespace {

struct ChunkMapping {
  U32 code;
  AbstractClassRep* rep;
};
// The static inside the function is built on first use, so the map does not depend on the order in
// which globals are initialized. Entries are only appended, and the lookup tries them in that
// order.
Vector<ChunkMapping>& chunkMap() {
  static Vector<ChunkMapping> map;
  return map;
}

StringTableEntry codeText(U32 code) {
  char text[5] = {char(code & 0xFF), char((code >> 8) & 0xFF), char((code >> 16) & 0xFF), char(code >> 24), 0};
  return StringTable->insert(text, true);
}

const U8 kMagic[4] = {'C', 'C', 'H', 'K'};

}  // namespace

//-----------------------------------------------------------------------------
// Chunks

U32 SimChunk::codeFromText(const char* text) {
  // The first character lands in the lowest byte, so "TEXT" becomes 0x54584554. A shorter text
  // leaves the upper bytes 0, and characters after the fourth are ignored. codeText undoes this
  // packing.
  U32 code = 0;
  for (U32 i = 0; i < 4 && text[i]; ++i) code |= U32(U8(text[i])) << (8 * i);
  return code;
}

U32 SimChunk::chunkCode() const { return codeFromText("SCHK"); }
void SimChunk::readData(BitStream&, U32, U32, U32, U32) {}
void SimChunk::writeData(BitStream&) {}
StringTableEntry SimChunk::chunkCodeText() const { return codeText(chunkCode()); }

// Does not return null: a code without a usable class yields an UnknownChunk. The chunk comes back
// unregistered, so the caller must either register or delete it.
SimChunk* SimChunk::createChunkFromFourCC(U32 code) {
  for (const ChunkMapping& m : chunkMap()) {
    if (m.code != code) continue;
    ConsoleObject* object = m.rep->create();
    if (auto* chunk = dynamic_cast<SimChunk*>(object)) return chunk;
    delete object;
  }
  Con::warnf("SimChunk::createChunkFromFourCC - encountered unknown fourCC '%c%c%c%c'", char(code >> 24),
             char((code >> 16) & 0xFF), char((code >> 8) & 0xFF), char(code & 0xFF));
  return new UnknownChunk;
}

TextChunk::TextChunk() : mTextData(StringTable->insert("")) {}

void TextChunk::initPersistFields() {
  Parent::initPersistFields();
  addField("textData", TypeString, Offset(mTextData, TextChunk));
}

U32 TextChunk::chunkCode() const { return codeFromText("TEXT"); }

void TextChunk::setText(const char* text) { mTextData = StringTable->insert(text ? text : ""); }

void TextChunk::readData(BitStream& stream, U32 dataLength, U32 version, U32, U32) {
  // Version 1 holds a short string that fits the fixed buffer; version 2 puts a length first. Any
  // other version leaves the text as it was and raises no error.
  if (version == 1) {
    char text[256];
    stream.readString(text);
    setText(text);
  } else if (version == 2) {
    U32 length = 0;
    // The text cannot be longer than the block that holds it.
    if (!stream.read(&length) || length > dataLength) {
      stream.setStatus(Stream::IOError);
      return;
    }
    // The extra byte keeps the text terminated. setText takes a C string, so the text ends at its
    // first zero byte.
    std::string text(size_t(length) + 1, '\0');
    if (stream.readLongString(length, text.data())) setText(text.c_str());
  }
}

// This is the version 2 layout that readData expects, so a change here needs a new version number
// and a branch for it there.
void TextChunk::writeData(BitStream& stream) {
  U32 length = U32(strlen(mTextData));
  stream.write(length);
  stream.writeLongString(length, mTextData);
}

// Until readData has succeeded the base class answers; afterwards the code and version from the
// file are reported, so a save writes the chunk back under its own identity.
U32 UnknownChunk::chunkCode() const { return mRead ? mCode : Parent::chunkCode(); }
U32 UnknownChunk::chunkVersion() const { return mRead ? mVersion : Parent::chunkVersion(); }
StringTableEntry UnknownChunk::chunkCodeText() const {
  return mRead ? StringTable->insert(mCodeText, true) : Parent::chunkCodeText();
}

void UnknownChunk::readData(BitStream& stream, U32 dataLength, U32 version, U32 checksum, U32 code) {
  mData.assign(dataLength, 0);
  // mRead is set only once the bytes have arrived, so a failed read does not leave the chunk
  // claiming a code and version.
  if (dataLength && !stream.read(dataLength, mData.data())) return;
  mRead = true;
  mCode = code;
  mVersion = version;
  mChecksum = checksum;
  for (U32 i = 0; i < 4; ++i) mCodeText[i] = char((code >> (8 * i)) & 0xFF);
}

void UnknownChunk::writeData(BitStream& stream) {
  if (!mData.empty()) stream.write(U32(mData.size()), mData.data());
}

//-----------------------------------------------------------------------------
// Packed numbers: a run of flags picks the width.

namespace {
struct PackedWidth {
  U32 limit;  // values below this fit
  S32 bits;
};
// Reader and writer both walk this table in order, and the position of the set flag picks the
// width, so changing an entry changes the file format.
const PackedWidth kWidths[] = {{16, 4}, {256, 8}, {65536, 16}, {1u << 24, 24}};
}  // namespace

// Zero costs one bit. 300 writes three clear flags (not zero, not below 16, not below 256), a set
// one for 65536 and then 16 bits, 20 in all. From 1 << 24 on, five clear flags precede 31 bits, so
// values must stay below 1 << 31.
void ChunkFile::writePackedU32(BitStream& stream, U32 value) {
  if (stream.writeFlag(value == 0)) return;
  for (const PackedWidth& w : kWidths) {
    if (stream.writeFlag(value < w.limit)) {
      stream.writeInt(S32(value), w.bits);
      return;
    }
  }
  stream.writeInt(S32(value & 0x7FFFFFFF), 31);
}

U32 ChunkFile::readPackedU32(BitStream& stream) {
  if (stream.readFlag()) return 0;
  for (const PackedWidth& w : kWidths)
    if (stream.readFlag()) return U32(stream.readInt(w.bits));
  return U32(stream.readInt(31));
}

//-----------------------------------------------------------------------------
// Files

bool ChunkFile::save(const char* path) {
  SafeFile out;
  if (!path || !strchr(path, '/') || !out.open(path, "ChunkFile::save")) {
    Con::errorf("ChunkFile::save - cannot open '%s' for write.", path ? path : "");
    return false;
  }
  Stream& file = out.stream();
  // The chain stops at the first failure, and a missing root counts as one; commit is given the
  // overall outcome.
  return out.commit(file.write(4, kMagic) && file.write(FileVersion) && mRoot && saveInner(file, mRoot, 0));
}

bool ChunkFile::saveInner(Stream& file, SimChunk* chunk, U32 depth) {
  // The limit matches the one in loadInner, so a tree that passes here also passes the depth test
  // when loaded.
  if (depth >= MaxDepth) {
    Con::errorf("ChunkFile::saveInner - chunks nest deeper than %u levels under object %d.", MaxDepth,
                S32(chunk->getId()));
    return false;
  }
  // The data is written to memory first because the header, which precedes it in the file, carries
  // its length and checksum.
  InfiniteBitStream data;
  chunk->writeData(data);
  U32 dataLength = data.getPosition();

  // Only chunks are written, so the count says how many records follow.
  U32 childCount = 0;
  for (SimObject* child : *chunk) {
    if (dynamic_cast<SimChunk*>(child))
      ++childCount;
    else
      Con::errorf("ChunkFile::saveInner - got unexpected class '%s' as child of object %d!", child->getClassName(),
                  S32(chunk->getId()));
  }

  InfiniteBitStream header;
  writePackedU32(header, chunk->chunkVersion());
  writePackedU32(header, dataLength);
  header.writeString(chunk->chunkCodeText(), 4);
  writePackedU32(header, childCount);
  header.writeInt(S32(calculateCRC(data.getBuffer(), dataLength, 0xFFFFFFFF)), 32);
  U32 headerLength = header.getPosition();

  // The header length has to fit one byte. It does, as three packed numbers take at most 36 bits
  // each, the code text is capped at four characters and the checksum takes 32 bits.
  if (!file.write(U8(headerLength)) || !file.write(headerLength, header.getBuffer()) ||
      (dataLength && !file.write(dataLength, data.getBuffer())))
    return false;
  for (SimObject* child : *chunk)
    if (auto* sub = dynamic_cast<SimChunk*>(child))
      if (!saveInner(file, sub, depth + 1)) return false;
  return true;
}

bool ChunkFile::load(Stream& stream) {
  U8 magic[4];
  U32 version = 0;
  if (!stream.read(4, magic) || memcmp(magic, kMagic, 4) != 0) {
    Con::errorf("ChunkFile::load - unexpected header value!");
    return false;
  }
  if (!stream.read(&version)) {
    Con::errorf("ChunkFile::load - the file ends inside its header.");
    return false;
  }
  if (version > FileVersion) {
    Con::errorf("ChunkFile::load - encountered file header version from the future!");
    return false;
  }
  if (version < FileVersion) {
    Con::errorf("ChunkFile::load - encountered file header version from the past!");
    return false;
  }
  SimChunk* root = loadInner(stream, 0);
  if (!root) return false;
  // Bytes left over mean a child count smaller than the records stored.
  if (stream.getPosition() != stream.getStreamSize()) {
    Con::errorf("ChunkFile::load - damaged file: %u bytes after the last chunk.",
                stream.getStreamSize() - stream.getPosition());
    // The root is already registered at this point, so it goes through deleteObject and not a
    // plain delete.
    root->deleteObject();
    return false;
  }
  // mRoot changes only after the whole file has been accepted; a failed load leaves it as it was.
  mRoot = root;
  if (SimGroup* group = Sim::getChunkFileGroup()) group->addObject(root);
  return true;
}

SimChunk* ChunkFile::loadInner(Stream& stream, U32 depth) {
  if (depth >= MaxDepth) {
    Con::errorf("ChunkFile::loadInner - damaged file: chunks nest deeper than %u levels.", MaxDepth);
    return nullptr;
  }
  U8 headerLength = 0;
  // A one-byte length is at most 255, so this buffer holds any header without a further check.
  U8 headerBytes[256];
  if (!stream.read(&headerLength) || !stream.read(headerLength, headerBytes)) {
    Con::errorf("ChunkFile::loadInner - damaged file: a chunk header is missing.");
    return nullptr;
  }
  BitStream header(headerBytes, headerLength);
  U32 version = readPackedU32(header);
  U32 dataLength = readPackedU32(header);
  char text[256];
  header.readString(text);
  U32 childCount = readPackedU32(header);
  U32 checksum = U32(header.readInt(32));
  // Measured after the header has been consumed, so it is what remains for the data. Comparing
  // before the allocation below keeps a damaged length from requesting a huge buffer.
  U32 left = stream.getStreamSize() - stream.getPosition();
  if (header.hasError() || dataLength > left) {
    Con::errorf("ChunkFile::loadInner - damaged file: a chunk header is unreadable or its data runs past the end.");
    return nullptr;
  }
  U32 code = SimChunk::codeFromText(text);

  SimChunk* chunk = SimChunk::createChunkFromFourCC(code);
  // Older versions go to the class, whose readData sorts them out; only newer ones are kept as raw
  // bytes. An UnknownChunk is exempt because it accepts any version.
  if (!dynamic_cast<UnknownChunk*>(chunk) && version > chunk->chunkVersion()) {
    Con::warnf("ChunkFile::loadInner - found a '%s' chunk with version %d; highest supported version is %d. "
               "Treating as unknown chunk...",
               text, S32(version), S32(chunk->chunkVersion()));
    delete chunk;
    chunk = new UnknownChunk;
  }

  // The spare byte keeps the buffer non-empty when a chunk has no data.
  std::vector<U8> bytes(size_t(dataLength) + 1);
  bool ok = !dataLength || stream.read(dataLength, bytes.data());
  if (ok) {
    // The chunk reads from a stream over its own bytes alone. The file position is already past
    // them, so data that readData leaves unread does not shift the next record.
    BitStream data(bytes.data(), S32(dataLength));
    chunk->readData(data, dataLength, version, checksum, code);
    // Catches reads past the end of the data as well as a status the chunk set itself, as
    // TextChunk does for an impossible length.
    ok = !data.hasError() && data.getStatus() == Stream::Ok;
  }
  if (!ok) {
    Con::errorf("ChunkFile::loadInner - damaged file: the data of a '%s' chunk cannot be read.", text);
    delete chunk;
    return nullptr;
  }
  // Before this call a failure uses plain delete; from here on the chunk is registered and must go
  // through deleteObject.
  chunk->registerObject();
  // A count that is too large makes the next loadInner fail at the end of the file; one that is
  // too small leaves bytes over, which load reports.
  for (U32 i = 0; i < childCount; ++i) {
    SimChunk* child = loadInner(stream, depth + 1);
    if (!child) {
      chunk->deleteObject();
      return nullptr;
    }
    chunk->addObject(child);
  }
  return chunk;
}

// Factory for the resource manager: it hands over a fully loaded file or null, never a partly read
// one.
ResourceInstance* ChunkFile::create(Stream& stream) {
  auto* file = new ChunkFile;
  if (file->load(stream)) return file;
  delete file;
  return nullptr;
}

void ChunkFile::buildChunkMap() {
  Con::printf("Initializing chunk mappings...");
  AbstractClassRep* chunkRep = SimChunk::getStaticClassRep();
  for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass()) {
    if (!rep->isClass(chunkRep)) continue;
    // The code comes from a virtual method, so a temporary instance of each chunk class is created
    // just to ask for it and then deleted.
    ConsoleObject* object = rep->create();
    if (auto* chunk = dynamic_cast<SimChunk*>(object)) {
      Con::printf("   o '%s' maps to %s", chunk->chunkCodeText(), rep->getClassName());
      chunkMap().push_back({chunk->chunkCode(), rep});
    }
    delete object;
  }
  if (ResourceManager) ResourceManager->registerExtension(".chunk", &ChunkFile::create);
}

//-----------------------------------------------------------------------------
// Script functions

ConsoleFunction(saveChunkFile, bool, 2, 2, "") {
  // The cast turns both a missing object and one that is not a chunk into null, so one test covers
  // them.
  SimChunk* root = dynamic_cast<SimChunk*>(Sim::findObject(argv[1]));
  if (!root) {
    Con::errorf("writeChunkFile - Unable to locate root chunk '%s'", argv[1]);
    return false;
  }
  char expanded[1024], path[1024];
  // An empty string marks a failed expansion, which the test further down rejects.
  if (!Con::expandScriptPath(expanded, sizeof expanded, argv[2]) || !expanded[0]) expanded[0] = 0;
  // A bare file name goes to the save as it is, where the resource manager
  // refuses it; made full it would name a file in the current folder.
  const bool bare = expanded[0] && !strchr(expanded, '/');
  if (bare)
    snprintf(path, sizeof path, "%s", expanded);
  else
    Platform::makeFullPath(expanded, path, sizeof path);
  if (!expanded[0] || (!bare && !ConsoleLib::isValidWriteFileName(path))) {
    Con::errorf("writeChunkFile - Failed to save '%s' to '%s'", argv[1], argv[2]);
    return false;
  }
  ChunkFile file;
  file.setRoot(root);
  if (!file.save(path)) {
    Con::errorf("writeChunkFile - Failed to save '%s' to '%s'", argv[1], path);
    return false;
  }
  return true;
}

ConsoleFunction(loadChunkFile, S32, 1, 1, "") {
  char path[1024];
  if (!Con::expandScriptPath(path, sizeof path, argv[1])) path[0] = 0;
  ResourceObject* obj = path[0] && ResourceManager ? ResourceManager->load(path) : nullptr;
  auto* file = obj ? dynamic_cast<ChunkFile*>(obj->mInstance) : nullptr;
  // The id is read before the unlock, so the file object is not touched once the hold on it is
  // given up. Every failure ends as id 0.
  S32 id = file && file->getRoot() ? S32(file->getRoot()->getId()) : 0;
  if (obj) ResourceManager->unlock(obj);
  if (!id) Con::errorf("loadChunkFile - failed to open '%s'", argv[1]);
  return id;
}
