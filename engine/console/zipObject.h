#pragma once
// The script class through which scripts open zip archives, read and write
// their entries as stream objects, add, extract and delete files and list
// the entries.
#include <memory>
#include <vector>

#include "console/fileObject.h"
#include "console/simObject.h"
#include "core/zip/zipArchive.h"

class ZipObject : public SimObject {
  typedef SimObject Parent;

 public:
  ZipObject() = default;
  ~ZipObject() override;
  DECLARE_CONOBJECT(ZipObject);

  void onRemove() override;

  // mode: "read", "write" or "readwrite" (any case); anything else reads.
  bool openArchive(const char* fileName, const char* mode);
  void closeArchive();
  // The id of a stream object over the entry, or 0.
  S32 openFileForRead(const char* path);
  S32 openFileForWrite(const char* path);
  void closeFile(const char* streamObject);
  bool addFile(const char* fileName, const char* pathInZip, bool replace);
  bool extractFile(const char* pathInZip, const char* fileName);
  bool deleteFile(const char* pathInZip);
  S32 getFileEntryCount() const;
  const char* getFileEntry(S32 index) const;

  Zip::ZipArchive* getArchive() const { return mArchive.get(); }

 private:
  // Wraps an entry stream in a registered stream object.
  S32 wrapStream(Stream* stream);
  // Prints the error and answers false when no archive is open.
  bool needArchive(const char* method) const;

  // A stream handed out, and the object that wraps it (null once a script
  // deleted it; the stream is still closed through the archive).
  struct Handed {
    SimObjectPtr<StreamObject> object;
    Stream* stream = nullptr;
  };

  std::unique_ptr<Zip::ZipArchive> mArchive;
  std::vector<std::unique_ptr<Handed>> mStreams;  // held in place: the pointers register themselves
};
