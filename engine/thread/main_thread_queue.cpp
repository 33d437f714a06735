/*
 * Collects tasks from any thread under a mutex and runs them in order on whichever thread calls
 * Drain. Run skips the queue when the caller is already on the bound main thread.
 */
#include "engine/thread/main_thread_queue.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {

struct Queue {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
  // Read from any thread without the lock: the engine may bind itself while workers already report.
  std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
};

// The first call builds the queue, so its thread counts as the main one until BindToCurrentThread
// says otherwise.
Queue& Q() {
  static Queue q;
  return q;
}

}  // namespace

void MainThreadQueue::Run(std::function<void()> task) {
  if (IsMainThread()) {
    task();
    return;
  }
  Enqueue(std::move(task));
}

void MainThreadQueue::Enqueue(std::function<void()> task) {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  q.tasks.push_back(std::move(task));
}

void MainThreadQueue::Drain() {
  Queue& q = Q();
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(q.mutex);
    // Tasks run from this private batch with the lock free, so they may call Enqueue or Clear
    // without deadlock; Clear does not stop the batch already taken.
    tasks.swap(q.tasks);
  }
  for (auto& task : tasks) {
    try {
      task();
    } catch (const std::exception& e) {
      Log::Exception("main-thread task: {}", e.what());
    } catch (...) {
      Log::Exception("main-thread task: unknown exception");
    }
  }
}

// Tasks that a running Drain has taken are not counted.
std::size_t MainThreadQueue::Pending() {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  return q.tasks.size();
}

void MainThreadQueue::Clear() {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  q.tasks.clear();
}

bool MainThreadQueue::IsMainThread() {
  return std::this_thread::get_id() == Q().mainThread.load();
}

void MainThreadQueue::BindToCurrentThread() {
  Q().mainThread.store(std::this_thread::get_id());
}

}  // namespace engine
