#pragma once
// A buffered stream over a platform File. The buffer mirrors part of one
// 8192-byte block of the file (file offset x lives at index x mod 8192), so a
// loaded buffer never crosses a block boundary.
#include "core/stream.h"
#include "platform/platformFile.h"

class FileStream : public Stream {
 public:
  static constexpr U32 BufferSize = 8192;
  // The most bytes a stream can serve: its positions are 32-bit. A larger
  // file is not opened, and a write that would pass this fails (EFBIG).
  static constexpr U64 MaxSize = 0xFFFFFFFFu;

  FileStream();
  ~FileStream() override;

  // Every mode starts at the beginning of the file, WriteAppend included.
  // False with errno EFBIG for a file larger than MaxSize.
  virtual bool open(const char* path, File::AccessMode mode);
  virtual void close();
  // Writes what is buffered and closes the file; false when the write or the
  // close failed, with errno giving the reason. The stream is closed either way.
  bool closeChecked();
  bool flush();

  bool hasCapability(Capability cap) const override { return (mCapabilities & U32(cap)) != 0; }
  U32 getPosition() const override;
  bool setPosition(U32 pos) override;
  U32 getStreamSize() override;

 protected:
  bool _read(U32 numBytes, void* buffer) override;
  bool _write(U32 numBytes, const void* buffer) override;

  // Lets a derived stream narrow what it offers (e.g. no position).
  void setCapabilities(U32 caps) { mCapabilities = caps; }
  U32 getCapabilities() const { return mCapabilities; }
  // The open file, for what the stream interface does not offer (its mode,
  // a sync to the disk); flush first.
  File& getFile() { return mFile; }

 private:
  static constexpr U32 NoBuffer = 0xFFFFFFFFu;

  bool bufferLoaded() const { return mBuffStart != NoBuffer; }
  void dropBuffer();
  bool fillBuffer(U32 pos);
  void takeFileStatus() { setStatus(Status(mFile.getStatus())); }

  File mFile;
  U32 mCapabilities = 0;
  U8 mBuffer[BufferSize];
  U32 mBuffStart = NoBuffer;
  U32 mBuffPos = 0;
  U32 mBuffEnd = 0;
  bool mDirty = false;
  bool mEOF = false;
};
