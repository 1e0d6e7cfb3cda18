/*
 * Ties script objects to the platform's connected sockets. A hash table keyed by socket tag lets
 * the event handlers find the owning object; notifications become state changes and script
 * callbacks, and received bytes run through onReceive and splitLine to onLine. An accepted
 * connection waits in a list while the listener's callback runs, and a new object may take it over
 * through its creation argument. An object's tag is set before it enters the table and cleared
 * only after it leaves. Callbacks may delete the object, which shapes the order of steps around
 * them.
 */
#include "game/net/tcpObject.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/peerLog.h"
#include "console/simManager.h"
#include "console/simSet.h"

IMPLEMENT_CONOBJECT(TCPObject);

namespace {

constexpr U32 kTableSize = 256;
TCPObject* gTable[kTableSize];

// Connections accepted on a TCPObject's listener that no object has taken
// yet: only these may be adopted by a creation argument, and only while the
// listener's onConnectRequest runs.
std::vector<NetSocket> gAwaitingAdoption;

// The mask acts as a remainder only while kTableSize is a power of two. Tags 44 and 300 both land
// in bucket 44 and share a chain.
U32 bucketOf(NetSocket tag) { return U32(tag) & (kTableSize - 1); }

bool takeAwaiting(NetSocket tag) {
  auto it = std::find(gAwaitingAdoption.begin(), gAwaitingAdoption.end(), tag);
  if (it == gAwaitingAdoption.end()) return false;
  gAwaitingAdoption.erase(it);
  return true;
}

// A whole decimal number from 1 to max; false for anything else.
bool parseNumber(const char* text, long max, long& value) {
  // strtol would skip leading blanks and accept a sign, so the first character must be a digit.
  // After that "80x" fails on the leftover text, an overflow on errno and "0" on the range.
  if (!text || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  value = strtol(text, &end, 10);
  return errno == 0 && *end == 0 && value >= 1 && value <= max;
}

}  // namespace

TCPObject::TCPObject() = default;

TCPObject::~TCPObject() { disconnect(); }

std::string TCPObject::describe() const {
  char text[64];
  snprintf(text, sizeof text, "%u", unsigned(getId()));
  if (!getName() || !*getName()) return text;
  return std::string(getName()) + " (" + text + ")";
}

//-----------------------------------------------------------------------------
// Tag table

TCPObject* TCPObject::find(NetSocket tag) {
  if (tag == InvalidSocket) return nullptr;
  for (TCPObject* o = gTable[bucketOf(tag)]; o; o = o->mNext)
    if (o->mTag == tag) return o;
  return nullptr;
}

void TCPObject::enterTable() {
  TCPObject*& head = gTable[bucketOf(mTag)];
  mNext = head;
  head = this;
}

void TCPObject::leaveTable() {
  // The bucket comes from mTag, so this must run before the tag is cleared. Walking the links
  // instead of the objects lets the head and an inner entry be unlinked alike.
  for (TCPObject** link = &gTable[bucketOf(mTag)]; *link; link = &(*link)->mNext)
    if (*link == this) {
      *link = mNext;
      break;
    }
  mNext = nullptr;
}

// The object must hold no socket by now: connect and listen call disconnect first, since
// overwriting mTag would leave the old socket open and the object in the wrong chain.
void TCPObject::attachSocket(NetSocket tag, S32 state) {
  mTag = tag;
  mState = state;
  mLine.clear();
  enterTable();
}

void TCPObject::disconnect() {
  if (mTag != InvalidSocket) {
    Net::closeConnectTo(mTag);
    leaveTable();
    mTag = InvalidSocket;
  }
  mState = StateDisconnected;
  mLine.clear();
}

//-----------------------------------------------------------------------------
// Creation

bool TCPObject::processArguments(S32 argc, const char** argv) {
  if (argc == 0) return true;
  if (argc > 1) {
    Con::errorf("TCPObject::processArguments - takes at most one argument, the tag of an accepted connection.");
    return false;
  }
  // Only a connection accepted on a listener, and taken by nobody yet: any
  // other tag may be a socket that another object or the engine owns.
  long tag = 0;
  // The order matters: takeAwaiting removes the tag from the list, so it comes last, once the
  // number and the ownership have passed. The removal also tells processConnectedAcceptEvent not
  // to close the connection.
  if (!parseNumber(argv[0], 0x7FFFFFFF, tag) || find(NetSocket(tag)) || !takeAwaiting(NetSocket(tag))) {
    Con::errorf("TCPObject::processArguments - \"%s\" is not a connection waiting to be accepted.", argv[0]);
    return false;
  }
  attachSocket(NetSocket(tag), StateConnected);
  return true;
}

bool TCPObject::onAdd() {
  // The base links the object's name under the class, so scripts can
  // define methods per object name.
  if (!Parent::onAdd()) return false;
  if (SimGroup* group = Sim::getTCPGroup()) group->addObject(this);
  return true;
}

void TCPObject::onRemove() {
  // An object out of the simulation hears nothing more.
  disconnect();
  PeerLog::forget(describe().c_str());
  Parent::onRemove();
}

//-----------------------------------------------------------------------------
// Line splitting

U32 TCPObject::splitLine(const U8* bytes, U32 length) {
  // For "ab", CR, LF, "cd" the first call stops at index 3, delivers "ab" and returns 4; the next
  // finds no end, stores "cd" in mLine and returns 2. A zero byte ends a line too.
  U32 i = 0;
  while (i < length && bytes[i] != '\n' && bytes[i] != 0) ++i;
  const bool hasEnd = i < length;
  std::string line;
  bool cut = false;
  if (!hasEnd || !mLine.empty()) {
    // mLine.bytes never grows past MaxLineLength, so this cannot wrap. With 65530 bytes stored and
    // 10 more before the line end, 6 are kept and 4 are counted as dropped.
    U32 room = MaxLineLength - U32(mLine.bytes.size());
    U32 take = std::min(i, room);
    mLine.bytes.append(reinterpret_cast<const char*>(bytes), take);
    if (take < i) {
      mLine.dropped += i - take;
      mLine.lastDropped = bytes[i - 1];
    }
    if (!hasEnd) return length;
    // One trailing carriage return goes, even when it was the one byte
    // past the bound.
    if (mLine.dropped == 0) {
      if (!mLine.bytes.empty() && mLine.bytes.back() == '\r') mLine.bytes.pop_back();
    } else {
      cut = !(mLine.dropped == 1 && mLine.lastDropped == '\r');
    }
    line.swap(mLine.bytes);
    mLine.clear();
  } else {
    U32 n = i;
    if (n > 0 && bytes[n - 1] == '\r') --n;
    cut = n > MaxLineLength;
    line.assign(reinterpret_cast<const char*>(bytes), std::min(n, MaxLineLength));
  }
  // Nothing of this object is touched after the callback: it may be gone.
  deliverLine(std::move(line), cut);
  return i + 1;
}

void TCPObject::deliverLine(std::string line, bool cut) {
  if (cut)
    // A peer can send over-long lines at will.
    PeerLog::printf(describe().c_str(), PeerLog::Warning,
                    "%s: a line received by %s was longer than %u bytes; the rest was dropped.",
                    getClassName(), describe().c_str(), unsigned(MaxLineLength));
  onLine(line.c_str());
}

U32 TCPObject::onReceive(const U8* bytes, U32 length) { return splitLine(bytes, length); }

//-----------------------------------------------------------------------------
// Callbacks

void TCPObject::raise(const char* callback) { Con::executef(this, 1, callback); }

void TCPObject::onLine(const char* line) { Con::executef(this, 2, "onLine", line); }

void TCPObject::onDNSResolved() {
  mState = StateResolved;
  raise("onDNSResolved");
}

void TCPObject::onDNSFailed() {
  // The platform has let the socket go.
  if (mTag != InvalidSocket) leaveTable();
  // Cleared before the callback, so a script that calls connect from it does not close a tag the
  // platform has already released.
  mTag = InvalidSocket;
  mState = StateDisconnected;
  raise("onDNSFailed");
}

void TCPObject::onConnected() {
  mState = StateConnected;
  raise("onConnected");
}

void TCPObject::onConnectFailed() {
  if (mTag != InvalidSocket) leaveTable();
  mTag = InvalidSocket;
  mState = StateDisconnected;
  raise("onConnectFailed");
}

void TCPObject::onConnectRequest(const char* address, NetSocket newTag) {
  char tagText[16];
  snprintf(tagText, sizeof tagText, "%d", S32(newTag));
  Con::executef(this, 3, "onConnectRequest", address, tagText);
}

void TCPObject::onDisconnect() {
  PartialLine rest;
  // Taken out first, as the callback may reconnect and mLine would then belong to the new
  // connection. A last line without an end is still delivered, ahead of onDisconnect.
  std::swap(rest, mLine);
  mState = StateDisconnected;
  if (!rest.empty()) {
    SimObjectPtr<TCPObject> alive(this);
    deliverLine(std::move(rest.bytes), rest.dropped != 0);
    if (!alive) return;
  }
  raise("onDisconnect");
}

//-----------------------------------------------------------------------------
// Script methods' work

void TCPObject::connect(const char* address) {
  disconnect();
  NetSocket tag = Net::openConnectTo(address);
  if (tag == InvalidSocket) {
    Con::errorf("TCPObject::connect - %s: cannot connect to \"%s\".", describe().c_str(), address);
    // A script waiting for the outcome learns it.
    onConnectFailed();
    return;
  }
  // The state stays disconnected until the platform's events move it on to resolved and connected;
  // they find the object through the table entry made here.
  attachSocket(tag, StateDisconnected);
}

void TCPObject::listen(const char* portText) {
  long port = 0;
  // Parsed before disconnect, so a bad port leaves the present socket alone. When the port is
  // valid but cannot be opened, the old socket is already gone.
  if (!parseNumber(portText, 65535, port)) {
    Con::errorf("TCPObject::listen - %s: \"%s\" is not a port from 1 to 65535.", describe().c_str(), portText);
    return;
  }
  disconnect();
  NetSocket tag = Net::openListenPort(U16(port));
  if (tag == InvalidSocket) {
    Con::errorf("TCPObject::listen - %s: cannot listen on port %ld.", describe().c_str(), port);
    return;
  }
  attachSocket(tag, StateListening);
}

bool TCPObject::send(const U8* bytes, U32 length, const char* method) {
  if (mTag == InvalidSocket) {
    Con::errorf("TCPObject::%s - %s has no socket.", method, describe().c_str());
    return false;
  }
  Net::sendtoSocket(mTag, bytes, S32(length));
  return true;
}

std::string TCPObject::URLEncodeString(const char* text) {
  static const char kKept[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz:/.?=_-$(){}~&";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const U8* p = reinterpret_cast<const U8*>(text ? text : ""); *p; ++p) {
    // Percent and plus signs are not in the kept set, so a real plus stays distinct from a space:
    // "a b+%" becomes "a+b%2B%25".
    if (strchr(kKept, *p)) {
      out += char(*p);
    } else if (*p == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[*p >> 4];
      out += kHex[*p & 15];
    }
  }
  return out;
}

//-----------------------------------------------------------------------------
// Application event handlers

void TCPObject::processConnectedAcceptEvent(const ConnectedAcceptEvent& event) {
  NetSocket tag = NetSocket(event.connectionTag);
  TCPObject* listener = find(NetSocket(event.portTag));
  if (!listener) {
    Net::closeConnectTo(tag);
    return;
  }
  // Listed before the callback, so a script that creates a TCPObject with this tag inside it finds
  // the connection waiting. The listener is not used afterwards, because the callback may delete
  // it.
  gAwaitingAdoption.push_back(tag);
  char address[256];
  Net::addressToString(&event.address, address);
  listener->onConnectRequest(address, tag);
  // Nobody took it: closed, so connections cannot pile up.
  if (takeAwaiting(tag)) Net::closeConnectTo(tag);
}

void TCPObject::processConnectedReceiveEvent(const ConnectedReceiveEvent& event) {
  NetSocket tag = NetSocket(event.tag);
  TCPObject* object = find(tag);
  if (!object) {
    Con::printf("Got bad connected receive event.");
    return;
  }
  const U32 size = std::min<U32>(event.dataSize(), sizeof event.data);
  SimObjectPtr<TCPObject> alive(object);
  U32 at = 0;
  // Each pass offers what is left and advances by what was consumed: "a", LF, "b" takes 2 bytes,
  // then 1. A count of zero ends the loop, which would otherwise never advance, and the min keeps
  // an override's larger count from passing the end.
  while (at < size) {
    U32 consumed = alive->onReceive(event.data + at, size - at);
    // A callback that deleted or disconnected the object ends the feed.
    if (!alive || alive->mTag != tag || consumed == 0) return;
    at += std::min(consumed, size - at);
  }
}

void TCPObject::processConnectedNotifyEvent(const ConnectedNotifyEvent& event) {
  TCPObject* object = find(NetSocket(event.tag));
  if (!object) return;
  switch (event.state) {
    case ::DNSResolved: object->onDNSResolved(); break;
    case ::DNSFailed: object->onDNSFailed(); break;
    case ::Connected: object->onConnected(); break;
    case ::ConnectFailed: object->onConnectFailed(); break;
    case ::Disconnected: object->onDisconnect(); break;
    default: break;
  }
}
