#pragma once
// Chunk files: a tree of chunk objects saved as "CCHK" files. Each chunk is a
// group that writes its own data block and owns its child chunks; a chunk is
// known by a four-character code and a version, so a reader keeps what it
// does not understand as an UnknownChunk and writes it back unchanged.
#include <vector>

#include "console/simSet.h"
#include "core/resManager.h"

class BitStream;
class Stream;

class SimChunk : public SimGroup {
  typedef SimGroup Parent;

 public:
  SimChunk() = default;
  DECLARE_CONOBJECT(SimChunk);

  virtual U32 chunkCode() const;
  virtual U32 chunkVersion() const { return 1; }
  // The data block of a chunk read from a file (a bit stream over exactly
  // dataLength bytes). An error on the stream marks the file damaged.
  virtual void readData(BitStream& stream, U32 dataLength, U32 version, U32 checksum, U32 code);
  virtual void writeData(BitStream& stream);
  // The four bytes of chunkCode, lowest first, interned with their case.
  virtual StringTableEntry chunkCodeText() const;

  // A new chunk of the class mapped to the code; an UnknownChunk (after a
  // warning) when none is.
  static SimChunk* createChunkFromFourCC(U32 code);
  // The code of up to four characters, the first in the lowest byte.
  static U32 codeFromText(const char* text);
};

class TextChunk : public SimChunk {
  typedef SimChunk Parent;

 public:
  TextChunk();
  DECLARE_CONOBJECT(TextChunk);
  static void initPersistFields();

  U32 chunkCode() const override;
  U32 chunkVersion() const override { return 2; }
  void readData(BitStream& stream, U32 dataLength, U32 version, U32 checksum, U32 code) override;
  void writeData(BitStream& stream) override;

  StringTableEntry getText() const { return mTextData; }
  void setText(const char* text);

 private:
  StringTableEntry mTextData;
};

// A chunk of a code or version this program does not know: its code,
// version and data are kept as read and written back as they were.
class UnknownChunk : public SimChunk {
  typedef SimChunk Parent;

 public:
  UnknownChunk() = default;
  DECLARE_CONOBJECT(UnknownChunk);

  U32 chunkCode() const override;
  U32 chunkVersion() const override;
  StringTableEntry chunkCodeText() const override;
  void readData(BitStream& stream, U32 dataLength, U32 version, U32 checksum, U32 code) override;
  void writeData(BitStream& stream) override;

  U32 getStoredCode() const { return mCode; }
  const char* getStoredCodeText() const { return mCodeText; }
  U32 getStoredVersion() const { return mVersion; }
  U32 getStoredChecksum() const { return mChecksum; }
  const std::vector<U8>& getData() const { return mData; }

 private:
  bool mRead = false;  // holds a chunk read from a file
  U32 mCode = 0;
  char mCodeText[5] = {0, 0, 0, 0, 0};
  U32 mVersion = 0;
  U32 mChecksum = 0;
  std::vector<U8> mData;
};

class ChunkFile : public ResourceInstance {
 public:
  static constexpr U32 FileVersion = 2;
  // Deepest nesting of chunks read or written.
  static constexpr U32 MaxDepth = 256;

  ChunkFile() = default;

  bool save(const char* path);
  bool load(Stream& stream);

  SimChunk* getRoot() const { return mRoot; }
  void setRoot(SimChunk* root) { mRoot = root; }

  // Maps every chunk class's code to its class and registers the ".chunk"
  // loader. Nothing in the engine calls it.
  static void buildChunkMap();
  static ResourceInstance* create(Stream& stream);

  // The packed form of the header's numbers (values below 2^31).
  static void writePackedU32(BitStream& stream, U32 value);
  static U32 readPackedU32(BitStream& stream);

 private:
  SimObjectPtr<SimChunk> mRoot;

  bool saveInner(Stream& file, SimChunk* chunk, U32 depth);
  SimChunk* loadInner(Stream& stream, U32 depth);
};
