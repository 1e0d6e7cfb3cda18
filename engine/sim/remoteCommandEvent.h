#pragma once
// Remote commands: a script on one side calls a global function of the
// other side's scripts by a tagged command name ("serverCmd" + name on a
// server, "clientCmd" + name on a client). Tagged arguments travel as the
// slots of the connection's string table and are expanded on arrival.
#include <string>

#include "sim/netEvent.h"
#include "sim/netStringTable.h"

class NetConnection;

class RemoteCommandEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  static constexpr S32 MaxArgs = 20;
  static constexpr S32 ArgCountBits = 5;
  static constexpr U32 BufferSize = 1024;
  // How an argument arrived (the string packing kinds that matter here).
  enum ArgKind : U8 { KindPlain = 0, KindTag = 1 };

  DECLARE_CONOBJECT(RemoteCommandEvent);
  RemoteCommandEvent() = default;

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;

  // Sends argv[0] (the command tag) and its arguments over the connection.
  // A command that is not a tag, or a tag argument that names no string,
  // prints the tag error and sends nothing. Trailing empty arguments are
  // dropped.
  static void sendRemoteCommand(NetConnection* connection, S32 argc, const char** argv);

  S32 getArgCount() const { return mArgc; }
  const std::string& getArg(S32 index) const { return mArgv[index]; }

 private:
  // Why a received command is refused; null when it may run.
  const char* checkArguments(NetConnection* connection);

  S32 mArgc = 0;
  // Slot 0 is free for the function name while the event is processed.
  std::string mArgv[MaxArgs + 1];
  // References on the global strings of the tag arguments.
  NetStringHandle mTagged[MaxArgs + 1];
  ArgKind mKind[MaxArgs + 1] = {};
};

// The decimal id of a tag's textual form ("\x01" + digits, the byte
// optional when allowPlain); 0 when the text is no such form. Digits may be
// followed by a space and text (an expanded tag).
U32 parseTaggedStringId(const char* text, bool allowPlain);
