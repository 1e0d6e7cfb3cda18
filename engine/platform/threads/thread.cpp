#include "platform/threads/thread.h"

#include <mutex>

#include "core/tVector.h"
#include "platform/threads/mutex.h"

namespace {

struct ThreadEntry {
  U32 id;
  Thread* thread;
};

struct ThreadList {
  Mutex lock;
  Vector<ThreadEntry> threads;
};

// Created on first use and kept to process exit, so threads ending during
// static destruction still find it.
ThreadList& threadList() {
  static ThreadList* list = new ThreadList;
  return *list;
}

}  // namespace

namespace ThreadManager {

void addThread(Thread* thread, U32 id) {
  ThreadList& list = threadList();
  std::lock_guard<Mutex> hold(list.lock);
  if (getThreadById(id)) return;  // re-entrant lock: the lookup locks again
  list.threads.push_back({id, thread});
}

void removeThread(U32 id) {
  ThreadList& list = threadList();
  std::lock_guard<Mutex> hold(list.lock);
  for (U32 i = 0; i < list.threads.size(); ++i) {
    if (list.threads[i].id == id) {
      list.threads.erase(i);
      return;
    }
  }
}

Thread* getThreadById(U32 id) {
  ThreadList& list = threadList();
  std::lock_guard<Mutex> hold(list.lock);
  for (U32 i = list.threads.size(); i-- > 0;)
    if (list.threads[i].id == id) return list.threads[i].thread;
  return nullptr;
}

}  // namespace ThreadManager
