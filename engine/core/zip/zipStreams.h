#pragma once
// The filter streams between an archive and the reader or writer of one of
// its entries. Several entries of one archive may be open at once over the
// same archive stream, so each reader remembers where its own data stands in
// the source and moves there before it reads.
#include <memory>
#include <string>

#include "core/fileStream.h"
#include "core/filterStream.h"
#include "core/zip/zipArchive.h"

typedef struct z_stream_s z_stream;

namespace Zip {

// Inflates an entry's raw deflate data.
class ZipSubRStream : public FilterStream {
 public:
  static constexpr U32 InBufferSize = 4096;

  ZipSubRStream();
  ~ZipSubRStream() override;

  // The sizes come from the central record: the declared uncompressed size,
  // and how many compressed bytes the source holds for the entry.
  void setUncompressedSize(U32 size) { mUncompressedSize = size; }
  void setCompressedSize(U32 size) { mCompressedSize = size; }
  // The entry's name, for messages.
  void setName(const std::string& name) { mName = name; }

  bool attachStream(Stream* io) override;
  void detachStream() override;
  Stream* getStream() override { return mStream; }

  bool hasCapability(Capability cap) const override { return cap == StreamRead || cap == StreamPosition; }
  U32 getPosition() const override { return mPosition; }
  bool setPosition(U32 pos) override;
  U32 getStreamSize() override { return mUncompressedSize; }

 protected:
  bool _read(U32 numBytes, void* buffer) override;

 private:
  bool restart();
  bool fail(const char* why);
  // Inflates up to want bytes; false (reported) on damaged data.
  bool inflateInto(U8* out, U32 want, U32* delivered);
  // The data ends before the declared size (EOS) or goes on past it
  // (IOError): said once, false.
  bool sizeFault(Status status);

  Stream* mStream = nullptr;
  U32 mUncompressedSize = 0;
  U32 mCompressedSize = 0;
  U32 mPosition = 0;
  bool mEOS = false;
  bool mReported = false;
  std::string mName;
  std::unique_ptr<z_stream> mZip;
  std::unique_ptr<U8[]> mInBuffer;
  U32 mStartPos = 0;   // first compressed byte in the source
  U32 mSourcePos = 0;  // next compressed byte to fetch
};

// A stored entry: the window of its data, which never yields more than the
// entry declares. Data that goes on past the declared size is an error, found
// by the read that reaches it; data that ends before it is one too.
class ZipStoredRStream : public ResizeFilterStream {
 public:
  // held: the bytes the archive holds for the entry, from start.
  bool setWindow(U32 start, U32 held, U32 declared, const std::string& name);

  bool setPosition(U32 pos) override;
  U32 getStreamSize() override { return mDeclared; }

 protected:
  bool _read(U32 numBytes, void* buffer) override;

 private:
  bool sizeFault(Status status);

  U32 mHeld = 0;
  U32 mDeclared = 0;
  bool mReported = false;
  std::string mName;
};

// Deflates what is written into the destination.
class ZipSubWStream : public FilterStream {
 public:
  static constexpr U32 OutBufferSize = 0x200000;

  ZipSubWStream();
  ~ZipSubWStream() override;

  bool attachStream(Stream* io) override;
  // Finishes the deflate data.
  void detachStream() override;
  Stream* getStream() override { return mStream; }

  bool hasCapability(Capability cap) const override { return cap == StreamWrite; }
  U32 getPosition() const override { return mInCount; }
  bool setPosition(U32) override { return false; }
  U32 getStreamSize() override { return 0; }

 protected:
  bool _read(U32, void*) override {
    setStatus(IllegalCall);
    return false;
  }
  bool _write(U32 numBytes, const void* buffer) override;

 private:
  bool flushOut();

  Stream* mStream = nullptr;
  std::unique_ptr<z_stream> mZip;
  std::unique_ptr<U8[]> mOutBuffer;
  U32 mInCount = 0;
  bool mFailed = false;
};

// Decrypts the traditional zip encryption.
class ZipCryptRStream : public FilterStream {
 public:
  static constexpr U32 HeaderSize = 12;

  ZipCryptRStream() = default;
  ~ZipCryptRStream() override;

  void setPassword(const char* password);
  // First byte after the entry's encrypted data, in source positions.
  void setEndPosition(U32 end) { mEndPos = end; }

  bool attachStream(Stream* io) override;
  void detachStream() override;
  Stream* getStream() override { return mStream; }

  // Positions are those of the source.
  bool hasCapability(Capability cap) const override { return mStream && mStream->hasCapability(cap); }
  U32 getPosition() const override { return mWanted; }
  bool setPosition(U32 pos) override;
  U32 getStreamSize() override { return mStream ? mStream->getStreamSize() : 0; }

  // Raw (still encrypted) bytes, cut at the end position; the count read.
  U32 fillBuffer(U32 numBytes, void* buffer);

 protected:
  bool _read(U32 numBytes, void* buffer) override;

 private:
  void initKeys();
  void updateKeys(U8 c);
  U8 decryptByte() const;
  bool readSource(U32 numBytes, void* buffer);
  // Brings the keys to the position last asked for.
  bool catchUp();

  Stream* mStream = nullptr;
  U32 mStartPos = 0;
  U32 mDataStart = 0;
  U32 mEndPos = 0;
  U32 mPos = 0;     // where the keys stand
  U32 mWanted = 0;  // where the next read starts
  U32 mKeys[3] = {};
  std::string mPassword;
};

// Passes bytes through and sums them into a central record: size and CRC.
class ZipStatFilter : public FilterStream {
 public:
  explicit ZipStatFilter(CentralDir* cd = nullptr) : mCD(cd) {}
  ~ZipStatFilter() override;

  void setCentralDir(CentralDir* cd) { mCD = cd; }
  CentralDir* getCentralDir() const { return mCD; }

  bool attachStream(Stream* io) override;
  // Inverts the CRC, once.
  void detachStream() override;
  Stream* getStream() override { return mStream; }

  bool hasCapability(Capability cap) const override { return mStream && mStream->hasCapability(cap); }
  U32 getPosition() const override { return mStream ? mStream->getPosition() : 0; }
  bool setPosition(U32 pos) override { return mStream && mStream->setPosition(pos); }
  U32 getStreamSize() override { return mStream ? mStream->getStreamSize() : 0; }

 protected:
  bool _read(U32 numBytes, void* buffer) override;
  bool _write(U32 numBytes, const void* buffer) override;

 private:
  Stream* mStream = nullptr;
  CentralDir* mCD = nullptr;
  bool mFinished = true;
};

// The temporary file that holds an entry written since the archive opened.
// It cannot be moved through the stream interface; the archive moves it
// with seekTo.
class ZipTempStream : public FileStream {
 public:
  explicit ZipTempStream(CentralDir* cd) : mCD(cd) {}
  ~ZipTempStream() override;

  // A fresh temporary file in the temporary folder, owner-only and removed
  // from the folder as soon as it is open.
  bool openTemp();
  void close() override;

  bool setPosition(U32) override { return false; }
  bool seekTo(U32 pos);
  // Flushes; false when anything written since opening did not reach the
  // file, the system's reason kept in writeError.
  bool finish();
  int writeError() const { return mWriteError; }
  CentralDir* getCentralDir() const { return mCD; }
  void setCentralDir(CentralDir* cd) { mCD = cd; }
  const char* getFilename() const { return mFilename.c_str(); }

 protected:
  bool _write(U32 numBytes, const void* buffer) override;

 private:
  CentralDir* mCD;
  int mWriteError = 0;
  bool mDeleteOnClose = false;
  std::string mFilename;
};

}  // namespace Zip
