#pragma once
// The remote script debugger: one TCP client logs in with a password, sets
// breakpoints in script files, stops the evaluator at them, steps, reads the
// call stack, evaluates expressions in a frame and watches the console.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/telnetConsole.h"
#include "platform/platformNet.h"
#include "platform/types.h"

class CodeBlock;

class TelnetDebugger {
 public:
  static void create();
  static void destroy();

  void process();
  void configure(S32 port, const char* password, bool holdUntilClient);
  void dropClient();
  bool isConnected() const { return mState == Running; }

  // From the evaluator and the code blocks.
  virtual void onBreakpointHit(CodeBlock* code, U32 line);
  // Whether a run's frame changes concern a step out or over in progress.
  bool wantsFrameNotes() const { return mState != NotConnected && mResumeBreakDepth >= 0; }
  void noteFramePushed();
  void noteFramePopped();
  void noteCodeBlockAdded(CodeBlock* code);
  void noteCodeBlockRemoved(CodeBlock* code);

  // Drops every breakpoint attached to one code block.
  void liftBlockBreakpoints(CodeBlock* code);

 protected:
  TelnetDebugger();
  virtual ~TelnetDebugger();

 private:
  // One client is logged in at a time. Until one is, connections wait for
  // their password in a room, one for any one address.
  enum { InputSize = 2048 };
  enum State { NotConnected = 0, WaitingForPassword = 1, Holding = 2, Running = 3 };

  struct Peer {
    NetSocket socket = InvalidSocket;
    U32 address = 0;
    char addressText[32] = {};
    U32 connectedAt = 0;
    // InputSize bytes, made when the first arrive: a waiting connection
    // that sends nothing costs none.
    std::unique_ptr<char[]> input;
    S32 inputCount = 0;
    // A password line waiting for its address's delay to pass.
    bool checkPending = false;
    std::string pendingLine;
    WaitingRoom::Seat seat = WaitingRoom::NoSeat;  // while waiting
  };

  struct Breakpoint {
    const char* fileName = nullptr;  // interned without regard to case
    CodeBlock* code = nullptr;
    S32 line = 0;
    S32 passCount = 0;
    S32 hits = 0;
    std::string condition;
    bool clearOnHit = false;
    Breakpoint* next = nullptr;
  };

  static void consumer(S32 level, const char* line);

  void acceptClients();
  void acceptClient(NetSocket socket, const NetAddress& address);
  void serviceWaiting(U32 now);
  // Reads and handles the peer's lines; false when it is gone (lost, or
  // moved from waiting to the client on logging in).
  bool readInput(Peer& peer);
  bool readInput() { return readInput(mClient); }
  void handleLine(Peer& peer, std::string& line);
  void checkPassword(Peer& peer);
  void closeWaiting(Peer& peer, const char* reason);
  // Zeroes what the peer sent and has not been handled (a password, perhaps).
  static void wipeInput(Peer& peer);
  void updateState();
  void disconnect();
  void send(const char* text);
  void sendf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  Breakpoint** findBreakpoint(const char* fileName, S32 line);
  // Checks and moves the breakpoint's line in its block; false when it was refused.
  bool fitBreakpoint(Breakpoint* bp, S32 requestedLine);
  void placeBreakpoint(const char* fileName, S32 line, bool clearOnHit, S32 passCount, const char* condition);
  void liftBreakpoint(const char* fileName, S32 line);
  void liftAllBreakpoints();
  void setAllBreaks();
  void clearAllBreaks();
  void restoreBreakpoints();

  void holdAtBreak();
  void sendBreak();
  void armNextStatement();
  void resumeRun();
  void doStepIn();
  void doStepOver();
  void doStepOut();
  void evalInFrame(const std::string& tag, S32 frame, const std::string& expression);
  void sendFileList();
  void sendBreakList(const char* fileName);

  S32 mPort = -1;
  NetSocket mListenSocket = InvalidSocket;
  Peer mClient;  // the one logged in, or none
  std::vector<std::unique_ptr<Peer>> mWaiting;
  WaitingRoom mRoom;
  std::unordered_map<WaitingRoom::Seat, Peer*> mSeated;
  std::string mPassword;
  S32 mState = NotConnected;
  bool mHoldUntilClient = false;
  Breakpoint* mBreakpoints = nullptr;
  bool mHolding = false;
  bool mStopAtNext = false;
  S32 mResumeBreakDepth = -1;
};

extern TelnetDebugger* TelDebugger;
