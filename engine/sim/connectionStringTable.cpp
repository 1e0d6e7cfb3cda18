/*
 * Maps tagged strings to 32 numbered slots for one connection and packs strings into short wire
 * forms. slotForString finds a string by its id through a hash, or takes over the least recently
 * used entry and posts a NetStringEvent. On the receiving end process stores the text in the
 * remote table; back at the sender notifyDelivered marks the slot confirmed. All 32 entries share
 * one use list, while the hash chains hold just those with a string. packString and unpackString
 * must agree on kinds and bit widths.
 */
#include "sim/connectionStringTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/peerLog.h"
#include "core/bitStream.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETEVENT_V1(NetStringEvent);

ConnectionStringTable::ConnectionStringTable(NetConnection* owner) : mParent(owner) {
  // The use list starts as slots 0 to 31 in order, least recently used first.
  mLRUHead.nextLink = &mLRUTail;
  // pushUseTail follows this link, so the two sentinels must be joined before the first entry goes
  // in.
  mLRUTail.prevLink = &mLRUHead;
  for (U32 i = 0; i < EntryCount; ++i) {
    mEntries[i].index = i;
    pushUseTail(&mEntries[i]);
  }
}

void ConnectionStringTable::unlinkUse(Entry* e) {
  e->prevLink->nextLink = e->nextLink;
  e->nextLink->prevLink = e->prevLink;
  e->prevLink = e->nextLink = nullptr;
}

void ConnectionStringTable::pushUseTail(Entry* e) {
  e->prevLink = mLRUTail.prevLink;
  e->nextLink = &mLRUTail;
  mLRUTail.prevLink->nextLink = e;
  mLRUTail.prevLink = e;
}

void ConnectionStringTable::unlinkHash(Entry* e) {
  if (e->string.isNull()) return;
  // Walks the address of each link rather than the entries, so removing the first of a chain also
  // updates the bucket. The bucket comes from the entry's current string: id 37 gives 37 & 31 = 5,
  // the same chain as id 69.
  for (Entry** walk = &mHashTable[e->string.getIndex() & (EntryCount - 1)]; *walk; walk = &(*walk)->nextHash) {
    if (*walk == e) {
      *walk = e->nextHash;
      break;
    }
  }
  e->nextHash = nullptr;
}

ConnectionStringTable::Entry* ConnectionStringTable::findEntry(U32 id) const {
  if (id == 0) return nullptr;
  for (Entry* walk = mHashTable[id & (EntryCount - 1)]; walk; walk = walk->nextHash)
    if (walk->string.getIndex() == id) return walk;
  return nullptr;
}

U32 ConnectionStringTable::slotForString(const NetStringHandle& string, bool* onPeer) {
  if (Entry* e = findEntry(string.getIndex())) {
    unlinkUse(e);
    pushUseTail(e);
    if (onPeer) *onPeer = e->receiveConfirmed;
    return e->index;
  }
  // No entry has the string, so the oldest is reused. With no repeats, the first 32 strings take
  // slots 0 to 31 and the 33rd takes slot 0 again.
  Entry* e = mLRUHead.nextLink;
  unlinkUse(e);
  pushUseTail(e);
  // Must come before the string is replaced, since the old id selects the chain to leave.
  unlinkHash(e);
  e->string = string;
  e->receiveConfirmed = false;
  U32 bucket = string.getIndex() & (EntryCount - 1);
  e->nextHash = mHashTable[bucket];
  mHashTable[bucket] = e;
  mParent->postNetEvent(new NetStringEvent(e->index, string));
  if (onPeer) *onPeer = false;
  return e->index;
}

U32 ConnectionStringTable::lookupString(const NetStringHandle& string) const {
  Entry* e = findEntry(string.getIndex());
  return e ? e->index : 0;
}

void ConnectionStringTable::setRemoteString(U32 slot, const NetStringHandle& string) {
  mRemoteStringTable[slot % EntryCount] = string;
}

NetStringHandle ConnectionStringTable::lookupRemoteString(U32 slot) const { return mRemoteStringTable[slot % EntryCount]; }

void ConnectionStringTable::confirmSlot(const NetStringHandle& string, U32 slot) {
  Entry& e = mEntries[slot % EntryCount];
  // The slot may have gone to another string while the announcement was under way; the comparison
  // keeps a late delivery of the old one from confirming the new.
  if (e.string == string) e.receiveConfirmed = true;
}

void ConnectionStringTable::writeDemoStartBlock(BitStream* stream) const {
  for (const NetStringHandle& remote : mRemoteStringTable) {
    const char* text = remote.getString();
    // No slot numbers are written: the position among the 32 flags gives the slot, so the reader
    // must go in the same order.
    if (stream->writeFlag(text != nullptr)) stream->writeString(text, 255);
  }
}

void ConnectionStringTable::readDemoStartBlock(BitStream* stream) {
  char text[256];
  for (NetStringHandle& remote : mRemoteStringTable) {
    if (stream->readFlag()) {
      stream->readString(text);
      // Stops before a failed text is stored; slots already read keep their new strings and the
      // rest their old ones.
      if (stream->hasError()) return;
      remote = NetStringHandle(text);
    } else {
      remote = NetStringHandle();
    }
  }
}

//-----------------------------------------------------------------------------
// The announcement event

void NetStringEvent::pack(NetConnection*, BitStream* stream) {
  stream->writeInt(S32(mIndex), ConnectionStringTable::EntryBitSize);
  const char* text = mString.getString();
  stream->writeString(text ? text : "", 255);
}

void NetStringEvent::write(NetConnection* connection, BitStream* stream) { pack(connection, stream); }

void NetStringEvent::unpack(NetConnection*, BitStream* stream) {
  mIndex = U32(stream->readInt(ConnectionStringTable::EntryBitSize));
  char text[256];
  stream->readString(text);
  if (!stream->hasError()) mString = NetStringHandle(text);
}

void NetStringEvent::process(NetConnection* connection) {
  const char* text = mString.getString();
  // A trace for whoever debugs the protocol; a game turns it off with
  // $Con::notices = false.
  if (Con::getBoolVariable("$Con::notices", true))
    PeerLog::printf(connection->getPeerText().c_str(), PeerLog::Info, "Mapping string: %s to index: %d",
                    text ? text : "", S32(mIndex));
  // A peer may announce strings to a connection that keeps no table.
  if (ConnectionStringTable* table = connection->getStringTable()) table->setRemoteString(mIndex, mString);
}

void NetStringEvent::notifyDelivered(NetConnection* connection, bool madeIt) {
  if (!madeIt || connection->isRemoved()) return;
  if (ConnectionStringTable* table = connection->getStringTable()) table->confirmSlot(mString, mIndex);
}

//-----------------------------------------------------------------------------
// The connection's side

void NetConnection::setTranslatesStrings(bool translate) {
  if (translate && !mStringTable) mStringTable = std::make_unique<ConnectionStringTable>(this);
  else if (!translate) mStringTable.reset();
}

void NetConnection::validateSendString(const char* text) {
  if (!text || U8(text[0]) != 0x01 || !mStringTable || !gNetStringTable) return;
  char* end = nullptr;
  long id = strtol(text + 1, &end, 10);
  // Only an id the global table holds has a text to announce.
  if (id <= 0 || id > 0x7FFFFFFF || !gNetStringTable->lookupString(U32(id))) return;
  // The returned slot is not used: the call gives a string without a slot one and announces it, or
  // makes one that has a slot the most recently used.
  mStringTable->slotForString(NetStringHandle(U32(id)));
}

namespace {
// True when the text is exactly the "%d" form of a value whose magnitude
// fits 31 bits.
bool exactInteger(const char* text, S32* value) {
  if (strlen(text) > 11) return false;
  char* end = nullptr;
  long long v = strtoll(text, &end, 10);
  if (*end || v < -2147483647LL || v > 2147483647LL) return false;
  // Formatting the value back rejects text that would not survive the trip as a number: "007"
  // would return as "7" and "-0" as "0", so both go as plain text.
  char form[16];
  snprintf(form, sizeof form, "%d", S32(v));
  if (strcmp(form, text) != 0) return false;
  *value = S32(v);
  return true;
}
}  // namespace

void NetConnection::packString(BitStream* stream, const char* text) {
  if (!text || !text[0]) {
    stream->writeInt(PackEmpty, PackKindBits);
    return;
  }
  if (U8(text[0]) == 0x01) {
    stream->writeInt(PackTagged, PackKindBits);
    stream->writeInt(Platform::atoi(text + 1), ConnectionStringTable::EntryBitSize);
    return;
  }
  S32 value = 0;
  if ((text[0] == '-' || (text[0] >= '0' && text[0] <= '9')) && exactInteger(text, &value)) {
    stream->writeInt(PackInteger, PackKindBits);
    stream->writeFlag(value < 0);
    U32 magnitude = value < 0 ? U32(-value) : U32(value);
    // writeFlag returns the flag it wrote, so each test also sends the width marker. For 300 the
    // first flag is false, the second true, and 15 bits follow; with kind and sign that makes 2 +
    // 1 + 1 + 1 + 15 = 20 bits.
    if (stream->writeFlag(magnitude < 128)) {
      stream->writeInt(S32(magnitude), 7);
    } else if (stream->writeFlag(magnitude < 32768)) {
      stream->writeInt(S32(magnitude), 15);
    } else {
      stream->writeInt(S32(magnitude), 31);
    }
    return;
  }
  stream->writeInt(PackPlain, PackKindBits);
  stream->writeString(text, 255);
}

void NetConnection::unpackString(BitStream* stream, char buffer[1024]) {
  buffer[0] = 0;
  switch (stream->readInt(PackKindBits)) {
    case PackPlain: stream->readString(buffer); break;
    case PackTagged: snprintf(buffer, 1024, "\x01%d", stream->readInt(ConnectionStringTable::EntryBitSize)); break;
    case PackInteger: {
      bool negative = stream->readFlag();
      S32 magnitude;
      if (stream->readFlag()) magnitude = stream->readInt(7);
      else if (stream->readFlag()) magnitude = stream->readInt(15);
      else magnitude = stream->readInt(31);
      snprintf(buffer, 1024, "%d", negative ? -magnitude : magnitude);
      break;
    }
    default: break;
  }
  // A failed read may leave part of a text or number behind, so the caller gets an empty string
  // instead.
  if (stream->hasError()) buffer[0] = 0;
}
