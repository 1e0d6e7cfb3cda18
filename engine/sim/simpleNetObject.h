#pragma once
// A developer's check that ghosts get through a connection: its text is
// printed on every client that receives an update of it.
#include "sim/netObject.h"

class SimpleNetObject : public NetObject {
  typedef NetObject Parent;

 public:
  DECLARE_CONOBJECT(SimpleNetObject);
  SimpleNetObject();

  U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
  void unpackUpdate(NetConnection* connection, BitStream* stream) override;

  // Marks the object dirty; a text longer than 255 characters is cut.
  void setMessage(const char* message);
  const char* getMessage() const { return mMessage; }

 private:
  char mMessage[256];
};
