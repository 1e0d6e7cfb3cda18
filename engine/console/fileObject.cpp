/*
 * Gives scripts three ways to work with files. FileObject loads a whole file into its own buffer
 * and hands out lines by writing terminators into that buffer, while its output goes through mOut
 * and reaches the target only when close commits it. StreamObject forwards script calls to the
 * stream in mStream and has a fallback answer when none is attached. FileStreamObject points
 * mStream at its own mFileStream for reading or at mOut's stream for writing, so the inherited
 * operations work between open and close. The ConsoleMethod entries convert script arguments, the
 * first of which is argv[2], and call these methods.
 */
#include "console/fileObject.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleLibraryUtil.h"
#include "console/consoleTypes.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/wholeFile.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(FileObject);
IMPLEMENT_CONOBJECT(StreamObject);
IMPLEMENT_CONOBJECT(FileStreamObject);

namespace {
// Where scripts write a file: the per-user preferences copy of the expanded
// name; null when there is none.
const char* prefsWritePath(const char* fileName) {
  char expanded[1024];
  // An expansion that succeeds but yields an empty name is refused too, so getPrefsPath is not
  // asked about one.
  if (!Con::expandScriptPath(expanded, sizeof(expanded), fileName) || !expanded[0]) return nullptr;
  return getPrefsPath(expanded);
}
}  // namespace

//-----------------------------------------------------------------------------
// FileObject

FileObject::FileObject() = default;

// Output still pending is committed here, but the result is dropped. A script that must know
// whether its file was saved has to call close itself.
FileObject::~FileObject() { close(); }

// With nothing open and no failed open on record this returns true. The failure flag is reported
// once and then cleared, so a second close after a failed openForWrite succeeds.
bool FileObject::close() {
  const bool ok = !mOpenFailed && (!mOut.isOpen() || mOut.commit());
  mOpenFailed = false;
  delete[] mFileBuffer;
  mFileBuffer = nullptr;
  // Equal size and cursor make isEOF true for a closed object, so a read loop on it ends at once.
  mBufferSize = mCurPos = 0;
  return ok;
}

// A name that cannot be expanded returns before close, so an earlier text or pending output
// survives. Later failures leave the object closed and empty. The close here also commits output
// left from openForWrite, without reporting its result.
bool FileObject::readMemory(const char* fileName) {
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof(expanded), fileName) || !expanded[0]) return false;
  close();
  if (!ResourceManager) return false;
  // A copy in the per-user folder takes the place of the shipped file.
  const char* path = expanded;
  StringTableEntry prefs = getPrefsPath(expanded);
  if (prefs && ResourceManager->find(prefs)) path = prefs;
  Stream* stream = ResourceManager->openStream(path);
  if (!stream) return false;
  WholeFile::Text text;
  // Whatever arrived counts; a short read leaves a shorter text.
  const bool refused =
      WholeFile::read(*stream, text, "FileObject::openForRead", path) == WholeFile::Result::TooLarge;
  // The stream goes back to the resource manager on both outcomes, which is why a refusal is
  // remembered above and acted on only after this call.
  ResourceManager->closeStream(stream);
  if (refused) return false;
  // Ownership passes from text to mFileBuffer, which close frees with delete[]. readLine writes no
  // terminator after a last line that lacks a line end, so it relies on a zero byte at
  // mFileBuffer[mBufferSize].
  mFileBuffer = text.bytes.release();
  // When the read produced no buffer, a single zero byte stands in, so a loaded empty file still
  // has text for readLine to point at.
  if (!mFileBuffer) mFileBuffer = new char[1]{0};
  mBufferSize = text.size;
  mCurPos = 0;
  return true;
}

bool FileObject::openForWrite(const char* fileName, bool append) {
  const char* path = prefsWritePath(fileName);
  if (!path || !*path) return false;
  // This has to come before mOpenFailed is set, because close resets that flag. It also commits
  // whatever an earlier openForWrite left pending.
  close();
  // Until the next open, close says the lines written went nowhere.
  mOpenFailed = true;
  if (!ResourceManager || !ResourceManager->isValidWriteFileName(path, "FileObject::openForWrite")) return false;
  if (!mOut.open(path, "FileObject::openForWrite", append)) return false;
  mOpenFailed = false;
  // Appending starts at the end of the existing content: with 120 bytes already there, the first
  // new byte goes to position 120.
  if (append) mOut.stream().setPosition(mOut.stream().getStreamSize());
  return true;
}

// Cuts the line out of the buffer in place and returns a pointer into it, valid until close or the
// next load. For "a\r\nb" the first call zeroes index 1, skips index 2 and returns "a" with the
// cursor at 3; the second returns "b" with the cursor at 4, the size, so isEOF is true. An empty
// line and the end of the text both give "", so callers need isEOF to tell them apart.
const char* FileObject::readLine() {
  if (!mFileBuffer) return "";
  U32 start = mCurPos;
  while (mCurPos < mBufferSize) {
    char c = mFileBuffer[mCurPos];
    if (c == '\r') {
      mFileBuffer[mCurPos++] = 0;
      // A "\r\n" pair is one line end; without this step the '\n' would show up as an extra empty
      // line. A lone '\r' ends a line as well.
      if (mCurPos < mBufferSize && mFileBuffer[mCurPos] == '\n') mCurPos++;
      break;
    }
    if (c == '\n') {
      mFileBuffer[mCurPos++] = 0;
      break;
    }
    mCurPos++;
  }
  return mFileBuffer + start;
}

// Copies instead of cutting, so the buffer and cursor stay as they are for readLine. size must be
// at least 1, because the closing zero is written even when nothing is copied. A line that does
// not fit is cut short here, though readLine returns it whole.
void FileObject::peekLine(char* line, U32 size) const {
  U32 n = 0;
  if (mFileBuffer)
    for (U32 i = mCurPos; i < mBufferSize && n + 1 < size; i++) {
      char c = mFileBuffer[i];
      // A zero byte inside a line stops the copy, as it would end the text that readLine returns.
      if (c == '\r' || c == '\n' || c == 0) break;
      line[n++] = c;
    }
  line[n] = 0;
}

// text must not be null, since its length is measured. The line end is the two bytes "\r\n", which
// readLine takes as one, and it is not attempted when writing the text fails.
bool FileObject::writeLine(const char* text) {
  if (!mOut.isOpen()) return false;
  Stream& out = mOut.stream();
  return out.write(U32(strlen(text)), text) && out.write(2, "\r\n");
}

ConsoleMethod(FileObject, openForRead, bool, 1, 1, "(filename) Reads the whole file; false when it does not exist.") {
  return object->readMemory(argv[2]);
}
ConsoleMethod(FileObject, openForWrite, bool, 1, 1, "(filename) Opens the file for writing, emptied.") {
  return object->openForWrite(argv[2]);
}
ConsoleMethod(FileObject, openForAppend, bool, 1, 1, "(filename) Opens the file for writing after its content.") {
  return object->openForWrite(argv[2], true);
}
ConsoleMethod(FileObject, isEOF, bool, 0, 0, "() Whether every line has been read.") { return object->isEOF(); }
ConsoleMethod(FileObject, readLine, const char*, 0, 0, "() The next line.") {
  return ConsoleLib::returnText(object->readLine());
}
ConsoleMethod(FileObject, peekLine, const char*, 0, 0, "() The next line, without moving on.") {
  // The two sizes must stay equal: peekLine fills up to the size it is told, not the size of the
  // buffer.
  char* line = Con::getConversionBuffer(512);
  object->peekLine(line, 512);
  return line;
}
ConsoleMethod(FileObject, writeLine, void, 1, 1, "(text) Writes the text and a line end.") { object->writeLine(argv[2]); }
ConsoleMethod(FileObject, writeObject, void, 1, 2, "(object, [prefix]) Writes the object as script text.") {
  SimObject* obj = Sim::findObject(argv[2]);
  if (!obj) {
    Con::printf("FileObject::writeObject - Invalid Object!");
    return;
  }
  Stream& stream = object->getWriteStream();
  // The object and method name take argv[0] and argv[1], so argc above 3 means a prefix was
  // passed. Without one a line break goes first; an empty prefix writes nothing before the object.
  const char* prefix = argc > 3 ? argv[3] : "\r\n";
  stream.write(U32(strlen(prefix)), prefix);
  obj->write(stream, 0);
}
ConsoleMethod(FileObject, close, bool, 0, 0, "() Closes the file; false when what was written could not be saved.") {
  return object->close();
}

//-----------------------------------------------------------------------------
// StreamObject

bool StreamObject::onAdd() {
  // Registration needs a stream attached beforehand, by the constructor or setStream.
  // FileStreamObject gets past this test because its onAdd calls SimObject::onAdd directly.
  if (!mStream) {
    Con::errorf("StreamObject::onAdd - StreamObject can not be instantiated from script.");
    return false;
  }
  return Parent::onAdd();
}

const char* StreamObject::getStatus() const {
  if (!mStream) return "";
  switch (mStream->getStatus()) {
    case Stream::Ok: return "Ok";
    case Stream::IOError: return "IOError";
    case Stream::EOS: return "EOS";
    case Stream::IllegalCall: return "IllegalCall";
    case Stream::Closed: return "Closed";
    case Stream::UnknownError: return "UnknownError";
    default: return "Invalid";
  }
}

const char* StreamObject::readLine() {
  if (!mStream) return "";
  char* buf = Con::getConversionBuffer(256);
  // The limit must match the buffer requested above.
  mStream->readLine(reinterpret_cast<U8*>(buf), 256);
  return buf;
}

StringTableEntry StreamObject::readSTString(bool caseSensitive) {
  return mStream ? mStream->readSTString(caseSensitive) : "";
}

const char* StreamObject::readString() {
  if (!mStream) return "";
  char* buf = Con::getConversionBuffer(256);
  // No size is passed, so the 256 bytes must cover the longest string the stream can deliver. That
  // fits writeString's default limit of 255 plus the closing zero.
  mStream->readString(buf);
  return buf;
}

const char* StreamObject::readLongString(U32 maxLength) {
  if (!mStream) return "";
  // Bounded: the length comes from a script.
  if (maxLength > 65536) maxLength = 65536;
  // One byte more than the limit leaves room for the closing zero: a request for 100000 is cut to
  // 65536 and takes 65537 bytes.
  char* buf = Con::getConversionBuffer(maxLength + 1);
  buf[0] = 0;
  // Whatever a failed read left in the buffer is dropped, so the script gets "" and no partial
  // text.
  if (!mStream->readLongString(maxLength, buf)) buf[0] = 0;
  return buf;
}

bool StreamObject::writeLongString(U32 maxLength, const char* text) {
  return mStream ? mStream->writeLongString(maxLength, text) : false;
}

void StreamObject::writeLine(const char* text) {
  if (mStream) mStream->writeLine(text);
}

bool StreamObject::writeString(const char* text, S32 maxLength) {
  return mStream ? mStream->writeString(text, maxLength) : false;
}

// Both sides need an attached stream. A closed FileStreamObject on either side gives false, since
// its close clears mStream.
bool StreamObject::copyFrom(StreamObject* other) {
  if (!mStream || !other || !other->mStream) return false;
  return mStream->copyFrom(other->mStream);
}

ConsoleMethod(StreamObject, getStatus, const char*, 0, 0, "() The stream's status.") { return object->getStatus(); }
ConsoleMethod(StreamObject, isEOS, bool, 0, 0, "() Whether the end was reached.") { return object->isEOS(); }
ConsoleMethod(StreamObject, isEOF, bool, 0, 0, "() Whether the end was reached.") { return object->isEOS(); }
ConsoleMethod(StreamObject, getPosition, S32, 0, 0, "() The position.") { return S32(object->getPosition()); }
ConsoleMethod(StreamObject, setPosition, bool, 1, 1, "(pos) Moves to the position.") {
  // The cast turns a negative number into a high position: -1294967296 becomes 3000000000, which
  // getPosition in turn shows as that same negative number.
  return object->setPosition(U32(ConsoleLib::toInt(argv[2])));
}
// Sizes go up to 4 GiB - 1 (a zip entry may declare that much): never shown negative.
ConsoleMethod(StreamObject, getStreamSize, const char*, 0, 0, "() The size.") {
  return ConsoleLib::returnText(std::to_string(object->getStreamSize()));
}
ConsoleMethod(StreamObject, readLine, const char*, 0, 0, "() Reads a line.") { return object->readLine(); }
ConsoleMethod(StreamObject, writeLine, void, 1, 1, "(text) Writes a line.") { object->writeLine(argv[2]); }
ConsoleMethod(StreamObject, readSTString, const char*, 0, 1, "([caseSensitive]) Reads a string.") {
  return object->readSTString(argc > 2 && Platform::atob(argv[2]));
}
ConsoleMethod(StreamObject, readString, const char*, 0, 0, "() Reads a string.") { return object->readString(); }
ConsoleMethod(StreamObject, readLongString, const char*, 1, 1, "(maxLength) Reads a long string.") {
  // Negative lengths become 0 before the cast; -1 would otherwise turn into 4294967295 and end up
  // as the largest read allowed.
  S32 n = ConsoleLib::toInt(argv[2]);
  return object->readLongString(n < 0 ? 0 : U32(n));
}
ConsoleMethod(StreamObject, writeLongString, void, 2, 2, "(maxLength, text) Writes a long string.") {
  // Clamped before the cast as for reading, and it matters more here because writeLongString has
  // no upper bound of its own.
  S32 n = ConsoleLib::toInt(argv[2]);
  object->writeLongString(n < 0 ? 0 : U32(n), argv[3]);
}
ConsoleMethod(StreamObject, writeString, void, 1, 2, "(text, [maxLength]) Writes a string.") {
  object->writeString(argv[2], argc > 3 ? ConsoleLib::toInt(argv[3]) : 255);
}
ConsoleMethod(StreamObject, copyFrom, bool, 1, 1, "(streamObject) Copies the rest of the other stream into this one.") {
  StreamObject* other = nullptr;
  if (!Sim::findObject(argv[2], other)) return false;
  return object->copyFrom(other);
}

//-----------------------------------------------------------------------------
// FileStreamObject

FileStreamObject::~FileStreamObject() { close(); }

// Closes the earlier file even when the new name cannot be expanded, so a failed open leaves no
// stream attached. Reading uses mFileStream; the other modes use mOut, and mStream is set only
// after the chosen one has opened.
bool FileStreamObject::open(const char* fileName, File::AccessMode mode) {
  char expanded[1024];
  if (!Con::expandScriptPath(expanded, sizeof(expanded), fileName)) expanded[0] = 0;
  close();
  if (!expanded[0]) return false;
  // Writing goes only where the resource manager lets scripts write.
  if (mode != File::Read &&
      (!ResourceManager || !ResourceManager->isValidWriteFileName(expanded, "FileStreamObject::open")))
    return false;
  if (mode == File::Read) {
    // Cleared first so that an EFBIG left by some earlier call is not taken for the reason this
    // open failed.
    errno = 0;
    if (!mFileStream.open(expanded, mode)) {
      if (errno == EFBIG)
        Con::errorf("FileStreamObject::open - '%s' is larger than the 4 GiB - 1 bytes a stream can hold.", expanded);
      return false;
    }
    mStream = &mFileStream;
    return true;
  }
  // Opening by name creates no folders.
  const char* slash = strrchr(expanded, '/');
  // For "data/logs/a.txt" the folder tested is "data/logs". A name without a slash, or with only a
  // leading one, has no folder part to test.
  if (slash && slash != expanded && !Platform::isDirectory(std::string(expanded, size_t(slash - expanded)).c_str())) return false;
  // The last argument is true for ReadWrite and WriteAppend, which start from the existing
  // contents, and false for Write.
  if (!mOut.open(expanded, "FileStreamObject::open", mode != File::Write)) return false;
  mStream = &mOut.stream();
  return true;
}

// mStream points into one of the two members, so it is cleared once both are finished, and the
// inherited calls then find no stream. Closing with no output open returns true.
bool FileStreamObject::close() {
  mFileStream.close();
  const bool ok = !mOut.isOpen() || mOut.commit();
  mStream = nullptr;
  return ok;
}

ConsoleMethod(FileStreamObject, open, bool, 2, 2, "(filename, mode) Opens the file; mode is Read, Write, ReadWrite or WriteAppend.") {
  // Names are compared whole and without regard to case, so "READ" matches but "writeapp" does
  // not. An unknown mode returns before open is called, which leaves a file that is already open
  // untouched.
  static const struct {
    const char* name;
    File::AccessMode mode;
  } kModes[] = {{"read", File::Read}, {"write", File::Write}, {"readwrite", File::ReadWrite}, {"writeappend", File::WriteAppend}};
  for (const auto& m : kModes)
    if (!strcasecmp(argv[3], m.name)) return object->open(argv[2], m.mode);
  Con::errorf("FileStreamObject::open - Mode must be one of Read, Write, ReadWrite or WriteAppend.");
  return false;
}
ConsoleMethod(FileStreamObject, close, bool, 0, 0, "() Closes the file; false when what was written could not be saved.") {
  return object->close();
}
