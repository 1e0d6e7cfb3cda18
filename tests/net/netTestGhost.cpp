/*
 * Sends object state to ghosts in forms a test can steer and read back. The numbered ghost writes
 * a flag per mask bit with the field behind it, so the reader needs no mask of its own. The file
 * ghost gets its path list in unpackUpdate, which must run before onAdd can check the files.
 */
#include "net/netTestGhost.h"

#include <cstdio>
#include <sstream>

#include "console/console.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETOBJECT_V1(NetTestGhost);
IMPLEMENT_CO_NETOBJECT_V1(NetTestFileGhost);
IMPLEMENT_CO_NETOBJECT_V1(NetTestTextGhost);

NetTestGhost::NetTestGhost() { mNetFlags |= Ghostable; }

F32 NetTestGhost::getUpdatePriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips) {
  if (fixedPriority) return priority;
  return Parent::getUpdatePriority(focus, updateMask, updateSkips);
}

U32 NetTestGhost::packUpdate(NetConnection*, U32 mask, BitStream* stream) {
  // Deferred bits are held back and returned as still dirty. With mask 7 and deferBits 2, sent is
  // 5: fields 0 and 2 are written and 2 is returned.
  U32 sent = mask & ~deferBits;
  for (U32 bit = 0; bit < 32; ++bit)
    if (stream->writeFlag((sent >> bit) & 1)) stream->write(fields[bit]);
  return mask & deferBits;
}

std::vector<std::string>* NetTestGhost::unpackTrace = nullptr;

void NetTestGhost::unpackUpdate(NetConnection*, BitStream* stream) {
  char part[32];
  snprintf(part, sizeof part, "%d:", getNetIndex());
  std::string line = part;
  for (U32 bit = 0; bit < 32; ++bit) {
    if (stream->readFlag()) {
      stream->read(&fields[bit]);
      snprintf(part, sizeof part, " %u=%u", bit, fields[bit]);
      line += part;
    }
  }
  if (unpackTrace) unpackTrace->push_back(line);
}

void NetTestGhost::setField(U32 bit, U32 value) {
  // The bit must be below 32, as it is both the array index and the shift count.
  fields[bit] = value;
  setMaskBits(1u << bit);
}

NetTestFileGhost::NetTestFileGhost() {
  mNetFlags |= Ghostable | ScopeAlways;
  mFiles = StringTable->insert("");
}

void NetTestFileGhost::initPersistFields() {
  Parent::initPersistFields();
  addField("files", TypeString, Offset(mFiles, NetTestFileGhost));
}

bool NetTestFileGhost::onAdd() {
  // Only the ghost side checks the files. One missing path, or no resource manager, refuses the
  // registration before the parent's onAdd runs; an empty list passes.
  if (isGhost()) {
    std::istringstream names(mFiles ? mFiles : "");
    std::string name;
    bool missing = false;
    while (names >> name) {
      if (!ResourceManager || !ResourceManager->find(name.c_str())) missing = true;
    }
    if (missing) {
      if (mConnection) mConnection->setLastError("NetTestFileGhost: files missing");
      return false;
    }
    Con::printf("FILEGHOST %s", mFiles);
  }
  return Parent::onAdd();
}

U32 NetTestFileGhost::packUpdate(NetConnection*, U32, BitStream* stream) {
  stream->writeLongString(1000, mFiles);
  return 0;
}

void NetTestFileGhost::unpackUpdate(NetConnection* connection, BitStream* stream) {
  mConnection = connection;
  char buffer[1001];
  stream->readLongString(1000, buffer);
  // After a read error the buffer is not used, so a broken list never reaches the check in onAdd.
  mFiles = StringTable->insert(stream->hasError() ? "" : buffer);
}

void NetTestTextGhost::unpackUpdate(NetConnection* connection, BitStream* stream) {
  Parent::unpackUpdate(connection, stream);
  if (!stream->hasError()) Con::printf("UPDATE %s", getMessage());
}
