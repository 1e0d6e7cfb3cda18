// Recording a client connection into a file and playing it back without a
// network: a start block with the connection's state, then blocks of
// received datagrams and send ticks (and the layers' own block types).
// A recording is outside data: every count and size read from it is checked
// before anything is allocated from it.
#include <cstring>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/consoleObject.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/wholeFile.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"
#include "sim/netEvent.h"
#include "sim/netObject.h"

namespace {
constexpr U32 AllMaskBits = 0xFFFFFFFFu;
constexpr U32 BlockSizeBits = 12;
// The version word and the start block size ahead of the start block.
constexpr U32 FileHeaderBytes = 8;

U32 floatBits(F32 value) {
  U32 bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

F32 bitsFloat(U32 bits) {
  F32 value;
  memcpy(&value, &bits, sizeof value);
  return value;
}
}  // namespace

//-----------------------------------------------------------------------------
// Recording

bool NetConnection::startConnectionRecording(const char* fileName) {
  if (!fileName || !strchr(fileName, '/') || !ResourceManager) return false;
  auto file = std::make_unique<SafeFile>();
  if (!file->open(fileName, "GameConnection::startRecording")) return false;
  Stream* stream = &file->stream();
  stream->write(mProtocolVersion);

  InfiniteBitStream block;
  writeDemoStartBlock(&block);
  // One byte more than the bits fill, as the start block size has always
  // been written.
  block.validate(1);
  U32 size = block.getPosition() + 1;
  block.getBuffer()[size - 1] = 0;
  stream->write(size);
  stream->write(size, block.getBuffer());
  if (stream->getStatus() != Stream::Ok) return file->commit(false);
  mRecordingStream = std::move(file);
  return true;
}

void NetConnection::writeRecordBlock(U32 type, U32 size, const void* data) {
  if (!mRecordingStream || type >= MaxBlockTypes || size > MaxBlockSize) return;
  Stream& stream = mRecordingStream->stream();
  stream.write(U16((type << BlockSizeBits) | size));
  if (size) stream.write(size, data);
}

void NetConnection::stopRecording() {
  if (!mRecordingStream) return;
  std::unique_ptr<SafeFile> file = std::move(mRecordingStream);
  file->commit();
}

//-----------------------------------------------------------------------------
// Playback

void NetConnection::closePlayback() {
  if (!mPlaybackStream) return;
  if (ResourceManager) ResourceManager->closeStream(mPlaybackStream);
  else delete mPlaybackStream;
  mPlaybackStream = nullptr;
}

bool NetConnection::startConnectionPlayback(const char* fileName) {
  if (!fileName || !*fileName || !ResourceManager || mPlaybackStream) return false;
  Stream* stream = ResourceManager->openStream(fileName);
  return stream && startConnectionPlayback(stream);
}

bool NetConnection::startConnectionPlayback(Stream* stream) {
  if (!stream) return false;
  if (mPlaybackStream) {
    if (ResourceManager) ResourceManager->closeStream(stream);
    else delete stream;
    return false;
  }
  mPlaybackStream = stream;
  // What a recording holds is what a server sent this client.
  setIsConnectionToServer();

  U32 fileSize = mPlaybackStream->getStreamSize();
  U32 version = 0, size = 0;
  bool ok = mPlaybackStream->read(&version) && mPlaybackStream->read(&size);
  mProtocolVersion = version;
  // The start block lies inside the file.
  ok = ok && fileSize >= FileHeaderBytes && size <= fileSize - FileHeaderBytes;
  ok = ok && WholeFile::fits(size, "NetConnection::startConnectionPlayback", "the recording's start block");
  if (ok) {
    std::vector<U8> buffer(size + 1, 0);
    ok = mPlaybackStream->read(size, buffer.data());
    if (ok) {
      BitStream stream(buffer.data(), S32(size));
      std::shared_ptr<bool> alive = getAliveToken();
      mErrorBuffer[0] = 0;
      ok = readDemoStartBlock(&stream);
      // A ghost's registration may have run script that deleted us.
      if (!*alive) return false;
      ok = ok && !stream.hasError() && !mErrorBuffer[0];
    }
  }
  if (!ok) {
    closePlayback();
    return false;
  }
  // A file that ends right after the start block plays nothing: the first
  // playNextBlock ends it.
  readNextBlockHeader();
  return true;
}

bool NetConnection::readNextBlockHeader() {
  U16 header = 0;
  if (!mPlaybackStream || !mPlaybackStream->read(&header)) {
    mNextBlockType = MaxBlockTypes;
    mNextBlockSize = 0;
    return false;
  }
  mNextBlockType = U32(header) >> BlockSizeBits;
  mNextBlockSize = U32(header) & MaxBlockSize;
  return true;
}

bool NetConnection::playNextBlock() {
  if (!mPlaybackStream) return false;
  // Any size a header can give fits.
  U8 buffer[MaxBlockSize + 1];
  bool more = mNextBlockType < MaxBlockTypes;
  if (more && mNextBlockSize) more = mPlaybackStream->read(mNextBlockSize, buffer);
  if (more) {
    std::shared_ptr<bool> alive = getAliveToken();
    handleRecordedBlock(mNextBlockType, mNextBlockSize, buffer);
    if (!*alive) return false;
    if (!mPlaybackStream) return false;
    readNextBlockHeader();
    return true;
  }
  closePlayback();
  std::shared_ptr<bool> alive = getAliveToken();
  demoPlaybackComplete();
  if (*alive && !isRemoved()) deleteObject();
  return false;
}

void NetConnection::handleRecordedBlock(U32 type, U32 size, void* data) {
  switch (type) {
    case BlockTypePacket: {
      BitStream stream(data, S32(size));
      processRawPacket(&stream);
      break;
    }
    case BlockTypeSendPacket:
      checkPacketSend(true);
      break;
    default:
      // Move blocks belong to the game connection's layer.
      break;
  }
}

//-----------------------------------------------------------------------------
// The start block

void NetConnection::writeDemoStartBlock(BitStream* stream) {
  ConnectionProtocol::writeDemoStartBlock(stream);
  stream->write(floatBits(mRoundTripTime));
  stream->write(floatBits(mPacketLoss));

  if (mStringTable) {
    mStringTable->writeDemoStartBlock(stream);
  } else {
    for (U32 i = 0; i < ConnectionStringTable::EntryCount; ++i) stream->writeFlag(false);
  }

  stream->write(getNotifyQueueLength());
  writeEventStartBlock(stream);
  writeGhostStartBlock(stream);
}

bool NetConnection::readDemoStartBlock(BitStream* stream) {
  if (!ConnectionProtocol::readDemoStartBlock(stream)) return false;
  U32 roundTrip = 0, loss = 0;
  stream->read(&roundTrip);
  stream->read(&loss);
  mRoundTripTime = bitsFloat(roundTrip);
  mPacketLoss = bitsFloat(loss);

  if (mStringTable) {
    mStringTable->readDemoStartBlock(stream);
  } else {
    // Strings of a table this connection does not keep are read past.
    char text[256];
    for (U32 i = 0; i < ConnectionStringTable::EntryCount; ++i)
      if (stream->readFlag()) stream->readString(text);
  }
  if (stream->hasError()) return false;

  U32 notes = 0;
  if (!stream->read(&notes) || notes > MaxRecordedNotes) return false;
  // Empty notes, so that the acknowledgements in the recorded datagrams pop
  // the right ones.
  for (U32 i = 0; i < notes; ++i) {
    PacketNotify* note = allocNotify();
    if (mNotifyQueueTail) mNotifyQueueTail->nextPacket = note;
    else mNotifyQueueHead = note;
    mNotifyQueueTail = note;
  }

  if (!readEventStartBlock(stream)) return false;
  if (getWaitingReceiveCount() > MaxRecordedWaitingEvents) return false;
  return readGhostStartBlock(stream);
}

void NetConnection::writeGhostStartBlock(BitStream* stream) {
  stream->write(mGhostingSequence);
  std::vector<NetObject*> ghosts;
  if (doesGhostTo()) {
    for (U32 i = 0; i < MaxGhostCount; ++i) {
      NetObject* ghost = mLocalGhosts[i];
      if (!ghost) continue;
      stream->writeFlag(true);
      stream->writeInt(S32(i), GhostIdBitSize);
      stream->writeClassId(U32(ghost->getClassRep()->getClassId(mNetClassGroup)), NetClassTypeObject, mNetClassGroup);
      ghosts.push_back(ghost);
    }
  }
  stream->writeFlag(false);
  for (NetObject* ghost : ghosts) ghost->packUpdate(this, AllMaskBits, stream);
}

bool NetConnection::readGhostStartBlock(BitStream* stream) {
  stream->read(&mGhostingSequence);
  // Created first (class ids and indices checked), then read and registered
  // in index order.
  std::vector<std::pair<U32, NetObject*>> created;
  auto discard = [&created](size_t from) {
    for (size_t i = from; i < created.size(); ++i) delete created[i].second;
    created.clear();
  };
  std::vector<bool> taken(MaxGhostCount, false);
  while (stream->readFlag()) {
    U32 index = U32(stream->readInt(GhostIdBitSize));
    S32 classId = stream->readClassId(NetClassTypeObject, mNetClassGroup);
    bool ok = !stream->hasError() && doesGhostTo() && !taken[index] && !mLocalGhosts[index] && classId != -1;
    NetObject* object = nullptr;
    if (ok) {
      ConsoleObject* made = ConsoleObject::createByClassId(mNetClassGroup, NetClassTypeObject, classId);
      object = dynamic_cast<NetObject*>(made);
      if (!object) delete made;
    }
    if (!object) {
      discard(0);
      setLastError("Invalid packet.");
      return false;
    }
    taken[index] = true;
    object->setNetFlags(object->getNetFlags() | NetObject::IsGhost);
    object->setNetIndex(S32(index));
    created.emplace_back(index, object);
  }
  if (stream->hasError()) {
    discard(0);
    setLastError("Invalid packet.");
    return false;
  }

  std::shared_ptr<bool> alive = getAliveToken();
  for (size_t i = 0; i < created.size(); ++i) {
    auto [index, object] = created[i];
    object->unpackUpdate(this, stream);
    if (!*alive) {
      discard(i);
      return false;
    }
    bool ok = !stream->hasError() && doesGhostTo() && !mLocalGhosts[index];
    if (ok) {
      mLocalGhosts[index] = object;
      object->mGhostOwner = this;
      ++mGhostsActive;
      if (!object->registerObject()) {
        if (!*alive) {
          delete object;
          discard(i + 1);
          return false;
        }
        forgetLocalGhost(object);
        ok = false;
      }
    }
    if (!ok) {
      delete object;
      discard(i + 1);
      if (!mErrorBuffer[0]) setLastError("Invalid packet.");
      return false;
    }
    if (!*alive) {
      discard(i + 1);
      return false;
    }
    // A script callback of the registration may have deleted it.
    if (mLocalGhosts[index] == object) addObject(object);
  }
  return true;
}
