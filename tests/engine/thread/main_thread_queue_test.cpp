/*
 * Hands work to the main thread: Run executes a task at once when called there, but from another
 * thread it queues the task for the next engine step.
 */
#include "engine/thread/main_thread_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
namespace {

TEST(MainThreadQueue, RunsAtOnceOnMainAndInOrderFromOthers) {
  Engine::Get();
  std::vector<int> order;
  MainThreadQueue::Run([&] { order.push_back(0); });
  EXPECT_EQ(order, std::vector<int>{0});
  std::thread worker([&] {
    EXPECT_FALSE(MainThreadQueue::IsMainThread());
    // i is copied because the tasks run in the later step, when the loop is over.
    for (int i = 1; i <= 3; ++i) MainThreadQueue::Run([&order, i] { order.push_back(i); });
  });
  worker.join();
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(MainThreadQueue::Pending(), 3u);
  Engine::Get().Step(0.01f);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  Engine::Reset();
}

TEST(MainThreadQueue, TaskQueuedWhileDrainingWaitsForNextFrame) {
  Engine::Get();
  int runs = 0;
  MainThreadQueue::Enqueue([&] {
    ++runs;
    MainThreadQueue::Enqueue([&] { ++runs; });
  });
  // The drain leaves a task queued during it for the next step, so one that queues itself again
  // can't hold up the frame.
  Engine::Get().Step(0.01f);
  EXPECT_EQ(runs, 1);
  Engine::Get().Step(0.01f);
  EXPECT_EQ(runs, 2);
  Engine::Reset();
}

}  // namespace
}  // namespace engine
