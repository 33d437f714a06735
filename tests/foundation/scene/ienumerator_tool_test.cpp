/*
 * Steps a coroutine runner and an older main-thread dispatcher one engine frame at a time and
 * checks what comes out, and in which order. Routines and callbacks append strings to a vector
 * local to the test, so the expected vector tells both what ran and when. Starting and queueing
 * calls on the runner are static and run nothing themselves; a component on a scene object works
 * the queues off once per frame. Stops are judged through the captured log, where a stop that
 * finds no routine reports its id.
 */
#include "foundation/scene/ienumerator_tool.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/thread/work_item_pool.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;

class IEnumeratorToolTest : public ::testing::Test {
 protected:
  // The tool's queues and id counter are static and would carry over into the next test, so they
  // are cleared on both sides; ids start at 0 in each test.
  void SetUp() override { IEnumeratorTool::ResetForTests(); }
  void TearDown() override {
    engine::Engine::Reset();
    IEnumeratorTool::ResetForTests();
  }
  // The component, on an object of its own, as the fight manager adds it to its object.
  static void AddRunner() { engine::SceneObject::Create("FightManager")->AddComponent<IEnumeratorTool>(); }
  static void Step(float dt = 0.1f) { engine::Engine::Get().Step(dt); }

  // Notes "<name><n>" at each of its steps, for `steps` steps of one frame each.
  static engine::Routine Counting(std::vector<std::string>& out, std::string name, int steps) {
    // `name` is taken by value because the routine outlives the call that made it; `out` is a
    // reference, so the vector must live as long as the routine is stepped. With 0 steps the
    // routine ends in its first beat and leaves just the "end" entry.
    for (int i = 0; i < steps; ++i) {
      out.push_back(name + std::to_string(i));
      co_await engine::NextFrame{};
    }
    out.push_back(name + "end");
  }
};

TEST_F(IEnumeratorToolTest, NothingQueuedRunsWithoutTheComponent) {
  std::vector<std::string> seen;
  IEnumeratorTool::StartCoroutine(Counting(seen, "a", 1));
  IEnumeratorTool::ExecAction([&] { seen.push_back("task"); });
  IEnumeratorTool::ExecActionImmediately([&] { seen.push_back("now"); });
  IEnumeratorTool::WaitingForExec(0, [&] { seen.push_back("late"); });
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(seen.empty());

  AddRunner();  // then the queues run from its first beat
  Step();
  // The order within a beat: routines, then immediate actions, then one queued task. A delay of 0
  // is not done in this first beat, so "late" is missing.
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "now", "task"}));
}

TEST_F(IEnumeratorToolTest, RoutinesStartAtTheNextBeatUnderIdsThatAreNeverReused) {
  AddRunner();
  std::vector<std::string> seen;
  EXPECT_EQ(IEnumeratorTool::StartCoroutine(Counting(seen, "a", 3)), 0) << "the first id of the run is 0";
  const int b = IEnumeratorTool::StartCoroutine(Counting(seen, "b", 3));
  EXPECT_EQ(b, 1);
  EXPECT_TRUE(seen.empty()) << "nothing starts before the beat";
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "b0"}));
  IEnumeratorTool::StopCoroutine(b);
  Step();  // the stop comes before b's next step
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "b0", "a1"}));
  Step();
  Step();
  EXPECT_EQ(seen.back(), "aend");
  EXPECT_EQ(IEnumeratorTool::StartCoroutine(Counting(seen, "c", 0)), 2);

  // A routine that ended by itself keeps its id: stopping it later stops nothing, quietly.
  LogCapture log;
  IEnumeratorTool::StopCoroutine(0);
  IEnumeratorTool::StopCoroutine(b);  // already stopped and forgotten
  Step();
  EXPECT_EQ(seen.back(), "cend");
  // The logged text says that no routine with this id exists, so it cannot be stopped. Id 0 ended
  // by itself and still counts as known; id 1 used up its stop earlier.
  EXPECT_FALSE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:0"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:1"));
}

// Ended routines are let go of in bulk once there are many; their ids keep the same stop rules.
TEST_F(IEnumeratorToolTest, ManyEndedRoutinesKeepTheirIdsAfterTheyAreLetGo) {
  AddRunner();
  std::vector<std::string> seen;
  const int running = IEnumeratorTool::StartCoroutine(Counting(seen, "long", 1000));
  int last = running;
  for (int round = 0; round < 4; ++round) {
    // These have no steps and end in their first beat. The long routine has id 0, so four rounds
    // of 100 take ids 1 to 400.
    for (int i = 0; i < 100; ++i) last = IEnumeratorTool::StartCoroutine(Counting(seen, "s", 0));
    Step();
    Step();
  }
  const int stoppedTwice = last - 1;
  LogCapture log;
  // Requested in one frame: 1, 400, 399, 399, then 401 and 0. The first stop of an ended id is
  // silent and uses the id up, so the second 399 is logged, as is the unknown 401.
  for (int id : {1, last, stoppedTwice, stoppedTwice}) IEnumeratorTool::StopCoroutine(id);
  IEnumeratorTool::StopCoroutine(last + 1);  // never started
  IEnumeratorTool::StopCoroutine(running);
  Step();
  EXPECT_FALSE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:1"));
  EXPECT_FALSE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:" + std::to_string(last)));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:" + std::to_string(stoppedTwice)))
      << "the second stop of one id finds it forgotten";
  EXPECT_TRUE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:" + std::to_string(last + 1)));
  EXPECT_FALSE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:" + std::to_string(running)));
  const std::size_t before = seen.size();
  Step();
  EXPECT_EQ(seen.size(), before) << "the long routine was still listed and stopped";
}

// A long run of short routines: what the tool keeps, and the heap it holds, stop growing with the ids it
// gave out (a flag per id grew by a bit or two with every routine of a fight).
TEST_F(IEnumeratorToolTest, ALongRunKeepsNothingPerRoutineItRan) {
  AddRunner();
  std::vector<std::string> seen;
  auto frames = [&](int count) {
    for (int f = 0; f < count; ++f) {
      for (int i = 0; i < 10; ++i) IEnumeratorTool::StartCoroutine(Counting(seen, "", i % 4));
      Step();
      seen.clear();
    }
  };
  frames(10'000);
  const std::size_t keptEarly = IEnumeratorTool::KeptIdsForTests();
  // Measured after 100,000 routines, so that start-up allocations do not count as growth; uordblks
  // is the number of bytes malloc has handed out.
  const std::size_t heapEarly = mallinfo2().uordblks;
  frames(60'000);
  const std::size_t heapLate = mallinfo2().uordblks;
  EXPECT_LE(keptEarly, 200u);
  EXPECT_LE(IEnumeratorTool::KeptIdsForTests(), 200u) << "700,000 ids were given out";
  // The later 600,000 ids at one bit each would take 75,000 bytes, more than the 32,768 allowed,
  // so even a single flag per id fails here.
  EXPECT_LT(heapLate, heapEarly + 32 * 1024) << "from " << heapEarly << " to " << heapLate << " bytes";

  // The ids keep their stop rules: an early one ended (quiet), then forgotten (logged); one never given out.
  const int never = IEnumeratorTool::StartCoroutine(Counting(seen, "", 0)) + 1;
  LogCapture log;
  // `never` is 700,001: the loop used 0 to 699,999 and the routine just started took 700,000.
  for (int id : {3, 3, never}) IEnumeratorTool::StopCoroutine(id);
  Step();
  EXPECT_EQ(log.Count(LogLevel::Log), 2u) << "the first stop of 3 was quiet";
  EXPECT_TRUE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:3"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:" + std::to_string(never)));
}

// A stop is matched against routines already started, not against starts still waiting for the
// beat, so an id can be stopped only from the frame after its start.
TEST_F(IEnumeratorToolTest, AStopInTheFrameOfTheStartFindsNothingAndTheRoutineRunsToItsEnd) {
  AddRunner();
  std::vector<std::string> seen;
  LogCapture log;
  const int id = IEnumeratorTool::StartCoroutine(Counting(seen, "a", 2));
  IEnumeratorTool::StopCoroutine(id);
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_TRUE(log.Contains(LogLevel::Log, "此id协程不存在,无法停止:0"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "a1", "aend"}));
}

TEST_F(IEnumeratorToolTest, StopAllStopsTheRunningRoutinesAndTheNewOneStillStarts) {
  AddRunner();
  std::vector<std::string> seen;
  IEnumeratorTool::StartCoroutine(Counting(seen, "old", 5));
  Step();
  LogCapture log;
  // Acts on routines already started, not on the one queued after it. "old" had four steps left
  // and does not even write its end.
  IEnumeratorTool::StopAllCroutine();
  IEnumeratorTool::StartCoroutine(Counting(seen, "new", 1));
  Step();
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Log, "停止所有携程"));
  EXPECT_EQ(seen, (std::vector<std::string>{"old0", "new0", "newend"}));
}

TEST_F(IEnumeratorToolTest, QueuedTasksRunOnePerBeatAndImmediateOnesAllAtTheNextBeat) {
  AddRunner();
  std::vector<std::string> seen;
  for (const char* name : {"t1", "t2", "t3"})
    IEnumeratorTool::ExecAction([&, name] { seen.push_back(name); },
                                [&, name] { seen.push_back(std::string(name) + "+"); });
  for (const char* name : {"i1", "i2"})
    IEnumeratorTool::ExecActionImmediately([&, name] { seen.push_back(name); });
  IEnumeratorTool::ExecActionImmediately([&] {
    seen.push_back("i3");
    IEnumeratorTool::ExecActionImmediately([&] { seen.push_back("nested"); });
  });
  Step();
  // "nested" was added while the immediate actions were running and still ran in the same beat. A
  // task's second callback follows the task at once.
  EXPECT_EQ(seen, (std::vector<std::string>{"i1", "i2", "i3", "nested", "t1", "t1+"}));
  Step();
  Step();
  EXPECT_EQ(seen.back(), "t3+");
  Step();
  EXPECT_EQ(seen.size(), 10u);
}

TEST_F(IEnumeratorToolTest, DelayedActionsWaitScaledOrRealTime) {
  AddRunner();
  engine::Time::SetTimeScale(0.5f);
  std::vector<std::string> seen;
  IEnumeratorTool::WaitingForExecTimeScale(
      1, [&] { seen.push_back("scaled@" + std::to_string(engine::Time::FrameCount())); });
  IEnumeratorTool::WaitingForExec(
      1, [&] { seen.push_back("real@" + std::to_string(engine::Time::FrameCount())); });
  IEnumeratorTool::WaitingForExec(0, nullptr);  // none: nothing to run
  for (int i = 0; i < 25; ++i) Step();
  // Started at frame 0; 1 s of real time is 10 frames of 0.1 s, 1 s of scaled time at 0.5 is 20 frames.
  EXPECT_EQ(seen, (std::vector<std::string>{"real@10", "scaled@20"}));
}

TEST_F(IEnumeratorToolTest, TheOlderDispatcherRunsPostsOnTheMainThreadAndBoundsItsJobs) {
  LoomOld::Initialize();
  ASSERT_NE(LoomOld::Current(), nullptr);
  LoomOld* first = LoomOld::Current();
  LoomOld::Initialize();
  EXPECT_EQ(LoomOld::Current(), first) << "once per run";

  std::vector<std::string> seen;
  LoomOld::QueueOnMainThread([&] { seen.push_back("now"); });
  LoomOld::QueueOnMainThread([&] { seen.push_back("later@" + std::to_string(engine::Time::FrameCount())); },
                             0.25f);
  std::thread poster([&] { LoomOld::QueueOnMainThread([&] { seen.push_back("posted"); }); });
  // Joining first guarantees that the post is queued before the beat. The callback runs inside
  // Step, so `seen` is touched by one thread only.
  poster.join();
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"now", "posted"}));
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(seen.back(), "later@2") << "0.25 s: the frame whose game time reaches it";

  std::atomic<int> done{0};
  const auto pool = engine::WorkItemPool::Shared();
  for (int i = 0; i < 20; ++i)
    LoomOld::RunAsync([&done] {
      EXPECT_LE(LoomOld::RunningJobs(), LoomOld::maxThreads);
      // Counted before the throw, so a failing job is still among the 20; its exception must not
      // escape or leave it counted as running.
      ++done;
      if (done == 3) throw std::runtime_error("ignored");
    });
  // The jobs hold a reference to the local `done`, so the pool has to be idle before the counter
  // is read and goes out of scope.
  ASSERT_TRUE(pool->WaitForIdle(std::chrono::seconds(30)));
  EXPECT_EQ(done.load(), 20);
  EXPECT_EQ(LoomOld::RunningJobs(), 0);
}

}  // namespace
