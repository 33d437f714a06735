/*
 * Starts routines on a component of a new scene object, drives the engine by hand with fixed time
 * steps, and checks how far the routines got. StartRoutine runs a body up to its first wait at
 * once, and later steps resume it when that wait is over, so a counter raised before the first
 * wait already stands at 1 before any step. The engine, its time and its scene are shared by the
 * whole process, which is why the fixture resets them after each test.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {
namespace {

class Host : public Component {
  ZR5_TYPE(Host, Component, "Test.Host")
 public:
  // Makes Tick callable by name, as CallLater and CallRepeating take the method as text.
  static void Describe(TypeBuilder<Host>& t) { t.Method("Tick", &Host::Tick); }
  int ticks = 0;
  void Tick() { ++ticks; }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { host = SceneObject::Create("host")->AddComponent<Host>(); }
  void TearDown() override { Engine::Reset(); }
  void Steps(int n, float dt) {
    for (int i = 0; i < n; ++i) Engine::Get().Step(dt);
  }
  Host* host = nullptr;
};

Routine Waiter(std::vector<std::string>* out, float seconds, bool real) {
  out->push_back("begin");
  if (real)
    co_await WaitRealSeconds{seconds};
  else
    co_await WaitSeconds{seconds};
  out->push_back("end@" + std::to_string(Time::FrameCount()));
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnce) {
  std::vector<std::string> out;
  host->StartRoutine(Waiter(&out, 0.0f, false));
  EXPECT_EQ(out, std::vector<std::string>{"begin"});
  Engine::Get().Step(0.1f);  // a zero wait still lasts until the next frame's pass
  EXPECT_EQ(out, (std::vector<std::string>{"begin", "end@0"}));
}

TEST_F(RoutineTest, ScaledWaitAtHalfSpeedTakesTwiceTheRealTime) {
  Time::SetTimeScale(0.5f);
  std::vector<std::string> scaled, real;
  RoutineHandle hs = host->StartRoutine(Waiter(&scaled, 1.0f, false));
  RoutineHandle hr = host->StartRoutine(Waiter(&real, 1.0f, true));
  Steps(10, 0.1f);  // 1 s real, 0.5 s scaled
  EXPECT_EQ(real.size(), 2u);
  EXPECT_EQ(scaled.size(), 1u);
  EXPECT_TRUE(hs.IsRunning());
  EXPECT_FALSE(hr.IsRunning());
  // 19 steps give 0.95 s of scaled time, just short of the wait; the 20th reaches 1.0 s.
  Steps(9, 0.1f);
  EXPECT_EQ(scaled.size(), 1u);
  Steps(1, 0.1f);  // 2 s real
  EXPECT_EQ(scaled.size(), 2u);
  EXPECT_FALSE(hs.IsRunning());
}

Routine Frames(int* counter, int frames) {
  for (int i = 0; i < frames; ++i) {
    ++*counter;
    co_await NextFrame{};
  }
}

Routine Parent(std::vector<std::string>* out, int* counter) {
  out->push_back("parent");
  co_await Frames(counter, 3);
  out->push_back("child done at " + std::to_string(*counter));
  // Captures the pointer, not the number, so each check reads the counter's present value and sees
  // the 5 the test writes later.
  co_await WaitUntil{[counter] { return *counter >= 5; }};
  out->push_back("predicate");
}

TEST_F(RoutineTest, AwaitsChildRoutineAndPredicate) {
  std::vector<std::string> out;
  int counter = 0;
  RoutineHandle h = host->StartRoutine(Parent(&out, &counter));
  // The child counts 1 at the start, then 2 and 3 in the first two steps. The third step ends its
  // loop and resumes the parent in that same step, so no frame is lost between them.
  Steps(3, 0.01f);
  EXPECT_EQ(out, (std::vector<std::string>{"parent", "child done at 3"}));
  counter = 5;
  Steps(1, 0.01f);
  EXPECT_EQ(out.back(), "predicate");
  EXPECT_FALSE(h.IsRunning());
}

Routine Forever(int* counter) {
  for (;;) {
    ++*counter;
    co_await NextFrame{};
  }
}

TEST_F(RoutineTest, StopByHandleAllAndByDeactivation) {
  int a = 0, b = 0;
  RoutineHandle ha = host->StartRoutine(Forever(&a));
  host->StartRoutine(Forever(&b));
  Steps(2, 0.01f);
  host->StopRoutine(ha);
  Steps(2, 0.01f);
  // 1 at the start plus two steps is 3; b runs on for two more steps, hence 5.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);
  host->GetSceneObject()->SetActive(false);
  Steps(2, 0.01f);
  EXPECT_EQ(b, 5);
  LogCapture log;
  EXPECT_FALSE(host->StartRoutine(Forever(&a)).IsRunning());  // inactive object: nothing starts
  EXPECT_TRUE(log.Contains(LogLevel::Error, "inactive"));
}

// An owner whose routines all ended lends its list's room to the next owner that starts one: each owner's
// deactivation still stops its own routines only.
TEST_F(RoutineTest, OwnersKeepTheirOwnRoutinesWhenListsAreReused) {
  std::vector<std::string> out;
  for (int i = 0; i < 16; ++i) host->StartRoutine(Waiter(&out, 0.0f, false));
  Steps(2, 0.01f);  // all ended together: the host's list emptied
  ASSERT_EQ(out.size(), 32u);
  auto* other = SceneObject::Create("other")->AddComponent<Host>();
  int mine = 0, theirs = 0;
  other->StartRoutine(Forever(&theirs));
  host->StartRoutine(Forever(&mine));
  Steps(1, 0.01f);
  host->GetSceneObject()->SetActive(false);
  Steps(2, 0.01f);
  // mine counts 1 at the start and 1 in the single step before its owner is deactivated. theirs
  // runs through all three steps: 1 + 3 = 4.
  EXPECT_EQ(mine, 2);
  EXPECT_EQ(theirs, 4);
  other->GetSceneObject()->SetActive(false);
  Steps(2, 0.01f);
  EXPECT_EQ(theirs, 4);
}

TEST_F(RoutineTest, RoutinesDieWithTheirComponent) {
  int n = 0;
  RoutineHandle h = host->StartRoutine(Forever(&n));
  Destroy(host->GetSceneObject());
  Steps(3, 0.01f);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(n, 2);  // the first step still ran it before the end-of-frame destruction
}

Routine EndOfFrames(std::vector<int>* frames) {
  for (int i = 0; i < 2; ++i) {
    co_await EndOfFrame{};
    frames->push_back(Time::FrameCount());
  }
}

TEST_F(RoutineTest, EndOfFrameResumesOncePerFrame) {
  std::vector<int> frames;
  host->StartRoutine(EndOfFrames(&frames));
  Steps(3, 0.01f);
  // The first wait, begun before any step, ends within frame 0 and the second within frame 1; the
  // third step finds the routine finished.
  EXPECT_EQ(frames, (std::vector<int>{0, 1}));
}

Routine Throws() {
  co_await NextFrame{};
  throw std::runtime_error("routine failed");
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
  LogCapture log;
  int n = 0;
  RoutineHandle bad = host->StartRoutine(Throws());
  host->StartRoutine(Forever(&n));
  // The throw comes in the first step and is logged rather than passed out of Step, so the other
  // routine still gets all its turns: 1 + 3 = 4.
  Steps(3, 0.01f);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "routine failed"));
  EXPECT_EQ(n, 4);
}

TEST_F(RoutineTest, RepeatedCallsStopWhenComponentIsDestroyed) {
  host->CallRepeating("Tick", 0.1f, 0.1f);
  Steps(5, 0.1f);  // due at 0.1, 0.2, ... 0.5
  EXPECT_EQ(host->ticks, 5);
  EXPECT_TRUE(host->IsCalling("Tick"));
  // The raw host pointer can't tell that its component is gone; the handle turns false.
  Handle<Host> h(host);
  Destroy(host->GetSceneObject());
  Steps(5, 0.1f);
  EXPECT_FALSE(h);
}

TEST_F(RoutineTest, DelayedCallsByNameAndCancel) {
  host->CallLater("Tick", 0.25f);
  Steps(2, 0.1f);
  EXPECT_EQ(host->ticks, 0);
  // Time goes from 0.2 to 0.3 s and so passes the due time of 0.25 s.
  Steps(1, 0.1f);
  EXPECT_EQ(host->ticks, 1);
  EXPECT_FALSE(host->IsCalling());
  host->CallRepeating("Tick", 0, 0.1f);
  Steps(2, 0.1f);
  host->CancelCalls("Tick");
  Steps(3, 0.1f);
  // One delayed tick plus two repeated ones; the steps after the cancel add none.
  EXPECT_EQ(host->ticks, 3);
  LogCapture log;
  host->CallLater("Nope", 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Nope"));
}

}  // namespace
}  // namespace engine
