#include "engine/thread/work_item_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log/log.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Blocks work items until opened.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return open_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

template <typename Predicate>
bool Eventually(Predicate predicate) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(WorkItemPool, RunsHigherPrioritiesFirstAndEqualOnesInOrder) {
  WorkItemPool pool(WorkItemPool::Options{1, 60s});
  Gate gate;
  std::promise<void> blocking;
  pool.Queue([&] {
    blocking.set_value();
    gate.Wait();
  });
  blocking.get_future().wait();

  std::mutex mutex;
  std::vector<std::string> order;
  auto record = [&](std::string name) {
    return [&, name] {
      std::lock_guard lock(mutex);
      order.push_back(name);
    };
  };
  pool.Queue(record("low"), WorkItemPriority::Low);
  pool.Queue(record("normal 1"));
  pool.Queue(record("high"), WorkItemPriority::High);
  pool.Queue(record("normal 2"), WorkItemPriority::Normal);
  EXPECT_EQ(pool.PendingCount(), 4u);
  gate.Open();
  ASSERT_TRUE(pool.WaitForIdle(10s));
  EXPECT_EQ(order, (std::vector<std::string>{"high", "normal 1", "normal 2", "low"}));
}

TEST(WorkItemPool, SharedPoolRunsAtMostTwoItemsAtOnce) {
  auto pool = WorkItemPool::Shared();
  EXPECT_EQ(pool, WorkItemPool::Shared());
  Gate gate;
  std::atomic<int> now{0}, most{0}, done{0};
  for (int i = 0; i < 6; ++i) {
    WorkItemPool::QueueShared([&] {
      int running = ++now;
      int seen = most.load();
      while (running > seen && !most.compare_exchange_weak(seen, running)) {
      }
      gate.Wait();
      --now;
      ++done;
    });
  }
  // Both items inside their bodies, not only taken by a worker, before the gate opens.
  ASSERT_TRUE(Eventually([&] { return now == 2 && pool->RunningCount() == 2; }));
  EXPECT_EQ(pool->WorkerCount(), 2);
  EXPECT_EQ(pool->PendingCount(), 4u);
  gate.Open();
  ASSERT_TRUE(pool->WaitForIdle(10s));
  EXPECT_EQ(done, 6);
  EXPECT_EQ(most, 2);
}

TEST(WorkItemPool, IdleWorkersEndAndTheNextItemStartsANewOne) {
  WorkItemPool pool(WorkItemPool::Options{2, 20ms});
  std::atomic<int> runs{0};
  pool.Queue([&] { ++runs; });
  ASSERT_TRUE(Eventually([&] { return runs == 1; }));
  ASSERT_TRUE(Eventually([&] { return pool.WorkerCount() == 0; }));
  pool.Queue([&] { ++runs; });
  ASSERT_TRUE(Eventually([&] { return runs == 2; }));
}

TEST(WorkItemPool, AThrowingItemIsLoggedAndTheWorkerGoesOn) {
  LogCapture log;
  WorkItemPool pool(WorkItemPool::Options{1, 60s});
  std::atomic<bool> after{false};
  pool.Queue([] { throw std::runtime_error("broken item"); });
  pool.Queue([&] { after = true; });
  ASSERT_TRUE(pool.WaitForIdle(10s));
  EXPECT_TRUE(after);
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "broken item"));
}

TEST(WorkItemPool, DisposeRunsWhatWasQueuedRefusesMoreAndTheSharedPoolIsMadeAgain) {
  auto first = WorkItemPool::Shared();
  Gate gate;
  std::atomic<int> runs{0};
  for (int i = 0; i < 4; ++i) {
    WorkItemPool::QueueShared([&] {
      gate.Wait();
      ++runs;
    });
  }
  WorkItemPool::DisposeShared();
  EXPECT_TRUE(first->IsDisposed());
  EXPECT_FALSE(first->Queue([&] { runs += 100; }));
  gate.Open();
  ASSERT_TRUE(first->WaitForIdle(10s));
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(first->WorkerCount(), 0);

  auto second = WorkItemPool::Shared();
  EXPECT_NE(second, first);
  std::promise<void> ran;
  WorkItemPool::QueueShared([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace engine
