/*
 * Checks the UI tweens for scale, position, rotation and fade: when they start, when they report
 * their end, and what Reset, Kill and destruction leave behind. Make builds a tween on an inactive
 * object, the test sets its values and activates it, and Run steps the engine so that the tween
 * advances in fixed frames. `state` is 0 after a reset, 1 after Play and 2 after PlayReverse, and
 * a repeated call in the same direction starts nothing. The last test checks how slides anchored
 * to a screen edge are moved on wide screens.
 */
#include "ui/tweens/ui_tween.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "support/vector_expect.h"
#include "ui/screen/screen_resolution_reads.h"

namespace {

using engine::Engine;
using engine::SceneObject;
using engine::Vector3;
using zr5::test::ExpectVectorNear;

class UITweenTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  // Steps frames of `dt` for `seconds` of real time.
  static void Run(float seconds, float dt = 0.05f) {
    // The small margin absorbs the rounding that builds up in `t`, which could otherwise add a
    // frame: 1.4 seconds at 0.05 is meant to be 28 steps.
    for (float t = 0; t < seconds - 1e-4f; t += dt) Engine::Get().Step(dt);
  }
  // A tween made on an inactive object, so that its settings are in place when it is created, as they are
  // for a template's.
  template <typename T>
  static T* Make(float time = 1.0f, float delay = 0.0f, int loop = 0) {
    SceneObject* o = SceneObject::Create("tweened");
    o->SetActive(false);
    T* t = o->AddComponent<T>();
    t->time = time;
    t->delayTime = delay;
    t->loop = loop;
    // Linear easing makes the value at any moment easy to work out: halfway through the time is
    // halfway between `from` and `to`.
    t->ease = engine::Ease::Linear;
    return t;
  }
};

// The second Play finds state 1 and does nothing. Reset puts the state back to 0 and the scale
// back to its start but leaves the running tween alone, so the next Play adds a second one.
TEST_F(UITweenTest, PlayTwiceStartsOneTweenAndResetBetweenStartsTwo) {
  auto* t = Make<UITweenScale>();
  t->to = Vector3(2, 2, 2);
  t->GetSceneObject()->SetActive(true);
  t->Play();
  t->Play();
  EXPECT_EQ(engine::Tweens::ActiveCount(), 1);
  EXPECT_EQ(t->state, 1);
  t->Reset();
  EXPECT_EQ(t->state, 0);
  EXPECT_EQ(t->GetTransform()->LocalScale(), Vector3(1, 1, 1));
  t->Play();
  EXPECT_EQ(engine::Tweens::ActiveCount(), 2) << "a play never stops the tween before it";
}

// Both rounds expect the same 1.5 seconds, 0.5 of delay and 1 of movement, because halving the
// time scale must not stretch the tween.
TEST_F(UITweenTest, AFinitePlayEndsOnceAtTimePlusDelayEvenWhenTheGameIsSlowed) {
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    engine::Time::SetTimeScale(scale);
    auto* t = Make<UITweenPosition>(1.0f, 0.5f);
    t->from = Vector3(0, 0, 0);
    t->to = Vector3(100, 0, 0);
    t->GetSceneObject()->SetActive(true);
    int finished = 0;
    float at = 0;
    t->onFinished = [&] {
      ++finished;
      at = engine::Time::UnscaledTimeSinceStart();
    };
    const float start = engine::Time::UnscaledTimeSinceStart();
    t->Play();
    EXPECT_TRUE(t->isPlaying);
    Run(1.4f);
    EXPECT_EQ(finished, 0);
    // After 1.4 seconds 0.9 of the movement is done, which gives x = 90. The tolerance allows for
    // one frame, 0.05 seconds or 5 units.
    EXPECT_NEAR(t->GetTransform()->LocalPosition().x, 90.0f, 5.1f);
    Run(0.2f);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(at - start, 1.5f, 0.06f) << "the tween runs on unscaled time";
    EXPECT_FALSE(t->isPlaying);
    EXPECT_EQ(t->GetTransform()->LocalPosition(), Vector3(100, 0, 0));
    // The delayed call by name (scaled time) arrives later at half speed; it runs nothing more.
    Run(2.0f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(t->finishedCount, 1);
    EXPECT_EQ(t->GetTransform()->LocalPosition(), Vector3(100, 0, 0));
    // The callback refers to locals of this round, so the object is destroyed, and a frame
    // stepped, before they go out of scope.
    engine::Destroy(t->GetSceneObject());
    Run(0.05f);
  }
}

// A loop of -1 repeats without end. Five seconds cover ten legs of 0.5 seconds, and none of them
// may count as a finish; Kill then ends the play without calling onFinished.
TEST_F(UITweenTest, AnEndlessPlayNeverFinishesUntilKilled) {
  auto* t = Make<UITweenRotation>(0.5f, 0.0f, -1);
  t->to = Vector3(0, 0, 90);
  t->loopType = engine::LoopType::Yoyo;
  t->GetSceneObject()->SetActive(true);
  int finished = 0;
  t->onFinished = [&] { ++finished; };
  t->Play();
  Run(5.0f);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(t->isPlaying);
  EXPECT_TRUE(t->tweener.IsActive());
  t->Kill();
  EXPECT_FALSE(t->isPlaying);
  EXPECT_FALSE(t->tweener.IsActive());
  Run(1.0f);
  EXPECT_EQ(finished, 0);
}

TEST_F(UITweenTest, PlayReverseAfterPlayKeepsTheForwardCompletionAndAddsItsOwn) {
  auto* t = Make<UITweenFade>(1.0f);
  // The fade changes the alpha of a CanvasGroup on its own object, so the group is added before
  // the object is activated.
  t->GetSceneObject()->AddComponent<engine::CanvasGroup>();
  t->from = 0.0f;
  t->to = 1.0f;
  t->GetSceneObject()->SetActive(true);
  auto* group = t->GetSceneObject()->GetComponent<engine::CanvasGroup>();
  int finished = 0, reverseFinished = 0;
  t->onFinished = [&] { ++finished; };
  t->onReverseFinished = [&] { ++reverseFinished; };
  t->Play();
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  Run(0.2f);
  t->PlayReverse();
  EXPECT_EQ(t->state, 2);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "the reverse starts at `to`";
  // The state is already 2, so this call is ignored. The two active tweens are the forward one and
  // the first reverse.
  t->PlayReverse();
  EXPECT_EQ(engine::Tweens::ActiveCount(), 2);
  // The forward tween ends 1.0 seconds after Play and the reverse one at 1.2. This run reaches
  // 1.7, so both completions have arrived, each through its own callback.
  Run(1.5f);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(reverseFinished, 1);
  EXPECT_EQ(t->reverseFinishedCount, 1);
}

TEST_F(UITweenTest, StartAndEnablePlaysFollowTheirSwitches) {
  auto* onStart = Make<UITweenScale>();
  onStart->isStartPlay = true;
  onStart->to = Vector3(3, 3, 3);
  auto* onEnable = Make<UITweenScale>();
  onEnable->isEnablePlay = true;
  onEnable->to = Vector3(2, 2, 2);
  onStart->GetSceneObject()->SetActive(true);
  onEnable->GetSceneObject()->SetActive(true);
  EXPECT_EQ(onEnable->state, 1) << "enabled: reset and played";
  EXPECT_EQ(onStart->state, 0) << "it plays when it starts, before its first frame";
  // A tenth of a second more than the tween's length, because the start play only begins inside
  // the first step.
  Run(1.1f);
  EXPECT_EQ(onStart->state, 1);
  EXPECT_EQ(onStart->GetTransform()->LocalScale(), Vector3(3, 3, 3));
  EXPECT_EQ(onEnable->GetTransform()->LocalScale(), Vector3(2, 2, 2));
  // Switching the object off and on enables the component again, and that alone resets and replays
  // the tween.
  onEnable->GetSceneObject()->SetActive(false);
  onEnable->GetSceneObject()->SetActive(true);
  EXPECT_EQ(onEnable->GetTransform()->LocalScale(), Vector3(1, 1, 1)) << "played again from `from`";
  EXPECT_TRUE(onEnable->isPlaying);
}

// Killed at half time, the position would be at 50 but is set to its end, 100. The scale stays
// where it was, halfway between 1 and 3.
TEST_F(UITweenTest, KillLeavesThePositionAtToAndTheOtherKindsWhereTheyStopped) {
  auto* move = Make<UITweenPosition>();
  move->to = Vector3(0, 100, 0);
  auto* scale = Make<UITweenScale>();
  scale->to = Vector3(3, 3, 3);
  move->GetSceneObject()->SetActive(true);
  scale->GetSceneObject()->SetActive(true);
  move->Play();
  scale->Play();
  Run(0.5f);
  move->Kill();
  scale->Kill();
  EXPECT_EQ(move->GetTransform()->LocalPosition(), Vector3(0, 100, 0));
  // One frame changes the scale by 2 * 0.05 = 0.1, so the tolerance allows for a single frame of
  // difference.
  ExpectVectorNear(scale->GetTransform()->LocalScale(), Vector3(2, 2, 2), 0.11f);
  EXPECT_FALSE(move->isPlaying);
  const Vector3 stopped = scale->GetTransform()->LocalScale();
  Run(0.3f);
  EXPECT_EQ(scale->GetTransform()->LocalScale(), stopped);
}

TEST_F(UITweenTest, ADestroyedTweenComponentCompletesNothing) {
  auto* t = Make<UITweenScale>();
  t->to = Vector3(2, 2, 2);
  t->GetSceneObject()->SetActive(true);
  int finished = 0;
  t->onFinished = [&] { ++finished; };
  t->Play();
  Run(0.3f);
  // Destroyed after 0.3 of its 1 second; the run that follows goes well past the time at which
  // onFinished would have been called.
  engine::Destroy(t->GetSceneObject());
  Run(1.5f);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0) << "the tween dies with its target";
}

// A canvas with a scaler and a right-, left- or top-anchored slide on it, made with the given screen values.
struct WideScreen {
  explicit WideScreen(std::optional<Quillmore::ScreenResolutionValues> values) {
    // Installed before any slide is created, since the slides read the screen values when they are
    // activated. The lambda copies `values` because it stays installed after the constructor
    // returns.
    Quillmore::ScreenResolutionReads::reader.Install([values] { return values; });
    SceneObject* root = SceneObject::Create("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::CanvasScaler>();
    root->GetTransform()->SetLocalScale(Vector3(0.5f, 0.5f, 1.0f));
    for (auto edge :
         {UITweenPosition::Edge::Right, UITweenPosition::Edge::Left, UITweenPosition::Edge::Top}) {
      SceneObject* o = SceneObject::Create("slide", root->GetTransform());
      o->AddComponent<engine::RectTransform>();
      // A position that matches neither `from` nor `to`, so a test can tell whether the object
      // itself was moved.
      o->GetTransform()->SetLocalPosition(Vector3(5, 5, 0));
      // Kept inactive until anchor, from and to are set, because the shift is applied to those
      // values on activation.
      o->SetActive(false);
      auto* t = o->AddComponent<UITweenPosition>();
      t->anchor = edge;
      t->from = Vector3(-400, 10, 0);
      t->to = Vector3(20, 10, 0);
      o->SetActive(true);
      tweens.push_back(t);
    }
  }
  // In the order of the loop above: 0 is the right slide, 1 the left and 2 the top.
  std::vector<UITweenPosition*> tweens;
};

// The offset here is 100. The right slide gets it added to both ends, -400 to -300 and 20 to 120,
// so its path keeps its length; the left slide gets it subtracted, and the top one is unchanged.
TEST_F(UITweenTest, WideScreensMoveLeftAndRightSlidesOutByTheOffset) {
  WideScreen wide(Quillmore::ScreenResolutionValues{1900, 1080, 1600, 1080, 0});
  ExpectVectorNear(wide.tweens[0]->from, Vector3(-300, 10, 0), 1e-3f);
  ExpectVectorNear(wide.tweens[0]->to, Vector3(120, 10, 0), 1e-3f);
  ExpectVectorNear(wide.tweens[1]->from, Vector3(-500, 10, 0), 1e-3f);
  ExpectVectorNear(wide.tweens[2]->from, Vector3(-400, 10, 0), 1e-3f);
  EXPECT_EQ(wide.tweens[0]->GetTransform()->LocalPosition(), Vector3(5, 5, 0)) << "the object stays put";
  EXPECT_EQ(wide.tweens[0]->GetTransform()->Parent()->ChildCount(), 3) << "the measuring object is gone";
  // The slides are gone after this, so the pointers in `wide` must not be used any more.
  Engine::Reset();

  // Equal widths, or no screen service: nothing moves.
  for (auto values : {std::optional<Quillmore::ScreenResolutionValues>({1600, 1080, 1600, 1080, 0}),
                      std::optional<Quillmore::ScreenResolutionValues>()}) {
    WideScreen same(values);
    EXPECT_EQ(same.tweens[0]->from, Vector3(-400, 10, 0));
    EXPECT_EQ(same.tweens[1]->to, Vector3(20, 10, 0));
    Engine::Reset();
  }

  // A notch adds its offset; the design height scales the rest.
  WideScreen notch(Quillmore::ScreenResolutionValues{1900, 1080, 1600, 540, 7});
  // Halving the fourth value from 1080 to 540 doubles the offset from 100 to 200, and the 7 is
  // added unscaled: 20 + 200 + 7 = 227.
  ExpectVectorNear(notch.tweens[0]->to, Vector3(20 + 200 + 7, 10, 0), 1e-3f);
}

}  // namespace
