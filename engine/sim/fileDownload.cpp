#include "sim/fileDownload.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/bitStream.h"
#include "core/unicode.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "sim/netConnection.h"
#include "console/peerLog.h"

// A client may only ask a server, and only a server may send file bytes.
IMPLEMENT_CO_CLIENTEVENT_V1(FileDownloadRequestEvent);
IMPLEMENT_CO_SERVEREVENT_V1(FileChunkEvent);

namespace {
// Resource kinds a peer may name: images, sounds and engine data files.
const char* const DownloadableExtensions[] = {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".wav", ".ogg", ".chunk", ".uft"};
constexpr U32 ChunksInFlight = 32;
}  // namespace

bool NetConnection::isDownloadableName(const char* name) {
  if (!name || !*name || name[0] == '/' || strlen(name) > 255) return false;
  if (strchr(name, '\\') || strchr(name, ':')) return false;
  // Nothing that steers a terminal when the name is shown: no C0, DEL or
  // C1 control, and only well-formed UTF-8 past ASCII.
  for (const char* p = name; *p;) {
    if (controlCharLength(p)) return false;
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    const U32 whole = utf8SequenceLength(p);
    if (whole == 0) return false;
    p += whole;
  }
  // Every part non-empty, none "." or "..".
  const char* part = name;
  while (true) {
    const char* slash = strchr(part, '/');
    size_t length = slash ? size_t(slash - part) : strlen(part);
    if (length == 0) return false;
    if ((length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.')) return false;
    if (!slash) break;
    part = slash + 1;
  }
  const char* base = strrchr(name, '/');
  base = base ? base + 1 : name;
  const char* dot = strrchr(base, '.');
  if (!dot) return false;
  for (const char* extension : DownloadableExtensions)
    if (strcasecmp(dot, extension) == 0) return true;
  return false;
}

std::string NetConnection::getDownloadFolder() { return ResManager::getDownloadFolder(); }

//-----------------------------------------------------------------------------
// Client

void NetConnection::requestMissingFiles() {
  bool refused = Con::getBoolVariable("$NetConnection::neverDownloadFiles");
  while (!mMissingFiles.empty()) {
    const char* first = mMissingFiles.front().c_str();
    bool drop = refused || !isDownloadableName(first) || (ResourceManager && ResourceManager->find(first));
    if (!drop) break;
    mMissingFiles.erase(mMissingFiles.begin());
  }
  // After each file that arrives the rest are asked again: only names the
  // last request did not hold are shown, all of them as one of the
  // server's lines.
  std::vector<std::string> previous;
  previous.swap(mOutstandingRequest);
  if (mMissingFiles.empty()) {
    processGhostAlwaysQueue();
    return;
  }
  auto* event = new FileDownloadRequestEvent;
  std::vector<std::string> shown;
  for (const std::string& path : mMissingFiles) {
    if (event->mNameCount == FileDownloadRequestEvent::MaxNames) break;
    snprintf(event->mFileNames[event->mNameCount++], 256, "%s", path.c_str());
    mOutstandingRequest.push_back(path);
    if (std::find(previous.begin(), previous.end(), path) != previous.end()) continue;
    shown.push_back("Sending request for file " + path);
  }
  if (!shown.empty()) PeerLog::printLines(getPeerText().c_str(), PeerLog::Info, shown);
  postNetEvent(event);
}

void NetConnection::handleNextDownloadRequest() {
  // The request started nothing: its names are given up.
  for (const std::string& name : mOutstandingRequest) {
    for (auto it = mMissingFiles.begin(); it != mMissingFiles.end(); ++it) {
      if (*it == name) {
        mMissingFiles.erase(it);
        break;
      }
    }
  }
  mOutstandingRequest.clear();
  mReceivingFile = false;
  requestMissingFiles();
}

namespace {
void dropName(std::vector<std::string>& list, const std::string& name) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == name) {
      list.erase(it);
      return;
    }
  }
}
}  // namespace

void NetConnection::setDownloadSize(U32 size) {
  if (size > MaxDownloadSize || mOutstandingRequest.empty() || mMissingFiles.empty() || mReceivingFile) {
    setLastError("Invalid file chunk from server.");
    return;
  }
  mDownloadSize = size;
  mDownloadBuffer.assign(size, 0);
  mDownloadOffset = 0;
  mReceivingFile = true;
  // An empty file has no chunks: it is complete now.
  if (size == 0) storeChunk(nullptr, 0);
}

void NetConnection::storeChunk(const U8* data, U32 length) {
  if (length == 0 && !(mReceivingFile && mDownloadSize == 0)) {
    // The server has no such file.
    if (mReceivingFile || mOutstandingRequest.empty()) {
      setLastError("Invalid file chunk from server.");
      return;
    }
    mDownloadBuffer.clear();
    if (!mMissingFiles.empty()) {
      dropName(mOutstandingRequest, mMissingFiles.front());
      mMissingFiles.erase(mMissingFiles.begin());
    }
    return;
  }
  if (!mReceivingFile || mMissingFiles.empty() || U64(mDownloadOffset) + length > mDownloadSize) {
    setLastError("Invalid file chunk from server.");
    return;
  }
  if (length) memcpy(mDownloadBuffer.data() + mDownloadOffset, data, length);
  mDownloadOffset += length;

  std::string path = mMissingFiles.front();
  if (mDownloadOffset < mDownloadSize) {
    char received[16], total[16];
    snprintf(received, sizeof received, "%u", mDownloadOffset);
    snprintf(total, sizeof total, "%u", mDownloadSize);
    if (Con::isFunction("onFileChunkReceived"))
      Con::executefGlobal(4, "onFileChunkReceived", path.c_str(), received, total);
    return;
  }

  PeerLog::printf(getPeerText().c_str(), PeerLog::Info, "Saving file %s.", path.c_str());
  mReceivingFile = false;
  std::string folder = getDownloadFolder();
  std::string target = folder + "/" + path;
  // Downloads never replace a file already there.
  bool ok = !folder.empty() && isDownloadableName(path.c_str()) && !Platform::isFile(target.c_str());
  SafeFile file;
  if (ok) ok = ResourceManager && file.open(target.c_str(), "GameConnection::download");
  if (!ok) {
    setLastError("Couldn't open file downloaded by server.");
    return;
  }
  mMissingFiles.erase(mMissingFiles.begin());
  if (mDownloadSize) file.stream().write(mDownloadSize, mDownloadBuffer.data());
  // A file that could not be saved whole is not there to load.
  if (!file.commit()) {
    setLastError("Couldn't open file downloaded by server.");
    return;
  }
  ++mNumDownloadedFiles;
  mDownloadBuffer.clear();
  mDownloadBuffer.shrink_to_fit();
  requestMissingFiles();
}

//-----------------------------------------------------------------------------
// Server

namespace {
// Whether the file the resource manager would read for name (or the archive
// that holds it) lies inside the game folder once links are resolved: a link
// in the folder must not hand out a file from elsewhere.
bool isInsideGameFolder(const char* name) {
  ResourceObject* object = ResourceManager ? ResourceManager->find(name) : nullptr;
  if (!object) return false;
  std::string disk = object->zipPath ? std::string(object->zipPath) + "/" + object->zipName : object->getFullPath();
  std::string resolved, root;
  const char* main = Platform::getMainDirectory();
  if (!Platform::resolveWritePath(disk.c_str(), resolved) || !main || !*main ||
      !Platform::resolveWritePath(main, root))
    return false;
  if (root == "/") return true;
  return resolved.compare(0, root.size(), root) == 0 && resolved.size() > root.size() && resolved[root.size()] == '/';
}
}  // namespace

bool NetConnection::isUploadBusy() const { return mCurrentUpload || mUploadChunksPending; }

void NetConnection::uploadChunkSettled() {
  if (mUploadChunksPending) --mUploadChunksPending;
}

bool NetConnection::beginFileUpload(const char* name) {
  if (!name || Con::getBoolVariable("$NetConnection::neverUploadFiles")) {
    sendConnectionMessage(SendNextDownloadRequest);
    return false;
  }
  // A second request closes the file of the first.
  if (mCurrentUpload) {
    ResourceManager->closeStream(mCurrentUpload);
    mCurrentUpload = nullptr;
  }
  const std::string peer = getPeerText();
  Stream* stream = nullptr;
  bool outOfDescriptors = false;
  if (isDownloadableName(name) && ResourceManager && isInsideGameFolder(name)) {
    errno = 0;
    stream = ResourceManager->openStream(name);
    outOfDescriptors = !stream && (errno == EMFILE || errno == ENFILE);
  }
  if (!stream) {
    // The client hears "no such file" either way; the log tells them apart.
    if (outOfDescriptors)
      PeerLog::printf(peer.c_str(), PeerLog::Warning, "Cannot open file '%s': too many open files.",
                      name);
    else
      PeerLog::printf(peer.c_str(), PeerLog::Info, "No such file '%s'.", name);
    if (postNetEvent(new FileChunkEvent(nullptr, 0))) ++mUploadChunksPending;
    return false;
  }
  PeerLog::printf(peer.c_str(), PeerLog::Info, "Sending file '%s'.", name);
  mCurrentUpload = stream;
  mUploadSize = stream->getStreamSize();
  mUploadOffset = 0;
  sendConnectionMessage(FileDownloadSizeMessage, mUploadSize);
  for (U32 i = 0; i < ChunksInFlight; ++i) sendNextChunk();
  return true;
}

void NetConnection::sendNextChunk() {
  if (!mCurrentUpload) return;
  U32 left = mUploadSize - mUploadOffset;
  U32 length = left < FileChunkEvent::MaxChunk ? left : FileChunkEvent::MaxChunk;
  if (!length) {
    ResourceManager->closeStream(mCurrentUpload);
    mCurrentUpload = nullptr;
    return;
  }
  U8 buffer[FileChunkEvent::MaxChunk];
  if (!mCurrentUpload->read(length, buffer)) {
    // A file shorter than it said: the client's size check ends it.
    ResourceManager->closeStream(mCurrentUpload);
    mCurrentUpload = nullptr;
    return;
  }
  mUploadOffset += length;
  if (postNetEvent(new FileChunkEvent(buffer, length))) {
    ++mUploadChunksPending;
    return;
  }
  // Refused: the rest cannot arrive whole, and a file left open would keep
  // every later request refused.
  ResourceManager->closeStream(mCurrentUpload);
  mCurrentUpload = nullptr;
}

//-----------------------------------------------------------------------------
// Events

void FileDownloadRequestEvent::pack(NetConnection*, BitStream* stream) {
  stream->writeInt(S32(mNameCount), CountBits);
  for (U32 i = 0; i < mNameCount; ++i) stream->writeString(mFileNames[i]);
}

void FileDownloadRequestEvent::write(NetConnection* connection, BitStream* stream) { pack(connection, stream); }

void FileDownloadRequestEvent::unpack(NetConnection*, BitStream* stream) {
  mNameCount = U32(stream->readInt(CountBits));
  for (U32 i = 0; i < mNameCount; ++i) stream->readString(mFileNames[i]);
}

void FileDownloadRequestEvent::process(NetConnection* connection) {
  // One file at a time: a client asks again only once the last file has
  // arrived, so a request before that is refused, never queued.
  if (connection->isUploadBusy()) {
    PeerLog::printf(connection->getPeerText().c_str(), PeerLog::Warning,
                    "File request from %s refused: a file is still being sent.", connection->getPeerText().c_str());
    return;
  }
  // With uploads refused, the whole request gets one answer.
  if (!Con::getBoolVariable("$NetConnection::neverUploadFiles")) {
    SimObjectPtr<NetConnection> alive = connection;
    for (U32 i = 0; i < mNameCount; ++i) {
      if (connection->beginFileUpload(mFileNames[i])) return;
      if (!alive) return;
    }
  }
  connection->beginFileUpload(nullptr);
}

FileChunkEvent::FileChunkEvent(const U8* data, U32 length) : mChunkLen(length < MaxChunk ? length : MaxChunk) {
  if (data && mChunkLen) memcpy(mChunkData, data, mChunkLen);
}

void FileChunkEvent::pack(NetConnection*, BitStream* stream) {
  stream->writeInt(S32(mChunkLen), LengthBits);
  stream->write(mChunkLen, mChunkData);
}

void FileChunkEvent::write(NetConnection* connection, BitStream* stream) { pack(connection, stream); }

void FileChunkEvent::unpack(NetConnection*, BitStream* stream) {
  mChunkLen = U32(stream->readInt(LengthBits));
  stream->read(mChunkLen, mChunkData);
}

void FileChunkEvent::process(NetConnection* connection) { connection->storeChunk(mChunkData, mChunkLen); }

void FileChunkEvent::notifyDelivered(NetConnection* connection, bool madeIt) {
  connection->uploadChunkSettled();
  if (madeIt && !connection->isRemoved()) connection->sendNextChunk();
}
