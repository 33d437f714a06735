/*
 * Steps the engine by fixed frame times and compares the tweened values, the callbacks and the
 * state of the handles. A static call makes a tween and returns a handle, chained setters
 * configure it before the next step, and later steps advance it. Expected values follow from
 * elapsed time over duration, passed through the ease, so many tests choose the linear one. Tweens
 * and the default ease are global, so the fixture puts them back after each test.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // One test changes this static; without the reset, tests that set no ease would depend on the
    // order in which they run.
    Tweens::defaultEase = Ease::OutQuad;
    Engine::Reset();
  }
  static void Run(float seconds, float dt = 0.1f) {
    // The small margin stops rounding from adding a step: 0.5 s at 0.1 s takes five steps even if
    // the summed time lands just below 0.5.
    for (float t = 0; t < seconds - 1e-4f; t += dt) Engine::Get().Step(dt);
  }
  Transform* MakeTransform() { return SceneObject::Create("moved")->GetTransform(); }
};

TEST_F(TweenTest, AMoveEasesToItsEndAndCompletesOnce) {
  Transform* t = MakeTransform();
  int completions = 0, updates = 0;
  Tween tween =
      Tweens::LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  tween.OnUpdate([&] { ++updates; });
  Run(0.5f);
  EXPECT_NEAR(t->LocalPosition().x, 5.0f, 1e-4f);
  EXPECT_TRUE(tween.IsPlaying());
  Run(0.5f);
  // Compared exactly, because the last step must set the end value itself and not something near
  // it.
  EXPECT_EQ(t->LocalPosition(), Vector3(10, 0, 0));
  EXPECT_EQ(completions, 1);
  // Ten steps of 0.1 s fill the second; the last one counts as an update as well as the
  // completion.
  EXPECT_EQ(updates, 10);
  EXPECT_FALSE(tween.IsActive());
  Run(1.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // Unset takes the library's default ease.
  Tweens::defaultEase = Ease::InQuad;
  Tweens::Move(t, {20, 0, 0}, 1.0f);
  Run(0.5f);
  // InQuad gives 0.5^2 = 0.25 half way, so x is 10 + 10 * 0.25 = 12.5.
  EXPECT_NEAR(t->Position().x, 12.5f, 1e-4f);
}

TEST_F(TweenTest, DelaysAndUnscaledTimeDecideWhenATweenEnds) {
  Time::SetTimeScale(0.5f);
  Transform* a = MakeTransform();
  Transform* b = MakeTransform();
  // End times on the unscaled clock, in order of completion. Delay and duration add up to 1.5 s
  // for both tweens; the second has its delay scaled too and so ends at 1.5 / 0.5 = 3 s.
  std::vector<float> ends;
  Tweens::LocalMove(a, {1, 0, 0}, 1.0f).SetDelay(0.5f).SetUnscaledTime().OnComplete([&] {
    ends.push_back(Time::UnscaledTimeSinceStart());
  });
  Tweens::LocalMove(b, {1, 0, 0}, 1.0f).SetDelay(0.5f).OnComplete([&] {
    ends.push_back(Time::UnscaledTimeSinceStart());
  });
  Run(0.5f);
  EXPECT_EQ(a->LocalPosition(), Vector3(0, 0, 0)) << "still in its delay, the start value not yet taken";
  Run(1.0f);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0], 1.5f, 1e-4f);
  Run(1.5f);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[1], 3.0f, 1e-4f) << "scaled time runs at half speed";
}

TEST_F(TweenTest, LoopsRestartGoBackAndForthOrGoOnAndEndlessOnesNeverComplete) {
  struct Case {
    LoopType type;
    float at1_5;  // the position after 1.5 passes
    float end;    // after both passes
  };
  // The duration is that of one pass. Half way through the second pass Restart is going 0 to 10
  // again, Yoyo 10 to 0 and Incremental 10 to 20. Restart and Yoyo both read 5 there, so only the
  // end tells them apart.
  const Case cases[] = {{LoopType::Restart, 5, 10}, {LoopType::Yoyo, 5, 0}, {LoopType::Incremental, 15, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Transform* t = MakeTransform();
    Tweens::LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(2, c.type);
    Run(1.5f);
    EXPECT_NEAR(t->LocalPosition().x, c.at1_5, 1e-3f);
    Run(0.5f);
    EXPECT_NEAR(t->LocalPosition().x, c.end, 1e-3f);
  }
  int completions = 0;
  Tween endless =
      Tweens::LocalMove(MakeTransform(), {1, 0, 0}, 0.5f).SetLoops(-1).OnComplete([&] { ++completions; });
  // A step of 0.5 s is a whole pass, so this covers 120 passes, each ending exactly on a frame
  // boundary.
  Run(60.0f, 0.5f);
  EXPECT_TRUE(endless.IsPlaying());
  EXPECT_EQ(completions, 0);
  endless.Kill(true);
  EXPECT_EQ(completions, 1) << "completing an endless tween ends its current pass";
}

TEST_F(TweenTest, RelativeMovesOfOneTransformAddUp) {
  Transform* t = MakeTransform();
  t->SetLocalPosition({1, 1, 0});
  Tweens::LocalMove(t, {0, 10, 0}, 1.0f).SetRelative();
  Run(0.3f);
  // This and the next move start while the first has 0.7 s to go. The offsets must be added on top
  // of each other; a tween that wrote its own start plus offset would wipe out the share of the
  // others.
  Tweens::LocalMove(t, {0, 10, 0}, 0.2f).SetRelative();
  Tweens::LocalMove(t, {5, 0, 0}, 0.5f).SetRelative();
  Run(1.0f);
  // From (1, 1): x is 1 + 5 = 6 and y is 1 + 10 + 10 = 21.
  EXPECT_EQ(t->LocalPosition(), Vector3(6, 21, 0));
  Tweens::LocalRotate(t, {0, 90, 0}, 1.0f).SetRelative().SetEase(Ease::Linear);
  Run(1.0f);
  EXPECT_NEAR(t->LocalEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(TweenTest, KillingStopsWithOrWithoutCompletingAndATweenDiesWithItsTarget) {
  Transform* t = MakeTransform();
  int completions = 0;
  Tween stopped =
      Tweens::LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  Run(0.5f);
  // Without the argument a kill neither jumps to the end value nor calls OnComplete.
  stopped.Kill();
  Run(1.0f);
  EXPECT_NEAR(t->LocalPosition().x, 5.0f, 1e-4f) << "left where it stopped";
  EXPECT_EQ(completions, 0);

  Tweens::LocalMove(t, {0, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  Tweens::Scale(t, {2, 2, 2}, 1.0f).OnComplete([&] { ++completions; });
  Transform* other = MakeTransform();
  Tween untouched = Tweens::LocalMove(other, {3, 0, 0}, 1.0f);
  // Counts the move and the scale just made. The tween stopped earlier is no longer active, and
  // the one on `other` has a different target.
  EXPECT_EQ(Tweens::Kill(t, true), 2);
  EXPECT_EQ(t->LocalPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(t->LocalScale(), Vector3(2, 2, 2));
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(untouched.IsActive());

  Tween orphan = Tweens::LocalMove(other, {9, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
  Destroy(other->GetSceneObject());
  // Longer than both tweens' durations, so a tween that outlived its target would have completed
  // and raised the count to 3.
  Run(2.0f);
  EXPECT_FALSE(orphan.IsActive());
  EXPECT_FALSE(untouched.IsActive());
  EXPECT_EQ(completions, 2) << "no callback for a tween whose target is gone";
}

// Makes a tween from inside its own update and keeps the handle, so that the test can read how far
// it has come. The empty target of the default handle marks that none has been made yet.
class Starter : public Component {
  ZR5_TYPE(Starter, Component, "Test.TweenStarter")
 public:
  Tween made;

 protected:
  void OnUpdate() override {
    if (!made.Target()) made = Tweens::LocalMove(GetTransform(), {1, 0, 0}, 1.0f);
  }
};

TEST_F(TweenTest, ATweenMadeDuringAFrameFirstAdvancesInTheNext) {
  auto* starter = SceneObject::Create("starter")->AddComponent<Starter>();
  Tweens::LocalMove(MakeTransform(), {1, 0, 0}, 1.0f);  // makes the runner first, so it updates before
  // The starter makes its tween during this step, so these 0.1 s must not count towards it.
  Engine::Get().Step(0.1f);
  EXPECT_EQ(starter->made.Elapsed(), 0.0f);
  Engine::Get().Step(0.1f);
  EXPECT_NEAR(starter->made.Elapsed(), 0.1f, 1e-6f);
}

TEST_F(TweenTest, FadesColoursAndValues) {
  SceneObject* o = SceneObject::Create("panel");
  auto* group = o->AddComponent<CanvasGroup>();
  auto* image = o->AddComponent<Image>();
  group->alpha = 0;
  Tweens::Fade(group, 1.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::Fade(image, 0.0f, 1.0f).SetEase(Ease::Linear);
  std::vector<float> values;
  // A value tween may have no target. At 0.1 s a step, its 0.2 s give two calls, with 15 and 20,
  // and the remaining steps add none.
  Tweens::Value(nullptr, 10, 20, 0.2f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_NEAR(values[0], 15, 1e-4f);
  EXPECT_EQ(values[1], 20);
  // The image's fade has half a second left and ends together with this tween. The whole colour is
  // compared, so the write of this later tween has to be the one that stands.
  Tweens::ColorTo(image, Color::Red, 0.5f);
  Run(0.5f);
  EXPECT_EQ(image->color, Color::Red);
}

TEST_F(TweenTest, RotationsTakeTheShorterWayAndPunchesAndShakesEndWhereTheyBegan) {
  Transform* t = MakeTransform();
  // 350 degrees is the same rotation as -10, so half way is -5, read back as 355.
  Tweens::LocalRotate(t, {0, 350, 0}, 1.0f).SetEase(Ease::Linear);
  Run(0.5f);
  EXPECT_NEAR(t->LocalEulerAngles().y, 355.0f, 1e-2f) << "through -10 degrees, not +350";
  // Finishes the turn; the last check of this test compares against the 350 degrees reached here.
  Run(0.5f);

  t->SetLocalPosition({1, 2, 3});
  float furthest = 0;
  Tweens::PunchPosition(t, {0, 4, 0}, 1.0f).OnUpdate([&] {
    furthest = std::max(furthest, t->LocalPosition().y - 2);
  });
  // Fine steps sample the swing closely enough for the peak to be caught between 2 and 4.
  Run(1.0f, 0.01f);
  EXPECT_EQ(t->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_GT(furthest, 2.0f);
  EXPECT_LE(furthest, 4.0f);

  float widest = 0;
  Tweens::ShakePosition(t, 1.0f, {0.5f, 0.5f, 0}, 20).OnUpdate([&] {
    widest = std::max(widest, std::fabs(t->LocalPosition().x - 1));
    // The strength on z is 0, so z must not move at all.
    EXPECT_EQ(t->LocalPosition().z, 3.0f);
  });
  Run(1.0f, 0.01f);
  EXPECT_EQ(t->LocalPosition(), Vector3(1, 2, 3));
  EXPECT_GT(widest, 0.0f);
  EXPECT_LE(widest, 0.5f);
  Tweens::PunchScale(t, {1, 1, 1}, 0.5f);
  Tweens::ShakeRotation(t, 0.5f, {0, 30, 0});
  Run(0.5f);
  EXPECT_EQ(t->LocalScale(), Vector3(1, 1, 1));
  EXPECT_NEAR(Quaternion::Angle(t->LocalRotation(), Quaternion::Euler(0, 350, 0)), 0.0f, 1e-2f);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
  Transform* t = MakeTransform();
  Tweens::LocalMove(t, {1, 0, 0}, 0.1f).OnComplete([] { throw std::runtime_error("callback broke"); });
  // Has a target of its own and is due in the same frame as the throwing callback, so its progress
  // shows that the exception did not cut the frame short.
  Tween next = Tweens::LocalMove(MakeTransform(), {1, 0, 0}, 1.0f);
  LogCapture log;
  Run(0.2f);
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "callback broke"));
  EXPECT_TRUE(next.IsActive());
  EXPECT_GT(next.Elapsed(), 0.0f);
}

TEST_F(TweenTest, PausedTweensWaitAndAResetTakesThemAll) {
  Transform* t = MakeTransform();
  Tween tween = Tweens::LocalMove(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  Run(0.2f);
  tween.Pause();
  EXPECT_FALSE(tween.IsPlaying());
  Run(1.0f);
  EXPECT_NEAR(t->LocalPosition().x, 2.0f, 1e-4f);
  tween.Play();
  // The paused second does not count: 0.2 s before it and 0.8 s now make up the full duration.
  Run(0.8f);
  EXPECT_EQ(t->LocalPosition().x, 10.0f);
  Tween left = Tweens::LocalMove(t, {0, 0, 0}, 1.0f);
  // The fixture resets once more after this, so a reset has to bear being repeated.
  Engine::Reset();
  EXPECT_FALSE(left.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine
