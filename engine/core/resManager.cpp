/*
 * Keeps a record for each file it learns of, on disk or inside a zip, and turns records into
 * streams and loaded instances. Folder and zip scans fill a dictionary keyed by folder and name;
 * find looks there first and then on the disk, and load builds the instance and counts locks. When
 * the last lock goes, the record joins the purge list, and its instance stays loaded until a
 * purge. A record can sit in a hash chain, the resource list and the purge list at once, so
 * freeing one has to leave all three. Writing goes through separate path checks near the end.
 */
#include "core/resManager.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/crc.h"
#include "core/fileStream.h"
#include "core/filterStream.h"
#include "core/findMatch.h"
#include "core/stringTable.h"
#include "core/wholeFile.h"
#include "core/zip/zipArchive.h"
#include "platform/logSink.h"
#include "platform/platform.h"
#include "platform/platformString.h"

ResManager* ResourceManager = nullptr;

namespace {

constexpr U32 kInitialBuckets = 1023;
// findMatches stops before the names it copies, each with its closing zero, would take more bytes
// of mMatchNames than this.
constexpr U32 kMatchNameLimit = 16379;
constexpr U32 kWriteablePathLimit = 1023;

// A file's size as the dictionary records it: 0xFFFFFFFF from 4 GiB up, so
// that a huge file never looks small.
U32 recordedSize(U64 size) { return U32(std::min<U64>(size, 0xFFFFFFFF)); }
// A file whose size cannot be had is recorded as 0, the same as an empty one.
U32 diskSize(const char* path) {
  const S64 size = WholeFile::fileSize(path);
  return size < 0 ? 0 : recordedSize(U64(size));
}

// An absolute, lexically normal path: "." and empty components dropped, ".."
// taking one component off. False when ".." climbs above the root or the
// result does not fit a path buffer.
bool normalisePath(const char* path, std::string& out) {
  // Works on the text alone and never asks the disk. A relative, empty or null path starts from
  // the current folder: with /g as that folder, "a/./b/../c" becomes /g/a/c.
  std::string work;
  if (!path || path[0] != '/') {
    work = Platform::getCurrentDirectory();
    work += '/';
  }
  if (path) work += path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= work.size()) {
    size_t slash = work.find('/', start);
    if (slash == std::string::npos) slash = work.size();
    std::string seg = work.substr(start, slash - start);
    if (seg == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    start = slash + 1;
  }
  out.clear();
  for (const std::string& p : parts) out += "/" + p;
  if (out.empty()) out.push_back('/');
  return out.size() < ResManager::MaxPath;
}

// Whether `full` is `folder` or lies under it; both normalised, whole
// components compared without regard to case.
bool underFolder(const std::string& full, const std::string& folder) {
  // The root is the one normalised folder that ends in a slash, so the test of full[n] below would
  // wrongly refuse "/a".
  if (folder == "/") return true;
  size_t n = folder.size();
  if (full.size() < n || strncasecmp(full.c_str(), folder.c_str(), n) != 0) return false;
  // The character after the prefix must end a component: /mods/x lies under /mods, but /modsx does
  // not.
  return full.size() == n || full[n] == '/';
}

bool pathExists(const std::string& path) { return Platform::pathExists(path.c_str()); }

// Maps an absolute path to the names on disk whatever their letter case: each
// component that does not exist as written is looked up in its folder without
// regard to case. `out` is the resolved prefix plus the unresolved rest; true
// when the whole path exists.
bool resolveCase(const std::string& full, std::string& out) {
  out.clear();
  size_t start = 1;
  bool exists = true;
  while (start <= full.size()) {
    size_t slash = full.find('/', start);
    if (slash == std::string::npos) slash = full.size();
    std::string seg = full.substr(start, slash - start);
    start = slash + 1;
    if (seg.empty()) continue;
    std::string folder = out.empty() ? "/" : out;
    std::string candidate = out + "/" + seg;
    // After the first component that cannot be found, the disk is no longer asked and the rest is
    // appended as written. So /Data/New/x with only /data on disk gives /data/New/x and false.
    if (exists && !pathExists(candidate)) {
      std::string match;
      if (!Platform::findNameNoCase(folder.c_str(), seg.c_str(), match)) exists = false;
      else candidate = out + "/" + match;
    }
    out = candidate;
  }
  if (out.empty()) out.push_back('/');
  return exists;
}

// The dictionary hashes and compares keys by pointer, so both halves of a key must come from the
// string table; an equal text held elsewhere would never match.
StringTableEntry internKey(const std::string& text) { return StringTable->insert(text.c_str()); }

// Splits at the last '/'; no '/' leaves the folder empty.
void splitPath(const char* path, std::string& folder, std::string& name) {
  // "/a" splits into "/" and "a", so the root is not mistaken for a missing folder. "a/" gives an
  // empty name, which find and add refuse.
  const char* slash = strrchr(path, '/');
  if (!slash) {
    folder.clear();
    name = path;
  } else {
    folder.assign(path, slash - path);
    name = slash + 1;
    if (folder.empty()) folder.push_back('/');
  }
}


// Empty items are dropped, so ";a;;b" gives a and b. Spaces are kept as part of a name.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

}  // namespace

// --- ResourceObject ----------------------------------------------------------

void ResourceObject::unlink() {
  // An object outside the purge list has a null prev, which makes a second unlink harmless. The
  // list's head is a fixed object, so a linked one always has a prev.
  if (!prev) return;
  prev->next = next;
  if (next) next->prev = prev;
  prev = next = nullptr;
}

// Unlinking first lets an object that is already in the list simply move. The node must be another
// object than this one.
void ResourceObject::linkAfter(ResourceObject* node) {
  unlink();
  next = node->next;
  prev = node;
  if (node->next) node->next->prev = this;
  node->next = this;
}

std::string ResourceObject::getFullPath() const {
  std::string full = path ? path : "";
  if (full != "/") full += '/';
  return full + (name ? name : "");
}

// Only the instance goes; the record stays usable and can be constructed again. Calling this on an
// unloaded object does nothing.
void ResourceObject::destruct() {
  // The archive a disk zip owns stays open: the objects of its entries read
  // through it. It goes when the zip's own object is freed.
  delete mInstance;
  mInstance = nullptr;
}

namespace {
// Main thread only, like the rest of the manager.
const ResourceObject* gConstructing = nullptr;
}  // namespace

// Lets code that runs inside a create function learn which object it is being built for; null when
// no construct is running.
const ResourceObject* ResourceObject::getConstructing() { return gConstructing; }

// Builds a new instance from the object's bytes without storing it in mInstance: load keeps the
// result there, while loadInstance hands it straight to its caller.
ResourceInstance* ResourceObject::construct(bool computeCRC) {
  if (!ResourceManager) return nullptr;
  Stream* stream = ResourceManager->openStream(this);
  if (!stream) return nullptr;
  const char* ext = name ? strrchr(name, '.') : nullptr;
  bool crcByType = ext && (!strcasecmp(ext, ".ter") || !strcasecmp(ext, ".dif") || !strcasecmp(ext, ".dts"));
  // The checksum is taken over the stream before the create function sees it. Without one, crc is
  // set to 0xFFFFFFFF, so a value from an earlier construct does not linger.
  crc = (computeCRC || crcByType) ? calculateCRCStream(*stream, 0xFFFFFFFF) : 0xFFFFFFFF;
  RESOURCE_CREATE_FN fn = ResourceManager->getCreateFunction(name);
  if (!fn) {
    Log::errorf("ResourceObject::construct: NULL resource create function for '%s'.", name);
    ResourceManager->closeStream(stream);
    return nullptr;
  }
  // A create function may load further resources and so come back into construct. Saving the outer
  // object and restoring it afterwards keeps getConstructing right for the rest of the outer
  // build.
  const ResourceObject* outer = gConstructing;
  gConstructing = this;
  ResourceInstance* instance = fn(*stream);
  gConstructing = outer;
  if (instance) instance->mSourceResource = this;
  // The stream is closed whether or not an instance came back, so a create function must take what
  // it needs from it before returning.
  ResourceManager->closeStream(stream);
  return instance;
}

// --- ResDictionary -----------------------------------------------------------

ResDictionary::ResDictionary() : mBuckets(new ResourceObject*[kInitialBuckets]()), mBucketCount(kInitialBuckets) {}

// Frees the bucket array alone; the objects belong to ResManager, which deletes them through its
// own list.
ResDictionary::~ResDictionary() { delete[] mBuckets; }

// The bucket depends on the pointers and on the current bucket count, so a change of either key or
// count while an object is chained would lose it.
U32 ResDictionary::bucketOf(StringTableEntry path, StringTableEntry name) const {
  return U32(((uintptr_t(path) >> 2) + (uintptr_t(name) >> 2)) % mBucketCount);
}

// A new object goes to the head of its chain and so hides older ones of the same key until
// pushBehind moves it. With 1023 buckets, the 1024th object makes the table grow.
void ResDictionary::insert(ResourceObject* obj) {
  ResourceObject*& head = mBuckets[bucketOf(obj->path, obj->name)];
  obj->nextEntry = head;
  head = obj;
  if (++mItemCount > mBucketCount) rehash();
}

void ResDictionary::rehash() {
  ResourceObject* all = nullptr;
  for (U32 i = 0; i < mBucketCount; ++i) {
    for (ResourceObject* o = mBuckets[i]; o;) {
      ResourceObject* next = o->nextEntry;
      o->nextEntry = all;
      all = o;
      o = next;
    }
  }
  delete[] mBuckets;
  // Doubling less one keeps the count odd: 1023, 2045, 4089. An even count would make the bucket's
  // lowest bit depend on the lowest bit of the pointer sum alone.
  mBucketCount = mBucketCount * 2 - 1;
  mBuckets = new ResourceObject*[mBucketCount]();
  // The collected list is reversed per chain; pushing each onto its new
  // head restores the old order of each key.
  while (all) {
    ResourceObject* next = all->nextEntry;
    ResourceObject*& head = mBuckets[bucketOf(all->path, all->name)];
    all->nextEntry = head;
    head = all;
    all = next;
  }
}

// Several objects may share a key, and the first in the chain wins, so the order of a chain
// decides which file a name means.
ResourceObject* ResDictionary::find(StringTableEntry path, StringTableEntry name) const {
  for (ResourceObject* o = mBuckets[bucketOf(path, name)]; o; o = o->nextEntry)
    if (o->path == path && o->name == name) return o;
  return nullptr;
}

// Also compares the zip an object came from, so entries of the same name from two zips keep
// separate records. Both zip fields are null for a plain object.
ResourceObject* ResDictionary::find(StringTableEntry path, StringTableEntry name, StringTableEntry zipPath,
                                    StringTableEntry zipName) const {
  for (ResourceObject* o = mBuckets[bucketOf(path, name)]; o; o = o->nextEntry)
    if (o->path == path && o->name == name && o->zipPath == zipPath && o->zipName == zipName) return o;
  return nullptr;
}

void ResDictionary::remove(ResourceObject* obj) {
  // Walks the links rather than the objects, so the head and a middle entry are taken out the same
  // way. An object that is not in the chain leaves the item count alone.
  for (ResourceObject** link = &mBuckets[bucketOf(obj->path, obj->name)]; *link; link = &(*link)->nextEntry) {
    if (*link == obj) {
      *link = obj->nextEntry;
      obj->nextEntry = nullptr;
      --mItemCount;
      return;
    }
  }
}

// Moves obj within its chain: it is taken out, the leading entries with a flag from mask are
// skipped, and it goes in before the first one without. With File as mask, a zip entry lands ahead
// of the other zip entries, so the zip scanned last wins. The item count is not touched, so obj
// must already have been inserted.
void ResDictionary::pushBehind(ResourceObject* obj, U32 mask) {
  ResourceObject** link = &mBuckets[bucketOf(obj->path, obj->name)];
  for (ResourceObject** l = link; *l; l = &(*l)->nextEntry) {
    if (*l == obj) {
      *l = obj->nextEntry;
      break;
    }
  }
  while (*link && ((*link)->flags & mask)) link = &(*link)->nextEntry;
  obj->nextEntry = *link;
  *link = obj;
}

// --- ResManager: life and settings ------------------------------------------

ResManager::ResManager() {
  mExcludedDirectories = StringTable->insert(".svn;CVS", true);
  mMatchNames[0] = 0;
}

ResManager::~ResManager() {
  purge();
  // Objects still locked are destroyed here too, so no instance the manager holds may be used
  // after it. The hash chains are not kept up, since the dictionary's destructor never follows
  // them.
  for (ResourceObject* o = mResourceHead.nextResource; o;) {
    ResourceObject* next = o->nextResource;
    o->unlink();
    o->destruct();
    if (o->ownsArchive()) delete o->mZipArchive;
    delete o;
    o = next;
  }
  while (mRegistry) {
    RegistryEntry* next = mRegistry->next;
    delete mRegistry;
    mRegistry = next;
  }
  clearMissingFileList();
}

void ResManager::create() {
  if (ResourceManager) return;
  ResourceManager = new ResManager;
  ResourceManager->addScriptVariables();
}

void ResManager::destroy() {
  if (!ResourceManager) return;
  // The script variables go while the manager still exists, and the global pointer is cleared
  // last, so code run by the destructor can still reach the manager through it.
  ResourceManager->removeScriptVariables();
  delete ResourceManager;
  ResourceManager = nullptr;
}

// Replaces the platform's whole exclusion list with the current setting. The scans that call this
// clear the list again when they are done.
void ResManager::refreshExcluded() {
  Platform::clearExcludedDirectories();
  for (const std::string& name : splitList(mExcludedDirectories ? mExcludedDirectories : ""))
    Platform::addExcludedDirectory(name.c_str());
}

// The newest registration goes to the front, so registering an extension again overrides the
// earlier function without removing it.
StringTableEntry ResManager::registerExtension(const char* name, RESOURCE_CREATE_FN fn) {
  if (!name) return nullptr;
  const char* dot = strrchr(name, '.');
  StringTableEntry ext = StringTable->insert(dot ? dot : name);
  mRegistry = new RegistryEntry{ext, fn, mRegistry};
  return ext;
}

RESOURCE_CREATE_FN ResManager::getCreateFunction(const char* name) const {
  // Only the last dot counts: "a.b.dts" looks up ".dts". A name without a dot has no create
  // function.
  const char* dot = name ? strrchr(name, '.') : nullptr;
  if (!dot) return nullptr;
  for (RegistryEntry* e = mRegistry; e; e = e->next)
    if (strcasecmp(e->extension, dot) == 0) return e->fn;
  return nullptr;
}

void ResManager::setWriteablePath(const char* list) {
  std::string text = list ? list : "";
  // Decided from the list as given, before it is cut: a list whose entries are all dropped as too
  // long still restricts writing. A null or empty list lifts the restriction.
  mWriteRestricted = !text.empty();
  if (text.size() > kWriteablePathLimit) {
    // Keep whole entries only: a cut folder name would name another folder.
    Log::errorf("ResManager::setWriteablePath: list longer than %u characters; the last entries are dropped",
                kWriteablePathLimit);
    // A separator at index 1023 is still found, so entries that fill exactly 1023 characters are
    // kept whole.
    size_t cut = text.rfind(';', kWriteablePathLimit);
    text = cut == std::string::npos ? std::string() : text.substr(0, cut);
  }
  mWriteablePath = text;
}

void ResManager::setMissingFileLogging(bool on) {
  mLogMissingFiles = on;
  if (!on) clearMissingFileList();
}

void ResManager::clearMissingFileList() {
  for (char* p : mMissingFiles) free(p);
  mMissingFiles.clear();
}

// Hands the strings over: those added to the list now belong to the caller, who must release them
// with free. Names already in the list, including repeats among the new ones, are freed here. The
// result is true even when all of them were repeats.
bool ResManager::getMissingFileList(Vector<char*>& list) {
  if (mMissingFiles.empty()) return false;
  for (char* p : mMissingFiles) {
    bool known = false;
    for (char* q : list)
      if (q && strcmp(q, p) == 0) known = true;
    if (known) free(p);
    else list.push_back(p);
  }
  mMissingFiles.clear();
  return true;
}

// --- objects -----------------------------------------------------------------

ResourceObject* ResManager::createResource(StringTableEntry path, StringTableEntry name) {
  return createZipResource(path, name, nullptr, nullptr);
}

ResourceObject* ResManager::createZipResource(StringTableEntry path, StringTableEntry name, StringTableEntry zipPath,
                                              StringTableEntry zipName) {
  ResourceObject* obj = new ResourceObject;
  obj->path = path;
  obj->name = name;
  obj->zipPath = zipPath;
  obj->zipName = zipName;
  // Added means that no source is known yet. Callers that find the file on disk or in a zip
  // overwrite it, while add leaves it, which lets purge drop the record as well.
  obj->flags = ResourceObject::Added;
  // The serial tells this object from a later one that happens to be allocated at the same
  // address; isStillKnown relies on it.
  obj->serial = mNextSerial++;
  mDictionary.insert(obj);
  obj->nextResource = mResourceHead.nextResource;
  obj->prevResource = &mResourceHead;
  if (obj->nextResource) obj->nextResource->prevResource = obj;
  mResourceHead.nextResource = obj;
  return obj;
}

// Removes and deletes the record without looking at its lock count, so the caller must know that
// nobody still uses the object or its instance.
void ResManager::freeResource(ResourceObject* obj) {
  if (!obj) return;
  obj->unlink();
  obj->destruct();
  if (obj->ownsArchive()) {
    // The archive's entries can no longer be read.
    for (ResourceObject* o = mResourceHead.nextResource; o; o = o->nextResource) {
      // The central directory pointer leads into the archive, so both pointers are cleared
      // together. The entries keep their records, but openStream then returns null for them.
      if (o != obj && o->mZipArchive == obj->mZipArchive) {
        o->mZipArchive = nullptr;
        o->mCentralDir = nullptr;
      }
    }
    delete obj->mZipArchive;
    obj->mZipArchive = nullptr;
  }
  mDictionary.remove(obj);
  obj->prevResource->nextResource = obj->nextResource;
  if (obj->nextResource) obj->nextResource->prevResource = obj->prevResource;
  delete obj;
  ++mFreeGeneration;
}

// Tells whether a pointer kept by a caller still names the same object, without reading through it
// before it is found in the list. When nothing was freed since the caller's generation, the answer
// is an immediate yes; so that generation must date from a time when the object was known. It is
// brought up to date on success.
bool ResManager::isStillKnown(const ResourceObject* obj, U64 serial, U64& generation) const {
  if (!obj) return false;
  if (generation == mFreeGeneration) return true;
  for (const ResourceObject* o = mResourceHead.nextResource; o; o = o->nextResource) {
    if (o == obj && o->serial == serial) {
      generation = mFreeGeneration;
      return true;
    }
  }
  return false;
}

ResourceObject* ResManager::findOrCreateDisk(StringTableEntry path, StringTableEntry name) {
  // Zip entries of the same key are passed over, since they need records of their own. An object
  // made by add is reused and keeps its instance.
  ResourceObject* obj = mDictionary.find(path, name);
  while (obj && (obj->flags & ResourceObject::VolumeBlock)) {
    ResourceObject* o = obj->nextEntry;
    while (o && !(o->path == path && o->name == name)) o = o->nextEntry;
    obj = o;
  }
  if (!obj) obj = createResource(path, name);
  // Done before the caller sets the flags, so every caller has to set File and the sizes itself
  // afterwards.
  mDictionary.pushBehind(obj, ResourceObject::File);
  return obj;
}

// --- finding and loading -----------------------------------------------------

ResourceObject* ResManager::find(const char* path) {
  if (!path) return nullptr;
  if (strlen(path) >= MaxPath) {
    Log::errorf("ResManager::find: path longer than %u characters: '%.64s...'", MaxPath - 1, path);
    return nullptr;
  }
  std::string folder, name, full;
  splitPath(path, folder, name);
  if (name.empty() || !normalisePath(folder.c_str(), full)) {
    if (mLogMissingFiles) mMissingFiles.push_back(strdup(path));
    return nullptr;
  }
  StringTableEntry pathKey = internKey(full);
  StringTableEntry nameKey = internKey(name);
  // A known record is returned without asking the disk, so sizes are those last recorded, and a
  // file deleted since is still found until its stream is opened.
  if (ResourceObject* obj = mDictionary.find(pathKey, nameKey)) return obj;

  std::string disk = (full == "/" ? full : full + "/") + name, actual;
  if (Platform::isFile(disk.c_str()) || (resolveCase(disk, actual) && Platform::isFile(actual.c_str()))) {
    // The second name is filled in only when the first test failed, so an empty one means that the
    // path exists as written.
    const std::string& onDisk = actual.empty() ? disk : actual;
    ResourceObject* obj = findOrCreateDisk(pathKey, nameKey);
    obj->flags = ResourceObject::File;
    obj->fileOffset = 0;
    obj->fileSize = obj->compressedFileSize = diskSize(onDisk.c_str());
    return obj;
  }
  // Files a server sent live in the download folder, under the same
  // relative path.
  std::string downloads = getDownloadFolder(), downloadFolder;
  // Only relative paths are tried here. The folder test comes after normalising, so ".." cannot
  // lead out: with downloads at /u/downloads, "../a/x" would look in /u/a and is refused.
  if (path[0] != '/' && !downloads.empty() && normalisePath((downloads + "/" + folder).c_str(), downloadFolder) &&
      underFolder(downloadFolder, downloads)) {
    std::string downloaded = downloadFolder + "/" + name;
    if (Platform::isFile(downloaded.c_str())) {
      // The record is keyed by the download folder, not by the folder asked for. A later find of
      // the same relative path therefore misses the dictionary, comes through here again and
      // reuses this record.
      ResourceObject* obj = findOrCreateDisk(internKey(downloadFolder), nameKey);
      obj->flags = ResourceObject::File;
      obj->fileOffset = 0;
      obj->fileSize = obj->compressedFileSize = diskSize(downloaded.c_str());
      return obj;
    }
  }
  if (mLogMissingFiles) mMissingFiles.push_back(strdup(path));
  return nullptr;
}

std::string ResManager::getDownloadFolder() {
  const char* userData = Platform::getUserDataDirectory();
  // An empty result means that there is no usable download folder, and find then skips that step.
  if (!userData || userData[0] != '/') return std::string();
  std::string folder;
  if (!normalisePath((std::string(userData) + "/downloads").c_str(), folder)) return std::string();
  return folder;
}

// Returns the object with one more lock, which the caller gives back through unlock. A null result
// leaves no lock behind.
ResourceObject* ResManager::load(const char* path, bool computeCRC) {
  ResourceObject* obj = find(path);
  if (!obj) return nullptr;
  // An unlocked instance is thrown away when a checksum is wanted, because crc is set only by
  // construct. A locked one is in use and stays, along with the crc of its own construct.
  if (obj->lockCount == 0 && obj->mInstance && computeCRC) destroyInstance(obj);
  obj->lockCount++;
  // Out of the purge list before construct runs, so a purge started from inside the create
  // function cannot take this object.
  obj->unlink();
  if (!obj->mInstance) {
    obj->mInstance = obj->construct(computeCRC);
    if (!obj->mInstance) {
      obj->lockCount--;
      return nullptr;
    }
  }
  return obj;
}

ResourceInstance* ResManager::loadInstance(const char* path, bool computeCRC) {
  return loadInstance(find(path), computeCRC);
}

// Builds a separate instance on each call. It is neither locked nor kept in the record, so the
// manager does not destroy it; that is left to the caller.
ResourceInstance* ResManager::loadInstance(ResourceObject* obj, bool computeCRC) {
  return obj ? obj->construct(computeCRC) : nullptr;
}

void ResManager::unlock(ResourceObject* obj) {
  if (!obj) return;
  if (obj->lockCount <= 0) {
    Log::errorf("ResManager::unlock: '%s' is not locked", obj->name);
    return;
  }
  // The instance stays loaded until a purge, so a load before then finds it ready and takes it off
  // the list again.
  if (--obj->lockCount == 0) obj->linkAfter(&mPurgeHead);
}

// On success the manager owns the instance and will delete it; on false the caller still does. A
// key that already has an instance is refused, but a known file without one takes the new
// instance.
bool ResManager::add(const char* path, ResourceInstance* instance, bool extraLock) {
  if (!path || !instance) return false;
  std::string folder, name, full;
  splitPath(path, folder, name);
  if (strlen(path) >= MaxPath || name.empty() || !normalisePath(folder.c_str(), full)) {
    Log::errorf("ResManager::add: invalid path '%.64s'", path);
    return false;
  }
  StringTableEntry pathKey = internKey(full), nameKey = internKey(name);
  ResourceObject* obj = mDictionary.find(pathKey, nameKey);
  if (obj && obj->mInstance) return false;
  if (!obj) {
    // Made in memory: behind the disk and archived objects of its key.
    obj = createResource(pathKey, nameKey);
    mDictionary.pushBehind(obj, ResourceObject::File | ResourceObject::VolumeBlock);
  }
  obj->mInstance = instance;
  instance->mSourceResource = obj;
  // With extraLock the caller holds a lock and must unlock it. Without it, the very next purge
  // destroys the instance.
  if (extraLock) {
    obj->lockCount = 1;
    obj->unlink();
  } else {
    obj->lockCount = 0;
    obj->linkAfter(&mPurgeHead);
  }
  return true;
}

void ResManager::purge() {
  // The head is read anew on each turn, because destroying one instance may unlock others, which
  // then join the list and go in the same purge.
  while (ResourceObject* obj = mPurgeHead.next) {
    obj->unlink();
    obj->destruct();
    // An object made by add has no file to load it from again, so its record goes with the
    // instance.
    if (obj->flags & ResourceObject::Added) freeResource(obj);
  }
}

// Does not look at the lock count; load and getCrc make sure that it is zero before they call
// this.
void ResManager::destroyInstance(ResourceObject* obj) {
  if (!obj) return;
  obj->unlink();
  obj->destruct();
}

// For a zip entry this is the unpacked size. The result 0 stands for a missing file as well as an
// empty one.
U32 ResManager::getSize(const char* path) {
  ResourceObject* obj = find(path);
  return obj ? obj->fileSize : 0;
}

StringTableEntry ResManager::getPathOf(const char* path) {
  ResourceObject* obj = find(path);
  return obj ? obj->path : nullptr;
}

bool ResManager::getFullPath(const char* path, char* buffer, U32 size) {
  ResourceObject* obj = find(path);
  if (!obj || !buffer || size == 0) return false;
  std::string full = obj->getFullPath();
  // The name is never cut: it needs its length plus one bytes, and a smaller buffer is left
  // untouched.
  if (full.size() >= size) return false;
  memcpy(buffer, full.c_str(), full.size() + 1);
  return true;
}

StringTableEntry ResManager::getModPathOf(const char* path) {
  ResourceObject* obj = find(path);
  if (!obj) return nullptr;
  // Mod folders are named relative to the current folder.
  StringTableEntry rel = Platform::stripGivenBasePath(obj->path, Platform::getCurrentDirectory());
  if (!rel) return nullptr;
  for (const std::string& mod : splitList(mModPaths)) {
    // The mod name must match whole components: "base" covers "base" and "base/maps" but not
    // "base2". The first match in the list wins.
    size_t n = mod.size();
    if (strncmp(rel, mod.c_str(), n) == 0 && (rel[n] == 0 || rel[n] == '/'))
      return StringTable->insert(mod.c_str(), true);
  }
  return nullptr;
}

StringTableEntry ResManager::getBasePath() {
  // The base folder is by convention the last one in the mod list.
  std::vector<std::string> mods = splitList(mModPaths);
  return mods.empty() ? nullptr : StringTable->insert(mods.back().c_str(), true);
}

bool ResManager::getCrc(const char* path, U32& crc, U32 initialValue) {
  ResourceObject* obj = find(path);
  if (!obj || obj->lockCount > 0 || !(obj->flags & (ResourceObject::File | ResourceObject::VolumeBlock)))
    return false;
  // An unlocked instance is dropped even if the reading fails later, so the next load constructs
  // it afresh. On failure the caller's crc is left alone.
  destroyInstance(obj);
  Stream* stream = openStream(obj);
  if (!stream) return false;
  // Folded piece by piece: a large file needs no memory of its size.
  U8 piece[8192];
  U32 value = initialValue;
  const U32 size = stream->getStreamSize();
  bool ok = true;
  for (U32 done = 0; ok && done < size;) {
    // 20000 bytes are taken as 8192, 8192 and 3616.
    const U32 n = size - done < sizeof piece ? size - done : U32(sizeof piece);
    const U32 before = stream->getPosition();
    // The position must move by the full amount as well, so a read that claims success but
    // delivers less counts as a failure.
    ok = stream->read(n, piece) && stream->getPosition() - before == n;
    if (ok) value = calculateCRC(piece, n, value);
    done += n;
  }
  closeStream(stream);
  if (!ok) {
    Log::errorf("ResManager::getCrc: could not read '%s'", path);
    return false;
  }
  crc = value;
  return true;
}

// --- streams -----------------------------------------------------------------

Stream* ResManager::openStream(const char* path) { return openStream(find(path)); }

Stream* ResManager::openStream(ResourceObject* obj) {
  if (!obj) return nullptr;
  if (mEcho) Log::printf("FILE ACCESS: %s/%s", obj->path, obj->name);
  if (obj->flags & ResourceObject::File) {
    std::string full = obj->getFullPath(), actual;
    FileStream* stream = new FileStream;
    // The key keeps the letter case of its first use; the disk may differ.
    errno = 0;
    // errno is cleared first, because an EFBIG left by an earlier call would stop the second try.
    // A file that is too large is not looked up again under another letter case.
    if (!stream->open(full.c_str(), File::Read) &&
        !(errno != EFBIG && resolveCase(full, actual) && stream->open(actual.c_str(), File::Read))) {
      if (errno == EFBIG)
        Log::errorf("ResManager::openStream: '%s' is larger than the 4 GiB - 1 bytes a stream can hold.", full.c_str());
      delete stream;
      return nullptr;
    }
    // Replaces the recorded size, which may be out of date or the 0 that noteDiskFile sets.
    obj->fileSize = stream->getStreamSize();
    return stream;
  }
  if ((obj->flags & ResourceObject::VolumeBlock) && obj->mZipArchive && obj->mCentralDir)
    return obj->mZipArchive->openFileForRead(obj->mCentralDir);
  // Objects made by add have no bytes behind them, and neither do entries whose archive is gone.
  return nullptr;
}

void ResManager::closeStream(Stream* stream) {
  if (!stream) return;
  FilterStream* filter = dynamic_cast<FilterStream*>(stream);
  if (!filter) {
    delete stream;
    return;
  }
  // The innermost plain stream belongs to the archive.
  while (filter) {
    // Fetched before detaching, since the filter is deleted right after and the walk still has to
    // go on inwards.
    Stream* inner = filter->getStream();
    filter->detachStream();
    delete filter;
    filter = dynamic_cast<FilterStream*>(inner);
  }
}

// --- folders and archives ----------------------------------------------------

void ResManager::addPath(const char* folder, bool skipKnown, bool ignoreZips) {
  if (!folder) return;
  std::string full, actual;
  if (strlen(folder) >= MaxPath || !normalisePath(folder, full)) {
    Log::errorf("ResManager::addPath: invalid folder '%.64s'", folder);
    return;
  }
  resolveCase(full, actual);
  refreshExcluded();
  Vector<FileInfo> files;
  Platform::dumpPath(actual.c_str(), files);
  for (const FileInfo& info : files) {
    std::string dir;
    if (!normalisePath(info.pFullPath, dir)) continue;
    StringTableEntry pathKey = internKey(dir), nameKey = internKey(info.pFileName);
    // With skipKnown, any record of this key counts, a zip entry too, and it is left wholly as it
    // was.
    if (skipKnown && mDictionary.find(pathKey, nameKey)) continue;
    ResourceObject* obj = findOrCreateDisk(pathKey, nameKey);
    // Assigning rather than adding the flag also clears the Added mark, which is how setModPaths
    // learns that the file is still there.
    obj->flags = ResourceObject::File;
    obj->fileOffset = 0;
    obj->fileSize = obj->compressedFileSize = recordedSize(info.fileSize);
    if (!ignoreZips && endsWithNoCase(info.pFileName, ".zip")) {
      // scanZip copies these two names into every entry as its origin, so they must be set before
      // it runs.
      obj->zipPath = pathKey;
      obj->zipName = nameKey;
      scanZip(obj);
    }
  }
  Platform::clearExcludedDirectories();
}

// Makes or refreshes a record for each entry of the zip. An archive that is already open is used
// again, so existing entries keep valid pointers. If opening fails, no entries change.
bool ResManager::scanZip(ResourceObject* zipObject) {
  if (!zipObject) return false;
  std::string full = zipObject->getFullPath();
  if (!zipObject->mZipArchive) {
    std::string actual;
    resolveCase(full, actual);
    auto* archive = new Zip::ZipArchive;
    if (!archive->openArchive(actual.c_str(), Zip::ZipArchive::Read)) {
      delete archive;
      return false;
    }
    zipObject->mZipArchive = archive;
  }
  // Entries of <folder>/<name>.zip live under <folder>/<name>/.
  size_t dot = full.rfind('.');
  // The last dot is an extension only after the last slash: /g/a.zip gives /g/a, while /g.x/a
  // stays whole.
  std::string base = dot == std::string::npos || dot < full.rfind('/') ? full : full.substr(0, dot);
  Zip::ZipArchive* archive = zipObject->mZipArchive;
  for (U32 i = 0; i < archive->numEntries(); ++i) {
    const Zip::CentralDir& cd = (*archive)[i];
    std::string entry = cd.mFilename.substr(0, MaxPath);
    for (char& c : entry)
      if (c == '\\') c = '/';
    std::string normal, folder, name;
    if (!normalisePath((base + "/" + entry).c_str(), normal)) continue;
    splitPath(normal.c_str(), folder, name);
    StringTableEntry pathKey = internKey(folder), nameKey = internKey(name);
    // Searching by origin as well reuses the entry's own record on a second scan, along with any
    // loaded instance, and never takes over one from another zip.
    ResourceObject* obj = mDictionary.find(pathKey, nameKey, zipObject->zipPath, zipObject->zipName);
    if (!obj) obj = createZipResource(pathKey, nameKey, zipObject->zipPath, zipObject->zipName);
    obj->flags = ResourceObject::VolumeBlock;
    obj->fileSize = cd.mUncompressedSize;
    obj->compressedFileSize = cd.mCompressedSize;
    obj->fileOffset = cd.mLocalHeadOffset;
    obj->mZipArchive = archive;
    // Points into the archive's own table and so holds only while the archive exists; freeResource
    // clears it when the archive goes.
    obj->mCentralDir = &cd;
    mDictionary.pushBehind(obj, ResourceObject::File);
  }
  return true;
}

// Looks for <name>.zip in the listing of the current folder, whatever its letter case, and scans
// the first match. False when there is none or it cannot be opened.
bool ResManager::mountModZip(const char* name) {
  if (!name || !*name) return false;
  std::string wanted = std::string(name) + ".zip";
  Vector<FileInfo> files;
  Platform::dumpPath(Platform::getCurrentDirectory(), files);
  for (const FileInfo& info : files) {
    if (strcasecmp(info.pFileName, wanted.c_str()) != 0) continue;
    std::string dir;
    if (!normalisePath(info.pFullPath, dir)) continue;
    // The zip's own folder, so that its stream opens where the file is.
    StringTableEntry pathKey = internKey(dir), nameKey = internKey(info.pFileName);
    ResourceObject* obj = findOrCreateDisk(pathKey, nameKey);
    obj->flags = ResourceObject::File;
    obj->fileOffset = 0;
    obj->fileSize = obj->compressedFileSize = recordedSize(info.fileSize);
    obj->zipPath = pathKey;
    obj->zipName = nameKey;
    return scanZip(obj);
  }
  return false;
}

void ResManager::setModPaths(U32 count, const char** folders) {
  if (mVFSMounted) return;
  // Marks all records as Added; the scans below clear the mark on files they find. What is still
  // marked at the end belongs to no chosen mod and is freed, unless it has an instance that may be
  // in use.
  for (ResourceObject* o = mResourceHead.nextResource; o; o = o->nextResource) o->flags |= ResourceObject::Added;
  StringTableEntry cwd = Platform::getCurrentDirectory();
  std::vector<std::string> valid;
  for (U32 i = 0; i < count; ++i) {
    const char* folder = folders ? folders[i] : nullptr;
    if (!folder || !*folder) continue;
    // Needed on every turn, because addPath clears the exclusion list when it finishes.
    refreshExcluded();
    // "." and ".." name the current folder and its parent, never a mod.
    bool isSub = strcmp(folder, ".") != 0 && strcmp(folder, "..") != 0 && Platform::isSubDirectory(cwd, folder) &&
                 !Platform::isExcludedDirectory(folder);
    bool zip = mountModZip(folder);
    // A mod may be a folder, a zip or both; one of them is enough.
    if (!isSub && !zip) {
      Log::errorf("setModPaths: invalid mod path directory name: '%s'", folder);
      continue;
    }
    if (isSub) addPath(folder, false, false);
    valid.push_back(folder);
  }
  Platform::clearExcludedDirectories();
  // With no valid folder, the previous mod list stays in force and nothing is freed.
  if (valid.empty()) return;
  mModPaths.clear();
  for (const std::string& v : valid) mModPaths += (mModPaths.empty() ? "" : ";") + v;
  for (ResourceObject* o = mResourceHead.nextResource; o;) {
    ResourceObject* next = o->nextResource;
    if ((o->flags & ResourceObject::Added) && !o->mInstance) freeResource(o);
    o = next;
  }
}

// Matches against the absolute path and passes over objects with an instance.
void ResManager::removePath(const char* pattern) {
  if (!pattern) return;
  for (ResourceObject* o = mResourceHead.nextResource; o;) {
    // Taken before the call, since freeResource may delete o.
    ResourceObject* next = o->nextResource;
    if (!o->mInstance && WildcardMatchList::isMatch(pattern, o->getFullPath().c_str(), false)) freeResource(o);
    o = next;
  }
}

// Resumes behind after, which must still be a live record. The newest records come first, and a
// name found both on disk and in a zip is returned once for each.
ResourceObject* ResManager::matchNext(const char* patterns, bool multi, const char** fullName,
                                      ResourceObject* after) {
  if (!patterns) return nullptr;
  ResourceObject* o = after ? after->nextResource : mResourceHead.nextResource;
  for (; o; o = o->nextResource) {
    // Interned so that the name handed out through fullName outlives this call.
    StringTableEntry full = StringTable->insert(o->getFullPath().c_str(), true);
    StringTableEntry stripped = Platform::stripBasePath(full);
    bool hit = multi ? WildcardMatchList::isMatchMultiExprs(patterns, stripped, false)
                     : WildcardMatchList::isMatch(patterns, stripped, false);
    if (hit) {
      if (fullName) *fullName = stripped;
      return o;
    }
  }
  return nullptr;
}

ResourceObject* ResManager::findMatch(const char* pattern, const char** fullName, ResourceObject* after) {
  return matchNext(pattern, false, fullName, after);
}

ResourceObject* ResManager::findMatchMultiExprs(const char* patterns, const char** fullName, ResourceObject* after) {
  return matchNext(patterns, true, fullName, after);
}

S32 ResManager::findMatches(WildcardMatchList* list) {
  if (!list) return 0;
  U32 used = 0;
  for (ResourceObject* o = mResourceHead.nextResource; o && !list->isFull(); o = o->nextResource) {
    std::string full = o->getFullPath();
    if (used + full.size() + 1 > kMatchNameLimit) break;
    char* slot = mMatchNames + used;
    memcpy(slot, full.c_str(), full.size() + 1);
    // The buffer advances only on a match, so a refused name is overwritten by the next one. Each
    // call starts again at the front, which overwrites the names of the call before.
    if (list->findMatch(slot)) used += U32(full.size()) + 1;
  }
  return S32(list->numMatches());
}

// --- writing -----------------------------------------------------------------

bool ResManager::openFileForWrite(FileStream& stream, const char* path, File::AccessMode mode) {
  if (!path || !strchr(path, '/')) return false;
  std::string full, actual;
  if (strlen(path) >= MaxPath || !normalisePath(path, full)) {
    Log::errorf("ResManager::openFileForWrite: invalid path '%.64s'", path);
    return false;
  }
  // Write into an existing file or folder whatever the letter case asked.
  resolveCase(full, actual);
  // Checked before createPath, so a refused path leaves no new folders behind.
  if (!checkWritePath("ResManager::openFileForWrite", actual.c_str())) return false;
  Platform::createPath(actual.c_str());
  if (!stream.open(actual.c_str(), mode)) return false;
  // Recorded under the path asked for rather than the name on disk, since that is the key a later
  // find builds.
  noteDiskFile(full);
  return true;
}

void ResManager::noteFileWritten(const char* path) {
  std::string full;
  if (path && strlen(path) < MaxPath && normalisePath(path, full)) noteDiskFile(full);
}

void ResManager::noteDiskFile(const std::string& full) {
  std::string folder, name;
  splitPath(full.c_str(), folder, name);
  ResourceObject* obj = findOrCreateDisk(internKey(folder), internKey(name));
  obj->flags = ResourceObject::File;
  obj->fileOffset = 0;
  // The size is not known while the file is being written. It stays 0 until openStream reads the
  // real one, so getSize returns 0 before that.
  obj->fileSize = obj->compressedFileSize = 0;
}

namespace {
// Whether resolved lies inside the folder (resolved the same way).
bool insideFolder(const std::string& resolved, const char* folder) {
  std::string root;
  if (!folder || !*folder || !Platform::resolveWritePath(folder, root)) return false;
  if (root == "/") return true;
  // As in underFolder, the prefix must end at a component, but here letter case counts.
  return resolved.compare(0, root.size(), root) == 0 && (resolved.size() == root.size() || resolved[root.size()] == '/');
}
}  // namespace

// Works out the name on disk that a write would reach, whether or not the file exists yet.
// Permission is not checked here.
bool ResManager::getWriteTarget(const char* path, std::string& actual) {
  std::string full;
  if (!path || strlen(path) >= MaxPath || !normalisePath(path, full)) return false;
  resolveCase(full, actual);
  return true;
}

bool ResManager::checkWritePath(const char* caller, const char* path) {
  std::string resolved;
  // Both sides go through resolveWritePath, so they are compared in the same form. A null caller
  // makes a refusal silent.
  bool ok = path && *path && Platform::resolveWritePath(path, resolved) &&
            (insideFolder(resolved, Platform::getMainDirectory()) ||
             insideFolder(resolved, Platform::getUserDataDirectory()));
  if (!ok && caller) Log::errorf("%s - writing to '%.256s' is not allowed (outside the game and user data folders).", caller, path ? path : "");
  return ok;
}

bool ResManager::isValidWriteFileName(const char* path, const char* caller) {
  // Comes first because it also refuses a null path, which the lines below rely on.
  if (!checkWritePath(caller, path)) return false;
  if (mVFSMounted) return false;
  if (!mWriteRestricted) return true;
  const char* slash = strrchr(path, '/');
  // While writing is restricted, a path with a folder must end in a name that has a dot.
  if (slash && !strchr(slash + 1, '.')) return false;
  // Whole normalised components: "a/../etc" is not under "a".
  std::string full;
  if (strlen(path) >= MaxPath || !normalisePath(path, full)) return false;
  for (const std::string& entry : splitList(mWriteablePath)) {
    std::string folder;
    // Relative entries count from the current folder, and an entry that cannot be normalised
    // permits nothing.
    if (normalisePath(entry.c_str(), folder) && underFolder(full, folder)) return true;
  }
  // The preferences and user data folders stay writeable even when the list leaves them out.
  std::string folder;
  const char* prefs = getPrefsPath();
  if (prefs && *prefs && normalisePath(prefs, folder) && underFolder(full, folder)) return true;
  const char* userData = Platform::getUserDataDirectory();
  return userData && *userData && normalisePath(userData, folder) && underFolder(full, folder);
}

void ResManager::setModPathList(const char* list) {
  std::vector<std::string> items = splitList(list ? list : "");
  std::vector<const char*> folders;
  // The pointers lead into items, which must therefore stay unchanged until setModPaths returns.
  for (const std::string& item : items) folders.push_back(item.c_str());
  setModPaths(U32(folders.size()), folders.data());
}
