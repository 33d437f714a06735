// The bone effect: hung on a node of the model for as long as the clip that played when it started.

#include "skill/events/effect_events.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "event_fixture.h"

namespace zr5::test {
namespace {

using Zal::Skill::SkillEvent_BoneEffect;

// Hangs pooled effects on a hero's model by firing BoneEffect events, then steps the engine until
// the clip that played at the firing ends, is replaced or the fight is cleared. SetUp takes unit
// 101, its pose player and the node B0/B1. Bone builds an event, Last reads the handler at the
// back of the event manager's list, and Hung looks for the effect under a node. A test has to fire
// before it calls Last, because the back of an empty list must not be read.
class BoneEffectTest : public SkillEventTest {
 protected:
  void SetUp() override {
    SkillEventTest::SetUp();
    unit = Hero(101);
    pose = unit->skillCom->AniPlayer();
    bone = unit->skillCom->Trans()->Find("B0/B1");
    ASSERT_NE(bone, nullptr);
  }
  static EventRecord Bone(std::string path, std::string node) {
    EventRecord e = Event("BoneEffect");
    e->StrParam0 = std::move(path);
    e->StrParam1 = std::move(node);
    return e;
  }
  SkillEvent_BoneEffect* Last() const {
    return dynamic_cast<SkillEvent_BoneEffect*>(Zal::Skill::SkillEventManager::Inst().eventList.back().get());
  }
  // Looks at direct children only and asks the pool too, so an effect that was recycled but kept
  // its parent does not count as hung.
  engine::Transform* Hung(engine::Transform* node) const {
    for (engine::Transform* child : node->Children())
      if (child->GetSceneObject()->Name().starts_with("hit") && Pooled(child)) return child;
    return nullptr;
  }

  SceneEntity* unit = nullptr;
  QV::Ostrel::AniPlayer* pose = nullptr;
  engine::Transform* bone = nullptr;
};

TEST_F(BoneEffectTest, AnEffectStartedDuringAnAttackClipGoesWhenThatClipEnds) {
  pose->Play("attack.QVAni");
  // The handler ties the effect to the clip that is current when the event fires, so the attack
  // clip has to be playing before Fire.
  Step();
  ASSERT_EQ(pose->CurClip()->Name(), "attack.QVAni");
  Fire(Bone("Effect/hit", "B0/B1"), unit);
  SkillEvent_BoneEffect* handler = Last();
  engine::Transform* effect = Hung(bone);
  ASSERT_NE(effect, nullptr) << "under the node the path names";
  EXPECT_EQ(effect->LocalPosition(), Vector3::Zero);
  EXPECT_TRUE(effect->GetSceneObject()->ActiveSelf());
  // With the step before the firing this is about frame 21 of 30. The 15 steps below go to about
  // 36, past the clip's end.
  Step(20);
  EXPECT_EQ(Hung(bone), effect) << "the attack clip still plays";
  EXPECT_FALSE(handler->IsDead());
  Step(15);
  EXPECT_EQ(Hung(bone), nullptr) << "recycled when the attack clip ended";
  EXPECT_FALSE(Pooled(effect));
  EXPECT_TRUE(handler->IsDead());
}

TEST_F(BoneEffectTest, AnEffectStartedDuringIdleOutlivesIdlesLoopsAndGoesWhenAnotherClipReplacesIt) {
  // A step first, so that idle is the current clip when the event fires.
  Step();
  ASSERT_EQ(pose->CurClip()->Name(), "idle.QVAni");
  Fire(Bone("Effect/hit", "NoSuchNode"), unit);
  engine::Transform* root = unit->skillCom->Trans();
  engine::Transform* effect = Hung(root);
  ASSERT_NE(effect, nullptr) << "a node path that names nothing: the model root";
  Step(50);  // the 20-frame idle clip loops twice
  EXPECT_EQ(Hung(root), effect);
  EXPECT_FALSE(Last()->IsDead());
  pose->Play("hurt.QVAni");
  Step(2);
  EXPECT_EQ(Hung(root), nullptr);
  EXPECT_TRUE(Last()->IsDead());
}

TEST_F(BoneEffectTest, AnEmptyPathIsReportedAndClearingRecyclesAnEffectStillHung) {
  engine::LogCapture log;
  Fire(Bone("", ""), unit);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[美术]:绑骨特效资源路径没有配置"));
  EXPECT_TRUE(Last()->IsDead());

  // A template the pool lacks: nothing hangs and the handler waits, holding nothing.
  Fire(Bone("Effect/none", ""), unit);
  EXPECT_FALSE(Last()->IsDead());

  Step();
  Fire(Bone("Effect/hit", "B0"), unit);
  engine::Transform* b0 = unit->skillCom->Trans()->Find("B0");
  engine::Transform* effect = Hung(b0);
  ASSERT_NE(effect, nullptr);
  FightManager::Instance()->Clear(false);
  EXPECT_EQ(Hung(b0), nullptr);
  EXPECT_FALSE(Pooled(effect));
  // The idle clip's later end reaches no handler any more.
  Step(30);
  EXPECT_TRUE(Zal::Skill::SkillEventManager::Inst().eventList.empty());
}

}  // namespace
}  // namespace zr5::test
