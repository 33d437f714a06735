#include "engine/thread/work_item_pool.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/log/log.h"

namespace engine {

struct WorkItemPool::State {
  explicit State(Options o) : options(o) {
    if (options.maxWorkers < 1) options.maxWorkers = 1;
  }

  Options options;
  mutable std::mutex mutex;
  std::condition_variable workAvailable;
  mutable std::condition_variable idleChanged;
  std::array<std::deque<std::function<void()>>, 3> queues;  // by priority, Low..High
  std::size_t pending = 0;
  int workers = 0;
  int waiting = 0;  // workers blocked for work
  int running = 0;
  bool disposed = false;

  bool TakeLocked(std::function<void()>& item) {
    for (auto queue = queues.rbegin(); queue != queues.rend(); ++queue) {
      if (!queue->empty()) {
        item = std::move(queue->front());
        queue->pop_front();
        --pending;
        return true;
      }
    }
    return false;
  }

  bool IdleLocked() const { return pending == 0 && running == 0 && (!disposed || workers == 0); }
};

namespace {

void RunGuarded(std::function<void()>& item) {
  try {
    item();
  } catch (const std::exception& e) {
    Log::Exception("work item: {}", e.what());
  } catch (...) {
    Log::Exception("work item: unknown exception");
  }
}

}  // namespace

// Each worker keeps the state alive, so a pool object may go away while its queued items finish.
void WorkItemPool::WorkerLoop(std::shared_ptr<State> stateHolder) {
  WorkItemPool::State& s = *stateHolder;
  std::unique_lock lock(s.mutex);
  for (;;) {
    std::function<void()> item;
    if (s.TakeLocked(item)) {
      ++s.running;
      lock.unlock();
      RunGuarded(item);
      item = nullptr;  // the item's captures die outside the lock
      lock.lock();
      --s.running;
      s.idleChanged.notify_all();
      continue;
    }
    if (s.disposed) break;
    ++s.waiting;
    bool woke =
        s.workAvailable.wait_for(lock, s.options.idleTimeout, [&] { return s.pending > 0 || s.disposed; });
    --s.waiting;
    if (!woke) break;  // idle for the whole time-out
  }
  --s.workers;
  s.idleChanged.notify_all();
}

WorkItemPool::WorkItemPool(Options options) : state_(std::make_shared<State>(options)) {}

WorkItemPool::~WorkItemPool() {
  Dispose();
}

bool WorkItemPool::Queue(std::function<void()> item, WorkItemPriority priority) {
  if (!item) return true;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (s.disposed) return false;
  auto& queue = s.queues[static_cast<std::size_t>(priority)];
  queue.push_back(std::move(item));
  ++s.pending;
  // A new worker only when the waiting ones cannot take all queued items.
  if (s.pending > static_cast<std::size_t>(s.waiting) && s.workers < s.options.maxWorkers) {
    try {
      std::thread(WorkerLoop, state_).detach();
      ++s.workers;
    } catch (const std::system_error& e) {
      if (s.workers == 0) {
        queue.pop_back();
        --s.pending;
        throw;
      }
      Log::Warning("work-item pool: cannot start another worker: {}", e.what());
    }
  }
  s.workAvailable.notify_one();
  return true;
}

void WorkItemPool::Dispose() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  s.disposed = true;
  s.workAvailable.notify_all();
  s.idleChanged.notify_all();
}

bool WorkItemPool::IsDisposed() const {
  std::lock_guard lock(state_->mutex);
  return state_->disposed;
}

int WorkItemPool::WorkerCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->workers;
}

std::size_t WorkItemPool::PendingCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending;
}

int WorkItemPool::RunningCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

bool WorkItemPool::WaitForIdle(std::chrono::milliseconds timeout) const {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  return s.idleChanged.wait_for(lock, timeout, [&] { return s.IdleLocked(); });
}

namespace {

std::mutex& SharedMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<WorkItemPool>& SharedSlot() {
  static std::shared_ptr<WorkItemPool> pool;
  return pool;
}

}  // namespace

std::shared_ptr<WorkItemPool> WorkItemPool::Shared() {
  std::lock_guard lock(SharedMutex());
  auto& slot = SharedSlot();
  if (!slot || slot->IsDisposed()) slot = std::make_shared<WorkItemPool>();
  return slot;
}

void WorkItemPool::QueueShared(std::function<void()> item, WorkItemPriority priority) {
  // A pool disposed between the look-up and the queueing is replaced, so the item always gets a worker.
  while (!Shared()->Queue(item, priority)) {
  }
}

void WorkItemPool::DisposeShared() {
  std::shared_ptr<WorkItemPool> pool;
  {
    std::lock_guard lock(SharedMutex());
    pool.swap(SharedSlot());
  }
  if (pool) pool->Dispose();
}

}  // namespace engine
