/*
 * Runs a RoleAction through whole engine frames on a model with short clips of known length, and
 * checks which clip plays, when the end callback fires and which state follows. The fixture puts
 * the action on the unit and the animation on its child model; a test binds the two with
 * ResetRoleAnimation, or lets starting find the animation, then sets a state and steps. A state is
 * stored at once, but its clip changes only with the next frame, so the step counts are part of
 * each check. The engine is reset after each test.
 */
#include "fight/pose/role_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "fight/pose/pose_types.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using State = RoleAction::state;

// The length is set by hand, so the tests alone decide after how many frames a clip runs out.
std::shared_ptr<engine::AnimationClip> Clip(const char* name, float length, engine::WrapMode mode) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->SetName(name);
  clip->length = length;
  clip->wrapMode = mode;
  return clip;
}

// A role whose model carries the clip animation with an idle, hurt and attack clip.
class RoleActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QV::Ostrel::RegisterPoseTypes();
    unit = engine::SceneObject::Create("unit");
    model = engine::SceneObject::Create("model", unit->GetTransform());
    animation = model->AddComponent<engine::Animation>();
    animation->AddClip(Clip("idle", 0.5f, engine::WrapMode::Loop), "idle");
    animation->AddClip(Clip("hurt", 1, engine::WrapMode::Once), "hurt");
    animation->AddClip(Clip("attack1", 0.3f, engine::WrapMode::Once), "attack1");
    action = unit->AddComponent<RoleAction>();
  }
  void TearDown() override { engine::Engine::Reset(); }
  // Frames of 0.1 s.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(0.1f);
  }

  engine::SceneObject* unit = nullptr;
  engine::SceneObject* model = nullptr;
  engine::Animation* animation = nullptr;
  RoleAction* action = nullptr;
};

TEST_F(RoleActionTest, AHurtClipPlaysAtTheNextFrameAndFallsBackToIdleCallingTheCallbackOnce) {
  action->ResetRoleAnimation(model);
  Steps(1);
  EXPECT_EQ(action->CurState(), State::idle) << "a fresh role starts idle";
  EXPECT_TRUE(animation->IsPlaying("idle"));
  EXPECT_EQ(action->playSpeed(), 1) << "the speed 0 became the default speed";

  int finished = 0;
  action->SetState(State::hurt, [&] { ++finished; });
  EXPECT_TRUE(animation->IsPlaying("idle")) << "the clip changes at the next frame";
  Steps(1);
  EXPECT_TRUE(animation->IsPlaying("hurt"));
  // The step above started the clip; seven more bring it to about 0.7 s, short of its length of 1
  // s, so neither the state nor the callback may have moved yet.
  Steps(7);
  EXPECT_EQ(action->CurState(), State::hurt);
  EXPECT_EQ(finished, 0);
  Steps(4);  // about 1 s after the clip began
  EXPECT_EQ(action->CurState(), State::idle);
  EXPECT_TRUE(animation->IsPlaying("idle"));
  EXPECT_EQ(finished, 1);
  // One more second covers two rounds of the 0.5 s idle loop; a callback kept after the fallback
  // would fire again here.
  Steps(10);
  EXPECT_EQ(finished, 1);
}

TEST_F(RoleActionTest, DeadHoldsAndRefusesNewStatesUntilRelive) {
  action->ResetRoleAnimation(model);
  action->SetState(State::dead);
  Steps(2);
  EXPECT_FALSE(animation->IsPlaying()) << "no die clip: stopped, and it holds";
  int called = 0;
  // The refused state must drop its callback too: five frames would be enough for the 0.3 s attack
  // clip to end and count.
  action->SetState(State::attack01, [&] { ++called; });
  Steps(5);
  EXPECT_EQ(action->CurState(), State::dead);
  EXPECT_EQ(called, 0);
  action->Relive();
  Steps(1);
  EXPECT_EQ(action->CurState(), State::idle);
  EXPECT_TRUE(animation->IsPlaying("idle"));
  action->clear();
  EXPECT_EQ(action->CurState(), State::none);
}

TEST_F(RoleActionTest, StunPlaysIdleAndHoldsStayStillStopsAndLetsTheOldTimeRunOut) {
  action->ResetRoleAnimation(model);
  int stunEnd = 0;
  action->SetState(State::stun, [&] { ++stunEnd; });
  Steps(1);
  EXPECT_TRUE(animation->IsPlaying("idle"));
  // Stun borrows the idle clip of 0.5 s. Six more frames pass that length, so the callback fires
  // once while the state stays.
  Steps(6);
  EXPECT_EQ(action->CurState(), State::stun) << "it holds";
  EXPECT_EQ(stunEnd, 1);

  action->Relive();
  action->SetState(State::attack01);
  Steps(1);  // the attack's 0.3 s begin
  int stillEnd = 0;
  action->SetState(State::staystill, [&] { ++stillEnd; });
  Steps(1);
  EXPECT_FALSE(animation->IsPlaying()) << "stay still stops the animation";
  // Stay still has no clip time of its own here. With the frame above this makes 0.4 s since the
  // attack began, past its 0.3 s, and the callback that fires is the one given with stay still.
  Steps(3);
  EXPECT_EQ(stillEnd, 1) << "the attack's time ran out";
  EXPECT_EQ(action->CurState(), State::staystill);
}

TEST_F(RoleActionTest, ASpeedSetBeforeBindingTakesEffectAtTheFirstFixedStepAfter) {
  action->playSpeed(2);
  EXPECT_EQ(animation->GetState("hurt")->speed, 1);
  action->ResetRoleAnimation(model);
  EXPECT_EQ(action->playSpeed(), 2) << "a speed already set stays";
  // Binding alone leaves the clip speeds as they were; the stored speed reaches them in the fixed
  // step below.
  EXPECT_EQ(animation->GetState("hurt")->speed, 1);
  engine::Engine::Get().Step(0.02f);  // one fixed step
  EXPECT_EQ(animation->GetState("hurt")->speed, 2);
  EXPECT_EQ(animation->GetState("attack1")->speed, 2);

  // At speed 2 the hurt clip runs out after half its length.
  int done = 0;
  action->SetState(State::hurt, [&] { ++done; });
  // One frame starts the clip and five more give 0.5 s, which at speed 2 uses up the length of 1
  // s.
  Steps(6);
  EXPECT_EQ(done, 1);
}

TEST_F(RoleActionTest, AtSpeedZeroAClipNeverRunsOut) {
  action->ResetRoleAnimation(model);
  action->playSpeed(0);
  int done = 0;
  action->SetState(State::attack01, [&] { ++done; });
  // Three seconds are ten times the attack clip's length.
  Steps(30);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(action->CurState(), State::attack01);
}

TEST_F(RoleActionTest, ClipsByStateAndTheLogsOfAMissingModel) {
  EXPECT_EQ(action->GetAnimationClip(State::hurt), nullptr) << "no animation bound yet";
  action->_self = unit->GetTransform();  // the unit, named in the log texts
  LogCapture log;
  action->ResetRoleAnimation(nullptr);
  action->ResetRoleAnimation(engine::SceneObject::Create("bare"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Model error: empty Model in unit"));
  EXPECT_TRUE(log.Contains(LogLevel::Log, "Animation error: empty anmation in unit"));
  action->ResetRoleAnimation(model);
  EXPECT_EQ(action->GetAnimationClip(State::attack01)->Name(), "attack1");
  EXPECT_FLOAT_EQ(action->GetActionLength(State::hurt), 1);
  EXPECT_EQ(action->GetActionLength(State::victory), 0) << "no victory clip";
  EXPECT_EQ(action->GetAnimationClip(State::stun)->Name(), "idle");
  // Stun and stay still share the type of idle, and a number outside the listed states gives 0,
  // the same as none.
  const std::pair<State, int> types[] = {{State::none, 0},      {State::idle, 1},
                                         {State::victory, 10},  {State::stun, 1},
                                         {State::staystill, 1}, {static_cast<State>(13), 0}};
  for (const auto& [s, type] : types)
    EXPECT_EQ(RoleAction::GetActionTypeByState(s), type) << static_cast<int>(s);
}

TEST_F(RoleActionTest, StartingTakesTheAnimationBelowAndPlayEndIsAnAnimationEvent) {
  // ResetRoleAnimation is not called in this test, so the binding must come from the component's
  // own start.
  Steps(1);
  EXPECT_EQ(action->RoleAni(), animation) << "the first clip animation in the object or below";
  EXPECT_EQ(action->CurState(), State::idle);

  auto* end = model->AddComponent<AnimatorPlayEnd>();
  EXPECT_TRUE(end->isPlaying);
  auto clip = Clip("victory", 0.2f, engine::WrapMode::Once);
  // The event sits at the very end of the 0.2 s clip; the three frames below pass it. The clip is
  // played directly on the animation, without going through a state.
  clip->AddEvent({0.2f, "PlayEnd"});
  animation->AddClip(clip, "victory");
  animation->Play("victory");
  Steps(3);
  EXPECT_FALSE(end->isPlaying);
  EXPECT_NE(model->AddComponent<AnimatorFrameSet>(), nullptr);
}

}  // namespace
