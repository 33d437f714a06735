/*
 * Runs a worker pool and its cancel token on real threads. Items block on a gate or signal a
 * promise, so a test knows which of them are running before it checks counts or order; it then
 * opens the gate and waits for the pool to go idle. Each wait for idleness has a limit of ten
 * seconds, so a pool that does not drain shows up as a failed assertion. The shared-pool tests act
 * on process-wide state through static calls, which carries over from one test to the next.
 */
#include "engine/thread/work_item_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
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
    // The predicate lets a Wait that begins after Open return at once and absorbs spurious
    // wakeups. Nothing closes the gate again, so one Open frees present and later waiters alike.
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
  // The predicate is tested before the clock, so a condition that already holds succeeds whatever
  // the deadline.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(WorkItemPool, RunsHigherPrioritiesFirstAndEqualOnesInOrder) {
  // A single worker runs items one at a time, which makes their order observable.
  WorkItemPool pool(WorkItemPool::Options{1, 60s});
  Gate gate;
  std::promise<void> blocking;
  pool.Queue([&] {
    blocking.set_value();
    gate.Wait();
  });
  // The blocker must occupy the worker before the others are queued; otherwise it could still be
  // pending and raise the count below to 5, or a higher priority could overtake it.
  blocking.get_future().wait();

  std::mutex mutex;
  std::vector<std::string> order;
  auto record = [&](std::string name) {
    // The name is captured by copy because the parameter is gone by the time the item runs; the
    // mutex and the vector live in the test body and are captured by reference.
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
      // Raises the peak to this item's count. A failed exchange reloads `seen`, so the loop also
      // ends when another item has stored a value at least as high: with running 1 and seen 2
      // nothing is written.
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
  // Six were queued and two are held at the gate, which leaves four.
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
  // Waiting for the run first ensures that the zero below means a worker that ended, not one that
  // had yet to start.
  ASSERT_TRUE(Eventually([&] { return runs == 1; }));
  ASSERT_TRUE(Eventually([&] { return pool.WorkerCount() == 0; }));
  pool.Queue([&] { ++runs; });
  ASSERT_TRUE(Eventually([&] { return runs == 2; }));
}

TEST(WorkItemPool, AThrowingItemIsLoggedAndTheWorkerGoesOn) {
  LogCapture log;
  // With one worker the second item has to come after the throw, so `after` shows that the
  // exception did not stop the queue.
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
  // At most two run at once, so at least two of the four are still queued at the dispose; a total
  // of 4 shows that they were run and not dropped.
  for (int i = 0; i < 4; ++i) {
    WorkItemPool::QueueShared([&] {
      gate.Wait();
      ++runs;
    });
  }
  WorkItemPool::DisposeShared();
  EXPECT_TRUE(first->IsDisposed());
  // The large step would expose a refused item that ran anyway: the total would be 104 instead of
  // 4.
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

TEST(WorkItemPool, CancelHandsQueuedItemsTheTrippedTokenAndTheirFollowUpsStayInThePool) {
  WorkItemPool pool(WorkItemPool::Options{1, 60s});
  Gate gate;
  std::promise<void> started;
  std::atomic<bool> sawCancel{false}, followUpCancelled{false}, queuedCancelled{false};
  pool.Queue([&](const CancelToken& token) {
    started.set_value();
    gate.Wait();
    // Read after the gate, so the token handed over at the start has to show a cancel that came
    // later.
    sawCancel = token.Cancelled();
    // A stopping job's follow-up still runs on this pool, so a wait for the pool covers it.
    EXPECT_TRUE(pool.Queue([&](const CancelToken& next) { followUpCancelled = next.Cancelled(); }));
  });
  // Held behind the first item on the only worker, this one is still queued at the cancel. It runs
  // all the same and learns of the cancel from its token.
  pool.Queue([&](const CancelToken& token) { queuedCancelled = token.Cancelled(); });
  started.get_future().wait();
  pool.Cancel();
  EXPECT_TRUE(pool.Token().Cancelled());
  // The same call is accepted inside a running item above; here it comes from the test's thread
  // and is refused.
  EXPECT_FALSE(pool.Queue([] { ADD_FAILURE() << "a cancelled pool took an item from outside"; }));
  gate.Open();
  ASSERT_TRUE(pool.WaitForIdle(10s));
  EXPECT_TRUE(sawCancel);
  EXPECT_TRUE(queuedCancelled);
  EXPECT_TRUE(followUpCancelled);
  EXPECT_EQ(pool.WorkerCount(), 0);
}

TEST(WorkItemPool, CancelSharedEndsTheRunOfEverySharedPoolAndWaitForSharedIsBounded) {
  // Nothing made since the last run: nothing to cancel, nothing to wait for, no pool made.
  WorkItemPool::CancelShared();
  EXPECT_EQ(WorkItemPool::WaitForShared(0ms), 0u);

  // An earlier pool of the run, disposed while its job runs, shares the run's token.
  auto earlier = WorkItemPool::Shared();
  Gate gate;
  std::promise<void> running;
  std::atomic<bool> earlierEnded{false}, followUpCancelled{false};
  std::atomic<int> followUps{0};
  WorkItemPool::QueueShared([&](const CancelToken& token) {
    running.set_value();
    gate.Wait();
    earlierEnded = token.Cancelled();
    // Its follow-up stays in this pool, with the tripped token, not in the next run's.
    WorkItemPool::QueueShared([&](const CancelToken& next) {
      followUpCancelled = next.Cancelled();
      ++followUps;
    });
  });
  running.get_future().wait();
  // Disposing does not end the run, so the pool made next has an equal token and one CancelShared
  // reaches both.
  WorkItemPool::DisposeShared();
  auto current = WorkItemPool::Shared();
  ASSERT_NE(current, earlier);
  EXPECT_EQ(current->Token(), earlier->Token());
  std::atomic<bool> woken{false};
  std::promise<void> waiting;
  // A job that sleeps until its token wakes it.
  WorkItemPool::QueueShared([&](const CancelToken& token) {
    std::mutex mutex;
    std::condition_variable cv;
    bool wake = false;
    // Registered before this thread locks the mutex: on an already tripped token the action runs
    // at once on this thread and would deadlock on a held lock.
    auto registration = token.OnCancel([&] {
      std::lock_guard lock(mutex);
      wake = true;
      cv.notify_all();
    });
    waiting.set_value();
    // Declared after the registration, so it is released first on the way out. The registration's
    // end waits for a running action, and that action needs this mutex.
    std::unique_lock lock(mutex);
    woken = cv.wait_for(lock, 60s, [&] { return wake; });
  });
  waiting.get_future().wait();

  WorkItemPool::CancelShared();
  EXPECT_TRUE(current->IsDisposed());
  EXPECT_TRUE(current->Token().Cancelled());
  // The job of the earlier pool is still held at its gate: the wait gives up and names it.
  EXPECT_EQ(WorkItemPool::WaitForShared(50ms), 1u);
  // The one pool still counted is the gated one, so the sleeper's pool has finished and `woken` is
  // final. A timeout after 60 s would have stored false.
  EXPECT_TRUE(woken);
  gate.Open();
  ASSERT_TRUE(earlier->WaitForIdle(10s));
  EXPECT_TRUE(earlierEnded);
  EXPECT_EQ(followUps, 1);
  EXPECT_TRUE(followUpCancelled);
  // A pool given up on is not waited for again; the next run has a new pool and an untripped token.
  EXPECT_EQ(WorkItemPool::WaitForShared(0ms), 0u);
  auto next = WorkItemPool::Shared();
  EXPECT_NE(next, current);
  EXPECT_FALSE(next->Token().Cancelled());
  WorkItemPool::CancelShared();
  EXPECT_EQ(WorkItemPool::WaitForShared(10s), 0u);
}

TEST(CancelToken, ActionsRunOnceAtTheCancelOrAtOnceAfterItAndNotAfterTheirRegistrationEnds) {
  // A default token has nothing to trip, so Cancel on it has no effect.
  CancelToken never;
  never.Cancel();
  EXPECT_FALSE(never.Cancelled());

  CancelToken token = CancelToken::Make();
  int kept = 0, dropped = 0;
  auto registration = token.OnCancel([&] { ++kept; });
  {
    auto ended = token.OnCancel([&] { ++dropped; });
  }
  token.Cancel();
  token.Cancel();
  EXPECT_TRUE(token.Cancelled());
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(dropped, 0);
  int late = 0;
  // The token is already tripped, so the action runs inside OnCancel and `late` is 1 when the call
  // returns.
  auto after = token.OnCancel([&] { ++late; });
  EXPECT_EQ(late, 1);

  // A registration that ends on another thread while its action runs waits for the action.
  CancelToken slow = CancelToken::Make();
  std::promise<void> inAction;
  std::atomic<bool> actionDone{false};
  auto held = std::make_unique<CancelToken::Registration>(slow.OnCancel([&] {
    inAction.set_value();
    std::this_thread::sleep_for(50ms);
    actionDone = true;
  }));
  std::thread canceller([&] { slow.Cancel(); });
  inAction.get_future().wait();
  // Ends the registration while the action sleeps. If it returned without waiting, `actionDone`
  // would still be false.
  held.reset();
  EXPECT_TRUE(actionDone);
  canceller.join();
}

}  // namespace
}  // namespace engine
