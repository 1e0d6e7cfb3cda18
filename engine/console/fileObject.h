#pragma once
// Script access to files and streams: FileObject reads a whole file line by
// line and writes lines; StreamObject offers the stream operations on a
// stream engine code attaches; FileStreamObject owns a file stream opened
// by name.
#include "console/simObject.h"
#include "core/fileStream.h"
#include "core/safeFile.h"

class FileObject : public SimObject {
  typedef SimObject Parent;

 public:
  FileObject();
  ~FileObject() override;
  DECLARE_CONOBJECT(FileObject);

  bool readMemory(const char* fileName);
  // Writes go to a temporary file that close (or the object's deletion)
  // puts in the file's place; the old file stays whole until then.
  bool openForWrite(const char* fileName, bool append = false);
  // False after an error line when the written file could not replace the
  // old one, or when the last openForWrite failed.
  bool close();
  bool isEOF() const { return mCurPos == mBufferSize; }
  const char* readLine();
  // The next line (at most 511 characters) without moving the cursor.
  void peekLine(char* line, U32 size) const;
  // False when the line could not be written (close then fails too).
  bool writeLine(const char* text);
  Stream& getWriteStream() { return mOut.stream(); }

 private:
  char* mFileBuffer = nullptr;
  U32 mBufferSize = 0;
  U32 mCurPos = 0;
  SafeFile mOut;
  bool mOpenFailed = false;
};

class StreamObject : public SimObject {
  typedef SimObject Parent;

 public:
  StreamObject() = default;
  explicit StreamObject(Stream* stream) : mStream(stream) {}
  DECLARE_CONOBJECT(StreamObject);

  bool onAdd() override;

  Stream* getStream() const { return mStream; }
  void setStream(Stream* stream) { mStream = stream; }

  // The stream's status by name; "" without a stream.
  const char* getStatus() const;
  bool isEOS() const { return mStream && mStream->getStatus() == Stream::EOS; }
  U32 getPosition() const { return mStream ? mStream->getPosition() : 0; }
  bool setPosition(U32 pos) { return mStream ? mStream->setPosition(pos) : false; }
  U32 getStreamSize() { return mStream ? mStream->getStreamSize() : 0; }
  const char* readLine();
  StringTableEntry readSTString(bool caseSensitive = false);
  const char* readString();
  const char* readLongString(U32 maxLength);
  bool writeLongString(U32 maxLength, const char* text);
  void writeLine(const char* text);
  bool writeString(const char* text, S32 maxLength = 255);
  bool copyFrom(StreamObject* other);

 protected:
  Stream* mStream = nullptr;  // not owned
};

class FileStreamObject : public StreamObject {
  typedef StreamObject Parent;

 public:
  FileStreamObject() = default;
  ~FileStreamObject() override;
  DECLARE_CONOBJECT(FileStreamObject);

  // Keeps the ordinary registration: scripts may create file stream objects.
  bool onAdd() override { return SimObject::onAdd(); }

  // A mode that writes works on a temporary file (holding the file's
  // contents for ReadWrite and WriteAppend) that close puts in its place.
  bool open(const char* fileName, File::AccessMode mode);
  // False after an error line when written data could not replace the file.
  bool close();

 private:
  FileStream mFileStream;
  SafeFile mOut;
};
