#pragma once
// The work-item pool: a few worker threads that run queued pieces of work by priority. One shared
// instance serves the whole process (extraction, unwrapping, downloads); private instances exist for
// tests and special cases.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

enum class WorkItemPriority { Low = 0, Normal = 1, High = 2 };

class WorkItemPool {
 public:
  struct Options {
    // Workers started at most; further items wait in the queue. Default 2.
    int maxWorkers = 2;
    // A worker that finds no work for this long ends; the next item starts a new one. Default 60 s.
    std::chrono::milliseconds idleTimeout{60000};
  };

  explicit WorkItemPool(Options options);
  WorkItemPool() : WorkItemPool(Options{}) {}
  // Disposes the pool without waiting: queued items still run on the workers, which then end.
  ~WorkItemPool();
  WorkItemPool(const WorkItemPool&) = delete;
  WorkItemPool& operator=(const WorkItemPool&) = delete;

  // Queues `item`; higher priorities run first, items of one priority in queue order. An item that
  // throws is logged and the worker goes on. Returns false, dropping the item, once the pool is disposed.
  bool Queue(std::function<void()> item, WorkItemPriority priority = WorkItemPriority::Normal);

  // Refuses further items. Items already queued still run; workers end as soon as the queue is empty.
  // Does not wait for them (see WaitForIdle).
  void Dispose();
  bool IsDisposed() const;

  int WorkerCount() const;
  // Items queued and not yet taken by a worker.
  std::size_t PendingCount() const;
  // Items a worker is running now.
  int RunningCount() const;

  // Waits until nothing is queued or running and, for a disposed pool, every worker has ended. True when
  // that happened within `timeout`.
  bool WaitForIdle(std::chrono::milliseconds timeout) const;

  // The shared pool of at most two workers with a 60 s idle time-out, made on first use and made again
  // on the first use after DisposeShared.
  static std::shared_ptr<WorkItemPool> Shared();
  // Shorthand for Shared()->Queue(...).
  static void QueueShared(std::function<void()> item, WorkItemPriority priority = WorkItemPriority::Normal);
  // Disposes the shared pool (its queued items still run) and forgets it.
  static void DisposeShared();

 private:
  struct State;
  static void WorkerLoop(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace engine
