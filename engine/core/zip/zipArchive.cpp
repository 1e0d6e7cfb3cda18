/*
 * Reads zip archives and rewrites them as a whole. Opening parses the end record and the central
 * directory into a folder tree for lookups and a flat list that owns the file nodes. Reading an
 * entry stacks decryption and decompression filters on the archive stream, or on a temporary file
 * if the entry was written since opening. New entries are compressed into temporary files, which
 * closeFile turns into pending entries. closeArchive then copies the untouched entries, appends
 * the pending ones, writes a new directory and replaces the old file only if all of that worked.
 */
#include "core/zip/zipArchive.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "core/fileStream.h"
#include "core/filterStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/zip/zipStreams.h"
#include "platform/logSink.h"
#include "platform/platformFile.h"

namespace Zip {

namespace {

// Longest entry name or lookup path in bytes, terminator excluded: 1023 passes, 1024 is refused.
constexpr U32 kMaxName = 1023;

// The built-in default of the archive password setting.
std::string gPassword = "plovkirt";

// Name checks, inserts and lookups all go through this, so a record named "a\b.txt" is found as
// "a/b.txt". The record itself keeps its own spelling.
std::string toSlashes(const std::string& s) {
  std::string out = s;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Splits at '/', dropping empty and "." components.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The bound includes path.size() so that the last component is taken too. For "a/" the first
  // pass yields "a" and the second an empty part, which is dropped; an empty path yields no parts
  // at all.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = slash + 1;
  }
  return parts;
}

bool skipBytes(Stream* stream, U32 count) {
  U8 scratch[256];
  while (count) {
    // Works in pieces of the scratch size: 600 bytes are read as 256, 256 and 88.
    U32 n = std::min<U32>(count, sizeof(scratch));
    if (!stream->read(n, scratch)) return false;
    count -= n;
  }
  return true;
}

bool readText(Stream* stream, U32 length, std::string& out) {
  out.assign(length, '\0');
  return length == 0 || stream->read(length, out.data());
}

// Now, in MS-DOS form.
void dosTimeNow(U16* time, U16* date) {
  // The packed values use local time: 13:45:30 becomes 13 * 2048 + 45 * 32 + 15 = 28079, seconds
  // being kept in steps of two. 5 March 2024 becomes 44 * 512 + 3 * 32 + 5 = 22629, and a year
  // before 1980 counts as 1980.
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  *time = U16(t.tm_hour * 2048 + t.tm_min * 32 + t.tm_sec / 2);
  *date = U16((std::max(t.tm_year + 1900, 1980) - 1980) * 512 + (t.tm_mon + 1) * 32 + t.tm_mday);
}

}  // namespace

// --- records -----------------------------------------------------------------------

bool FileHeader::readCommon(Stream* s, U16* nameLen, U16* extraLen) {
  // These fields stand in the same order in local headers and central records. The two lengths are
  // handed back instead of the texts being read here, because a central record has more fields
  // before its name.
  return s->read(&mExtractVer) && s->read(&mFlags) && s->read(&mCompressMethod) && s->read(&mModTime) &&
         s->read(&mModDate) && s->read(&mCRC32) && s->read(&mCompressedSize) && s->read(&mUncompressedSize) &&
         s->read(nameLen) && s->read(extraLen);
}

// The extra length is written as 0 because reading skips extra fields and keeps none of them; a
// rewritten entry therefore has none.
bool FileHeader::writeCommon(Stream* s, U16 nameLen) const {
  return s->write(mExtractVer) && s->write(mFlags) && s->write(mCompressMethod) && s->write(mModTime) &&
         s->write(mModDate) && s->write(mCRC32) && s->write(mCompressedSize) && s->write(mUncompressedSize) &&
         s->write(nameLen) && s->write(U16(0));
}

// On success the stream stands at the first byte of the entry's data. openFileForRead and
// copyEntry take that position as the start of the data.
bool FileHeader::read(Stream* s) {
  U16 nameLen = 0, extraLen = 0;
  if (!s->read(&mHeaderSig) || mHeaderSig != Signature) return false;
  if (!readCommon(s, &nameLen, &extraLen)) return false;
  if (!readText(s, nameLen, mFilename)) return false;
  // No extra-field kind is understood: all are skipped.
  return skipBytes(s, extraLen);
}

bool FileHeader::write(Stream* s) const {
  // The length field has 16 bits: a name of 65536 bytes would be recorded as length 0 with the
  // whole name following it.
  if (mFilename.size() > 0xFFFF) return false;
  return s->write(Signature) && writeCommon(s, U16(mFilename.size())) &&
         s->write(U32(mFilename.size()), mFilename.data());
}

CentralDir::CentralDir(const FileHeader& fh) : FileHeader(fh) { mHeaderSig = Signature; }

// The fixed fields come first, then name, extra field and comment in that order, so all three
// lengths must be known before the first text is read. A failure can leave the record partly
// filled.
bool CentralDir::read(Stream* s) {
  U16 nameLen = 0, extraLen = 0, commentLen = 0;
  if (!s->read(&mHeaderSig) || mHeaderSig != Signature) return false;
  if (!s->read(&mVersionMadeBy) || !readCommon(s, &nameLen, &extraLen)) return false;
  if (!s->read(&commentLen) || !s->read(&mDiskNumStart) || !s->read(&mInternalFileAttr) ||
      !s->read(&mExternalFileAttr) || !s->read(&mLocalHeadOffset))
    return false;
  if (!readText(s, nameLen, mFilename) || !skipBytes(s, extraLen) || !readText(s, commentLen, mFileComment))
    return false;
  // An empty entry is stored, whatever method it names.
  if (mCompressMethod != 0 && mCompressedSize == 0 && mUncompressedSize == 0) mCompressMethod = 0;
  return true;
}

bool CentralDir::write(Stream* s) const {
  if (mFilename.size() > 0xFFFF || mFileComment.size() > 0xFFFF) return false;
  return s->write(Signature) && s->write(mVersionMadeBy) && writeCommon(s, U16(mFilename.size())) &&
         s->write(U16(mFileComment.size())) && s->write(mDiskNumStart) && s->write(mInternalFileAttr) &&
         s->write(mExternalFileAttr) && s->write(mLocalHeadOffset) &&
         s->write(U32(mFilename.size()), mFilename.data()) &&
         s->write(U32(mFileComment.size()), mFileComment.data());
}

// A null pointer gives an empty comment whatever the length says.
void EndOfCentralDir::setZipComment(U32 length, const U8* bytes) {
  mZipComment.assign(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
}

// The signature can also stand inside an entry's data or the comment (a
// stored archive inside the archive): the last record that is consistent
// wins, one whose comment reaches the end of the file exactly and whose
// directory starts before it.
bool EndOfCentralDir::findInStream(Stream* s) {
  U32 start = s->getPosition();
  U32 size = s->getStreamSize();
  if (size < BaseSize) return false;
  // Only the last 65536 bytes are searched, or the whole file if it is smaller. With a size of
  // 100000 the window starts at 34464.
  U32 from = size > 65536 ? size - 65536 : 0;
  std::vector<U8> tail(size - from);
  if (s->setPosition(from) && s->read(U32(tail.size()), tail.data())) {
    auto u16 = [&](U32 i) { return U32(tail[i]) | U32(tail[i + 1]) << 8; };
    auto u32 = [&](U32 i) { return u16(i) | u16(i + 2) << 16; };
    // Goes backwards from the last place where a whole record fits, so the first match is the last
    // one in the file. Testing i before the decrement lets the loop visit index 0 without the
    // unsigned value wrapping.
    for (U32 i = U32(tail.size()) - BaseSize + 1; i-- > 0;) {
      if (u32(i) != Signature) continue;
      U64 at = U64(from) + i;
      U64 cdOffset = u32(i + 16), commentLen = u16(i + 20);
      if (at + BaseSize + commentLen != size || cdOffset > at) continue;
      // Leaves the stream at the signature, where EndOfCentralDir::read expects it. When nothing
      // matches, the caller's position is restored instead.
      return s->setPosition(U32(at));
    }
  }
  s->setPosition(start);
  return false;
}

bool EndOfCentralDir::read(Stream* s) {
  U16 commentLen = 0;
  if (!s->read(&mHeaderSig) || mHeaderSig != Signature) return false;
  if (!s->read(&mDiskNum) || !s->read(&mStartCDDiskNum) || !s->read(&mNumEntriesInThisCD) ||
      !s->read(&mTotalEntriesInCD) || !s->read(&mCDSize) || !s->read(&mCDOffset) || !s->read(&commentLen))
    return false;
  // A comment cut short by the end of the file is kept as far as it goes.
  U32 left = s->getStreamSize() - std::min(s->getStreamSize(), s->getPosition());
  // With a declared length of 50 and 30 bytes left, 30 are read. The inner minimum keeps the
  // subtraction from wrapping if the position is past the size.
  return readText(s, std::min<U32>(commentLen, left), mZipComment);
}

// The length comes from the comment held now, so one that was cut short on reading is written with
// a length that matches it.
bool EndOfCentralDir::write(Stream* s) const {
  if (mZipComment.size() > 0xFFFF) return false;
  return s->write(Signature) && s->write(mDiskNum) && s->write(mStartCDDiskNum) && s->write(mNumEntriesInThisCD) &&
         s->write(mTotalEntriesInCD) && s->write(mCDSize) && s->write(mCDOffset) &&
         s->write(U16(mZipComment.size())) && s->write(U32(mZipComment.size()), mZipComment.data());
}

// --- compressors -------------------------------------------------------------------

namespace {

class CompressorStored : public Compressor {
 public:
  CompressorStored() : Compressor("Stored", 0) {}
  Stream* createReadStream(const CentralDir* cdir, Stream* source) const override {
    U32 held = cdir->mCompressedSize;
    // An encrypted entry's compressed size includes the encryption header, which is not part of
    // the content. openFileForRead has already refused sizes below HeaderSize, so the subtraction
    // cannot wrap.
    if (cdir->mFlags & FileHeader::Encrypted) held -= ZipCryptRStream::HeaderSize;
    auto* window = new ZipStoredRStream;
    window->attachStream(source);
    if (!window->setWindow(source->getPosition(), held, cdir->mUncompressedSize, cdir->mFilename)) {
      // Only the new filter is deleted: the source still belongs to the caller, which deletes its
      // decryption filter itself when it gets null.
      delete window;
      return nullptr;
    }
    return window;
  }
  // Storing needs no filter, so the result is the destination itself. A caller must compare the
  // two before deleting the result, as openForWrite does.
  Stream* createWriteStream(const CentralDir*, Stream* dest) const override { return dest; }
};

class CompressorDeflate : public Compressor {
 public:
  CompressorDeflate() : Compressor("Deflate", 8) {}
  Stream* createReadStream(const CentralDir* cdir, Stream* source) const override {
    auto* in = new ZipSubRStream;
    U32 length = cdir->mCompressedSize;
    // Leaves out the encryption header, as for stored entries, so that the length covers just the
    // deflated data.
    if (cdir->mFlags & FileHeader::Encrypted) length -= ZipCryptRStream::HeaderSize;
    in->setUncompressedSize(cdir->mUncompressedSize);
    in->setCompressedSize(length);
    in->setName(cdir->mFilename);
    if (!in->attachStream(source)) {
      delete in;
      return nullptr;
    }
    return in;
  }
  Stream* createWriteStream(const CentralDir*, Stream* dest) const override {
    auto* out = new ZipSubWStream;
    if (!out->attachStream(dest)) {
      delete out;
      return nullptr;
    }
    return out;
  }
};

const CompressorStored gStored;
const CompressorDeflate gDeflate;
// Both lookups search this table, so a new method must be listed here to be found. The objects are
// static and are not to be deleted by whoever looks them up.
const Compressor* const kCompressors[] = {&gDeflate, &gStored};

}  // namespace

// Null means that the method is not supported; openFileForRead then refuses the entry, while
// copyEntry can still copy it unread.
const Compressor* Compressor::findCompressor(U16 method) {
  for (const Compressor* c : kCompressors)
    if (c->getMethod() == method) return c;
  return nullptr;
}

const Compressor* Compressor::findCompressor(const char* name) {
  for (const Compressor* c : kCompressors)
    if (name && strcasecmp(c->getName(), name) == 0) return c;
  return nullptr;
}

// --- ZipArchive ----------------------------------------------------------------------

ZipArchive::ZipArchive() : mRoot(std::make_unique<FileNode>()) { mRoot->mIsDirectory = true; }

// Destroying an archive opened for writing by path also writes it. The result is lost here, so a
// caller who needs it calls closeArchive first.
ZipArchive::~ZipArchive() { closeArchive(); }

// One password serves all archives of the process. It is applied when an encrypted entry is
// opened, so a change affects later opens; null stands for an empty one.
void ZipArchive::setPassword(const char* password) { gPassword = password ? password : ""; }

const char* ZipArchive::getPassword() { return gPassword.c_str(); }

// Accepts relative names whose components never step upwards. Backslashes are converted first, so
// "..\x" is refused like "../x"; "/a" and "C:x" are refused as well. insertEntry and openForWrite
// both apply this check.
bool ZipArchive::isSafeEntryName(const char* name) {
  if (!name || !*name || strlen(name) > kMaxName) return false;
  std::string path = toSlashes(name);
  if (path[0] == '/') return false;
  if (path.size() >= 2 && isalpha(U8(path[0])) && path[1] == ':') return false;
  // The cast to U8 keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative and
  // being taken for control characters.
  for (char c : path)
    if (U8(c) < 0x20 || c == 0x7F) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Only a whole component counts: "a/../b" is refused at its second component, while "a..b" and
    // "..a" pass.
    if (path.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
    start = slash + 1;
  }
  return true;
}

bool ZipArchive::openArchive(const char* path, AccessMode mode) {
  if (!path || mode < Read || mode > ReadWrite) return false;
  // An archive still open is closed first, which writes it if it was open for writing.
  closeArchive();
  const char* readPath = path;
  if (mode != Read) {
    // The new archive is written beside the old one, which stays open for
    // reading until the new one replaces it.
    mSafe = std::make_unique<SafeFile>();
    if (!mSafe->open(path, "ZipArchive::openArchive")) {
      mSafe.reset();
      return false;
    }
    mSafe->setCaller("ZipArchive::closeArchive");
    readPath = mSafe->target().c_str();
  }
  Stream* stream = nullptr;
  // Write mode never reads the old file. In read-write mode a missing file takes this path too,
  // and the other overload then sees an empty stream and starts a new archive.
  if (mode == Write || (mode == ReadWrite && !Platform::isFile(readPath))) {
    // Nothing to read: an empty stream starts a new archive.
    stream = &mSafe->stream();
  } else {
    auto file = std::make_unique<FileStream>();
    if (!file->open(readPath, File::Read)) {
      mSafe.reset();
      return false;
    }
    // Streams opened here belong to the archive and are closed with it; a stream passed to the
    // other overload stays the caller's.
    mOwnedStream = std::move(file);
    stream = mOwnedStream.get();
  }
  // Set before the directory is read; writeArchive also needs it, since it writes nothing when the
  // name is empty.
  mFilename = path;
  if (!openArchive(stream, mode)) {
    // Closing must not write: the file stays as it is.
    mMode = Read;
    closeArchive();
    return false;
  }
  return true;
}

bool ZipArchive::openArchive(Stream* stream, AccessMode mode) {
  if (!stream || mode < Read || mode > ReadWrite) return false;
  mStream = stream;
  mMode = mode;
  if (mode == Write) {
    clearDirectory();
    mEOCD = EndOfCentralDir();
    return true;
  }
  // An empty stream holds nothing to lose: in read-write mode it starts a new
  // archive, as a file that did not exist does.
  if (mode == ReadWrite && stream->getStreamSize() == 0) {
    clearDirectory();
    mEOCD = EndOfCentralDir();
    return true;
  }
  const char* why = nullptr;
  if (readCentralDirectory(&why)) return true;
  // Anything else that cannot be read is never rewritten: the close would
  // write an archive holding only what was added.
  if (mode == ReadWrite)
    Log::errorf("ZipArchive::openArchive - %s: cannot be opened for writing: %s; the file is left as it is",
                nameForMessages(), why);
  // With no stream and read mode, a later closeArchive has nothing to write.
  mStream = nullptr;
  mMode = Read;
  clearDirectory();
  return false;
}

void ZipArchive::clearDirectory() {
  // The list owns the file nodes, and each folder owns its subfolders, so replacing the root frees
  // the rest. Any CentralDir pointer handed out earlier is invalid afterwards.
  mEntries.clear();
  mRoot = std::make_unique<FileNode>();
  mRoot->mIsDirectory = true;
}

bool ZipArchive::readCentralDirectory(const char** why) {
  clearDirectory();
  if (!mEOCD.findInStream(mStream) || !mEOCD.read(mStream)) {
    *why = "no end of central directory record in its last 64 KiB";
    return false;
  }
  // Both disk numbers and both entry counts must agree, since the directory is read from this one
  // stream.
  if (mEOCD.mDiskNum != mEOCD.mStartCDDiskNum || mEOCD.mNumEntriesInThisCD != mEOCD.mTotalEntriesInCD) {
    if (isVerbose())
      Log::errorf("ZipArchive::readCentralDirectory - %s: Zips that span multiple disks are not supported.",
                  nameForMessages());
    *why = "it spans multiple disks";
    return false;
  }
  *why = "its central directory cannot be read";
  if (!mStream->setPosition(mEOCD.mCDOffset)) return false;
  bool refused = false;
  // The entry count from the end record drives the loop; the recorded directory size is not
  // consulted. One unreadable record empties the whole directory, so a partial one is never used.
  for (U32 i = 0; i < mEOCD.mNumEntriesInThisCD; ++i) {
    CentralDir cd;
    if (!cd.read(mStream)) {
      if (isVerbose()) Log::errorf("ZipArchive::readCentralDirectory - %s: Error reading central directory.", nameForMessages());
      clearDirectory();
      return false;
    }
    // The loop goes on after a refused name, so each one is reported and an archive opened for
    // reading still offers its other entries.
    if (!isSafeEntryName(cd.mFilename.c_str())) refused = true;
    insertEntry(cd, true);
  }
  // A rewrite would drop the refused entries.
  if (refused && mMode == ReadWrite) {
    *why = "it holds entries whose names are refused";
    clearDirectory();
    return false;
  }
  *why = nullptr;
  return true;
}

// Adds the record to the tree and the list, creating folders that are missing on the way. It
// returns the new file node, or null for a refused name and also for a folder record, which gets
// no node in the list.
FileNode* ZipArchive::insertEntry(const CentralDir& cd, bool reportUnsafe) {
  if (!isSafeEntryName(cd.mFilename.c_str())) {
    if (reportUnsafe)
      Log::errorf("ZipArchive - %s: refused the entry \"%.255s\": its name could reach outside the archive's folder",
                  nameForMessages(), cd.mFilename.c_str());
    return nullptr;
  }
  std::string path = toSlashes(cd.mFilename);
  bool isFolder = path.back() == '/';
  std::vector<std::string> parts = components(path);
  if (parts.empty()) return nullptr;
  // "a/b/c.txt" has three parts, of which two are folders; "a/b/" has two parts and both are
  // folders.
  size_t folders = isFolder ? parts.size() : parts.size() - 1;
  FileNode* dir = mRoot.get();
  for (size_t i = 0; i < folders; ++i) {
    // Folder keys end in a slash and file keys do not, so a file "a" and a folder "a" can stand
    // side by side.
    std::string key = parts[i] + "/";
    auto it = dir->mChildren.find(key);
    if (it != dir->mChildren.end()) {
      dir = it->second;
      continue;
    }
    auto sub = std::make_unique<FileNode>();
    sub->mParent = dir;
    sub->mName = parts[i];
    sub->mIsDirectory = true;
    FileNode* raw = sub.get();
    dir->mChildren[key] = raw;
    // mSubDirs owns the folder, while mChildren holds a plain pointer for lookups.
    dir->mSubDirs.push_back(std::move(sub));
    dir = raw;
  }
  if (isFolder) return nullptr;
  auto node = std::make_unique<FileNode>();
  node->mParent = dir;
  node->mName = parts.back();
  node->mCD = cd;
  FileNode* raw = node.get();
  // A second record of the same name stays in the list (and is written back)
  // but the first one is what lookups find.
  dir->mChildren.emplace(parts.back(), raw);
  // The list holds pointers, so its growth does not move the nodes. Temporary streams and filters
  // keep the address of a node's mCD and depend on this.
  mEntries.push_back(std::move(node));
  return raw;
}

void ZipArchive::removeEntry(FileNode* node) {
  if (!node || node->mIsDirectory) return;
  auto it = node->mParent->mChildren.find(node->mName);
  // The name is dropped only if it leads to this very node; with duplicate records it may lead to
  // another one.
  if (it != node->mParent->mChildren.end() && it->second == node) node->mParent->mChildren.erase(it);
  for (auto t = mTempFiles.begin(); t != mTempFiles.end();) {
    // Temporary files are matched by the address of the record, so they must go while the node
    // still exists.
    if ((*t)->getCentralDir() == &node->mCD) {
      delete *t;
      t = mTempFiles.erase(t);
    } else {
      ++t;
    }
  }
  // A record read twice under one name: the other one becomes visible.
  for (auto& e : mEntries) {
    // The count test lets the first remaining duplicate take the name and stops later ones from
    // replacing it.
    if (e.get() != node && e->mParent == node->mParent && e->mName == node->mName &&
        !node->mParent->mChildren.count(node->mName))
      node->mParent->mChildren[node->mName] = e.get();
  }
  // Frees the node, so this comes after all uses of its parent and name.
  mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(), [&](const auto& e) { return e.get() == node; }),
                 mEntries.end());
}

FileNode* ZipArchive::findFileInfo(const char* path) const {
  if (!path || strlen(path) > kMaxName) return nullptr;
  std::vector<std::string> parts = components(toSlashes(path));
  if (parts.empty()) return nullptr;
  FileNode* node = mRoot.get();
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    // Only the last component may be a file, and a file wins over a folder of the same name. Since
    // components drops a trailing slash, "a/" can also find the file "a".
    auto it = last ? node->mChildren.find(parts[i]) : node->mChildren.end();
    if (it == node->mChildren.end()) it = node->mChildren.find(parts[i] + "/");
    if (it == node->mChildren.end()) return nullptr;
    node = it->second;
  }
  return node;
}

// The pointer leads into the node and is valid until the entry is removed or the directory
// cleared. Entries marked Deleted are still returned, so callers check the flag.
const CentralDir* ZipArchive::getFileEntry(const char* path) const {
  FileNode* node = findFileInfo(path);
  return node && !node->mIsDirectory ? &node->mCD : nullptr;
}

// A stream obtained here is given back through closeFile, which deletes its filters and, for a
// written entry, records the result.
Stream* ZipArchive::openFile(const char* path, AccessMode mode) {
  if (!mStream) return nullptr;
  if (mode == Read) {
    const CentralDir* cd = getFileEntry(path);
    return cd ? openFileForRead(cd) : nullptr;
  }
  if (mode == Write) {
    if (mMode == Read) {
      Log::errorf("ZipArchive::openFile - %s: the archive is open for reading only; cannot write %.255s",
                  nameForMessages(), path ? path : "");
      return nullptr;
    }
    return openForWrite(path);
  }
  if (isVerbose())
    Log::errorf("ZipArchive::openFile - Files within zips can only be opened as read or write, but not both at the same time.");
  return nullptr;
}

Stream* ZipArchive::openFileForRead(const CentralDir* cd) {
  if (!mStream || !cd || mMode == Write) return nullptr;
  // A deleted entry stays in the list until the archive is written, and one being written has no
  // complete data yet.
  if (cd->mInternalFlags & (CentralDir::Deleted | CentralDir::OpenForWrite)) return nullptr;
  const char* name = cd->mFilename.c_str();

  Stream* source = nullptr;
  // A dirty entry's data lies in its temporary file from position 0, with no local header before
  // it.
  if (cd->mInternalFlags & CentralDir::Dirty) {
    ZipTempStream* temp = nullptr;
    for (ZipTempStream* t : mTempFiles)
      if (t->getCentralDir() == cd) temp = t;
    if (!temp) {
      if (isVerbose()) Log::errorf("ZipArchive::openFile - %s: %s is dirty, but no temporary file found?", nameForMessages(), name);
      return nullptr;
    }
    if (!temp->seekTo(0)) {
      if (isVerbose())
        Log::errorf("ZipArchive::openFile - %s: %s is dirty, but could not rewind temporary file?", nameForMessages(), name);
      return nullptr;
    }
    source = temp;
  } else {
    if (!mStream->setPosition(cd->mLocalHeadOffset)) {
      if (isVerbose())
        Log::errorf("ZipArchive::openFile - %s: Could not locate local header for file %s", nameForMessages(), name);
      return nullptr;
    }
    FileHeader fh;
    // The local header is read to get past it: its name and extra lengths may differ from those in
    // the central record, so the start of the data cannot be computed from that.
    if (!fh.read(mStream)) {
      if (isVerbose())
        Log::errorf("ZipArchive::openFile - %s: Could not read local header for file %s", nameForMessages(), name);
      return nullptr;
    }
    source = mStream;
  }

  U32 dataStart = source->getPosition();
  // Added in 64 bits: in 32 bits, a start of 4294967000 plus a size of 1000 would wrap to 704 and
  // pass.
  if (U64(dataStart) + cd->mCompressedSize > source->getStreamSize()) {
    Log::errorf("ZipArchive::openFile - %s: the data of %.255s runs past the end of the archive", nameForMessages(),
                name);
    return nullptr;
  }

  const Compressor* compressor = Compressor::findCompressor(cd->mCompressMethod);
  Stream* below = source;
  ZipCryptRStream* crypt = nullptr;
  if (cd->mFlags & FileHeader::Encrypted) {
    // Leaves the compressor null, so the entry is refused below along with the unsupported
    // methods.
    if (cd->mCompressMethod == 99) {
      Log::errorf("ZipArchive::openFile - %s: File %s is AES encrypted, but AES is not supported in this version.",
                  nameForMessages(), name);
      compressor = nullptr;
    } else if (cd->mCompressedSize < ZipCryptRStream::HeaderSize) {
      Log::errorf("ZipArchive::openFile - %s: %.255s is too short to be encrypted", nameForMessages(), name);
      return nullptr;
    } else {
      crypt = new ZipCryptRStream;
      crypt->setPassword(gPassword.c_str());
      crypt->setEndPosition(dataStart + cd->mCompressedSize);
      if (!crypt->attachStream(source)) {
        delete crypt;
        return nullptr;
      }
      // Decryption sits directly on the source and decompression on top of it, so the data is
      // decrypted before it is inflated.
      below = crypt;
    }
  }
  if (!compressor) {
    if (isVerbose())
      Log::errorf("ZipArchive::openFile - %s: Unsupported compression method (%d) for file %s", nameForMessages(),
                  cd->mCompressMethod, name);
    // Deletes the filter alone: the source is the archive's own stream or a temporary file that
    // mTempFiles still owns.
    delete crypt;
    return nullptr;
  }
  Stream* stream = compressor->createReadStream(cd, below);
  if (!stream) {
    delete crypt;
    return nullptr;
  }
  return stream;
}

Stream* ZipArchive::openForWrite(const char* path) {
  if (!isSafeEntryName(path)) {
    Log::errorf("ZipArchive::openFile - %s: refused the entry name \"%.255s\"", nameForMessages(), path ? path : "");
    return nullptr;
  }
  std::string name = toSlashes(path);
  if (name.back() == '/') {
    Log::errorf("ZipArchive::openFile - %s: %.255s names a folder, not a file", nameForMessages(), path);
    return nullptr;
  }
  // Every record of the name goes: an archive may hold it more than once, and
  // one left behind would be written back and found by reads.
  std::vector<FileNode*> same;
  if (FileNode* existing = findFileInfo(name.c_str()); existing && !existing->mIsDirectory) {
    for (auto& e : mEntries)
      if (e->mParent == existing->mParent && e->mName == existing->mName) same.push_back(e.get());
  }
  // All records of the name are checked before any is removed, so a refusal leaves the directory
  // as it was.
  for (FileNode* n : same) {
    if (n->mCD.mInternalFlags & CentralDir::OpenForWrite) {
      if (isVerbose()) Log::errorf("ZipArchive::openFile - File %s is already open", path);
      return nullptr;
    }
  }
  for (FileNode* n : same) removeEntry(n);
  const Compressor* deflate = Compressor::findCompressor(8);
  CentralDir cd;
  cd.mFilename = name;
  cd.mCompressMethod = deflate->getMethod();
  FileNode* node = insertEntry(cd, true);
  if (!node) return nullptr;

  // Tied to the record's address, by which reads, removal and the final write find the data again.
  auto* temp = new ZipTempStream(&node->mCD);
  if (!temp->openTemp()) {
    Log::errorf("ZipArchive::openFile - %s: cannot create a temporary file for %.255s", nameForMessages(), path);
    delete temp;
    removeEntry(node);
    return nullptr;
  }
  Stream* compressed = deflate->createWriteStream(&node->mCD, temp);
  // The filter sits above the compressor, so it sees the bytes before they are deflated, as the
  // CRC and uncompressed size require.
  auto* stat = new ZipStatFilter(&node->mCD);
  if (!compressed || !stat->attachStream(compressed)) {
    delete stat;
    // The compressor may have returned the temporary stream itself; without the test it would be
    // deleted twice.
    if (compressed != temp) delete compressed;
    delete temp;
    removeEntry(node);
    return nullptr;
  }
  // Set once the whole chain stands. Until closeFile clears it, the entry can be neither read nor
  // reopened, and an archive written meanwhile leaves it out.
  node->mCD.mInternalFlags |= CentralDir::OpenForWrite;
  mWriting.push_back(temp);
  return stat;
}

void ZipArchive::closeFile(Stream* stream) {
  Stream* s = stream;
  // Takes the chain apart from the outside in, detaching each filter while the stream below it
  // still exists. The stream at the bottom is not deleted.
  while (FilterStream* f = dynamic_cast<FilterStream*>(s)) {
    Stream* inner = f->getStream();
    f->detachStream();
    delete f;
    s = inner;
  }
  auto* temp = dynamic_cast<ZipTempStream*>(s);
  if (!temp) return;
  auto it = std::find(mWriting.begin(), mWriting.end(), temp);
  // A read of a dirty entry also ends at a temporary stream, but that one is not in mWriting and
  // its record must stay unchanged.
  if (it == mWriting.end()) return;
  mWriting.erase(it);
  CentralDir* cd = temp->getCentralDir();
  // A failed write is reported when the archive is written.
  temp->finish();
  // Taken after finish, when the temporary file holds all the compressed data.
  cd->mCompressedSize = temp->getStreamSize();
  cd->mInternalFlags = (cd->mInternalFlags & ~U32(CentralDir::OpenForWrite)) | CentralDir::Dirty;
  cd->mVersionMadeBy = 9;
  cd->mExtractVer = 20;
  dosTimeNow(&cd->mModTime, &cd->mModDate);
  // Ownership passes from mWriting to mTempFiles, which makes the entry readable and due to be
  // written.
  mTempFiles.push_back(temp);
}

bool ZipArchive::deleteFile(const char* path) {
  if (mMode == Read) return false;
  FileNode* node = findFileInfo(path);
  if (!node || node->mIsDirectory) return false;
  // Only marks the entry: its data is left out when the archive is written. Opening the name for
  // writing before that removes the marked record and starts afresh.
  node->mCD.mInternalFlags |= CentralDir::Deleted;
  return true;
}

bool ZipArchive::addFile(const char* source, const char* pathInZip, bool replace) {
  if (!ResourceManager) return false;
  Stream* src = ResourceManager->openStream(source);
  if (!src) return false;
  const CentralDir* existing = getFileEntry(pathInZip);
  // An entry marked Deleted counts as absent, so its name can be added again without replace.
  if (!replace && existing && !(existing->mInternalFlags & CentralDir::Deleted)) {
    ResourceManager->closeStream(src);
    return false;
  }
  Stream* dest = openFile(pathInZip, Write);
  if (!dest) {
    ResourceManager->closeStream(src);
    return false;
  }
  bool ok = dest->copyFrom(src);
  closeFile(dest);
  ResourceManager->closeStream(src);
  return ok;
}

// Copies what the entry really holds, never more than its declared size: a
// small archive whose entry inflates to far more than it says is stopped as
// soon as the data passes the size.
bool ZipArchive::copyDeclaredSize(Stream& in, Stream& out, const CentralDir* cd) {
  const char* name = cd->mFilename.c_str();
  const U32 declared = cd->mUncompressedSize;
  U8 chunk[16384];
  U32 copied = 0;
  while (copied < declared) {
    // A declared size of 40000 is copied as 16384, 16384 and 7232 bytes.
    U32 n = std::min<U32>(sizeof(chunk), declared - copied);
    if (!in.read(n, chunk)) {
      if (in.getStatus() == Stream::EOS)
        Log::errorf("ZipArchive::extractFile - %s holds fewer bytes than the %u it declares", name, declared);
      else
        Log::errorf("ZipArchive::extractFile - cannot read %s", name);
      return false;
    }
    if (!out.write(n, chunk)) {
      Log::errorf("ZipArchive::extractFile - cannot write %s", name);
      return false;
    }
    copied += n;
  }
  // Asks for one byte beyond the declared size; getting it means that the entry holds more than it
  // says. An entry declared empty comes straight here.
  if (in.read(1, chunk)) {
    Log::errorf("ZipArchive::extractFile - %s holds more than the %u bytes it declares; stopped there", name,
                declared);
    return false;
  }
  return true;
}

bool ZipArchive::extractFile(const char* pathInZip, const char* fileName, bool* crcFailed) {
  if (crcFailed) *crcFailed = false;
  const CentralDir* cd = getFileEntry(pathInZip);
  if (!cd || !ResourceManager) return false;
  SafeFile out;
  // The target must contain a slash, so a bare file name is refused.
  if (!fileName || !strchr(fileName, '/') || !out.open(fileName, "ZipArchive::extractFile")) return false;
  Stream* in = openFileForRead(cd);
  if (!in) return false;
  // The filter records its CRC in this spare record, leaving the archive's own to compare with.
  CentralDir scratch;
  ZipStatFilter stat(&scratch);
  stat.attachStream(in);
  bool ok = copyDeclaredSize(stat, out.stream(), cd);
  // The filter lives on the stack and must come off first: closeFile deletes each filter it is
  // given.
  stat.detachStream();
  closeFile(in);
  // Compared only after a full copy, so crcFailed tells damaged content from a failed read or
  // write. Returning without a commit leaves the target as it was.
  if (ok && scratch.mCRC32 != cd->mCRC32) {
    if (crcFailed) *crcFailed = true;
    if (isVerbose()) Log::errorf("ZipArchive::extractFile - CRC failure extracting file %s", cd->mFilename.c_str());
    return false;
  }
  // A file that could not be extracted whole keeps what it held.
  return out.commit(ok);
}

bool ZipArchive::closeArchive() {
  bool ok = true;
  // Must come first, since untouched entries are copied from the old stream and new ones from the
  // temporary files released below.
  if (mStream && (mMode == Write || mMode == ReadWrite)) ok = writeArchive();
  for (ZipTempStream* t : mTempFiles) delete t;
  mTempFiles.clear();
  for (ZipTempStream* t : mWriting) delete t;
  mWriting.clear();
  if (mOwnedStream) mOwnedStream->close();
  mOwnedStream.reset();
  // Drops the new archive unless it replaced the file.
  mSafe.reset();
  // A second close finds no stream, writes nothing and returns true.
  mStream = nullptr;
  mFilename.clear();
  clearDirectory();
  return ok;
}

// Copies the data as stored, without decrypting or inflating it, so entries with an unsupported
// method survive a rewrite.
bool ZipArchive::copyEntry(FileNode* node, Stream* dest) {
  CentralDir& cd = node->mCD;
  FileHeader fh;
  if (!mStream->setPosition(cd.mLocalHeadOffset) || !fh.read(mStream)) return false;
  U32 dataStart = mStream->getPosition();
  if (U64(dataStart) + cd.mCompressedSize > mStream->getStreamSize()) return false;
  // The header says what the central record says: a data descriptor that
  // followed the data is not copied, so its flag and zero sizes go too.
  fh.mFlags = U16(cd.mFlags & ~8u);
  fh.mCRC32 = cd.mCRC32;
  fh.mCompressedSize = cd.mCompressedSize;
  fh.mUncompressedSize = cd.mUncompressedSize;
  fh.mCompressMethod = cd.mCompressMethod;
  // Noted before the header is written, because the central record must point to the header and
  // not to the data.
  U32 offset = dest->getPosition();
  if (!fh.write(dest)) return false;
  ResizeFilterStream window;
  window.attachStream(mStream);
  // An empty entry has no data to frame or copy; its header is enough.
  if (cd.mCompressedSize && !window.setStreamOffset(dataStart, cd.mCompressedSize)) return false;
  if (cd.mCompressedSize && !dest->copyFrom(&window)) return false;
  // The record changes only after a full copy. From then on its offset refers to the new archive
  // and no longer to the old stream.
  cd.mFlags = fh.mFlags;
  cd.mLocalHeadOffset = offset;
  return true;
}

bool ZipArchive::writeArchive() {
  // An archive opened on a caller's stream has no file to replace, so there is nothing to write
  // and that counts as success.
  if (mFilename.empty() || !mSafe) return true;
  const char* name = mFilename.c_str();
  Stream* dest = &mSafe->stream();
  // The archive is replaced only when all of it was written: any failure
  // leaves the file as it was (the commit says why when a write failed).
  auto failed = [&](const char* what, const std::string& entry) {
    Log::errorf("ZipArchive::closeArchive - %s: could not %s %.255s; the archive is left as it was", name, what,
                entry.c_str());
    return mSafe->commit(false);
  };

  std::vector<FileNode*> written;
  for (auto& e : mEntries) {
    CentralDir& cd = e->mCD;
    // Entries written since opening follow; one never closed was never
    // finished and is not kept.
    if (cd.mInternalFlags & (CentralDir::Dirty | CentralDir::Deleted | CentralDir::OpenForWrite)) continue;
    if (!copyEntry(e.get(), dest)) return failed("copy", cd.mFilename);
    written.push_back(e.get());
  }
  for (ZipTempStream* temp : mTempFiles) {
    CentralDir* cd = temp->getCentralDir();
    FileNode* node = nullptr;
    // Finds the list node that holds this record, because the directory below is built from nodes.
    for (auto& e : mEntries)
      if (&e->mCD == cd) node = e.get();
    if (!node || (cd->mInternalFlags & CentralDir::Deleted)) continue;
    // Its data never reached its temporary file whole.
    if (temp->writeError())
      return mSafe->fail((cd->mFilename.substr(0, 255) + " could not be written").c_str(), temp->writeError());
    // Takes just the fields that a local header shares with the central record; closeFile has
    // already put in the final size and time.
    FileHeader fh = *cd;
    fh.mHeaderSig = FileHeader::Signature;
    U32 offset = dest->getPosition();
    if (!fh.write(dest) || !temp->seekTo(0) || (cd->mCompressedSize != 0 && !dest->copyFrom(temp)))
      return failed("write", cd->mFilename);
    cd->mLocalHeadOffset = offset;
    written.push_back(node);
  }
  // The central directory in list order.
  std::vector<FileNode*> ordered;
  // Data was written with the copied entries first and the new ones after them, each in turn; this
  // restores the order of mEntries for the directory.
  for (auto& e : mEntries)
    if (std::find(written.begin(), written.end(), e.get()) != written.end()) ordered.push_back(e.get());
  // The end record counts entries in 16 bits: 65536 would be written as 0.
  if (ordered.size() > 0xFFFF) {
    Log::errorf("ZipArchive::closeArchive - %s: more than 65535 entries cannot be written; the archive is left as it was",
                name);
    return mSafe->commit(false);
  }
  // Taken after the last entry's data, where the directory begins; its size is the distance
  // covered once the records are written.
  mEOCD.mCDOffset = dest->getPosition();
  bool ok = true;
  // After the first failure no further record is written.
  for (FileNode* n : ordered) ok = ok && n->mCD.write(dest);
  mEOCD.mCDSize = dest->getPosition() - mEOCD.mCDOffset;
  mEOCD.mNumEntriesInThisCD = mEOCD.mTotalEntriesInCD = U16(ordered.size());
  mEOCD.mDiskNum = mEOCD.mStartCDDiskNum = 0;
  if (!ok || !mEOCD.write(dest) || dest->getStatus() == Stream::IOError) {
    Log::errorf("ZipArchive::closeArchive - %s: writing the archive failed; it is left as it was", name);
    return mSafe->commit(false);
  }
  // The commit checks the final flush and close before the rename.
  return mSafe->commit();
}

}  // namespace Zip
