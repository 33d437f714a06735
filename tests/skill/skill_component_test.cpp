/*
 * Spawns fighters from a template, steps the engine by fixed amounts of time and checks what their
 * skill component does at binding, death, rebirth, victory and teardown. A test calls MakeTemplate
 * before SpawnUnit, and only then acts on the component. The clips are built so that the x of one
 * bone tells both the clip and its frame, so poses are read from the model and not from the
 * component's own flags. The effect cache is shared between tests and is emptied after each one.
 */
#include "skill/skill_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "skill/skill_effect_cache.h"
#include "skill/skill_hero.h"

namespace zr5::test {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

constexpr const char* kTimeline = R"({"SkillList": [{"Id": 1, "Blocks": [{"AniName": "attack1.QVAni",
  "Events": [{"EventName": "PlayEffect", "StrParam0": "Effect/a"}, {"EventName": "BoneEffect"},
             {"EventName": "Trajectory", "StrParam0": "Effect/fly", "StrParam1": ""},
             {"EventName": "PlayAudio", "StrParam0": "hit"}]}]}]})";

class SkillComponentTest : public SkillHeroTest {
 protected:
  void SetUp() override {
    SkillHeroTest::SetUp();
    // A row is clip name, number of frames and x offset. The offsets lie 100 apart, so one x value
    // identifies clip and frame: 303 is frame 3 of the death clip, the last of its four. Keep a
    // clip shorter than 100 frames, or its values run into the next clip's range.
    specs = {{"idle.QVAni", 5, 100},
             {"attack1.QVAni", 10, 0},
             {"die.QVAni", 4, 300},
             {"victory.QVAni", 3, 400},
             {"hurt.QVAni", 3, 200}};
  }
  void TearDown() override {
    // The cache is reached through a static accessor, so effects pooled by one test would still be
    // there for the next. It is emptied while the fixture's base is still set up.
    SkillEffectCache::cache()->Destroy();
    SkillHeroTest::TearDown();
  }
  // dt is time before scaling: at a time scale of 0.5, a step of 0.1 advances scaled time by 0.05
  // s.
  static void Run(float dt, int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
  // The x of bone B0: the clip's offset plus its frame.
  static float PoseX(const SceneEntity* unit) {
    return unit->model->GetTransform()->Find("B0")->LocalPosition().x;
  }

  std::vector<ClipSpec> specs;
};

TEST_F(SkillComponentTest, BindingRecordsMountPointsTimelineResourcesAndTheFacingOfTheCamp) {
  MakeTemplate(specs, kTimeline);
  SceneEntity* mine = SpawnUnit(1, 101);
  SceneEntity* enemy = SpawnUnit(2, 201);
  ASSERT_TRUE(mine->skillCom && enemy->skillCom);
  const auto near = [](Vector3 a, Vector3 b) { return (a - b).Magnitude() < 1e-3f; };
  EXPECT_TRUE(near(enemy->skillCom->GetDefaultDir(), Vector3(0, 180, 0)));
  EXPECT_TRUE(near(enemy->model->GetTransform()->EulerAngles(), Vector3(0, 180, 0)));
  EXPECT_TRUE(near(mine->skillCom->GetDefaultDir(), Vector3::Zero));
  SkillComponent& com = *mine->skillCom;
  for (const char* point : {"EffectPoint", "AtkPoint", "BehurtPoint", "StaticPoint", "HeadPoint"})
    EXPECT_EQ(com.GetTransformNode(point), mine->model->GetTransform()->Find(point)) << point;
  EXPECT_EQ(com.GetTransformNode("Bip001"), com.GetTransformNode("EffectPoint"))
      << "the camera node's fallback";
  EXPECT_EQ(com.GetTransformNode("B0"), nullptr) << "only mount points are recorded";
  EXPECT_EQ(*com.ResourcePathList, (std::vector<std::string>{"Effect/a", "", "Effect/fly"}));
  EXPECT_EQ(*com.AudioPathList, (std::vector<std::string>{"hit"}));
  // Idle after binding.
  Run(1.0f / 30, 2);
  // Two steps of 1/30 s leave the idle clip on frame 1, hence 100 + 1.
  EXPECT_FLOAT_EQ(PoseX(mine), 101);
}

TEST_F(SkillComponentTest, AModelWithoutMountPointsIsReportedAndItsPointsAreNone) {
  // The capture has to exist before SpawnUnit, because the missing points are reported while the
  // unit is being bound.
  LogCapture log;
  MakeTemplate(specs, kTimeline, /*mountPoints=*/false);
  SceneEntity* unit = SpawnUnit(1);
  ASSERT_TRUE(unit->skillCom);
  EXPECT_TRUE(log.Contains(
      LogLevel::Error,
      "英雄:" + unit->model->Name() + "缺少指定点:EffectPoint、AtkPoint、BehurtPoint、StaticPoint"));
  EXPECT_EQ(unit->skillCom->GetTransformNode("EffectPoint"), nullptr);
  // Bip001 falls back to EffectPoint, so it has nothing to return when that point is missing too.
  EXPECT_EQ(unit->skillCom->GetTransformNode("Bip001"), nullptr);
}

TEST_F(SkillComponentTest, DeathHoldsTheDeathClipOnceAndRebirthShowsTheHealingEffectForHalfASecond) {
  MakeTemplate(specs, kTimeline);
  engine::SceneObject* heal = engine::SceneObject::CreatePrototype("buff_zhiliao");
  // OnRebirth takes its effect from this pool, so the prototype has to be registered before the
  // call.
  SkillEffectCache::SkillEffectPool().SpawnPrefabPool(heal);
  SceneEntity* unit = SpawnUnit(1);
  SkillComponent& com = *unit->skillCom;
  com.IsCanAction = true;
  com.OnDeath();
  EXPECT_TRUE(com.IsDead);
  EXPECT_FALSE(com.IsCanAction);
  // Ten steps run well past the four frames of the death clip, so a looping clip would have left
  // frame 3.
  Run(1.0f / 30, 10);
  EXPECT_FLOAT_EQ(PoseX(unit), 303) << "the last frame is held";
  // The flag and the idle pose are put back so that a repeated death would show: it would clear
  // IsCanAction and move the pose to the 300 range.
  com.IsCanAction = true;
  com.OnIdle();
  com.OnDeath();
  EXPECT_TRUE(com.IsCanAction) << "a second death changes nothing";
  Run(1.0f / 30, 2);
  EXPECT_FLOAT_EQ(PoseX(unit), 101) << "and plays nothing";

  engine::Time::SetTimeScale(0.5f);
  com.IsDead = true;
  com.OnRebirth();
  EXPECT_FALSE(com.IsDead);
  EXPECT_TRUE(com.IsCanAction);
  engine::Transform* effectPoint = com.GetTransformNode("EffectPoint");
  ASSERT_EQ(effectPoint->ChildCount(), 1);
  engine::SceneObject* effect = effectPoint->GetChild(0)->GetSceneObject();
  EXPECT_TRUE(effect->ActiveSelf());
  // Nine steps of 0.1 s at half speed make 0.45 s, just short of the limit; the two steps that
  // follow bring it to 0.55 s.
  Run(0.1f, 9);  // 0.45 s of scaled time
  EXPECT_TRUE(effect->ActiveSelf());
  EXPECT_EQ(effect->GetTransform()->Parent(), effectPoint);
  Run(0.1f, 2);
  EXPECT_FALSE(effect->ActiveSelf()) << "back in the pool after 0.5 s of scaled time";
  EXPECT_NE(effect->GetTransform()->Parent(), effectPoint);
  EXPECT_EQ(effect->GetTransform()->LocalPosition(), Vector3::One);
}

TEST_F(SkillComponentTest, VictoryCallsItsActionOnceAndAttackTargetsKeepTheMainTarget) {
  MakeTemplate(specs, kTimeline);
  SceneEntity* unit = SpawnUnit(1);
  SkillComponent& com = *unit->skillCom;
  int calls = 0;
  com.OnVictory([&] { ++calls; });
  // The victory clip has three frames, so three steps reach its first end. The six steps further
  // down cover two more clip lengths.
  Run(1.0f / 30, 3);
  EXPECT_EQ(calls, 1);
  com.OnVictory(nullptr);
  Run(1.0f / 30, 6);
  EXPECT_EQ(calls, 1) << "later ends of the victory clip call nothing";

  com.SetAtkTargetIds({201, 203});
  com.SetAtkEnemyIds({201, 202, 203});
  EXPECT_EQ(com.targetId, 201);
  // targetId follows the first id of a non-empty list only. After this call targetIds is empty
  // while targetId is still 201, so one can't be inferred from the other.
  com.SetAtkTargetIds({});
  EXPECT_EQ(com.targetId, 201) << "an empty list keeps the main target";
  EXPECT_TRUE(com.targetIds.empty());
  EXPECT_EQ(com.enemyIds.size(), 3u);
}

TEST_F(SkillComponentTest, TearingDownAFighterStopsItsPosePlayerAndDropsItsListeners) {
  MakeTemplate(specs, kTimeline);
  SceneEntity* unit = SpawnUnit(1);
  QV::Ostrel::AniPlayer* pose = unit->skillCom->AniPlayer();
  int idleEnds = 0;
  pose->AddListener("idle.QVAni", QV::Ostrel::AnimationState::OnPlayEnd,
                    engine::Listener<int>([&](int) { ++idleEnds; }));
  // Called directly, so the unit and its pose player stay available for the checks below. Stopping
  // the idle clip raises its end once, and the listeners are then gone, so ten more steps leave
  // the count at 1.
  unit->skillCom->OnDestroy();
  EXPECT_EQ(idleEnds, 1) << "the idle clip's end listeners run once";
  EXPECT_FALSE(pose->IsPlaying());
  EXPECT_EQ(unit->skillCom->SkillPlayer(), nullptr);
  EXPECT_EQ(unit->skillCom->GetTransformNode("EffectPoint"), nullptr);
  Run(1.0f / 30, 10);
  EXPECT_EQ(idleEnds, 1);
}

}  // namespace
}  // namespace zr5::test
