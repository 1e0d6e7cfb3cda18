#pragma once
// Shared body of the socket-object fuzz targets: the input's first four
// bytes seed where the rest is cut into receive events. The lines the
// object hands on must be the same whatever the cuts (one event of the
// whole stream, or many), none longer than the bound, and nothing may
// read or write out of bounds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "game/net/tcpObject.h"

template <class T>
struct FuzzFedSocket : T {
  std::vector<std::string> lines;
  void attach(NetSocket tag) { this->attachSocket(tag, TCPObject::StateConnected); }
  void onLine(const char* line) override {
    if (strlen(line) > TCPObject::MaxLineLength) abort();
    lines.emplace_back(line);
    T::onLine(line);
  }
};

// The lines T hands to onLine for the stream fed in events whose sizes the
// seed picks (seed 0: events as large as a packet).
template <class T>
std::vector<std::string> fuzzFeedSocket(const uint8_t* bytes, size_t size, uint32_t seed) {
  constexpr NetSocket kTag = 0x7FFF0001;
  auto* object = new FuzzFedSocket<T>;
  if (!object->registerObject()) abort();
  object->attach(kTag);
  for (size_t at = 0; at < size;) {
    ConnectedReceiveEvent ev;
    size_t n = sizeof ev.data;
    if (seed) {
      seed = seed * 1103515245u + 12345u;
      n = 1 + (seed >> 16) % (seed & 1 ? 7 : 1500);
    }
    n = std::min(n, size - at);
    ev.tag = U32(kTag);
    memcpy(ev.data, bytes + at, n);
    ev.size = U16(8 + n);
    TCPObject::processConnectedReceiveEvent(ev);
    at += n;
  }
  ConnectedNotifyEvent end;
  end.tag = U32(kTag);
  end.state = Disconnected;
  TCPObject::processConnectedNotifyEvent(end);
  std::vector<std::string> lines = std::move(object->lines);
  object->deleteObject();
  return lines;
}

template <class T>
int fuzzSocketObject(const uint8_t* data, size_t size) {
  static bool ready = [] {
    if (!StringTable) _StringTable::create();
    Con::init();
    Con::setBoolVariable("$Con::logBufferEnabled", false);
    if (!Sim::isInitialized()) Sim::init();
    return true;
  }();
  (void)ready;
  Con::clearLog();
  if (size < 4) return 0;
  uint32_t seed = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
  const std::vector<std::string> lines = fuzzFeedSocket<T>(data + 4, size - 4, 0);
  if (fuzzFeedSocket<T>(data + 4, size - 4, seed | 1) != lines) abort();
  if (!lines.empty()) corvex::fuzz::reached();
  return 0;
}
