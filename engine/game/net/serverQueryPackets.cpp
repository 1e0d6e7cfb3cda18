/*
 * Turns the server query messages into bytes and back. Each body struct writes its fields through
 * a few text and list helpers, and its read takes them in the same order; nothing in the data
 * marks a field, so the two must change together. Counts and lengths go ahead of what they count
 * and are capped to their width on writing. Reads check some steps at once and leave others to the
 * stream's error flag, so a false answer can leave a struct partly filled.
 */
#include "game/net/serverQueryPackets.h"

#include <algorithm>
#include <cstring>

#include "core/bitStream.h"

namespace ServerQuery {

void writeHeader(BitStream* s, U8 kind, U8 flags, U32 key) {
  s->write(kind);
  s->write(flags);
  s->write(key);
}

bool readFlagsAndKey(BitStream* s, Header& h) {
  s->read(&h.flags);
  s->read(&h.key);
  return !s->hasError();
}

void writeShortText(BitStream* s, const char* text) {
  // Capped before the narrowing: a 300 byte text goes out as its first 255 bytes, where U8(300)
  // would announce 44. A null text becomes an empty one.
  U32 len = text ? U32(std::min<size_t>(strlen(text), 255)) : 0;
  s->write(U8(len));
  if (len) s->write(len, text);
}

bool readShortText(BitStream* s, std::string& out) {
  U8 len = 0;
  if (!s->read(&len)) return false;
  char buf[256];
  if (len && !s->read(len, buf)) return false;
  // Built from the length, not from a terminator, so zero bytes inside a received text are kept,
  // while the writer stops at the first one.
  out.assign(buf, len);
  return !s->hasError();
}

void writeLongText(BitStream* s, const char* text, U32 maxLength) {
  U32 len = text ? U32(std::min<size_t>(strlen(text), std::min<U32>(maxLength, 0xFFFF))) : 0;
  s->write(U16(len));
  if (len) s->write(len, text);
}

bool readLongText(BitStream* s, std::string& out) {
  U16 len = 0;
  if (!s->read(&len)) return false;
  // The length comes from the sender: no more than the datagram holds.
  if (U64(len) * 8 > U64(s->getStreamSize()) * 8 - U64(s->getBitPosition())) return false;
  // The check above keeps this allocation within the bytes that are left: a claimed length of 100
  // needs 800 bits, so with 30 bytes (240 bits) remaining it is refused before this point.
  out.resize(len);
  if (len && !s->read(len, out.data())) return false;
  return !s->hasError();
}

void writeText(BitStream* s, const char* text, bool shortForm, U32 maxLength) {
  char cut[256];
  // Capped at 255 whatever maxLength says, so the terminator lands at cut[255] at the latest. A
  // null text gives length 0 and an empty string.
  size_t len = text ? std::min<size_t>(strlen(text), std::min<U32>(maxLength, 255)) : 0;
  if (len) memcpy(cut, text, len);
  cut[len] = 0;
  if (shortForm) writeShortText(s, cut);
  else s->writeString(cut, 255);
}

bool readText(BitStream* s, std::string& out, bool shortForm) {
  if (shortForm) return readShortText(s, out);
  char buf[256];
  buf[0] = 0;
  s->readString(buf);
  if (s->hasError()) return false;
  out = buf;
  return true;
}

namespace {
void writeTextList(BitStream* s, const std::vector<std::string>& list) {
  U32 n = U32(std::min<size_t>(list.size(), 255));
  s->write(U8(n));
  for (U32 i = 0; i < n; ++i) writeShortText(s, list[i].c_str());
}

bool readTextList(BitStream* s, std::vector<std::string>& list) {
  U8 n = 0;
  if (!s->read(&n)) return false;
  list.assign(n, std::string());
  for (std::string& t : list)
    if (!readShortText(s, t)) return false;
  return true;
}
}  // namespace

void GameTypes::write(BitStream* s) const {
  writeTextList(s, gameTypes);
  writeTextList(s, missionTypes);
}

bool GameTypes::read(BitStream* s) { return readTextList(s, gameTypes) && readTextList(s, missionTypes); }

void ListRequestBody::write(BitStream* s) const {
  s->write(packetIndex);
  writeShortText(s, gameType.c_str());
  writeShortText(s, missionType.c_str());
  s->write(minPlayers);
  s->write(maxPlayers);
  s->write(regionMask);
  s->write(version);
  s->write(filterFlags);
  s->write(maxBots);
  s->write(minCPU);
  U32 n = U32(std::min<size_t>(buddies.size(), 255));
  s->write(U8(n));
  for (U32 i = 0; i < n; ++i) s->write(buddies[i]);
}

bool ListRequestBody::read(BitStream* s) {
  s->read(&packetIndex);
  if (!readShortText(s, gameType) || !readShortText(s, missionType)) return false;
  // These reads go unchecked because the stream keeps its error flag; the test at the end catches
  // a failure in any of them.
  s->read(&minPlayers);
  s->read(&maxPlayers);
  s->read(&regionMask);
  s->read(&version);
  s->read(&filterFlags);
  s->read(&maxBots);
  s->read(&minCPU);
  U8 n = 0;
  s->read(&n);
  // The count is one byte, so a false one costs at most 255 entries before the final check rejects
  // the body.
  buddies.assign(n, 0);
  for (U32& id : buddies) s->read(&id);
  return !s->hasError();
}

NetAddress ipv4Address(const U8 ip[4], U16 port) {
  NetAddress a{};
  a.type = 0;
  memcpy(a.netNum, ip, 4);
  a.port = port;
  return a;
}

void ListPacket::write(BitStream* s) const {
  s->write(index);
  s->write(count);
  U16 n = U16(std::min<size_t>(servers.size(), 0xFFFF));
  s->write(n);
  for (U32 i = 0; i < n; ++i) {
    s->write(4, servers[i].netNum);
    s->write(servers[i].port);
  }
}

bool ListPacket::read(BitStream* s) {
  U16 n = 0;
  s->read(&index);
  s->read(&count);
  if (!s->read(&n)) return false;
  // Six bytes a server: no more than the datagram holds.
  if (U64(n) * 48 > U64(s->getStreamSize()) * 8 - U64(s->getBitPosition())) return false;
  servers.clear();
  // The bound above matters here: n can claim 65535 servers, yet even three need 3 * 48 = 144 bits
  // of remaining data.
  servers.reserve(n);
  for (U32 i = 0; i < n; ++i) {
    U8 ip[4];
    U16 port = 0;
    s->read(4, ip);
    s->read(&port);
    servers.push_back(ipv4Address(ip, port));
  }
  return !s->hasError();
}

void MasterInfo::write(BitStream* s) const {
  writeShortText(s, gameType.c_str());
  writeShortText(s, missionType.c_str());
  s->write(maxPlayers);
  s->write(regionMask);
  s->write(version);
  s->write(status);
  s->write(botCount);
  s->write(cpuSpeed);
  U32 n = U32(std::min<size_t>(guids.size(), 255));
  s->write(U8(n));
  for (U32 i = 0; i < n; ++i) s->write(guids[i]);
}

bool MasterInfo::read(BitStream* s) {
  if (!readShortText(s, gameType) || !readShortText(s, missionType)) return false;
  s->read(&maxPlayers);
  s->read(&regionMask);
  s->read(&version);
  s->read(&status);
  s->read(&botCount);
  s->read(&cpuSpeed);
  U8 n = 0;
  s->read(&n);
  guids.assign(n, 0);
  for (U32& g : guids) s->read(&g);
  return !s->hasError();
}

void PingAnswer::write(BitStream* s, bool shortForm) const {
  writeText(s, versionText.c_str(), shortForm);
  s->write(currentProtocol);
  s->write(minimumProtocol);
  s->write(version);
  // Only the writer cuts the name to 24 bytes; the reader does not enforce that limit on what
  // another sender wrote.
  writeText(s, name.c_str(), shortForm, ServerNameLength);
}

bool PingAnswer::read(BitStream* s, bool shortForm) {
  if (!readText(s, versionText, shortForm)) return false;
  s->read(&currentProtocol);
  s->read(&minimumProtocol);
  s->read(&version);
  return readText(s, name, shortForm) && !s->hasError();
}

void InfoAnswer::write(BitStream* s, bool shortForm) const {
  writeText(s, gameType.c_str(), shortForm);
  writeText(s, missionType.c_str(), shortForm);
  writeText(s, missionName.c_str(), shortForm);
  s->write(status);
  s->write(playerCount);
  s->write(maxPlayers);
  s->write(botCount);
  s->write(cpuSpeed);
  writeText(s, info.c_str(), shortForm);
  // Whatever the script made of the state text, it ends where the packet does.
  S32 roomBits = S32(BitStream::MaxPacketSize) * 8 - s->getBitPosition() - 16;
  // The 16 bits already taken off are for the length that writeLongText puts first. With 100 bits
  // left in the packet, 84 remain for the text, which makes 10 whole bytes; with nothing to spare
  // the room is 0 and an empty text is written.
  U32 room = roomBits > 0 ? U32(roomBits / 8) : 0;
  writeLongText(s, state.c_str(), room);
}

bool InfoAnswer::read(BitStream* s, bool shortForm) {
  if (!readText(s, gameType, shortForm) || !readText(s, missionType, shortForm) ||
      !readText(s, missionName, shortForm))
    return false;
  s->read(&status);
  s->read(&playerCount);
  s->read(&maxPlayers);
  s->read(&botCount);
  s->read(&cpuSpeed);
  if (s->hasError() || !readText(s, info, shortForm)) return false;
  return readLongText(s, state);
}

}  // namespace ServerQuery
