// Message queues from C++: names that share a hash stay apart, listeners
// deleted or added while a message is offered, queues torn down under their
// listeners, and message ids running out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/simTestUtil.h"
#include "core/stringTable.h"
#include "util/dispatcher.h"
#include "util/message.h"

namespace {

using corvex::test::SimTest;

// Records what it receives; an optional action runs on each message.
class DispatchRecorder : public Dispatcher::IMessageListener {
 public:
  DispatchRecorder(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
  bool onMessageReceived(StringTableEntry queue, const char* event, const char*) override {
    // Logged before the action runs, so the entry stands whatever the action deletes or adds.
    mLog->push_back(mName + " " + queue + "/" + event);
    if (onMessage) onMessage();
    return true;
  }
  bool onMessageObjectReceived(StringTableEntry, Message* msg) override {
    mLog->push_back(mName + " object " + msg->getIdString());
    return true;
  }
  // The base handler runs first, so onLeave acts after this listener's own bookkeeping.
  void onRemoveFromQueue(StringTableEntry queue) override {
    IMessageListener::onRemoveFromQueue(queue);
    if (onLeave) onLeave();
  }
  std::function<void()> onMessage, onLeave;

 private:
  std::string mName;
  std::vector<std::string>* mLog;
};

// The log belongs to the fixture and so outlives the listeners in a test body, which hold a bare
// pointer to it.
class Queues : public SimTest {
 protected:
  std::vector<std::string> log;
};

// Two different names whose 32-bit hashes are equal.
std::pair<std::string, std::string> collidingNames() {
  // Maps each hash to the first name that gave it. With 2^32 possible values, an evenly spread
  // hash is expected to repeat after some tens of thousands of names.
  std::unordered_map<U32, std::string> seen;
  for (U32 i = 0;; ++i) {
    std::string name = "queue" + std::to_string(i);
    U32 h = hashBytes(name.data(), U32(name.size()));
    // On a repeat emplace keeps the old entry and returns it, so it->second is the earlier name
    // and differs from the new one.
    auto [it, fresh] = seen.emplace(h, name);
    if (!fresh) return {it->second, name};
  }
}

TEST_F(Queues, NamesWithTheSameHashStayTwoQueues) {
  auto [a, b] = collidingNames();
  ASSERT_EQ(hashBytes(a.data(), U32(a.size())), hashBytes(b.data(), U32(b.size())));
  DispatchRecorder first("first", &log), second("second", &log);
  EXPECT_TRUE(Dispatcher::registerMessageListener(a.c_str(), &first));
  EXPECT_TRUE(Dispatcher::registerMessageListener(b.c_str(), &second));
  Dispatcher::dispatchMessage(a.c_str(), "ping", "");
  // A lookup that went by the hash alone would also have reached second.
  EXPECT_EQ(log, std::vector<std::string>{"first " + a + "/ping"});
  Dispatcher::unregisterMessageQueue(a.c_str());
  EXPECT_FALSE(Dispatcher::isQueueRegistered(a.c_str()));
  EXPECT_TRUE(Dispatcher::isQueueRegistered(b.c_str()));
  Dispatcher::unregisterMessageQueue(b.c_str());
}

TEST_F(Queues, ListenersDeletedOrAddedDuringADispatch) {
  auto* doomed = new DispatchRecorder("doomed", &log);
  DispatchRecorder killer("killer", &log), late("late", &log);
  Dispatcher::registerMessageListener("Walk", doomed);
  Dispatcher::registerMessageListener("Walk", &killer);  // newest: called first
  // Runs in the middle of the walk for "one": doomed goes before its turn, and late joins too late
  // for this message. For "two" late is the newest and comes first. Both entries for "two" also
  // show that returning true doesn't end the walk.
  killer.onMessage = [&] {
    delete doomed;
    doomed = nullptr;
    Dispatcher::registerMessageListener("Walk", &late);
    // Limits the action to the first message. It comes last because it destroys the lambda that is
    // running, captures included.
    killer.onMessage = nullptr;
  };
  EXPECT_TRUE(Dispatcher::dispatchMessage("Walk", "one", ""));
  EXPECT_TRUE(Dispatcher::dispatchMessage("Walk", "two", ""));
  EXPECT_EQ(log, (std::vector<std::string>{"killer Walk/one", "late Walk/two", "killer Walk/two"}));
  Dispatcher::unregisterMessageQueue("Walk");
  EXPECT_TRUE(killer.getQueues().empty());
  EXPECT_TRUE(late.getQueues().empty());
}

TEST_F(Queues, AListenerLeavingTheQueueDeletesAnother) {
  auto* second = new DispatchRecorder("second", &log);
  DispatchRecorder first("first", &log);
  Dispatcher::registerMessageListener("Closing", second);
  Dispatcher::registerMessageListener("Closing", &first);
  // Deletes the other listener while the queue is being torn down, so the teardown can't rely on a
  // listener list it read beforehand.
  first.onLeave = [&] { delete second; };
  Dispatcher::unregisterMessageQueue("Closing");
  EXPECT_FALSE(Dispatcher::isQueueRegistered("Closing"));
  EXPECT_TRUE(first.getQueues().empty());
}

TEST_F(Queues, MessageIdsRunOut) {
  DispatchRecorder ear("ear", &log);
  Dispatcher::registerMessageListener("Mail", &ear);
  std::vector<Message*> held;
  // Takes every id in the range, both ends included, and holds the messages so that none is free
  // again.
  for (S32 id = Message::FirstMessageId; id <= Message::LastMessageId; ++id) {
    auto* m = new Message;
    ASSERT_TRUE(m->registerObjectWithId(U32(id)));
    held.push_back(m);
  }
  EXPECT_EQ(Message::getNextMessageID(), -1);
  auto* extra = new Message;
  // Without an id the dispatch fails, prints one console line and never reaches the listener, so
  // the log stays empty.
  EXPECT_FALSE(Dispatcher::dispatchMessageObject("Mail", extra));
  EXPECT_EQ(linesWith("no more object IDs").size(), 1u);
  EXPECT_TRUE(log.empty());

  // Frees just the highest id, which the next dispatch must then find. The pop keeps the final
  // loop from deleting this message a second time.
  held.back()->deleteObject();
  held.pop_back();
  auto* fresh = new Message;
  EXPECT_TRUE(Dispatcher::dispatchMessageObject("Mail", fresh));
  EXPECT_EQ(log, std::vector<std::string>{"ear object " + std::to_string(Message::LastMessageId)});
  EXPECT_FALSE(Sim::findObject(SimObjectId(Message::LastMessageId)));  // deleted after its dispatch
  // Messages registered by hand were never dispatched, so the test has to delete them itself.
  for (Message* m : held) m->deleteObject();
  Dispatcher::unregisterMessageQueue("Mail");
}

}  // namespace
