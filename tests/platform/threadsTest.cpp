#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/threads/mutex.h"
#include "platform/threads/semaphore.h"
#include "platform/threads/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shared state of the posting threads: a queue guarded by a Mutex and a
// Semaphore counting the posted items.
struct Mailbox {
  Mutex lock;
  Semaphore posted{0};
  std::vector<int> items;
};

struct Poster {
  Mailbox* box;
  int base;
  Thread* self = nullptr;
  std::atomic<bool> listed{false};
};

constexpr int kPerThread = 500;

void postItems(void* arg) {
  Poster* p = static_cast<Poster*>(arg);
  // Wait for the creating thread to publish our Thread pointer.
  while (!p->self) std::this_thread::yield();
  p->listed = ThreadManager::getThreadById(ThreadManager::getCurrentThreadId()) == p->self;
  for (int i = 0; i < kPerThread; ++i) {
    p->box->lock.lock();
    p->box->lock.lock();  // re-entrant: the owner may lock again
    p->box->items.push_back(p->base + i);
    p->box->lock.unlock();
    p->box->lock.unlock();
    p->box->posted.release();
  }
}

}  // namespace

TEST(Threads, FourThreadsPostUnderOneMutex) {
  Mailbox box;
  Poster posters[4];
  std::vector<std::unique_ptr<Thread>> threads;
  for (int t = 0; t < 4; ++t) {
    posters[t].box = &box;
    posters[t].base = t * 10000;
    threads.push_back(std::make_unique<Thread>(postItems, &posters[t], false));
  }
  for (int t = 0; t < 4; ++t) {
    posters[t].self = threads[t].get();
    threads[t]->start();
  }

  for (int i = 0; i < 4 * kPerThread; ++i) ASSERT_TRUE(box.posted.acquire(true, 10000)) << "item " << i;
  EXPECT_FALSE(box.posted.acquire(false));  // nothing extra was posted

  std::vector<U32> ids;
  for (auto& t : threads) {
    EXPECT_TRUE(t->join());
    EXPECT_FALSE(t->isAlive());
    EXPECT_NE(t->getId(), 0u);
    ids.push_back(t->getId());
    EXPECT_EQ(ThreadManager::getThreadById(t->getId()), nullptr);  // removed as it ended
  }
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(posters[t].listed) << "thread " << t << " was not in the thread list";
  EXPECT_NE(ids[0], ThreadManager::getCurrentThreadId());

  // Every item arrived once, and each thread's items in the order it posted them.
  ASSERT_EQ(box.items.size(), size_t(4 * kPerThread));
  int next[4] = {0, 0, 0, 0};
  for (int v : box.items) {
    int t = v / 10000;
    ASSERT_EQ(v % 10000, next[t]++) << "thread " << t;
  }
}

TEST(Threads, MutexIsReentrantAndTryLockFailsForOthers) {
  Mutex m;
  ASSERT_TRUE(m.lock(true));
  ASSERT_TRUE(m.lock(false));  // the owner again, without blocking

  auto tryFromOther = [&m] {
    bool got = false;
    std::thread other([&] {
      got = m.lock(false);
      if (got) m.unlock();
    });
    other.join();
    return got;
  };
  EXPECT_FALSE(tryFromOther());
  m.unlock();
  EXPECT_FALSE(tryFromOther());  // still held once
  m.unlock();
  EXPECT_TRUE(tryFromOther());

  // An unlock by a thread that does not hold it changes nothing.
  m.lock();
  std::thread stray([&m] { m.unlock(); });
  stray.join();
  EXPECT_FALSE(tryFromOther());
  m.unlock();
}

TEST(Threads, SemaphoreTimesOut) {
  Semaphore sem(0);
  EXPECT_FALSE(sem.acquire(false));

  auto start = Clock::now();
  EXPECT_FALSE(sem.acquire(true, 60));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));

  // A release from another thread wakes a waiter within its time-out.
  std::thread releaser([&sem] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sem.release();
  });
  EXPECT_TRUE(sem.acquire(true, 60000));
  releaser.join();
  EXPECT_FALSE(sem.acquire(false));
}

TEST(Threads, SemaphoreCountsFromItsInitialValue) {
  Semaphore sem(2);
  EXPECT_TRUE(sem.acquire(false));
  EXPECT_TRUE(sem.acquire(true, 0));
  EXPECT_FALSE(sem.acquire(false));
  EXPECT_FALSE(sem.acquire(true, 0));
  sem.release();
  EXPECT_TRUE(sem.acquire(true, -1));
}

namespace {

// A worker that polls its stop request, counting its runs.
class Spinner : public Thread {
 public:
  std::atomic<int> runs{0};
  std::atomic<bool> spinning{false};
  void* lastArg = nullptr;

  Spinner() : Thread(nullptr, nullptr, false) {}
  ~Spinner() override { join(); }

  void run(void* arg) override {
    lastArg = arg;
    ++runs;
    spinning = true;
    while (!checkForStop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    spinning = false;
  }
};

void waitFor(const std::atomic<bool>& flag) {
  auto until = Clock::now() + std::chrono::seconds(60);
  while (!flag && Clock::now() < until) std::this_thread::yield();
}

}  // namespace

TEST(Threads, LifeCycleStopJoinAndRestart) {
  Spinner s;
  EXPECT_FALSE(s.isAlive());
  EXPECT_EQ(s.getId(), 0u);
  EXPECT_TRUE(s.join());  // nothing to wait for

  s.start();
  EXPECT_TRUE(s.isAlive());
  waitFor(s.spinning);
  s.start();  // already running: nothing happens
  s.stop();
  EXPECT_TRUE(s.join());
  EXPECT_FALSE(s.isAlive());
  EXPECT_EQ(s.runs, 1);

  // A second start clears the stop request and runs again.
  s.start();
  waitFor(s.spinning);
  EXPECT_TRUE(s.isAlive());
  s.stop();
  EXPECT_TRUE(s.join());
  EXPECT_EQ(s.runs, 2);
}

TEST(Threads, DestructionStopsAndWaitsForTheThread) {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  struct Ctx {
    std::atomic<bool>* started;
    std::atomic<bool>* finished;
    Thread* self;
  };
  Ctx ctx{&started, &finished, nullptr};
  auto body = [](void* arg) {
    Ctx* c = static_cast<Ctx*>(arg);
    *c->started = true;
    while (!c->self || !c->self->checkForStop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    *c->finished = true;
  };
  {
    Thread t(body, &ctx, false);
    ctx.self = &t;
    t.start();
    waitFor(started);
  }
  EXPECT_TRUE(finished);
}

TEST(Threads, RunFunctionGetsItsArgumentAndCannotJoinItself) {
  struct Ctx {
    Thread* self = nullptr;
    std::atomic<bool> ready{false};
    int value = 0;
    bool selfJoin = true;
  } ctx;
  ctx.value = 42;
  Thread t(
      [](void* arg) {
        Ctx* c = static_cast<Ctx*>(arg);
        while (!c->ready) std::this_thread::yield();
        c->value += 1;
        c->selfJoin = c->self->join();
      },
      &ctx, false);
  ctx.self = &t;
  t.start();
  ctx.ready = true;
  EXPECT_TRUE(t.join());
  EXPECT_EQ(ctx.value, 43);
  EXPECT_FALSE(ctx.selfJoin);
}
