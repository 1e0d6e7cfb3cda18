#pragma once
// The application object's abstract interface: the per-kind event handlers,
// the double-buffered platform event queue and its dispatch.
#include "core/tVector.h"
#include "platform/event.h"
#include "platform/types.h"

class GameInterface {
 public:
  enum JournalMode : U32 {
    JournalOff = 0,
    JournalSave = 1,
    JournalPlay = 2,
  };

  GameInterface();
  virtual ~GameInterface();
  GameInterface(const GameInterface&) = delete;
  GameInterface& operator=(const GameInterface&) = delete;

  virtual bool mainInitialize(S32 argc, const char** argv) = 0;
  virtual void mainLoop() = 0;
  virtual void mainShutdown() = 0;
  virtual void gameDeactivate(bool noRender) = 0;
  virtual void gameReactivate() = 0;
  virtual void textureKill() = 0;
  virtual void textureResurrect() = 0;
  virtual void refreshWindow() = 0;

  // Copies the record into the posting queue; any thread.
  virtual void postEvent(const Event& event);
  // Dispatches every record queued before the call; main thread.
  virtual void processEvents();
  // Dispatches one record by its type. While a journal is recorded, the
  // record is written first, so that the values its handling journals follow
  // it in the file.
  virtual void processEvent(const Event& event);

  virtual void processQuitEvent() = 0;
  virtual void processTimeEvent(const TimeEvent& event) = 0;
  virtual void processInputEvent(const InputEvent& event) = 0;
  virtual void processMouseMoveEvent(const MouseMoveEvent& event) = 0;
  virtual void processScreenTouchEvent(const ScreenTouchEvent& event) = 0;
  virtual void processConsoleEvent(const ConsoleEvent& event) = 0;
  virtual void processPacketReceiveEvent(const PacketReceiveEvent& event) = 0;
  virtual void processConnectedAcceptEvent(const ConnectedAcceptEvent& event) = 0;
  virtual void processConnectedReceiveEvent(const ConnectedReceiveEvent& event) = 0;
  virtual void processConnectedNotifyEvent(const ConnectedNotifyEvent& event) = 0;

  bool isRunning() const { return mRunning; }
  void setRunning(bool running) { mRunning = running; }
  U32 getJournalMode() const { return mJournalMode; }
  void setJournalMode(U32 mode) { mJournalMode = mode; }
  bool isJournalBreakSet() const { return mJournalBreak; }
  void setJournalBreak(bool set) { mJournalBreak = set; }
  bool isRestartSet() const { return mRequiresRestart; }
  void setRestart(bool restart) { mRequiresRestart = restart; }
  // Off while the game is deactivated without drawing: the canvas then keeps
  // the window as it is.
  bool isRenderEnabled() const { return mRenderEnabled; }

  // Records waiting for the next dispatch (tests and diagnostics).
  U32 getQueuedEventCount() const;
  // Frees every queued record without handling it.
  void clearEventQueue();

 protected:
  U32 mJournalMode = JournalOff;
  bool mRunning = true;
  bool mJournalBreak = false;
  bool mRequiresRestart = false;
  bool mRenderEnabled = true;

 private:
  Vector<Event*> mEventQueue1;
  Vector<Event*> mEventQueue2;
  Vector<Event*>* mCurrentQueue = &mEventQueue1;
  GameInterface* mPreviousGame = nullptr;
};

// The process-wide application object (the last one constructed).
extern GameInterface* Game;
