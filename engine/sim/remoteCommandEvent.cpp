#include "sim/remoteCommandEvent.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/peerLog.h"
#include "core/bitStream.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETEVENT_V1(RemoteCommandEvent);

namespace {
const char* const ClientPrefix = "clientCmd";
const char* const ServerPrefix = "serverCmd";

bool isCommandNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

U32 parseTaggedStringId(const char* text, bool allowPlain) {
  if (!text) return 0;
  if (U8(text[0]) == 0x01) ++text;
  else if (!allowPlain) return 0;
  U64 id = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; ++p) {
    id = id * 10 + U64(*p - '0');
    if (id > 0x7FFFFFFF) return 0;
  }
  if (p == text || (*p && *p != ' ')) return 0;
  return U32(id);
}

//-----------------------------------------------------------------------------
// Sending

void RemoteCommandEvent::sendRemoteCommand(NetConnection* connection, S32 argc, const char** argv) {
  if (!connection || argc < 1 || !argv || !argv[0]) return;
  if (U8(argv[0][0]) != 0x01) {
    Con::errorfTyped(ConsoleLogEntry::Script, "Remote Command Error - command must be a tag: %s", argv[0]);
    return;
  }
  // Trailing empty arguments are not sent; earlier ones are.
  S32 count = 1;
  for (S32 i = 1; i < argc && i < MaxArgs; ++i)
    if (argv[i] && argv[i][0]) count = i + 1;

  // A tag that names no string would go out as slot 0, which names
  // whatever the peer holds there.
  ConnectionStringTable* table = connection->getStringTable();
  for (S32 i = 0; i < count; ++i) {
    if (!argv[i] || U8(argv[i][0]) != 0x01) continue;
    U32 id = parseTaggedStringId(argv[i], false);
    if (!table || !gNetStringTable || !id || !gNetStringTable->lookupString(id)) {
      Con::errorfTyped(ConsoleLogEntry::Script, "Remote Command Error - command must be a tag: %s", argv[i]);
      return;
    }
  }

  // The peer learns each tag's text before the command that uses it.
  for (S32 i = 0; i < count; ++i) connection->validateSendString(argv[i]);

  auto* event = new RemoteCommandEvent;
  event->mArgc = count;
  for (S32 i = 0; i < count; ++i) {
    const char* arg = argv[i] ? argv[i] : "";
    if (U8(arg[0]) == 0x01) {
      NetStringHandle handle(parseTaggedStringId(arg, false));
      char slot[16];
      snprintf(slot, sizeof slot, "\x01%u", table->lookupString(handle));
      event->mArgv[i + 1] = slot;
      event->mTagged[i + 1] = std::move(handle);
      event->mKind[i + 1] = KindTag;
    } else {
      event->mArgv[i + 1] = arg;
    }
  }
  connection->postNetEvent(event);
}

//-----------------------------------------------------------------------------
// The wire

void RemoteCommandEvent::pack(NetConnection* connection, BitStream* stream) {
  stream->writeInt(mArgc, ArgCountBits);
  for (S32 i = 1; i <= mArgc; ++i) {
    // A received plain text that begins with the tag byte (a recording of a
    // waiting event) stays plain.
    if (mKind[i] == KindPlain && U8(mArgv[i][0]) == 0x01) {
      stream->writeInt(PackPlain, PackKindBits);
      stream->writeString(mArgv[i].c_str(), 255);
      continue;
    }
    connection->packString(stream, mArgv[i].c_str());
  }
}

void RemoteCommandEvent::write(NetConnection* connection, BitStream* stream) { pack(connection, stream); }

void RemoteCommandEvent::unpack(NetConnection* connection, BitStream* stream) {
  S32 count = stream->readInt(ArgCountBits);
  if (stream->hasError()) return;
  // Five bits could announce 31 arguments for 20 places.
  if (count < 1 || count > MaxArgs) {
    connection->setLastError("Invalid packet.");
    return;
  }
  char buffer[BufferSize];
  for (S32 i = 1; i <= count; ++i) {
    // The kind decides what may be expanded: a plain text may begin with
    // the tag byte too.
    S32 start = stream->getBitPosition();
    S32 kind = stream->readInt(PackKindBits);
    stream->setBitPosition(start);
    connection->unpackString(stream, buffer);
    if (stream->hasError()) return;
    mArgv[i] = buffer;
    mKind[i] = kind == PackTagged ? KindTag : KindPlain;
  }
  mArgc = count;
}

//-----------------------------------------------------------------------------
// Running a received command

const char* RemoteCommandEvent::checkArguments(NetConnection* connection) {
  if (mArgc < 1 || mArgc > MaxArgs) return "a bad argument count";
  if (mKind[1] != KindTag) return "the command is not a tag";
  ConnectionStringTable* table = connection->getStringTable();
  for (S32 i = 1; i <= mArgc; ++i) {
    if (mKind[i] == KindPlain) {
      if (U8(mArgv[i][0]) == 0x01) return "a plain argument begins with the tag byte";
      continue;
    }
    U32 slot = U32(atoi(mArgv[i].c_str() + 1));
    if (!table || !gNetStringTable || slot >= ConnectionStringTable::EntryCount ||
        table->lookupRemoteString(slot).isNull())
      return "a tag names an empty slot";
  }
  return nullptr;
}

void RemoteCommandEvent::process(NetConnection* connection) {
  const S32 connectionId = S32(connection->getId());
  const std::string peer = connection->getPeerText();
  auto refuse = [&](const char* why) {
    PeerLog::printf(peer.c_str(), PeerLog::Error, "Remote Command Error - connection %d: %s; command dropped",
                    connectionId, why);
  };
  if (const char* why = checkArguments(connection)) {
    refuse(why);
    return;
  }

  // From the last argument back, so that a tag's placeholders take the
  // already expanded arguments after it.
  ConnectionStringTable* table = connection->getStringTable();
  char buffer[BufferSize];
  const char* following[MaxArgs];
  for (S32 i = mArgc; i >= 1; --i) {
    if (mKind[i] != KindTag) continue;
    mTagged[i] = table->lookupRemoteString(U32(atoi(mArgv[i].c_str() + 1)));
    S32 count = 0;
    for (S32 j = i + 1; j <= mArgc; ++j) following[count++] = mArgv[j].c_str();
    gNetStringTable->expandTaggedString(mTagged[i].getIndex(), buffer, BufferSize, count, following);
    mArgv[i] = buffer;
  }

  // The name is what follows the first space of the expanded command.
  const char* space = strchr(mArgv[1].c_str(), ' ');
  if (!space) {
    refuse("the command has no name");
    return;
  }
  const char* name = space + 1;
  size_t nameLength = strlen(name);
  if (nameLength == 0) {
    refuse("the command has no name");
    return;
  }
  for (const char* p = name; *p; ++p) {
    if (!isCommandNameChar(*p)) {
      refuse("the command name is not letters, digits and _");
      return;
    }
  }
  const bool toServer = connection->isConnectionToServer();
  const char* prefix = toServer ? ClientPrefix : ServerPrefix;
  if (strlen(prefix) + nameLength + 1 > BufferSize) {
    refuse("the command name is too long");
    return;
  }
  mArgv[0] = std::string(prefix) + name;

  // Only a global function of that name runs; a name that no function has
  // is not interned.
  if (!Con::isFunction(mArgv[0].c_str())) {
    PeerLog::printf(peer.c_str(), PeerLog::Warning, "%s: Unknown command.", mArgv[0].c_str());
    return;
  }
  const char* argv[MaxArgs + 2];
  S32 argc = 0;
  char idText[16];
  argv[argc++] = mArgv[0].c_str();
  if (!toServer) {
    snprintf(idText, sizeof idText, "%d", connectionId);
    argv[argc++] = idText;
  }
  for (S32 i = 2; i <= mArgc; ++i) argv[argc++] = mArgv[i].c_str();
  Con::executeGlobal(argc, argv);
}
