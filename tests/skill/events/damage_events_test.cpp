// The projectile event against the enemies in each flight mode, its damage point, and a flight that the
// fight's clearing catches in the air.

#include "skill/events/damage_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/log/log.h"
#include "event_fixture.h"
#include "skill/events/event_math.h"

namespace zr5::test {
namespace {

using Zal::Skill::SkillEvent_Trajectory;

class TrajectoryTest : public SkillEventTest {
 protected:
  void SetUp() override {
    SkillEventTest::SetUp();
    attacker = Hero(101);
    for (int id : {201, 202, 203}) enemies.push_back(Hero(id));
    attacker->skillCom->SetAtkEnemyIds({201, 202, 203});
  }
  // "Trajectory" with the arrow, a flight time and a mode.
  static EventRecord Shot(double flight, double mode) {
    EventRecord e = Event("Trajectory");
    e->StrParam0 = "Effect/arrow";
    e->DoubleParams0 = flight;
    e->DoubleParams1 = mode;
    return e;
  }
  SkillEvent_Trajectory* Handler() const {
    for (const auto& h : Zal::Skill::SkillEventManager::Inst().eventList)
      if (auto* t = dynamic_cast<SkillEvent_Trajectory*>(h.get())) return t;
    return nullptr;
  }
  // The arrows that the pool has out.
  int ArrowsOut() const {
    int out = 0;
    for (engine::Transform* t : engine::SceneObject::Find("battle")->GetComponentsInChildren<engine::Transform>())
      if (t->GetSceneObject()->Name().starts_with("arrow") && Pooled(t)) ++out;
    return out;
  }

  SceneEntity* attacker = nullptr;
  std::vector<SceneEntity*> enemies;
};

TEST_F(TrajectoryTest, ClearingTheFightCatchesAFlightInTheAirAndItLandsNowhere) {
  StartAttack(1);
  Fire(Shot(0.5, 0), attacker);
  Step(6);
  ASSERT_EQ(ArrowsOut(), 3) << "one arrow per enemy under the attacker's slot";
  FightManager::Instance()->Clear(false);
  EXPECT_EQ(ArrowsOut(), 0) << "the arrows go back to the pool at once";
  Step(30);
  EXPECT_EQ(Damage(), "") << "no damage point after the fight";
  EXPECT_TRUE(Zal::Skill::SkillEventManager::Inst().eventList.empty());

  // A delayed start (mode 2) cleared while it waits never flies either.
  EventRecord late = Shot(0.2, 2);
  late->Vec4Params0.x = 0.3;
  Fire(late, attacker);
  Step(3);
  FightManager::Instance()->Clear(false);
  Step(30);
  EXPECT_EQ(Damage(), "");
  EXPECT_EQ(ArrowsOut(), 0);

  // The next attack counts its damage points from 1, untouched by the flights that were cleared.
  StartAttack(1);
  Fire(Shot(0.2, 0), attacker);
  Step(10);
  EXPECT_EQ(Damage(), "1,1");
}

TEST_F(TrajectoryTest, OneDamagePointWhenTheArrowsLandUnlessTheEventSaysNone) {
  StartAttack(2);
  Fire(Shot(0.3, 0), attacker);
  SkillEvent_Trajectory* shot = Handler();
  ASSERT_NE(shot, nullptr);
  int landedAt = 0;
  for (int i = 1; i <= 20 && landedAt == 0; ++i) {
    Step();
    if (shot->IsDead()) landedAt = i;
  }
  // The routine's start beat, then 0.3 s of flight: the first step past factor 1.
  EXPECT_GE(landedAt, 10);
  EXPECT_LE(landedAt, 11);
  EXPECT_EQ(Damage(), "1,2") << "three arrows, one damage point";
  EXPECT_EQ(ArrowsOut(), 0);

  EventRecord silent = Shot(0, 0);
  silent->BoolParams3 = true;
  Fire(silent, attacker);
  Step(2);
  EXPECT_EQ(Damage(), "1,2") << "a flight time of 0 lands on its first step, and BoolParams3 makes no call";
  EXPECT_TRUE(Handler()->IsDead());
}

TEST_F(TrajectoryTest, GroundFlightsStartAndEndAtTheSameLowHeight) {
  // Raise the launch point so the first curve's middle shows the raised height.
  attacker->skillCom->GetTransformNode("AtkPoint")->SetLocalPosition({0, 2, 0});
  EventRecord e = Shot(1, 1);
  e->BoolParams0 = false;  // curved: the middle rises with the length
  Fire(e, attacker);
  SkillEvent_Trajectory* shot = Handler();
  ASSERT_EQ(shot->beginPosList.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(shot->beginPosList[i].y, 0.26f) << i;
    EXPECT_FLOAT_EQ(shot->targetPosList[i].y, 0.26f) << i;
  }
  // The first enemy's control point comes from the raised launch height, the later ones from 0.26.
  const Vector3 start{1, 2, 0};
  const Vector3 end0 = enemies[0]->skillCom->GetTransformNode("BehurtPoint")->Position();
  const float first = (2 + 0.26f + 0.7f * (Vector3(end0.x, 0.26f, end0.z) - start).Magnitude()) / 2;
  EXPECT_NEAR(shot->centerPosList[0].y, first, 1e-4f);
  const Vector3 low{1, 0.26f, 0};
  const Vector3 end1 = enemies[1]->skillCom->GetTransformNode("BehurtPoint")->Position();
  EXPECT_NEAR(shot->centerPosList[1].y, (0.26f + 0.26f + 0.7f * (Vector3(end1.x, 0.26f, end1.z) - low).Magnitude()) / 2,
              1e-4f);
}

TEST_F(TrajectoryTest, ADelayedStartWaitsRealTimeWhateverTheFightSpeed) {
  StartAttack(1);
  FightManager::Instance()->fightSpeed(2);
  EventRecord e = Shot(0.2, 2);
  e->Vec4Params0.x = 0.5;
  Fire(e, attacker);
  // Steps of 1/30 s real time: the flight starts 0.5 s later and then flies 0.2 s of scaled time (0.1 s).
  int landed = 0;
  for (int i = 1; i <= 40 && landed == 0; ++i) {
    engine::Engine::Get().Step(1.0f / 30);
    if (Damage() == "1,1") landed = i;
  }
  EXPECT_GE(landed, 15 + 3);
  EXPECT_LE(landed, 15 + 6);
}

TEST_F(TrajectoryTest, CampCentreAndFirstEnemyFlightsHitEveryEnemy) {
  struct Case {
    const char* what;
    double mode;
    bool oneHit;  // BoolParams1
    int hits;     // hit effects out under the scene's holder just after the landing
  } cases[] = {{"mode 3: one hit effect per enemy at its body", 3, false, 3},
               {"mode 3 with BoolParams1: one at the camp centre", 3, true, 1},
               {"mode 4: one hit effect per enemy", 4, false, 3},
               {"mode 4 with BoolParams1: none", 4, true, 0}};
  engine::Transform* holder = scene->otherEffectTrans.Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventRecord e = Shot(0.1, c.mode);
    e->StrParam1 = "Effect/hit";
    e->DoubleParams2 = 0.5;
    e->BoolParams1 = c.oneHit;
    StartAttack(1);
    Fire(e, attacker);
    SkillEvent_Trajectory* shot = Handler();
    ASSERT_EQ(shot->effectList.size(), 1u) << "one projectile";
    ASSERT_EQ(shot->targetFSMList.size(), 3u) << "every enemy is hit";
    const Vector3 end = shot->targetPosList[0];
    if (c.mode == 3) {
      EXPECT_FLOAT_EQ(end.x, scene->campCenter2->Position().x);
      EXPECT_FLOAT_EQ(end.z, scene->campCenter2->Position().z);
      EXPECT_FLOAT_EQ(end.y, attacker->skillCom->GetTransformNode("AtkPoint")->Position().y)
          << "at the launch node's height";
    } else {
      EXPECT_EQ(end, enemies[0]->skillCom->GetTransformNode("BehurtPoint")->Position());
    }
    Step(6);
    ASSERT_TRUE(shot->IsDead());
    int hits = 0;
    for (int i = 0; i < holder->ChildCount(); ++i)
      if (holder->GetChild(i)->GetSceneObject()->ActiveSelf()) ++hits;
    EXPECT_EQ(hits, c.hits);
    EXPECT_EQ(Damage(), "1,1");
    lua->mainLua()->DoString("FightLogic.damage = {}");
    Step(20);  // the hit effects' 0.5 s of real time
    FightManager::Instance()->Clear(false);
  }
}

}  // namespace
}  // namespace zr5::test
