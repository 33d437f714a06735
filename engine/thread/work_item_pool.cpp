#include "engine/thread/work_item_pool.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/log/log.h"

namespace engine {

using Item = std::function<void(const CancelToken&)>;

struct WorkItemPool::State {
  State(Options o, CancelToken t) : options(o), token(std::move(t)) {
    if (options.maxWorkers < 1) options.maxWorkers = 1;
  }
  // The last holder may be a worker itself, or nobody waited for the ended ones: they finish on their own.
  ~State() {
    for (std::thread& t : threads) t.detach();
    for (std::thread& t : ended) t.detach();
  }

  Options options;
  const CancelToken token;
  bool shared = false;  // set before its first item
  mutable std::mutex mutex;
  std::condition_variable workAvailable;
  mutable std::condition_variable idleChanged;
  std::array<std::deque<Item>, 3> queues;  // by priority, Low..High
  std::size_t pending = 0;
  int workers = 0;
  int waiting = 0;  // workers blocked for work
  int running = 0;
  bool disposed = false;
  // Workers running, and workers that left their loop and are ending, not joined yet. A worker counts as
  // ended for WaitForIdle only once joined, so that a caller about to fork finds no thread of the pool.
  std::vector<std::thread> threads;
  std::vector<std::thread> ended;

  // Moves the calling worker's handle to `ended`.
  void EndLocked() {
    const auto self = std::this_thread::get_id();
    for (auto it = threads.begin(); it != threads.end(); ++it) {
      if (it->get_id() == self) {
        ended.push_back(std::move(*it));
        threads.erase(it);
        break;
      }
    }
  }

  bool TakeLocked(Item& item) {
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

  // An item queued by one of this pool's workers while the pool is being cancelled: that worker runs it
  // once its own item is done.
  bool FollowUpLocked(Item& item, WorkItemPriority priority) {
    if (!token.Cancelled()) return false;
    queues[static_cast<std::size_t>(priority)].push_back(std::move(item));
    ++pending;
    return true;
  }

  bool IdleLocked() const { return pending == 0 && running == 0 && (!disposed || workers == 0); }
};

namespace {

// The pool state whose item this thread runs; none outside a worker.
thread_local void* tRunningFor = nullptr;

void RunGuarded(Item& item, const CancelToken& token) {
  try {
    item(token);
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
    Item item;
    if (s.TakeLocked(item)) {
      ++s.running;
      lock.unlock();
      tRunningFor = &s;
      RunGuarded(item, s.token);
      tRunningFor = nullptr;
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
  s.EndLocked();
  s.idleChanged.notify_all();
}

namespace {

// Joins the workers that left their loop (outside the pool's lock: they release it as they go).
void JoinEnded(std::vector<std::thread> ended) {
  for (std::thread& t : ended) {
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
}

}  // namespace

WorkItemPool::WorkItemPool(Options options) : WorkItemPool(options, CancelToken::Make()) {}

WorkItemPool::WorkItemPool(Options options, CancelToken token)
    : state_(std::make_shared<State>(options, std::move(token))) {}

WorkItemPool::~WorkItemPool() {
  Dispose();
}

bool WorkItemPool::Queue(std::function<void()> item, WorkItemPriority priority) {
  if (!item) return true;
  return Queue([item = std::move(item)](const CancelToken&) { item(); }, priority);
}

bool WorkItemPool::Queue(std::function<void(const CancelToken&)> item, WorkItemPriority priority) {
  if (!item) return true;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (s.disposed) return tRunningFor == &s && s.FollowUpLocked(item, priority);
  auto& queue = s.queues[static_cast<std::size_t>(priority)];
  queue.push_back(std::move(item));
  ++s.pending;
  // A new worker only when the waiting ones cannot take all queued items.
  if (s.pending > static_cast<std::size_t>(s.waiting) && s.workers < s.options.maxWorkers) {
    try {
      s.threads.emplace_back(WorkerLoop, state_);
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
  std::vector<std::thread> ended;
  ended.swap(s.ended);
  lock.unlock();
  JoinEnded(std::move(ended));
  return true;
}

void WorkItemPool::Dispose() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  s.disposed = true;
  s.workAvailable.notify_all();
  s.idleChanged.notify_all();
}

void WorkItemPool::Cancel() {
  state_->token.Cancel();
  Dispose();
}

const CancelToken& WorkItemPool::Token() const {
  return state_->token;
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
  if (!s.idleChanged.wait_for(lock, timeout, [&] { return s.IdleLocked(); })) return false;
  std::vector<std::thread> ended;
  ended.swap(s.ended);
  lock.unlock();
  JoinEnded(std::move(ended));
  return true;
}

namespace {

struct SharedPools {
  std::mutex mutex;
  std::shared_ptr<WorkItemPool> current;
  // The run's token, made with its first pool.
  std::optional<CancelToken> token;
  // Disposed or cancelled pools whose items may still run.
  std::vector<std::shared_ptr<WorkItemPool>> retired;

  void RetireLocked() {
    std::erase_if(retired, [](const auto& pool) { return pool->WaitForIdle(std::chrono::milliseconds(0)); });
    if (current) retired.push_back(std::move(current));
    current = nullptr;
  }
};

SharedPools& Pools() {
  static SharedPools pools;
  return pools;
}

}  // namespace

std::shared_ptr<WorkItemPool> WorkItemPool::Shared() {
  SharedPools& pools = Pools();
  std::lock_guard lock(pools.mutex);
  if (!pools.current || pools.current->IsDisposed()) {
    if (!pools.token) pools.token = CancelToken::Make();
    pools.current.reset(new WorkItemPool(Options{}, *pools.token));
    pools.current->state_->shared = true;
  }
  return pools.current;
}

void WorkItemPool::QueueShared(std::function<void()> item, WorkItemPriority priority) {
  if (!item) return;
  QueueShared([item = std::move(item)](const CancelToken&) { item(); }, priority);
}

void WorkItemPool::QueueShared(std::function<void(const CancelToken&)> item, WorkItemPriority priority) {
  if (!item) return;
  // A job of a run being stopped: its follow-up stays with it rather than going to the next run's pool.
  if (auto* running = static_cast<State*>(tRunningFor); running && running->shared) {
    std::lock_guard lock(running->mutex);
    if (running->FollowUpLocked(item, priority)) return;
  }
  // A pool disposed between the look-up and the queueing is replaced, so the item always gets a worker.
  while (!Shared()->Queue(item, priority)) {
  }
}

void WorkItemPool::DisposeShared() {
  std::shared_ptr<WorkItemPool> pool;
  {
    SharedPools& pools = Pools();
    std::lock_guard lock(pools.mutex);
    pool = pools.current;
    pools.RetireLocked();
  }
  if (pool) pool->Dispose();
}

void WorkItemPool::CancelShared() {
  std::shared_ptr<WorkItemPool> pool;
  std::optional<CancelToken> token;
  {
    SharedPools& pools = Pools();
    std::lock_guard lock(pools.mutex);
    if (!pools.token) return;
    token = std::move(pools.token);
    pools.token.reset();
    pool = pools.current;
    pools.RetireLocked();
  }
  // Outside the lock: a cancel action may queue work of its own, which goes to the next run's pool.
  token->Cancel();
  if (pool) pool->Dispose();
}

std::size_t WorkItemPool::WaitForShared(std::chrono::milliseconds timeout) {
  std::vector<std::shared_ptr<WorkItemPool>> retired;
  {
    SharedPools& pools = Pools();
    std::lock_guard lock(pools.mutex);
    retired.swap(pools.retired);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t left = 0;
  for (const auto& pool : retired) {
    const auto now = std::chrono::steady_clock::now();
    const auto rest = now < deadline ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)
                                     : std::chrono::milliseconds(0);
    if (pool->WaitForIdle(rest)) continue;
    std::lock_guard lock(pool->state_->mutex);
    left += pool->state_->pending + static_cast<std::size_t>(pool->state_->running);
  }
  return left;
}

}  // namespace engine
