// The platform event queue: copying by size, dispatch by kind, the pass
// boundary, quit, journal playback and bad records.
#include <cstring>
#include <functional>
#include <thread>

#include "game/gameFakes.h"

using namespace corvex::test;

namespace {

class QueueRecordingGame : public DefaultGame {
 public:
  // Called from inside a handler, to post during dispatch.
  std::function<void(QueueRecordingGame&)> onTime;

  void processQuitEvent() override {
    logCall("quit");
    DefaultGame::processQuitEvent();
  }
  void processTimeEvent(const TimeEvent& e) override {
    logCall("time " + std::to_string(e.elapsedTime));
    if (onTime) onTime(*this);
  }
  void processInputEvent(const InputEvent& e) override { logCall("input " + std::to_string(e.objInst)); }
  void processMouseMoveEvent(const MouseMoveEvent&) override { logCall("move"); }
  void processScreenTouchEvent(const ScreenTouchEvent&) override { logCall("touch"); }
  void processConsoleEvent(const ConsoleEvent& e) override {
    logCall("console " + std::string(e.data) + " size " + std::to_string(e.size));
  }
  void processPacketReceiveEvent(const PacketReceiveEvent& e) override {
    logCall("packet " + std::to_string(e.dataSize()));
  }
  void processConnectedAcceptEvent(const ConnectedAcceptEvent&) override { logCall("accept"); }
  void processConnectedReceiveEvent(const ConnectedReceiveEvent& e) override {
    logCall("receive " + std::to_string(e.dataSize()));
  }
  void processConnectedNotifyEvent(const ConnectedNotifyEvent& e) override {
    logCall("notify " + std::to_string(e.state));
  }
};

void postConsole(GameInterface& g, const char* text) {
  ConsoleEvent e;
  strcpy(e.data, text);
  e.size = U16(4 + strlen(text) + 1);
  g.postEvent(e);
}

class EventQueue : public GameFixture {
 protected:
  QueueRecordingGame rec;
};

}  // namespace

TEST_F(EventQueue, DispatchesEveryKindToItsHandlerInPostingOrder) {
  InputEvent key;
  key.objInst = 42;
  rec.postEvent(key);
  rec.postEvent(MouseMoveEvent());
  rec.postEvent(ScreenTouchEvent());
  PacketReceiveEvent packet;
  packet.size = 20 + 7;
  rec.postEvent(packet);
  TimeEvent t;
  t.elapsedTime = 16;
  rec.postEvent(t);
  postConsole(rec, "echo(1);");
  ConnectedReceiveEvent recv;
  recv.size = 8 + 3;
  rec.postEvent(recv);
  rec.postEvent(ConnectedAcceptEvent());
  ConnectedNotifyEvent note;
  note.state = Connected;
  rec.postEvent(note);
  rec.postEvent(QuitEvent());
  EXPECT_EQ(rec.getQueuedEventCount(), 10u);

  rec.processEvents();
  EXPECT_EQ(callLog(), (std::vector<std::string>{"input 42", "move", "touch", "packet 7", "time 16",
                                                 "console echo(1); size 13", "receive 3", "accept",
                                                 "notify 2", "quit"}));
  EXPECT_EQ(rec.getQueuedEventCount(), 0u);
}

TEST_F(EventQueue, PostingCopiesTheRecordAtOnce) {
  TimeEvent t;
  t.elapsedTime = 5;
  rec.postEvent(t);
  t.elapsedTime = 99;  // the producer's record is its own again
  rec.processEvents();
  EXPECT_EQ(callLog(), std::vector<std::string>{"time 5"});
}

TEST_F(EventQueue, EventsPostedDuringDispatchRunInTheNextPass) {
  rec.onTime = [](QueueRecordingGame& g) {
    TimeEvent again;
    again.elapsedTime = 1;
    g.postEvent(again);  // would loop for ever if dispatched in this pass
  };
  TimeEvent t;
  t.elapsedTime = 7;
  rec.postEvent(t);
  rec.processEvents();
  EXPECT_EQ(callLog(), std::vector<std::string>{"time 7"});
  EXPECT_EQ(rec.getQueuedEventCount(), 1u);
  rec.processEvents();
  EXPECT_EQ(callLog(), (std::vector<std::string>{"time 7", "time 1"}));
  rec.onTime = nullptr;
  rec.processEvents();
}

TEST_F(EventQueue, RecordsBehindAQuitAreDroppedAndNothingRunsAfterIt) {
  TimeEvent t;
  t.elapsedTime = 3;
  rec.postEvent(t);
  rec.postEvent(QuitEvent());
  rec.postEvent(t);
  postConsole(rec, "quit();");
  rec.processEvents();
  EXPECT_EQ(callLog(), (std::vector<std::string>{"time 3", "quit"}));
  EXPECT_FALSE(rec.isRunning());
  // Once stopped, nothing more is dispatched (and the copies are freed).
  rec.postEvent(t);
  rec.processEvents();
  EXPECT_EQ(callLog().size(), 2u);
}

TEST_F(EventQueue, AnExitFromAHandlerFreesEachRecordOfTheBatchOnce) {
  // An exit from inside a handler reaches clearEventQueue (through the
  // application object's destructor) while the batch is still walked: the
  // record handled before, the one being handled and those behind it.
  rec.onTime = [](QueueRecordingGame& g) {
    if (callLog().size() == 2) g.clearEventQueue();
  };
  for (U32 ms : {1u, 2u, 3u, 4u}) {
    TimeEvent t;
    t.elapsedTime = ms;
    rec.postEvent(t);
  }
  rec.processEvents();
  EXPECT_EQ(callLog(), (std::vector<std::string>{"time 1", "time 2"}));
  EXPECT_EQ(rec.getQueuedEventCount(), 0u);
  rec.onTime = nullptr;
  TimeEvent t;
  t.elapsedTime = 5;
  rec.postEvent(t);
  rec.processEvents();
  EXPECT_EQ(callLog().back(), "time 5");
}

TEST_F(EventQueue, BadRecordsAreRefusedWithoutReachingAHandler) {
  struct Case {
    U16 type;
    U16 size;
  };
  const Case cases[] = {
      {TimeEventType, 4},              // shorter than its payload
      {InputEventType, 100},
      {MouseMoveEventType, 8},
      {PacketReceiveEventType, 20},    // a datagram of 0 bytes
      {ConnectedReceiveEventType, 8},
      {ConnectedAcceptEventType, 12},
      {ConnectedNotifyEventType, 8},
      {ConsoleEventType, 4},           // no room for the terminating zero
      {10, 8},                         // unknown kinds are ignored
      {0xFFFF, 4},
      {QuitEventType, 2},              // shorter than the header itself
  };
  alignas(8) U8 buffer[sizeof(InputEvent)] = {};
  for (const Case& c : cases) {
    Event* e = reinterpret_cast<Event*>(buffer);
    e->type = c.type;
    e->size = c.size;
    rec.postEvent(*e);
  }
  // A console text without its zero inside the record.
  ConsoleEvent text;
  memset(text.data, 'x', sizeof text.data);
  text.size = 4 + 10;
  rec.postEvent(text);
  // An oversized datagram.
  PacketReceiveEvent packet;
  packet.size = 20 + 1500;
  rec.postEvent(packet);
  rec.processEvents();
  EXPECT_EQ(callLog(), std::vector<std::string>{"packet 1500"});
  EXPECT_TRUE(rec.isRunning());

  // Records handed straight to dispatch (as journal playback does) are
  // checked the same way.
  Event* e = reinterpret_cast<Event*>(buffer);
  e->type = PacketReceiveEventType;
  e->size = 0xFFFF;
  rec.processEvent(*e);
  EXPECT_EQ(callLog().size(), 1u);
}

TEST_F(EventQueue, DuringPlaybackOnlyQuitIsPosted) {
  rec.setJournalMode(GameInterface::JournalPlay);
  rec.postEvent(InputEvent());
  rec.postEvent(QuitEvent());
  rec.setJournalMode(GameInterface::JournalOff);
  rec.processEvents();
  EXPECT_EQ(callLog(), std::vector<std::string>{"quit"});
}

TEST_F(EventQueue, PostingFromOtherThreadsLosesNothing) {
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([this] {
      TimeEvent t;
      t.elapsedTime = 1;
      for (int k = 0; k < kEach; ++k) rec.postEvent(t);
    });
  for (auto& th : threads) th.join();
  rec.processEvents();
  EXPECT_EQ(callLog().size(), size_t(kThreads * kEach));
}

TEST_F(GameFixture, DefaultHandlersReachTheirServices) {
  // Without a canvas, input goes to the action maps.
  static int actionMapCalls;
  actionMapCalls = 0;
  game->actionMaps = [](const InputEvent&) {
    ++actionMapCalls;
    return true;
  };
  static std::string command;
  game->postCommand = [](const char* text) { command = text; };

  game->postEvent(InputEvent());
  MouseMoveEvent move;
  move.xPos = 3;
  move.yPos = 4;
  game->postEvent(move);  // no canvas: nobody
  game->processEvents();
  EXPECT_EQ(actionMapCalls, 1);
  EXPECT_TRUE(callLog().empty());

  // With a canvas that uses the key, the action maps do not see it.
  Canvas = &canvas;
  canvas.consumeInput = true;
  game->postEvent(InputEvent());
  game->postEvent(move);
  game->postEvent(ScreenTouchEvent());
  game->processEvents();
  canvas.consumeInput = false;
  EXPECT_EQ(actionMapCalls, 1);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"canvas input", "canvas move 3,4", "canvas touch"}));

  // A canvas that declines passes the key on.
  game->postEvent(InputEvent());
  game->processEvents();
  EXPECT_EQ(actionMapCalls, 2);

  callLog().clear();
  PacketReceiveEvent packet;
  packet.size = 20 + 12;
  game->postEvent(packet);
  postConsole(*game, "echo(\"hi\");");
  game->processEvents();
  EXPECT_EQ(callLog(), std::vector<std::string>{"packet 12"});
  EXPECT_EQ(command, "echo(\"hi\");");

  callLog().clear();
  game->refreshWindow();
  EXPECT_EQ(callLog(), std::vector<std::string>{"resetUpdateRegions"});
}
