/*
 * Gives scripts a zip archive as an object. Entry streams come from mArchive and are handed out
 * inside StreamObjects, which scripts know by id; mStreams remembers each pair so that closeFile
 * and closeArchive can end the stream and detach the wrapper together. The streams are closed
 * through the archive, so they must go before it does. The console methods at the end only unpack
 * arguments and call the class.
 */
#include "console/zipObject.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(ZipObject);

ZipObject::~ZipObject() { closeArchive(); }

// Closes while the object is still being unregistered, so the handed out stream objects do not
// outlive it in the simulation; the destructor's later call then finds nothing to do.
void ZipObject::onRemove() {
  closeArchive();
  Parent::onRemove();
}

bool ZipObject::needArchive(const char* method) const {
  if (mArchive) return true;
  Con::errorf("ZipObject::%s - no archive is open", method);
  return false;
}

bool ZipObject::openArchive(const char* fileName, const char* mode) {
  // Whatever was open is closed first, even if the new archive then fails to open.
  closeArchive();
  Zip::ZipArchive::AccessMode access = Zip::ZipArchive::Read;
  if (mode && !strcasecmp(mode, "write")) access = Zip::ZipArchive::Write;
  if (mode && !strcasecmp(mode, "readwrite")) access = Zip::ZipArchive::ReadWrite;
  char expanded[512];
  if (!fileName || !Con::expandScriptPath(expanded, sizeof(expanded), fileName) || !expanded[0]) return false;
  // Scripts write only where the resource manager lets them.
  if (access != Zip::ZipArchive::Read && (!ResourceManager || !ResourceManager->isValidWriteFileName(expanded))) {
    Con::errorf("ZipObject::openArchive - cannot write %s here", expanded);
    return false;
  }
  // Opened through a local pointer, so mArchive is set only once opening has succeeded and
  // needArchive can rely on it.
  auto archive = std::make_unique<Zip::ZipArchive>();
  if (!archive->openArchive(expanded, access)) return false;
  mArchive = std::move(archive);
  return true;
}

void ZipObject::closeArchive() {
  if (!mArchive) return;
  for (auto& hp : mStreams) {
    Handed& h = *hp;
    StreamObject* obj = h.object;
    // The stream is closed when its wrapper was deleted by a script or still carries it. A wrapper
    // that now carries another stream is left out of this, and a slot ended by closeFile has a
    // null stream.
    if (h.stream && (!obj || obj->getStream() == h.stream)) mArchive->closeFile(h.stream);
    if (obj) {
      // Detached before deletion, so the wrapper does not keep a pointer to a stream that has just
      // been closed.
      obj->setStream(nullptr);
      obj->deleteObject();
    }
  }
  mStreams.clear();
  // Comes after the loop because the entry streams must be finished before the archive itself is
  // closed.
  mArchive->closeArchive();
  mArchive.reset();
}

S32 ZipObject::wrapStream(Stream* stream) {
  for (auto& hp : mStreams) {
    Handed& h = *hp;
    StreamObject* obj = h.object;
    // A closed slot is reused.
    if (obj && !obj->getStream()) {
      // The object keeps its id, so a script that still holds the id of a closed stream reaches
      // the new entry through it.
      obj->setStream(stream);
      h.stream = stream;
      return S32(obj->getId());
    }
  }
  auto* obj = new StreamObject(stream);
  // An unregistered object has no id to give to the script, so both the wrapper and the entry
  // stream are given up and 0 is returned.
  if (!obj->registerObject()) {
    delete obj;
    mArchive->closeFile(stream);
    return 0;
  }
  auto handed = std::make_unique<Handed>();
  handed->object = obj;
  handed->stream = stream;
  mStreams.push_back(std::move(handed));
  return S32(obj->getId());
}

S32 ZipObject::openFileForRead(const char* path) {
  if (!needArchive("openFileForRead")) return 0;
  Stream* stream = mArchive->openFile(path, Zip::ZipArchive::Read);
  return stream ? wrapStream(stream) : 0;
}

S32 ZipObject::openFileForWrite(const char* path) {
  if (!needArchive("openFileForWrite")) return 0;
  Stream* stream = mArchive->openFile(path, Zip::ZipArchive::Write);
  return stream ? wrapStream(stream) : 0;
}

void ZipObject::closeFile(const char* streamObject) {
  StreamObject* obj = nullptr;
  Handed* handed = nullptr;
  // Only a stream object that this ZipObject handed out, and that still carries the stream
  // recorded for it, is accepted. A second close of the same object fails here, because the first
  // one cleared both pointers.
  if (mArchive && Sim::findObject(streamObject, obj) && obj) {
    for (auto& hp : mStreams)
      if (hp->object == obj && hp->stream && obj->getStream() == hp->stream) handed = hp.get();
  }
  if (!handed) {
    Con::errorf("ZipObject::closeFile - Invalid stream specified");
    return;
  }
  mArchive->closeFile(handed->stream);
  handed->stream = nullptr;
  // Leaves the wrapper registered but empty, which is the state wrapStream looks for when it
  // reuses a slot.
  obj->setStream(nullptr);
}

bool ZipObject::addFile(const char* fileName, const char* pathInZip, bool replace) {
  if (!needArchive("addFile")) return false;
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof(expanded), fileName) || !expanded[0]) return false;
  return mArchive->addFile(expanded, pathInZip, replace);
}

bool ZipObject::extractFile(const char* pathInZip, const char* fileName) {
  if (!needArchive("extractFile")) return false;
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof(expanded), fileName) || !expanded[0]) return false;
  // The target is a file outside the archive, so it must pass the same write check as an archive
  // opened for writing, and does so after expansion, on the path that will really be used.
  if (!ResourceManager || !ResourceManager->isValidWriteFileName(expanded)) {
    Con::errorf("ZipObject::extractFile - cannot write %s here", expanded);
    return false;
  }
  return mArchive->extractFile(pathInZip, expanded);
}

bool ZipObject::deleteFile(const char* pathInZip) {
  if (!needArchive("deleteFile")) return false;
  return mArchive->deleteFile(pathInZip);
}

// Answers 0 without an error when no archive is open, so a script can loop over the entries
// without checking first.
S32 ZipObject::getFileEntryCount() const { return mArchive ? S32(mArchive->numEntries()) : 0; }

const char* ZipObject::getFileEntry(S32 index) const {
  if (!needArchive("getFileEntry")) return "";
  if (index < 0 || U32(index) >= mArchive->numEntries()) {
    Con::errorf("ZipObject::getFileEntry - index %d is out of range (0 to %d)", index,
                S32(mArchive->numEntries()) - 1);
    return "";
  }
  const Zip::CentralDir& cd = (*mArchive)[U32(index)];
  std::string name = cd.mFilename;
  // An entry of 120 bytes stored in 80 with method 8 and CRC 0x1a2b gets the tail 120, 80, 8,
  // 00001a2b, each after a tab.
  char tail[64];
  snprintf(tail, sizeof(tail), "\t%d\t%d\t%d\t%08x", S32(cd.mUncompressedSize), S32(cd.mCompressedSize),
           S32(cd.mCompressMethod), cd.mCRC32);
  // Interned because the local strings end with this call, while the caller keeps the returned
  // pointer.
  return StringTable->insert((name + tail).c_str(), true);
}

// --- script methods -------------------------------------------------------------

ConsoleMethod(ZipObject, openArchive, bool, 1, 2, "(filename, [mode]) Opens an archive: read, write or readwrite.") {
  // Script arguments begin at argv[2], so argc is two more than their number and an optional
  // second one is present when argc exceeds 3.
  return object->openArchive(argv[2], argc > 3 ? argv[3] : "read");
}
ConsoleMethod(ZipObject, closeArchive, void, 0, 0, "() Closes the archive, writing it in the write modes.") {
  object->closeArchive();
}
ConsoleMethod(ZipObject, openFileForRead, S32, 1, 1, "(pathInZip) A stream object over the entry, or 0.") {
  return object->openFileForRead(argv[2]);
}
ConsoleMethod(ZipObject, openFileForWrite, S32, 1, 1, "(pathInZip) A stream object writing the entry, or 0.") {
  return object->openFileForWrite(argv[2]);
}
ConsoleMethod(ZipObject, closeFile, void, 1, 1, "(stream) Closes an entry stream.") { object->closeFile(argv[2]); }
ConsoleMethod(ZipObject, addFile, bool, 2, 3, "(filename, pathInZip, [replace]) Adds a file to the archive.") {
  // Without the third argument an existing entry is replaced.
  return object->addFile(argv[2], argv[3], argc > 4 ? Platform::atob(argv[4]) : true);
}
ConsoleMethod(ZipObject, extractFile, bool, 2, 2, "(pathInZip, filename) Extracts an entry into a file.") {
  return object->extractFile(argv[2], argv[3]);
}
ConsoleMethod(ZipObject, deleteFile, bool, 1, 1, "(pathInZip) Deletes an entry.") {
  return object->deleteFile(argv[2]);
}
ConsoleMethod(ZipObject, getFileEntryCount, S32, 0, 0, "() The number of entries.") {
  return object->getFileEntryCount();
}
ConsoleMethod(ZipObject, getFileEntry, const char*, 1, 1, "(index) name, sizes, method and CRC, tab-separated.") {
  return object->getFileEntry(ConsoleLib::toInt(argv[2]));
}

// The password traditionally encrypted entries are read with. There is no
// way to read it back.
ConsoleFunction(setZipPassword, void, 1, 1, "(password) Sets the password for encrypted zip entries.") {
  // Set through the class and not through an archive, so it belongs to no single ZipObject.
  Zip::ZipArchive::setPassword(argv[1]);
}
