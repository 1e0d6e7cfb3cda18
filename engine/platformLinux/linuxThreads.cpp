// POSIX and standard-library implementations of Mutex, Semaphore and Thread.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/threads/mutex.h"
#include "platform/threads/semaphore.h"
#include "platform/threads/thread.h"

// ---- Mutex ----

struct Mutex::Data {
  pthread_mutex_t handle;
};

Mutex::Mutex() : mData(new Data) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive mutexes also refuse an unlock by a thread that does not own them.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mData->handle, &attr);
  pthread_mutexattr_destroy(&attr);
}

Mutex::~Mutex() {
  pthread_mutex_destroy(&mData->handle);
  delete mData;
}

bool Mutex::lock(bool block) {
  return (block ? pthread_mutex_lock(&mData->handle) : pthread_mutex_trylock(&mData->handle)) == 0;
}

void Mutex::unlock() { pthread_mutex_unlock(&mData->handle); }

// ---- Semaphore ----

struct Semaphore::Data {
  std::mutex lock;
  std::condition_variable available;
  S32 count;
};

Semaphore::Semaphore(S32 initialCount) : mData(new Data) {
  mData->count = initialCount < 0 ? 0 : initialCount;
}

Semaphore::~Semaphore() { delete mData; }

bool Semaphore::acquire(bool block, S32 timeoutMs) {
  std::unique_lock<std::mutex> hold(mData->lock);
  if (mData->count == 0) {
    if (!block) return false;
    auto ready = [this] { return mData->count > 0; };
    if (timeoutMs < 0) {
      mData->available.wait(hold, ready);
    } else if (!mData->available.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready)) {
      return false;
    }
  }
  --mData->count;
  return true;
}

void Semaphore::release() {
  {
    std::lock_guard<std::mutex> hold(mData->lock);
    if (mData->count == MaxCount) return;
    ++mData->count;
  }
  mData->available.notify_one();
}

// ---- Thread ----

struct PlatformThreadData {
  ThreadRunFunction runFunc = nullptr;
  void* arg = nullptr;
  Thread* thread = nullptr;
  std::thread handle;
  std::atomic<U32> threadId{0};
  std::atomic<bool> ended{true};
  Semaphore startSemaphore{1};

  // Runs on the new thread. Holds its own reference to the data, so the
  // bookkeeping after run() is safe even if run() deleted the Thread.
  static void entry(std::shared_ptr<PlatformThreadData> data) {
    U32 id = ThreadManager::getCurrentThreadId();
    data->threadId = id;
    ThreadManager::addThread(data->thread, id);
    data->thread->run(data->arg);
    ThreadManager::removeThread(id);
    data->ended = true;
    data->startSemaphore.release();
  }
};

U32 ThreadManager::getCurrentThreadId() { return U32(syscall(SYS_gettid)); }

Thread::Thread(ThreadRunFunction func, void* arg, bool startThread)
    : mData(std::make_shared<PlatformThreadData>()) {
  mData->runFunc = func;
  mData->arg = arg;
  mData->thread = this;
  if (startThread) start();
}

Thread::~Thread() {
  stop();
  if (mData->handle.joinable()) {
    if (mData->handle.get_id() == std::this_thread::get_id()) mData->handle.detach();
    else mData->handle.join();
  }
}

void Thread::start() {
  if (isAlive()) return;
  if (mData->handle.joinable()) {
    if (mData->handle.get_id() == std::this_thread::get_id()) return;  // restart from inside run()
    mData->handle.join();  // the previous run has ended; reap it
  }
  mData->startSemaphore.acquire(true);
  shouldStop = false;
  mData->ended = false;
  mData->threadId = 0;
  try {
    mData->handle = std::thread(&PlatformThreadData::entry, mData);
  } catch (const std::system_error&) {
    // No thread could be made: stay not alive, ready for another start.
    mData->ended = true;
    mData->startSemaphore.release();
  }
}

bool Thread::join() {
  if (!mData->handle.joinable()) return true;
  if (mData->handle.get_id() == std::this_thread::get_id()) return false;
  mData->handle.join();
  return true;
}

bool Thread::isAlive() const { return mData->handle.joinable() && !mData->ended; }

U32 Thread::getId() const { return mData->threadId; }

void Thread::run(void* arg) {
  if (mData->runFunc) mData->runFunc(arg);
}
