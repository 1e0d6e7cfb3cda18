// Script methods of the test connection class.
#include <string>

#include "console/console.h"
#include "console/consoleObject.h"
#include "console/stringStack.h"
#include "core/bitStream.h"
#include "net/netTestConnection.h"
#include "platform/platformString.h"
#include "console/simManager.h"
#include "sim/fileDownload.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "sim/netObject.h"
#include <cstdio>
#include <cstring>

namespace {
const char* returnText(const std::string& text) { return Con::getReturnBuffer(text.c_str()); }
}  // namespace

// (first, count) Queues numbered payloads for the data packets.
ConsoleMethod(NetTestConnection, queuePayloads, void, 2, 2, "") {
  object->queuePayloads(U32(Platform::atoi(argv[2])), U32(Platform::atoi(argv[3])));
}

// (guaranteeType, number) Posts a numbered test event; false when sending is off.
ConsoleMethod(NetTestConnection, postTestEvent, bool, 2, 2, "") {
  return object->postTestEvent(Platform::atoi(argv[2]), U32(Platform::atoi(argv[3])));
}
// Turns string translation on.
ConsoleMethod(NetTestConnection, translateStrings, void, 0, 0, "") { object->setTranslatesStrings(true); }
// (text) Sends the text in a test event; a tagged string as its slot.
ConsoleMethod(NetTestConnection, sendString, void, 1, 1, "") { object->sendString(argv[2]); }
// (on) Whether events may be posted.
ConsoleMethod(NetTestConnection, setSendingEvents, void, 1, 1, "") { object->setSendingEvents(Platform::atob(argv[2])); }
// Test events processed here so far.
ConsoleMethod(NetTestConnection, getEventArrivalCount, S32, 0, 0, "") { return S32(object->eventArrivals.size()); }

// Payloads handed up so far.
ConsoleMethod(NetTestConnection, getArrivalCount, S32, 0, 0, "") { return S32(object->arrivals.size()); }

// Space-separated payload numbers: handed up here, and those whose packets
// were reported arrived at the peer.
ConsoleMethod(NetTestConnection, getArrivalList, const char*, 0, 0, "") {
  std::string text;
  for (U32 v : object->arrivals) {
    if (!text.empty()) text += ' ';
    text += std::to_string(v);
  }
  return returnText(text);
}
ConsoleMethod(NetTestConnection, getDeliveredList, const char*, 0, 0, "") {
  std::string text;
  for (U32 v : object->delivered) {
    if (!text.empty()) text += ' ';
    text += std::to_string(v);
  }
  return returnText(text);
}

// Payloads whose packets were reported arrived; and packets reported lost.
ConsoleMethod(NetTestConnection, getDeliveredCount, S32, 0, 0, "") { return S32(object->delivered.size()); }
ConsoleMethod(NetTestConnection, getLostCount, S32, 0, 0, "") {
  S32 lost = 0;
  for (U8 n : object->notifies) lost += n == 0;
  return lost;
}
// Packets still waiting for their fate.
ConsoleMethod(NetTestConnection, getNotifyQueueLength, S32, 0, 0, "") { return S32(object->getNotifyQueueLength()); }

// "delay size" of the rate this side sends at, and of its advertised maximum.
ConsoleMethod(NetTestConnection, getCurRate, const char*, 0, 0, "") {
  const NetConnection::NetRate& r = object->getCurRate();
  std::string text = std::to_string(r.updateDelay);
  text += ' ';
  text += std::to_string(r.packetSize);
  return returnText(text);
}
ConsoleMethod(NetTestConnection, getMaxRate, const char*, 0, 0, "") {
  const NetConnection::NetRate& r = object->getMaxRate();
  std::string text = std::to_string(r.updateDelay);
  text += ' ';
  text += std::to_string(r.packetSize);
  return returnText(text);
}

ConsoleMethod(NetTestConnection, isEstablished, bool, 0, 0, "") { return object->isEstablished(); }
ConsoleMethod(NetTestConnection, getHandshakeSequence, const char*, 0, 0, "") {
  return returnText(std::to_string(object->getSequence()));
}
ConsoleMethod(NetTestConnection, getPingSendCount, S32, 0, 0, "") { return S32(object->getPingSendCount()); }
// (force) Sends a data packet now if the window allows.
ConsoleMethod(NetTestConnection, sendNow, void, 0, 0, "") { object->checkPacketSend(true); }

// The bit streams' Huffman codes as "code/bits" for characters 0 to 255, for
// drivers that read the strings the engine writes.
ConsoleFunction(netTestHuffmanCodes, const char*, 0, 0, "") {
  std::string text;
  for (U32 c = 0; c < 256; ++c) {
    U32 bits = 0;
    U32 code = HuffmanProcessor::getCode(U8(c), &bits);
    if (c) text += ' ';
    text += std::to_string(code);
    text += '/';
    text += std::to_string(bits);
  }
  return returnText(text);
}

// (group) This program's class-list checksum of a network class group.
ConsoleFunction(netTestClassCRC, const char*, 1, 1, "") {
  return returnText(std::to_string(AbstractClassRep::getClassCRC(U32(Platform::atoi(argv[1])))));
}

// ---- ghosting
// (on) Makes or drops the server-side ghost records / the client-side slots.
ConsoleMethod(NetTestConnection, setGhostFrom, void, 1, 1, "") { object->setGhostFrom(Platform::atob(argv[2])); }
ConsoleMethod(NetTestConnection, setGhostTo, void, 1, 1, "") { object->setGhostTo(Platform::atob(argv[2])); }
// (object) The object whose scope query decides what this client sees.
ConsoleMethod(NetTestConnection, setScopeObject, void, 1, 1, "") {
  object->setScopeObject(dynamic_cast<NetObject*>(Sim::findObject(argv[2])));
}
ConsoleMethod(NetTestConnection, activateGhosting, void, 0, 0, "") { object->activateGhosting(); }
ConsoleMethod(NetTestConnection, resetGhosting, void, 0, 0, "") { object->resetGhosting(); }
// (message, sequence, ghostCount) Posts a raw connection message.
ConsoleMethod(NetTestConnection, sendConnectionMessage, void, 3, 3, "") {
  object->sendConnectionMessage(U32(Platform::atoi(argv[2])), U32(Platform::atoi(argv[3])),
                                U32(Platform::atoi(argv[4])));
}
// (names...) Posts a raw download request for up to 31 names.
ConsoleMethod(NetTestConnection, postDownloadRequest, void, 1, 31, "") {
  auto* event = new FileDownloadRequestEvent;
  for (S32 i = 2; i < argc; ++i) snprintf(event->mFileNames[event->mNameCount++], 256, "%s", argv[i]);
  object->postNetEvent(event);
}
// (bytes) Posts a raw file chunk of that many 'x' bytes.
ConsoleMethod(NetTestConnection, postFileChunk, void, 1, 1, "") {
  U8 data[63];
  memset(data, 'x', sizeof data);
  object->postNetEvent(new FileChunkEvent(data, U32(Platform::atoi(argv[2]))));
}
// (index, object) Posts a ghost-always event for that object with that index.
ConsoleMethod(NetTestConnection, postGhostAlwaysObject, void, 2, 2, "") {
  SimObject* found = Sim::findObject(argv[3]);
  object->postNetEvent(new GhostAlwaysObjectEvent(found ? S32(found->getId()) : 0, U32(Platform::atoi(argv[2]))));
}
// (connection, index, object) The same on any connection, a game
// connection included: what a hostile client of a game server can send.
ConsoleFunction(netTestPostGhostAlways, bool, 3, 3, "") {
  auto* connection = dynamic_cast<NetConnection*>(Sim::findObject(argv[1]));
  SimObject* found = Sim::findObject(argv[3]);
  if (!connection || !found) return false;
  return connection->postNetEvent(new GhostAlwaysObjectEvent(S32(found->getId()), U32(Platform::atoi(argv[2]))));
}
// Events posted and not yet delivered.
ConsoleMethod(NetTestConnection, getPendingEventCount, S32, 0, 0, "") { return S32(object->getPendingEventCount()); }
// Ghosts alive here and ghost-always objects waiting.
ConsoleMethod(NetTestConnection, getGhostAlwaysSaveCount, S32, 0, 0, "") { return S32(object->getGhostAlwaysSaveCount()); }

// ---- recording
// (file) Starts recording what this connection receives; false on failure.
ConsoleMethod(NetTestConnection, startRecording, bool, 1, 1, "") { return object->startConnectionRecording(argv[2]); }
ConsoleMethod(NetTestConnection, stopRecording, void, 0, 0, "") { object->stopRecording(); }
// (file) Loads a recording's start block; false when missing or damaged.
ConsoleMethod(NetTestConnection, startPlayback, bool, 1, 1, "") { return object->startConnectionPlayback(argv[2]); }
// Plays one block; false (and the connection deleted) at the end.
ConsoleMethod(NetTestConnection, playNextBlock, bool, 0, 0, "") { return object->playNextBlock(); }
