// The event queue: order, the clock, cancellation, schedules from script
// functions and methods, refused delays and posting from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "simTestUtil.h"

namespace {

using corvex::test::SimTest;

// Event runs and script calls both write here, so one list shows how the two kinds interleave. It
// has no lock: only code that runs on the thread calling advanceTime may append to it.
std::vector<std::string> gLog;

// Records its tag when it runs; may post a follow-up from inside the pass.
class TagEvent : public SimEvent {
 public:
  // A negative repostDelay, the default, makes the event run once. Zero or more makes every run
  // post the next one.
  TagEvent(std::string tag, S32 repostDelay = -1) : mTag(std::move(tag)), mRepost(repostDelay) {}
  void process(SimObject* obj) override {
    gLog.push_back(mTag + "@" + std::to_string(Sim::getCurrentTime()));
    // The follow-up is a new event with the same tag and delay, due relative to this event's own
    // time, so the chain has no end of its own and stops only when the queue is cancelled.
    if (mRepost >= 0) Sim::postEvent(obj, new TagEvent(mTag, mRepost), Sim::getCurrentTime() + U32(mRepost));
  }
  std::string mTag;
  S32 mRepost;
};

// A script-callable recorder: "name(args...)" into the log.
void record(SimObject* obj, S32 argc, const char** argv) {
  std::string line = argv[0];
  line += "(";
  // With an object, argv[1] is skipped, so the arguments start at 2 instead of 1. The comma goes
  // before each argument but the first: {"ping", object, "p1"} with an object gives "ping(p1)".
  for (S32 i = obj ? 2 : 1; i < argc; ++i) line += std::string(i > (obj ? 2 : 1) ? "," : "") + argv[i];
  line += ")";
  gLog.push_back(line);
}

class SimEvents : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    gLog.clear();
    // A maximum of 0 sets no upper limit: simEvRecord is later run with two arguments. The method
    // below has a minimum of 2 because the object takes a place in argv as well.
    Con::addCommand("simEvRecord", &record, "", 1, 0);
    Con::addCommand("SimEvReceiver", "ping", &record, "", 2, 0);
    Con::addCommand("SimEvNs", "fn", &record, "", 1, 0);
  }
  // The time is a point on the simulation clock, not a delay from now. Returns the event's number,
  // or 0 when the post is refused.
  U32 post(SimObject* obj, const char* tag, U32 time) { return Sim::postEvent(obj, new TagEvent(tag), time); }
};

TEST_F(SimEvents, RunInTimeOrderAndFirstInFirstOutOnTies) {
  SimObject* root = Sim::getRootGroup();
  post(root, "a", 20);
  post(root, "b", 20);
  // Posted between the events of time 20 to show that sorting by time does not disturb their
  // order: a, b and c still run as they were posted.
  post(root, "early", 10);
  post(root, "c", 20);
  post(root, "late", 40);
  // While an event runs, the clock reads that event's due time, hence "early@10". After the pass
  // it stands at the target, 30, and "late" stays queued for 40.
  Sim::advanceTime(30);
  EXPECT_EQ(gLog, (std::vector<std::string>{"early@10", "a@20", "b@20", "c@20"}));
  EXPECT_EQ(Sim::getCurrentTime(), 30u);
  EXPECT_EQ(Sim::getTargetTime(), 30u);
  Sim::advanceTime(0);
  EXPECT_EQ(gLog.size(), 4u);
  // 30 + 10 = 40, so an event due exactly at the target belongs to the pass.
  Sim::advanceTime(10);
  EXPECT_EQ(gLog.back(), "late@40");
}

TEST_F(SimEvents, PostedDuringAPass) {
  SimObject* root = Sim::getRootGroup();
  // Due later in the same pass: runs in it.
  Sim::postEvent(root, new TagEvent("chain", 5), 0);
  Sim::advanceTime(12);
  EXPECT_EQ(gLog, (std::vector<std::string>{"chain@0", "chain@5", "chain@10"}));
  // The run at 10 has posted a follow-up for 15. It must go before the next part, or it would mix
  // into the log.
  Sim::cancelAllEvents();
  gLog.clear();
  // Zero delay re-posting itself runs once per pass, never spinning.
  Sim::postEvent(root, new TagEvent("spin", 0), Sim::getCurrentTime());
  Sim::advanceTime(0);
  Sim::advanceTime(0);
  // The target is now 17, but the event runs at its due time of 12 and posts again for 12. That
  // follow-up waits for the next pass, although it is already due.
  Sim::advanceTime(5);
  EXPECT_EQ(gLog, (std::vector<std::string>{"spin@12", "spin@12", "spin@12"}));
  // Cancelling returns how many events were dropped: here the one follow-up left by the third
  // pass.
  EXPECT_EQ(Sim::cancelAllEvents(), 1);
}

TEST_F(SimEvents, QueriesAndCancel) {
  SimObject* root = Sim::getRootGroup();
  // Moves the clock off zero, so that elapsed time and absolute time differ in the queries. The
  // event is posted at 100 and due at 600; at 300 it has waited 200 and has 300 left.
  Sim::advanceTime(100);
  // An object argument of "0" ties the schedule to no object. The result is the event's id as
  // text, and "0" stands for a refused schedule.
  std::string id = callGlobal("schedule", "500", "0", "simEvRecord", "x");
  ASSERT_NE(id, "0");
  EXPECT_EQ(callGlobal("getScheduleDuration", id.c_str()), "500");
  Sim::advanceTime(200);
  EXPECT_EQ(callGlobal("getTimeSinceStart", id.c_str()), "200");
  EXPECT_EQ(callGlobal("getEventTimeLeft", id.c_str()), "300");
  EXPECT_EQ(callGlobal("isEventPending", id.c_str()), "1");
  EXPECT_EQ(callGlobal("getSimTime"), "300");
  callGlobal("cancel", id.c_str());
  EXPECT_EQ(callGlobal("isEventPending", id.c_str()), "0");
  for (const char* q : {"getEventTimeLeft", "getTimeSinceStart", "getScheduleDuration"})
    EXPECT_EQ(callGlobal(q, id.c_str()), "0") << q;
  callGlobal("cancel", "12345");  // unknown: nothing happens
  // Takes the clock to 1300, well past the due time of 600, so a cancelled event that still ran
  // would show in the log.
  Sim::advanceTime(1000);
  EXPECT_TRUE(gLog.empty());

  post(root, "x", 2000);
  post(root, "y", 2000);
  capture.clear();
  callGlobal("cancelAllSchedules");
  callGlobal("cancelAllSchedules");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"0 Cleared 2 pending events", "0 Cleared 0 pending events"}));
}

TEST_F(SimEvents, ScheduleFunctionForms) {
  SimObject* obj = make("SimEvTarget");
  std::string objId = std::to_string(obj->getId());
  callGlobal("schedule", "2.9", objId.c_str(), "simEvRecord", "a", "b");
  callGlobal("schedule", "0", "0", "simEvRecord", "zero");
  // A name with "::" picks a function from a namespace. It is called as a function, not as a
  // method, so the whole name appears in the log.
  callGlobal("schedule", "1", "SimEvTarget", "SimEvNs::fn", "ns");
  EXPECT_TRUE(gLog.empty());  // nothing runs at once
  // An object that cannot be found refuses the schedule, unlike the text "0", which asks for none.
  EXPECT_EQ(callGlobal("schedule", "1", "NoSuchObject", "simEvRecord"), "0");
  Sim::advanceTime(1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"simEvRecord(zero)", "SimEvNs::fn(ns)"}));
  Sim::advanceTime(1);  // 2.9 ms is 2 ms
  EXPECT_EQ(gLog.back(), "simEvRecord(a,b)");
  obj->deleteObject();
}

TEST_F(SimEvents, RefusedDelays) {
  SimObject* obj = make();
  // Besides negative and non-finite values, 1e20 is refused because it does not fit a 32-bit time.
  // -0.5 needs its sign tested before the fraction is dropped, since cutting it first would give
  // 0, a valid delay.
  for (const char* bad : {"-1", "-0.5", "inf", "-inf", "nan", "1e20"}) {
    SCOPED_TRACE(bad);
    capture.clear();
    EXPECT_EQ(callGlobal("schedule", bad, "0", "simEvRecord"), "0");
    EXPECT_EQ(call(obj, "schedule", bad, "ping"), "0");
    EXPECT_EQ(linesWith("invalid delay").size(), 2u);
  }
  // The returned "0" alone would not show that nothing was queued; the empty queue does.
  EXPECT_EQ(Sim::cancelAllEvents(), 0);
  // Text that is no number is 0 ms.
  EXPECT_NE(callGlobal("schedule", "soon", "0", "simEvRecord", "t"), "0");
  Sim::advanceTime(0);
  EXPECT_EQ(gLog, std::vector<std::string>{"simEvRecord(t)"});
  obj->deleteObject();
}

TEST_F(SimEvents, MethodScheduleEndsWithTheObject) {
  SimObject* obj = make("SimEvReceiver");
  std::string id = call(obj, "schedule", "10", "ping", "p1");
  ASSERT_NE(id, "0");
  Sim::advanceTime(10);
  EXPECT_EQ(gLog, std::vector<std::string>{"ping(p1)"});

  id = call(obj, "schedule", "10", "ping", "p2");
  // Tied to the object only through the second argument; such a function call is dropped with the
  // object just as a method call is.
  std::string fn = callGlobal("schedule", "10", obj->getIdString(), "simEvRecord", "tied");
  obj->deleteObject();
  // Checked before any pass runs: the deletion itself removes the events, not the next advance.
  EXPECT_EQ(callGlobal("isEventPending", id.c_str()), "0");
  EXPECT_EQ(callGlobal("isEventPending", fn.c_str()), "0");
  Sim::advanceTime(20);
  EXPECT_EQ(gLog.size(), 1u);

  // An object that schedules its own deletion, with more of its events queued.
  SimObject* doomed = make("SimEvReceiver");
  // Copied as text while the object lives, because the look-up after the pass can no longer ask
  // it.
  std::string doomedId = doomed->getIdString();
  call(doomed, "schedule", "5", "delete");
  // Same due time as the deletion but posted later, so it is next in line when the object goes and
  // must be dropped in the middle of the pass.
  call(doomed, "schedule", "5", "ping", "too late");
  Sim::advanceTime(5);
  EXPECT_EQ(Sim::findObject(doomedId.c_str()), nullptr);
  EXPECT_EQ(gLog.size(), 1u);
}

// An event that deletes another event's object while the pass runs.
class DeleteEvent : public SimEvent {
 public:
  explicit DeleteEvent(SimObject* victim) : mVictim(victim) {}
  void process(SimObject*) override { mVictim->deleteObject(); }
  // A plain pointer that is not cleared when the victim dies, so this event has to run before
  // anything else deletes the victim.
  SimObject* mVictim;
};

TEST_F(SimEvents, ObjectDeletedInThePass) {
  SimObject* victim = make();
  Sim::postEvent(Sim::getRootGroup(), new DeleteEvent(victim), 5);
  // Due between the deletion at 5 and "after" at 7: the pass has to drop this one and still go on
  // to the next.
  post(victim, "victim", 6);
  post(Sim::getRootGroup(), "after", 7);
  Sim::advanceTime(10);
  EXPECT_EQ(gLog, std::vector<std::string>{"after@7"});
  EXPECT_EQ(Sim::postEvent(nullptr, new TagEvent("null"), 1), 0u);
}

TEST_F(SimEvents, PostingFromOtherThreads) {
  SimObject* root = Sim::getRootGroup();
  // Static because a member function of a local class cannot use the test's automatic variables.
  // It is reset below since it keeps its value if the test is repeated in one process.
  static std::atomic<int> ran;
  ran = 0;
  struct Count : SimEvent {
    void process(SimObject*) override { ++ran; }
  };
  constexpr int kThreads = 4, kEach = 200;
  // Holds the threads back until all of them exist, so that their posts overlap with each other
  // and with the passes.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        U32 seq = Sim::postEvent(root, new Count, Sim::getCurrentTime() + U32(i % 3));
        if (i % 10 == 0) Sim::cancelEvent(seq);
      }
    });
  go = true;
  // The main thread keeps running passes while the others post.
  for (int i = 0; i < 200; ++i) Sim::advanceTime(1);
  for (auto& th : threads) th.join();
  // Nobody posts any more after the joins. Delays were at most 2, so a step of 10 reaches
  // everything still queued.
  Sim::advanceTime(10);
  EXPECT_EQ(ran.load(), kThreads * (kEach - kEach / 10));
  EXPECT_EQ(Sim::cancelAllEvents(), 0);
}

TEST_F(SimEvents, ThreadExecEventHandsBackTheResult) {
  Con::addCommand("simEvAnswer", [](SimObject*, S32, const char**) -> S32 { return 42; }, "", 1, 1);
  // The event keeps a pointer to this local, so the test must not return before the event has run.
  SimConsoleThreadExecCallback callback;
  std::thread poster([&] {
    const char* argv[] = {"simEvAnswer"};
    // The argv array ends with the thread's function, which is before the pass below runs the
    // event.
    Sim::postEvent(Sim::getRootGroup(), new SimConsoleThreadExecEvent(1, argv, false, &callback), Sim::EventDueNow);
  });
  // Joined first so the event is surely queued when the pass starts; otherwise the pass could miss
  // it and the wait below would have nothing to end it.
  poster.join();
  Sim::advanceTime(0);
  EXPECT_EQ(callback.waitForResult(), 42);
}

TEST_F(SimEvents, ShutdownDropsPendingEvents) {
  post(Sim::getRootGroup(), "never", 5);
  Sim::shutdown();
  Sim::init();
  EXPECT_EQ(Sim::getCurrentTime(), 0u);
  // The clock starts again at 0 and passes 5 here, so an event that outlived the shutdown would
  // run and be logged.
  Sim::advanceTime(10);
  EXPECT_TRUE(gLog.empty());
}

}  // namespace
