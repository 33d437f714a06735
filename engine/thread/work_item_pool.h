#pragma once
// The work-item pool: a few worker threads that run queued pieces of work by priority. One shared
// instance serves the whole process (extraction, unwrapping, downloads); private instances exist for
// tests and special cases.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "engine/thread/cancel_token.h"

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
  // An item that takes a token is handed the pool's token (see Cancel), so a long one ends early once its
  // run is being stopped. While the pool is being cancelled it still takes items from its own workers: a
  // stopping job's follow-up runs there, with the tripped token, and a wait for the pool covers it.
  bool Queue(std::function<void()> item, WorkItemPriority priority = WorkItemPriority::Normal);
  bool Queue(std::function<void(const CancelToken&)> item,
             WorkItemPriority priority = WorkItemPriority::Normal);

  // Refuses further items. Items already queued still run; workers end as soon as the queue is empty.
  // Does not wait for them (see WaitForIdle).
  void Dispose();
  bool IsDisposed() const;
  // Trips the pool's token, then disposes the pool: queued items still run, handed the tripped token.
  void Cancel();
  const CancelToken& Token() const;

  int WorkerCount() const;
  // Items queued and not yet taken by a worker.
  std::size_t PendingCount() const;
  // Items a worker is running now.
  int RunningCount() const;

  // Waits until nothing is queued or running and, for a disposed pool, every worker has ended. True when
  // that happened within `timeout`.
  bool WaitForIdle(std::chrono::milliseconds timeout) const;

  // The shared pool of at most two workers with a 60 s idle time-out, made on first use and made again
  // on the first use after DisposeShared or CancelShared. The shared pools of one run (from one
  // CancelShared to the next) share one token.
  static std::shared_ptr<WorkItemPool> Shared();
  // Shorthand for Shared()->Queue(...); from a worker of a shared pool whose run is being stopped, the
  // item goes to that worker's pool instead, handed the tripped token.
  static void QueueShared(std::function<void()> item, WorkItemPriority priority = WorkItemPriority::Normal);
  static void QueueShared(std::function<void(const CancelToken&)> item,
                          WorkItemPriority priority = WorkItemPriority::Normal);
  // Disposes the shared pool (its queued items still run) and forgets it.
  static void DisposeShared();
  // Ends the run of the shared pools: trips their token and disposes the current one, so that the next
  // use makes a new pool with a new token. Does nothing when no shared pool was made since the last call.
  static void CancelShared();
  // Waits until every shared pool disposed or cancelled so far has no item queued or running, at most
  // `timeout` in all. Returns the count of items still queued or running then (0: all ended); pools that
  // had not ended are not waited for again.
  static std::size_t WaitForShared(std::chrono::milliseconds timeout);

 private:
  struct State;
  WorkItemPool(Options options, CancelToken token);
  static void WorkerLoop(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace engine
