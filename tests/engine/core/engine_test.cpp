#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {
namespace {

std::vector<std::string> journal;

// Writes every hook it receives into the journal as "<object>.<hook>".
class Recorder : public Component {
  ZR5_TYPE(Recorder, Component, "Test.Recorder")
 public:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override {
    Note("update");
    if (onUpdate) onUpdate(this);
  }
  void OnLateUpdate() override { Note("late"); }
  void OnFixedStep() override { Note("fixed"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnPause(bool paused) override { Note(paused ? "pause" : "resume"); }
  void OnQuit() override { Note("quit"); }
  std::function<void(Recorder*)> onUpdate;

 private:
  void Note(const char* hook) { journal.push_back(Name() + "." + hook); }
};

class EngineTest : public ::testing::Test {
 protected:
  // Fixed steps only where a test asks for them, so that the journals stay short.
  void SetUp() override {
    journal.clear();
    Time::SetFixedDeltaTime(100.0f);
  }
  void TearDown() override { Engine::Reset(); }
  static std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

using Hooks = std::vector<std::string>;

TEST_F(EngineTest, CreationHookRunsInsideAddThenEnable) {
  SceneObject* o = SceneObject::Create("a");
  o->AddComponent<Recorder>();
  EXPECT_EQ(Take(), (Hooks{"a.create", "a.enable"}));
}

TEST_F(EngineTest, InactiveObjectDefersCreationUntilActivated) {
  SceneObject* o = SceneObject::Create("a");
  o->SetActive(false);
  o->AddComponent<Recorder>();
  EXPECT_TRUE(Take().empty());
  o->SetActive(true);
  EXPECT_EQ(Take(), (Hooks{"a.create", "a.enable"}));
  o->SetActive(false);
  EXPECT_EQ(Take(), (Hooks{"a.disable"}));
}

TEST_F(EngineTest, ParentActivationReachesChildren) {
  SceneObject* parent = SceneObject::Create("p");
  SceneObject* child = SceneObject::Create("c", parent->GetTransform());
  child->AddComponent<Recorder>();
  Take();
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Hooks{"c.disable", "c.enable"}));
}

TEST_F(EngineTest, FrameOrderAndStartBeforeFirstUpdate) {
  Time::SetFixedDeltaTime(0.02f);
  SceneObject* a = SceneObject::Create("a");
  Recorder* ra = a->AddComponent<Recorder>();
  // Added during a's update: starts before its own first update, which is next frame.
  ra->onUpdate = [](Recorder* self) {
    if (Time::FrameCount() == 0) SceneObject::Create("b")->AddComponent<Recorder>();
    self->onUpdate = nullptr;
  };
  Take();
  Engine::Get().Step(0.02f);
  EXPECT_EQ(Take(), (Hooks{"a.start", "a.fixed", "a.update", "b.create", "b.enable", "a.late"}));
  Engine::Get().Step(0.02f);
  EXPECT_EQ(Take(), (Hooks{"b.start", "a.fixed", "b.fixed", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(EngineTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
  SceneObject* a = SceneObject::Create("a");
  Recorder* r = a->AddComponent<Recorder>();
  r->SetEnabled(false);
  EXPECT_EQ(Take(), (Hooks{"a.create", "a.enable", "a.disable"}));
  Engine::Get().Step(0.01f);
  EXPECT_TRUE(Take().empty());
  r->SetEnabled(true);
  Engine::Get().Step(0.01f);
  EXPECT_EQ(Take(), (Hooks{"a.enable", "a.start", "a.update", "a.late"}));
}

// Only update and start overridden: the frame runs those, and its other hooks for the others.
class Updater : public Component {
  ZR5_TYPE(Updater, Component, "Test.Updater")
 public:
  void OnStart() override { journal.push_back(Name() + ".start"); }

 protected:
  void OnUpdate() override { journal.push_back(Name() + ".update"); }
};

// A subclass that declares no hooks of its own still runs its base's.
class LateUpdater : public Updater {
  ZR5_TYPE(LateUpdater, Updater, "Test.LateUpdater")
 private:
  void OnLateUpdate() override { journal.push_back(Name() + ".late"); }
};

class InheritsHooks : public LateUpdater {
  ZR5_TYPE(InheritsHooks, LateUpdater, "Test.InheritsHooks")
};

TEST_F(EngineTest, EachHookRunsOnTheComponentsThatOverrideItAndStartsKeepAttachOrder) {
  EXPECT_EQ(Updater::StaticType().FrameHooks(), kUpdateHook);
  EXPECT_EQ(InheritsHooks::StaticType().FrameHooks(), kUpdateHook | kLateUpdateHook);
  EXPECT_EQ(Component::StaticType().FrameHooks(), 0);
  // Attached first on an inactive object, activated after a later one was attached: it still starts
  // first, as attach order says.
  SceneObject* early = SceneObject::Create("early");
  early->SetActive(false);
  early->AddComponent<InheritsHooks>();
  SceneObject::Create("late")->AddComponent<Updater>();
  Engine::Get().Step(0.01f);
  EXPECT_EQ(Take(), (Hooks{"late.start", "late.update"}));
  SceneObject* again = SceneObject::Create("again");
  again->SetActive(false);
  again->AddComponent<Updater>();
  SceneObject::Create("next")->AddComponent<Updater>();
  again->SetActive(true);
  early->SetActive(true);
  Engine::Get().Step(0.01f);
  EXPECT_EQ(Take(), (Hooks{"early.start", "again.start", "next.start", "early.update", "late.update",
                           "again.update", "next.update", "early.late"}));
}

TEST_F(EngineTest, DestroyedObjectReadsAsNoneAfterFrameEnd) {
  SceneObject* a = SceneObject::Create("a");
  Recorder* r = a->AddComponent<Recorder>();
  Handle<SceneObject> ho(a);
  Handle<Recorder> hr(r);
  Engine::Get().Step(0.01f);
  Take();
  Destroy(a);
  EXPECT_TRUE(ho);  // still there until the end of the frame
  Engine::Get().Step(0.01f);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hr);
  EXPECT_EQ(ho, nullptr);
  EXPECT_EQ(Take(), (Hooks{"a.update", "a.late", "a.disable", "a.destroy"}));
  EXPECT_EQ(SceneObject::Find("a"), nullptr);
}

TEST_F(EngineTest, DestroyImmediateInsideOwnHookIsSafe) {
  SceneObject* a = SceneObject::Create("a");
  Recorder* r = a->AddComponent<Recorder>();
  Handle<SceneObject> h(a);
  r->onUpdate = [](Recorder* self) { DestroyImmediate(self->GetSceneObject()); };
  Engine::Get().Step(0.01f);
  EXPECT_FALSE(h);
  Engine::Get().Step(0.01f);
}

TEST_F(EngineTest, ExceptionInHookIsLoggedAndFrameGoesOn) {
  LogCapture log;
  SceneObject* a = SceneObject::Create("a");
  a->AddComponent<Recorder>()->onUpdate = [](Recorder*) { throw std::runtime_error("boom"); };
  SceneObject::Create("b")->AddComponent<Recorder>();
  Take();
  Engine::Get().Step(0.01f);
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "boom"));
  EXPECT_EQ(Take(), (Hooks{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late"}));
}

// Game time follows the steps; real time follows the clock however the steps go: a hundred seconds of
// frames stepped at once pass in no real time, and a pause between two frames passes in real time only.
TEST_F(EngineTest, GameTimeFollowsTheStepsAndRealTimeTheClock) {
  const float began = Time::RealtimeSinceStartup();
  for (int i = 0; i < 1000; ++i) Engine::Get().Step(0.1f);
  EXPECT_NEAR(Time::UnscaledTimeSinceStart(), 100.0f, 1e-3f);
  EXPECT_LT(Time::RealtimeSinceStartup() - began, 10.0f);
  const float beforePause = Time::RealtimeSinceStartup();
  const double gameBeforePause = Time::UnscaledTimeSinceStartDouble();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_GE(Time::RealtimeSinceStartup() - beforePause, 0.055f);
  EXPECT_EQ(Time::UnscaledTimeSinceStartDouble(), gameBeforePause);
  // A test that needs real time to pass in steps asks for it.
  Time::SetRealtimeFromSteps(true);
  const float stepped = Time::RealtimeSinceStartup();
  Engine::Get().Step(16.0f);
  EXPECT_NEAR(Time::RealtimeSinceStartup() - stepped, 16.0f, 1e-3f);
  // A reset ends the seam.
  Engine::Reset();
  const float afterReset = Time::RealtimeSinceStartup();
  Engine::Get().Step(16.0f);
  EXPECT_LT(Time::RealtimeSinceStartup() - afterReset, 10.0f);
}

TEST_F(EngineTest, ScaledAndRealTimeDiverge) {
  Time::SetTimeScale(0.5f);
  Time::SetRealtimeFromSteps(true);
  for (int i = 0; i < 10; ++i) Engine::Get().Step(0.1f);
  EXPECT_NEAR(Time::UnscaledTimeSinceStart(), 1.0f, 1e-5f);
  EXPECT_NEAR(Time::TimeSinceStart(), 0.5f, 1e-5f);
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
  EXPECT_EQ(Time::FrameCount(), 10);
}

TEST_F(EngineTest, FixedStepsFollowScaledTimeAndStopAtScaleZero) {
  Time::SetFixedDeltaTime(0.02f);
  int steps = 0;
  SceneObject* a = SceneObject::Create("a");
  a->AddComponent<Recorder>();
  Engine::Get().Step(0.1f);
  for (const auto& h : Take()) steps += h == "a.fixed";
  EXPECT_EQ(steps, 5);
  Time::SetTimeScale(0);
  Engine::Get().Step(0.1f);
  for (const auto& h : Take()) EXPECT_NE(h, "a.fixed");
}

TEST_F(EngineTest, PauseAndQuitReachCreatedComponents) {
  SceneObject::Create("a")->AddComponent<Recorder>();
  Take();
  Engine::Get().SetPaused(true);
  Engine::Get().SetPaused(false);
  Engine::Get().Quit();
  EXPECT_TRUE(Engine::Get().IsQuitting());
  EXPECT_EQ(Take(), (Hooks{"a.pause", "a.resume", "a.quit", "a.disable", "a.destroy"}));
}

// The reset listeners below are registered once per process, as a library's are, and outlive the test that
// registered them: they note only into the journal of the test running now, none between tests.
std::vector<std::string>* resetNotes = nullptr;

void NoteReset(const char* what) {
  if (resetNotes) resetNotes->push_back(what);
}

class ResetListenerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ++generation;
  }
  void TearDown() override {
    resetNotes = nullptr;
    ++generation;
    EngineTest::TearDown();
  }
  // Tells this test's listeners from those an earlier test (or repetition) registered.
  static inline int generation = 0;
};

void RegisterOrderedListeners() {
  static const bool registered = (Engine::AddResetListener([] { NoteReset("reset.first"); }),
                                  Engine::AddResetListener([] { NoteReset("reset.second"); }), true);
  (void)registered;
}

TEST_F(ResetListenerTest, AResetRunsTheListenersOnceTheObjectsAreGoneLastRegisteredFirst) {
  RegisterOrderedListeners();
  SceneObject::Create("a")->AddComponent<Recorder>();
  Take();
  resetNotes = &journal;
  Engine::Reset();
  EXPECT_EQ(Take(), (Hooks{"a.disable", "a.destroy", "reset.second", "reset.first"}));
  Engine::Reset();  // nothing to destroy: the listeners run all the same
  EXPECT_EQ(Take(), (Hooks{"reset.second", "reset.first"}));
}

TEST_F(ResetListenerTest, AListenerRegisteredWhileTheListenersRunWaitsForTheNextReset) {
  // State first used by a listener registers during the reset.
  static std::function<void()> registerLate;
  static const bool registered = (Engine::AddResetListener([] {
                                    if (auto late = std::exchange(registerLate, nullptr)) late();
                                  }),
                                  true);
  (void)registered;
  static std::vector<std::string> late;
  late.clear();
  const int mine = generation;
  registerLate = [mine] {
    Engine::AddResetListener([mine] {
      if (mine == generation) late.push_back("late");
    });
  };
  Engine::Reset();
  EXPECT_EQ(late, Hooks{});
  Engine::Reset();
  EXPECT_EQ(late, (Hooks{"late"}));
}

TEST_F(EngineTest, RestoreAtResetGivesTheVariablesTheValuesTheyHadWhenRegistered) {
  static int retries = 3;
  static std::string host = "initial";
  static std::vector<int> ports{1, 2};
  [[maybe_unused]] static const bool restored = RestoreAtReset(retries, host, ports);
  retries = 9;
  host = "changed";
  ports.clear();
  Engine::Reset();
  EXPECT_EQ(retries, 3);
  EXPECT_EQ(host, "initial");
  EXPECT_EQ(ports, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace engine
