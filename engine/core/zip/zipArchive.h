#pragma once
// Zip archives read and written through streams: the on-disk records, the
// directory of an archive as a tree of names, opening entries for reading
// (stored, deflated, traditionally encrypted) and for writing, and writing
// the whole archive back when it is closed.
//
// Entry names are refused when they could reach outside the archive's folder
// ("..", a leading "/", a drive prefix) or hold control characters.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

class Stream;
class FileStream;
class SafeFile;

namespace Zip {

class ZipTempStream;

// Local file header.
struct FileHeader {
  static constexpr U32 Signature = 0x04034b50;
  enum Flags : U16 { Encrypted = 1 };

  U32 mHeaderSig = Signature;
  U16 mExtractVer = 20;
  U16 mFlags = 0;
  U16 mCompressMethod = 0;
  U16 mModTime = 0;
  U16 mModDate = 0;
  U32 mCRC32 = 0;
  U32 mCompressedSize = 0;
  U32 mUncompressedSize = 0;
  std::string mFilename;

  bool read(Stream* stream);
  bool write(Stream* stream) const;

 protected:
  // The fields from the version needed up to the name and extra lengths.
  bool readCommon(Stream* stream, U16* nameLen, U16* extraLen);
  bool writeCommon(Stream* stream, U16 nameLen) const;
};

// Central directory record.
struct CentralDir : FileHeader {
  static constexpr U32 Signature = 0x02014b50;
  enum State : U32 { Dirty = 1, Deleted = 4, OpenForWrite = 8 };

  U16 mVersionMadeBy = 0;
  U16 mDiskNumStart = 0;
  U16 mInternalFileAttr = 0;
  U32 mExternalFileAttr = 0;
  U32 mLocalHeadOffset = 0;
  std::string mFileComment;
  U32 mInternalFlags = 0;

  CentralDir() { mHeaderSig = Signature; }
  // The local header this record stands for.
  explicit CentralDir(const FileHeader& fh);

  bool read(Stream* stream);
  bool write(Stream* stream) const;
  void setFileComment(const char* comment) { mFileComment = comment ? comment : ""; }
};

struct EndOfCentralDir {
  static constexpr U32 Signature = 0x06054b50;
  static constexpr U32 BaseSize = 22;

  U32 mHeaderSig = Signature;
  U16 mDiskNum = 0;
  U16 mStartCDDiskNum = 0;
  U16 mNumEntriesInThisCD = 0;
  U16 mTotalEntriesInCD = 0;
  U32 mCDSize = 0;
  U32 mCDOffset = 0;
  std::string mZipComment;

  // Finds the record at the end of the stream and stands there; false (the
  // position put back) when there is none.
  bool findInStream(Stream* stream);
  bool read(Stream* stream);
  bool write(Stream* stream) const;
  void setZipComment(const char* comment) { mZipComment = comment ? comment : ""; }
  void setZipComment(U32 length, const U8* bytes);
};

// One node of an archive's directory tree.
struct FileNode {
  FileNode* mParent = nullptr;
  std::string mName;  // case-sensitive
  bool mIsDirectory = false;
  CentralDir mCD;
  // Children by name; folders keep a trailing '/' in their key so that a
  // file and a folder of the same name stay apart.
  std::map<std::string, FileNode*> mChildren;
  std::vector<std::unique_ptr<FileNode>> mSubDirs;  // owned folder nodes
};

// Compression methods the archive can read and write.
class Compressor {
 public:
  Compressor(const char* name, U16 method) : mName(name), mMethod(method) {}
  virtual ~Compressor() = default;
  const char* getName() const { return mName; }
  U16 getMethod() const { return mMethod; }
  // A read stream over source, which stands at the entry's first data byte.
  virtual Stream* createReadStream(const CentralDir* cdir, Stream* source) const = 0;
  virtual Stream* createWriteStream(const CentralDir* cdir, Stream* dest) const = 0;

  static const Compressor* findCompressor(U16 method);
  static const Compressor* findCompressor(const char* name);

 private:
  const char* mName;
  U16 mMethod;
};

class ZipArchive {
 public:
  enum AccessMode { Read = 0, Write = 1, ReadWrite = 2 };

  ZipArchive();
  virtual ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  virtual bool openArchive(Stream* stream, AccessMode mode = Read);
  // In the write modes nothing touches the file before closeArchive writes
  // the archive; false when it cannot be replaced there.
  virtual bool openArchive(const char* path, AccessMode mode = Read);
  // Writes the archive first in the write modes; false when that failed.
  virtual bool closeArchive();
  // mode 0 reads, 1 writes (into a temporary file until the archive closes).
  virtual Stream* openFile(const char* path, AccessMode mode = Read);
  virtual void closeFile(Stream* stream);

  // Opens the entry the record stands for (the resource manager's path).
  Stream* openFileForRead(const CentralDir* fileCD);

  bool deleteFile(const char* path);
  bool addFile(const char* source, const char* pathInZip, bool replace = true);
  bool extractFile(const char* pathInZip, const char* fileName, bool* crcFailed = nullptr);

  FileNode* findFileInfo(const char* path) const;
  const CentralDir* getFileEntry(const char* path) const;

  U32 numEntries() const { return U32(mEntries.size()); }
  const CentralDir& operator[](U32 i) const { return mEntries[i]->mCD; }
  AccessMode getMode() const { return mMode; }
  const char* getFilename() const { return mFilename.empty() ? nullptr : mFilename.c_str(); }
  EndOfCentralDir& getEndOfCentralDir() { return mEOCD; }

  // $Pref::Zip::Verbose.
  static bool isVerbose();
  static void setVerbose(bool on);
  // The password traditional encryption is read with. Never printed.
  static void setPassword(const char* password);
  static const char* getPassword();

  // True when the name can be an entry: no "..", no leading "/", no drive
  // prefix, no control characters (backslashes count as "/").
  static bool isSafeEntryName(const char* name);

 private:
  // False with the reason in why when the directory cannot be read.
  bool readCentralDirectory(const char** why);
  // Adds a record read from the central directory (or made for writing).
  FileNode* insertEntry(const CentralDir& cd, bool reportUnsafe);
  void removeEntry(FileNode* node);
  void clearDirectory();
  Stream* openForWrite(const char* path);
  bool writeArchive();
  bool copyEntry(FileNode* node, Stream* dest);
  static bool copyDeclaredSize(Stream& in, Stream& out, const CentralDir* cd);
  const char* nameForMessages() const { return mFilename.empty() ? "<no filename>" : mFilename.c_str(); }

  Stream* mStream = nullptr;
  std::unique_ptr<FileStream> mOwnedStream;  // the archive read from
  // In the write modes of an archive opened by name: the new archive, which
  // replaces the file only when it is closed and written whole.
  std::unique_ptr<SafeFile> mSafe;
  AccessMode mMode = Read;
  EndOfCentralDir mEOCD;
  std::unique_ptr<FileNode> mRoot;
  std::vector<std::unique_ptr<FileNode>> mEntries;  // central-directory order, then new ones
  std::string mFilename;
  std::vector<ZipTempStream*> mTempFiles;  // entries written since opening, in closing order
  std::vector<ZipTempStream*> mWriting;    // entries open for writing
};

}  // namespace Zip
