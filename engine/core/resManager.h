#pragma once
// The resource manager: every file under the folders it was given (loose on
// disk, or inside zip archives mounted as folders), read streams on them, and
// shared in-memory objects built from them by a create function registered
// per extension, cached under a lock count and purged when nobody holds them.
#include <string>

#include "core/tVector.h"
#include "platform/platformFile.h"
#include "platform/types.h"

class Stream;
class FileStream;
class WildcardMatchList;
class ResourceObject;

namespace Zip {
class ZipArchive;
class CentralDir;
}  // namespace Zip

// Everything the manager caches derives from this.
class ResourceInstance {
 public:
  ResourceInstance() = default;
  ResourceInstance(const ResourceInstance&) = delete;
  ResourceInstance& operator=(const ResourceInstance&) = delete;
  virtual ~ResourceInstance() = default;

  ResourceObject* mSourceResource = nullptr;
};

typedef ResourceInstance* (*RESOURCE_CREATE_FN)(Stream& stream);

// One known file (loose, or one entry of an archive).
class ResourceObject {
 public:
  enum Flags : U32 {
    VolumeBlock = 1,  // inside an archive
    File = 2,         // a disk file
    Added = 4,        // not (yet) claimed by a scan
  };

  // Purge list.
  ResourceObject* prev = nullptr;
  ResourceObject* next = nullptr;
  // Dictionary chain.
  ResourceObject* nextEntry = nullptr;
  // List of all resources, newest first.
  ResourceObject* nextResource = nullptr;
  ResourceObject* prevResource = nullptr;

  U32 flags = 0;
  StringTableEntry path = nullptr;  // absolute folder
  StringTableEntry name = nullptr;
  StringTableEntry zipPath = nullptr;
  StringTableEntry zipName = nullptr;
  U32 fileOffset = 0;
  U32 fileSize = 0;
  U32 compressedFileSize = 0;
  ResourceInstance* mInstance = nullptr;
  S32 lockCount = 0;
  U32 crc = 0xFFFFFFFF;
  // Entries: the archive that holds them. A disk zip: the archive opened on
  // it, owned by this object.
  Zip::ZipArchive* mZipArchive = nullptr;
  const Zip::CentralDir* mCentralDir = nullptr;
  // Unique for the manager's life: tells a freed object from a new one
  // that took its address.
  U64 serial = 0;

  bool ownsArchive() const { return (flags & File) && mZipArchive; }

  bool isInPurgeList() const { return prev != nullptr; }
  void unlink();
  void linkAfter(ResourceObject* node);
  // Builds the instance from the file through the extension's create function.
  ResourceInstance* construct(bool computeCRC);
  // The object whose instance construct is building right now, else null:
  // lets a reader that only sees a stream name the file in its messages.
  static const ResourceObject* getConstructing();
  void destruct();
  // path + "/" + name.
  std::string getFullPath() const;
};

// The dictionary of known files, keyed by (absolute folder, name) interned
// without regard to case and compared by pointer.
class ResDictionary {
 public:
  ResDictionary();
  ~ResDictionary();
  ResDictionary(const ResDictionary&) = delete;
  ResDictionary& operator=(const ResDictionary&) = delete;

  void insert(ResourceObject* obj);
  ResourceObject* find(StringTableEntry path, StringTableEntry name) const;
  ResourceObject* find(StringTableEntry path, StringTableEntry name, StringTableEntry zipPath,
                       StringTableEntry zipName) const;
  // Out of its chain and back in before the first object of the chain whose
  // flags have none of the mask bits (else at the end).
  void pushBehind(ResourceObject* obj, U32 mask);
  void remove(ResourceObject* obj);
  U32 getBucketCount() const { return mBucketCount; }
  U32 getItemCount() const { return mItemCount; }

 private:
  U32 bucketOf(StringTableEntry path, StringTableEntry name) const;
  void rehash();

  ResourceObject** mBuckets = nullptr;
  U32 mBucketCount = 0;
  U32 mItemCount = 0;
};

class ResManager {
 public:
  static constexpr U32 MaxPath = 1024;

  static void create();
  static void destroy();

  // Registry and settings.
  StringTableEntry registerExtension(const char* name, RESOURCE_CREATE_FN fn);
  RESOURCE_CREATE_FN getCreateFunction(const char* name) const;
  void setWriteablePath(const char* list);
  void setFileNameEcho(bool on) { mEcho = on; }
  void setMissingFileLogging(bool on);
  bool getMissingFileList(Vector<char*>& list);
  void clearMissingFileList();

  // The folder under the user data folder that holds files a server sent;
  // a relative path not found in the game folder is looked up there.
  static std::string getDownloadFolder();

  // Finding and loading.
  ResourceObject* find(const char* path);
  ResourceObject* load(const char* path, bool computeCRC = false);
  ResourceInstance* loadInstance(const char* path, bool computeCRC = false);
  ResourceInstance* loadInstance(ResourceObject* obj, bool computeCRC = false);
  void unlock(ResourceObject* obj);
  bool add(const char* path, ResourceInstance* instance, bool extraLock = false);
  void purge();
  void destroyInstance(ResourceObject* obj);
  // A new object for (folder, name): flag Added, in the dictionary and the
  // list of all resources.
  ResourceObject* createResource(StringTableEntry path, StringTableEntry name);
  ResourceObject* createZipResource(StringTableEntry path, StringTableEntry name, StringTableEntry zipPath,
                                    StringTableEntry zipName);
  void freeResource(ResourceObject* obj);

  U32 getSize(const char* path);
  StringTableEntry getPathOf(const char* path);
  // False when unknown or when the buffer is too small.
  bool getFullPath(const char* path, char* buffer, U32 size);
  StringTableEntry getModPathOf(const char* path);
  StringTableEntry getBasePath();
  const char* getModPaths() const { return mModPaths.c_str(); }
  bool getCrc(const char* path, U32& crc, U32 initialValue = 0xFFFFFFFF);

  // Streams.
  Stream* openStream(const char* path);
  Stream* openStream(ResourceObject* obj);
  void closeStream(Stream* stream);

  // Folders and archives.
  void addPath(const char* folder, bool skipKnown = false, bool ignoreZips = false);
  void removePath(const char* pattern);
  // Mounts the archive a disk object stands for as a folder of its own name:
  // data/pack.zip holding img/a.png serves data/pack/img/a.png. False when
  // the file is no readable archive.
  bool scanZip(ResourceObject* zipObject);
  bool mountModZip(const char* name);
  void setModPaths(U32 count, const char** folders);
  // The same from one ';'-separated text.
  void setModPathList(const char* list);
  bool isUsingVFS() const { return mVFSMounted; }

  // Whether the object with this serial is still known. Cheap while nothing
  // was freed since the caller last asked (its generation is updated).
  bool isStillKnown(const ResourceObject* obj, U64 serial, U64& generation) const;
  U64 getFreeGeneration() const { return mFreeGeneration; }

  ResourceObject* findMatch(const char* pattern, const char** fullName, ResourceObject* after = nullptr);
  ResourceObject* findMatchMultiExprs(const char* patterns, const char** fullName, ResourceObject* after = nullptr);
  S32 findMatches(WildcardMatchList* list);

  // Writing.
  bool openFileForWrite(FileStream& stream, const char* path, File::AccessMode mode = File::Write);
  // Records a file written on disk at path (perhaps new), as
  // openFileForWrite does, without opening it.
  void noteFileWritten(const char* path);
  // The one rule for every write, delete and folder creation a script can
  // cause: the target, with links, "." and ".." resolved, lies inside the main
  // folder or the user data folder. Otherwise, when caller is given, a console
  // error names it and the path. Needs no resource manager.
  static bool checkWritePath(const char* caller, const char* path);
  // The absolute path a write of path reaches: "." and ".." taken out and
  // each existing component matched whatever its letter case. False when the
  // path cannot be normalised.
  static bool getWriteTarget(const char* path, std::string& actual);
  // The rule, then the writeable folders when they are set and no virtual
  // file system is mounted.
  bool isValidWriteFileName(const char* path, const char* caller = nullptr);

  // The preference's storage (bound to the console variable).
  StringTableEntry mExcludedDirectories = nullptr;
  // Bind and unbind the preference (beside the script functions).
  void addScriptVariables();
  void removeScriptVariables();

 private:
  ResManager();
  ~ResManager();

  void refreshExcluded();
  ResourceObject* findOrCreateDisk(StringTableEntry path, StringTableEntry name);
  void noteDiskFile(const std::string& full);
  ResourceObject* matchNext(const char* patterns, bool multi, const char** fullName, ResourceObject* after);

  struct RegistryEntry {
    StringTableEntry extension;
    RESOURCE_CREATE_FN fn;
    RegistryEntry* next;
  };

  std::string mWriteablePath;
  bool mWriteRestricted = false;  // an empty list lets everything be written
  std::string mModPaths;
  ResourceObject mPurgeHead;     // sentinel of the purge list
  ResourceObject mResourceHead;  // sentinel of the list of all resources
  ResDictionary mDictionary;
  bool mEcho = false;
  bool mVFSMounted = false;
  Vector<char*> mMissingFiles;
  bool mLogMissingFiles = false;
  RegistryEntry* mRegistry = nullptr;
  U64 mNextSerial = 1;
  U64 mFreeGeneration = 0;  // counts the objects freed
  char mMatchNames[16384];  // names handed to findMatches lists
};

// Null outside create/destroy.
extern ResManager* ResourceManager;

// A locked reference to a resource's instance. Copies add a lock; the last
// one going away leaves the instance cached on the purge list.
template <class T>
class Resource {
 public:
  Resource() = default;
  // Takes over the lock `load` took.
  Resource(ResourceObject* obj) : mObj(obj) {}
  Resource(const char* path) : mObj(ResourceManager ? ResourceManager->load(path) : nullptr) {}
  Resource(const Resource& other) : mObj(other.mObj) { lock(); }
  Resource(Resource&& other) noexcept : mObj(other.mObj) { other.mObj = nullptr; }
  ~Resource() { unlock(); }

  Resource& operator=(const Resource& other) {
    if (this != &other) {
      unlock();
      mObj = other.mObj;
      lock();
    }
    return *this;
  }
  Resource& operator=(Resource&& other) noexcept {
    if (this != &other) {
      unlock();
      mObj = other.mObj;
      other.mObj = nullptr;
    }
    return *this;
  }
  Resource& operator=(const char* path) {
    unlock();
    mObj = ResourceManager ? ResourceManager->load(path) : nullptr;
    return *this;
  }

  T* getPointer() const { return mObj ? static_cast<T*>(mObj->mInstance) : nullptr; }
  T* operator->() const { return getPointer(); }
  T& operator*() const { return *getPointer(); }
  explicit operator bool() const { return getPointer() != nullptr; }
  bool isNull() const { return getPointer() == nullptr; }
  ResourceObject* getObject() const { return mObj; }
  StringTableEntry getFilePath() const { return mObj ? mObj->path : nullptr; }
  StringTableEntry getFileName() const { return mObj ? mObj->name : nullptr; }
  void purge() {
    unlock();
    mObj = nullptr;
  }

 private:
  void lock() {
    if (!mObj) return;
    if (mObj->lockCount++ == 0) mObj->unlink();
  }
  void unlock() {
    if (mObj && ResourceManager) ResourceManager->unlock(mObj);
    mObj = nullptr;
  }

  ResourceObject* mObj = nullptr;
};
