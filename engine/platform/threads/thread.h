#pragma once
// Worker threads and the process-wide list of running ones.
#include <atomic>
#include <memory>

#include "platform/types.h"

typedef void (*ThreadRunFunction)(void* arg);

struct PlatformThreadData;

class Thread {
 public:
  // With startThread, the thread starts at once. A subclass that overrides
  // run() must pass false and call start() at the end of its own
  // constructor, and join() in its own destructor, so run() never sees a
  // half-built or half-destroyed object.
  explicit Thread(ThreadRunFunction func = nullptr, void* arg = nullptr, bool startThread = true);
  virtual ~Thread();  // requests a stop and waits for the thread to end
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Does nothing while the thread runs; otherwise waits for the previous run
  // to finish its exit, clears the stop request and starts a new thread.
  void start();
  // Waits for a running thread to end; false only when that wait fails (as
  // when a thread tries to join itself).
  bool join();
  // Sets the stop request; run functions poll checkForStop().
  void stop() { shouldStop = true; }
  bool checkForStop() const { return shouldStop; }
  bool isAlive() const;
  // The operating-system id of the thread, stored as it starts (0 before).
  U32 getId() const;

  // The thread's body: calls the run function with the argument, if there is
  // a run function.
  virtual void run(void* arg = nullptr);

 protected:
  std::atomic<bool> shouldStop{false};

 private:
  friend struct PlatformThreadData;
  std::shared_ptr<PlatformThreadData> mData;
};

// The running threads, looked up by operating-system id. Each thread adds
// itself as it starts and removes itself as it ends.
namespace ThreadManager {
void addThread(Thread* thread, U32 id);      // unless that id is listed
void removeThread(U32 id);                  // the first match
Thread* getThreadById(U32 id);              // searched from the end; null when absent
U32 getCurrentThreadId();
}  // namespace ThreadManager
