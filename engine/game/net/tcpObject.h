#pragma once
// Script TCP sockets. A TCPObject connects to a host, listens on a port or
// adopts a connection accepted on its listener, sends text and hears about
// everything through script callbacks, with the received bytes cut into
// lines. The application object's connected-socket handlers find the object
// by its socket tag and forward the platform's events to it.
#include <string>

#include "console/simObject.h"
#include "platform/event.h"
#include "platform/platformNet.h"
#include "platform/types.h"

class TCPObject : public SimObject {
  typedef SimObject Parent;

 public:
  enum State : S32 { StateDisconnected = 0, StateResolved = 1, StateConnected = 2, StateListening = 3 };
  // A line longer than this is delivered cut to it; the rest up to its line
  // end is dropped.
  static constexpr U32 MaxLineLength = 64 * 1024;

  TCPObject();
  ~TCPObject() override;
  DECLARE_CONOBJECT(TCPObject);

  bool processArguments(S32 argc, const char** argv) override;
  bool onAdd() override;
  void onRemove() override;

  // ---- virtual operations, in slot order
  // Splits one line off bytes[0..length); the count of bytes consumed.
  virtual U32 onReceive(const U8* bytes, U32 length);
  virtual void onLine(const char* line);
  virtual void onDNSResolved();
  virtual void onDNSFailed();
  virtual void onConnected();
  virtual void onConnectFailed();
  virtual void onConnectRequest(const char* address, NetSocket newTag);
  virtual void onDisconnect();

  // ---- what the script methods do
  void connect(const char* address);
  void listen(const char* portText);
  // Sends the bytes as they are; false (with a console error) without a socket.
  bool send(const U8* bytes, U32 length, const char* method = "send");
  // Closes the socket (or cancels its pending lookup) and leaves the table.
  void disconnect();

  NetSocket getTag() const { return mTag; }
  S32 getState() const { return mState; }

  // Application event handlers.
  static void processConnectedAcceptEvent(const ConnectedAcceptEvent& event);
  static void processConnectedReceiveEvent(const ConnectedReceiveEvent& event);
  static void processConnectedNotifyEvent(const ConnectedNotifyEvent& event);

  // The object that owns the tag, or null.
  static TCPObject* find(NetSocket tag);
  // "%" escapes of the bytes outside the safe set; a space becomes "+".
  static std::string URLEncodeString(const char* text);

 protected:
  // The start of a line whose end has not arrived yet. Past MaxLineLength
  // bytes are only counted; the last one is kept to tell a dropped trailing
  // carriage return from a cut line.
  struct PartialLine {
    std::string bytes;
    U32 dropped = 0;
    U8 lastDropped = 0;
    void clear() {
      bytes.clear();
      dropped = 0;
      lastDropped = 0;
    }
    bool empty() const { return bytes.empty() && dropped == 0; }
  };

  // The line splitting over bytes[0..length): returns the consumed count.
  // A line that ended is handed to onLine only after every member is
  // updated, so the callback may delete or reconnect the object.
  U32 splitLine(const U8* bytes, U32 length);
  // The console text that names this object: "Name (id)" or "id".
  std::string describe() const;
  // Takes over a socket and enters it in the tag table.
  void attachSocket(NetSocket tag, S32 state);
  // Hands a line that was cut at MaxLineLength (with its warning) or whole.
  void deliverLine(std::string line, bool cut);
  // Raises the script callback of that name with no arguments.
  void raise(const char* callback);

  NetSocket mTag = InvalidSocket;
  TCPObject* mNext = nullptr;
  S32 mState = StateDisconnected;
  PartialLine mLine;

 private:
  void enterTable();
  void leaveTable();
};
