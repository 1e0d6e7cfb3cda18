#pragma once
// Versioned object records. Every persistent 2D class writes a record: a
// four-byte identifier, a U32 version and that version's body. It always
// writes its newest version and reads any version of its table. A derived
// class's record follows its parent's in the same stream, so a static sprite
// is "2DSO ..." then "2DSS ...".
//
// Adding a record to a class derived from c2dSceneObject:
//
//   // in the class
//   bool saveStream(Stream& s, U32 saveKey, U32 referenceId) override;
//   bool loadStream(Stream& s, c2dSceneGraph* scene, c2dLoadedObjects& loaded, bool copy) override;
//   bool readV1(Stream& s, const c2dRecordLoad& load);  // one reader per version
//   bool writeV1(Stream& s, U32 saveKey);               // the newest version's writer
//   c2dRecordKey mSpriteRecordKey;                       // this level's last save key
//
//   // in the source
//   const c2dRecordVersion<c2dStaticSprite> kSpriteVersions[] = {
//       {1, false, &c2dStaticSprite::readV1, &c2dStaticSprite::writeV1}};
//   const c2dRecordFormat<c2dStaticSprite> kSpriteRecord{"c2dStaticSprite", "2DSS", kSpriteVersions};
//
//   bool c2dStaticSprite::saveStream(Stream& s, U32 key, U32 ref) {
//     return c2dSaveChildRecord(*this, kSpriteRecord, mSpriteRecordKey, s, key,
//                               [&] { return Parent::saveStream(s, key, ref); });
//   }
//   bool c2dStaticSprite::loadStream(Stream& s, c2dSceneGraph* scene, c2dLoadedObjects& loaded, bool copy) {
//     if (!Parent::loadStream(s, scene, loaded, copy)) return false;
//     return c2dReadRecord(*this, kSpriteRecord, s, c2dRecordLoad{scene, loaded, copy});
//   }
//
// Readers read every field before applying any, and treat counts and lengths
// from the stream as untrusted (no reservation by them; a read past the end
// fails the load).
#include <cmath>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/simObject.h"
#include "math/mPoint.h"
#include "core/stream.h"
#include "platform/types.h"

class c2dSceneGraph;
class c2dSceneObject;

// The objects read so far from one stream, in stream order; records name
// their mount parent through them. Entries clear themselves when a callback
// deletes the object.
class c2dLoadedObjects {
 public:
  c2dLoadedObjects();
  ~c2dLoadedObjects();
  c2dLoadedObjects(const c2dLoadedObjects&) = delete;
  c2dLoadedObjects& operator=(const c2dLoadedObjects&) = delete;

  void emplace_back(c2dSceneObject* object);
  // The first object read whose record carried the reference, or none; in
  // constant time however many were read (a mount chain names one parent
  // per record).
  c2dSceneObject* findByReference(U32 reference);

 private:
  std::vector<SimObjectPtr<c2dSceneObject>> mObjects;
  std::unordered_map<U32, size_t> mFirstByReference;
  size_t mIndexed = 0;
};

// What a reader gets besides the stream.
struct c2dRecordLoad {
  c2dSceneGraph* sceneGraph;
  c2dLoadedObjects& loadedObjects;
  bool copy;  // true for clone, copy and loadCopy
};

// One class level's save state: a save under the key of its last save writes
// nothing (keys 0 and 1 are never used by a save).
struct c2dRecordKey {
  U32 lastSaveKey = 1;
};

template <class T>
struct c2dRecordVersion {
  S32 version;
  bool deprecated;
  bool (T::*read)(Stream& stream, const c2dRecordLoad& load);
  bool (T::*write)(Stream& stream, U32 saveKey);  // null for versions only read
};

template <class T>
struct c2dRecordFormat {
  const char* className;  // begins every message
  char identifier[5];     // four ASCII characters
  std::span<const c2dRecordVersion<T>> versions;  // the newest has the highest number and a writer
};

namespace c2dRecord {

U32 identifierOf(const char identifier[5]);
// Writes the identifier and version; false after the "Couldn't Save Stream
// Header/Version!" warning.
bool writeHeader(Stream& stream, const char* className, const char identifier[5], S32 version);
// Reads the identifier and version: false on a short read, or after the
// "Invalid Stream Header ID!" warning.
bool readHeader(Stream& stream, const char* className, const char identifier[5], S32& version);
void warnMissingVersion(const char* className, const char* operation, S32 version);
void warnDeprecatedLoad(const char* className, S32 version);
void warnDeprecatedSave(const char* className, S32 version);
// "Kest :: Cannot save parents stream. Child stream will fail"
void reportParentFailed();

// Whether the stream still holds n bytes after its position: counts read
// from a stream are checked with this before anything is made for them.
bool bytesLeft(Stream& stream, U64 n);
// A short string (length byte, at most 255 bytes) that must be whole.
bool readShortString(Stream& stream, char buffer[256]);

// A script-relative file name expanded for reading or writing into out (1024
// bytes); the name as given when it cannot be expanded.
void expandPath(char out[1024], const char* path, bool forWrite);

}  // namespace c2dRecord

template <class T>
const c2dRecordVersion<T>* c2dFindRecordVersion(const c2dRecordFormat<T>& format, S32 version) {
  for (const c2dRecordVersion<T>& row : format.versions)
    if (row.version == version) return &row;
  return nullptr;
}

// Writes identifier, newest version and body of one class level.
template <class T>
bool c2dWriteRecord(T& object, const c2dRecordFormat<T>& format, Stream& stream, U32 saveKey) {
  const c2dRecordVersion<T>* newest = nullptr;
  for (const c2dRecordVersion<T>& row : format.versions)
    if (row.write && (!newest || row.version > newest->version)) newest = &row;
  const S32 version = newest ? newest->version : 0;
  if (!c2dRecord::writeHeader(stream, format.className, format.identifier, version)) return false;
  if (!newest) {
    c2dRecord::warnMissingVersion(format.className, "saveStream", version);
    return false;
  }
  if (newest->deprecated) c2dRecord::warnDeprecatedSave(format.className, version);
  return (object.*(newest->write))(stream, saveKey);
}

// Reads identifier and version of one class level and runs that version's reader.
template <class T>
bool c2dReadRecord(T& object, const c2dRecordFormat<T>& format, Stream& stream, const c2dRecordLoad& load) {
  S32 version = 0;
  if (!c2dRecord::readHeader(stream, format.className, format.identifier, version)) return false;
  const c2dRecordVersion<T>* row = c2dFindRecordVersion(format, version);
  if (!row || !row->read) {
    c2dRecord::warnMissingVersion(format.className, "loadStream", version);
    return false;
  }
  if (row->deprecated) c2dRecord::warnDeprecatedLoad(format.className, version);
  return (object.*(row->read))(stream, load);
}

// The save of a derived class level: skipped under its last key, else the
// parent's record (saveParent) and then its own.
template <class T, class SaveParent>
bool c2dSaveChildRecord(T& object, const c2dRecordFormat<T>& format, c2dRecordKey& key, Stream& stream, U32 saveKey,
                        SaveParent&& saveParent) {
  if (saveKey == key.lastSaveKey) return true;
  key.lastSaveKey = saveKey;
  if (!saveParent()) {
    c2dRecord::reportParentFailed();
    return false;
  }
  return c2dWriteRecord(object, format, stream, saveKey);
}

// A bool as the byte a record stores.
inline U8 c2dFlagByte(bool value) { return value ? 1 : 0; }
// A field of a record's body: a non-finite number counts as damage, like a
// short read.
inline bool c2dReadFinite(Stream& stream, F32& value) { return stream.read(&value) && std::isfinite(value); }
inline bool c2dReadFinite(Stream& stream, Point2F& value) {
  return c2dReadFinite(stream, value.x) && c2dReadFinite(stream, value.y);
}
