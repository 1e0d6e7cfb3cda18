#pragma once
// A developer's check that events get through a connection: carries a text
// to the other side, which prints it with the id of its connection.
#include <string>

#include "sim/netEvent.h"

class SimpleMessageEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  DECLARE_CONOBJECT(SimpleMessageEvent);
  SimpleMessageEvent() = default;
  explicit SimpleMessageEvent(const char* message) : mMessage(message ? message : ""), mHasMessage(message != nullptr) {}

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;

  const char* getMessage() const { return mHasMessage ? mMessage.c_str() : nullptr; }

 private:
  std::string mMessage;
  bool mHasMessage = false;
};
