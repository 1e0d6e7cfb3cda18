#pragma once
// An in-process test connection whose datagrams go into a channel, with the
// ghost section's hooks reachable.
#include <deque>
#include <string>
#include <vector>

#include "core/bitStream.h"
#include "net/netTestConnection.h"

namespace netWire {

typedef std::deque<std::vector<U8>> Channel;

struct Wire : NetTestConnection {
  Channel* out = nullptr;
  std::string lastError;

  void sendPacket(BitStream* s) override {
    if (out) out->emplace_back(s->getBuffer(), s->getBuffer() + s->getPosition());
  }
  void connectionError(const char* error) override { lastError = error; }
  void receive(const std::vector<U8>& bytes) {
    std::vector<U8> copy = bytes;
    BitStream s(copy.data(), S32(copy.size()));
    processRawPacket(&s);
  }
  // Reads bytes as a ghost section; the error text it left.
  std::string readSection(std::vector<U8> bytes) {
    BitStream s(bytes.data(), S32(bytes.size()));
    setLastError("%s", "");
    readGhostSection(&s);
    return getLastError();
  }
  // Writes a ghost section for a new note (kept by the caller).
  std::vector<U8> writeSection(PacketNotify* note, U32 size = 1500) {
    std::vector<U8> buffer(1600, 0);
    BitStream s(buffer.data(), S32(size), 1600);
    writeGhostSection(&s, note);
    buffer.resize(s.getPosition());
    return buffer;
  }
  using NetConnection::ghostUpdatesDelivered;
  using NetConnection::ghostUpdatesLost;
  using NetConnection::readGhostSection;
  using NetConnection::writeGhostSection;
};

// Hands every datagram waiting in the channel to the receiving end.
template <class W>
void deliver(Channel& q, W* to) {
  while (!q.empty()) {
    std::vector<U8> p = q.front();
    q.pop_front();
    to->receive(p);
  }
}

}  // namespace netWire
