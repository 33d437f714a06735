/*
 * Checks skill parts that throw pooled effect copies from a caster toward a point: a volley around
 * a mount, and flights that leave from launch points and burst on the way. Each test casts a JSON
 * template, steps frames of 1/30 s and compares the copies' positions and paths with the expected
 * arc. The shared effect pool is the second witness: a copy counts as out while its pool lists it
 * as spawned, and it must be gone from there once its part ends.
 */
#include "skill/template/skill_volley_movers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/pool/spawn_pool.h"
#include "skill/skill_effect_cache.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

class SkillVolleyMoversTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    // Takes the fields by value, so the effects and mount added here stay out of the caller's
    // object. Both flying parts then differ only in their type.
    auto fly = [&](std::string type, Json fields) {
      fields["flyParticle"] = {{"asset", "dart"}};
      fields["boomParticle"] = {{"asset", "spark"}};
      fields["mountOfStartGo"] = "AtkPoint";
      return Json::array({Part("Skill"), Part(type, fields)});
    };
    std::map<std::string, Json> templates = {
        {"volley", Json::array({Part("Skill"),
                                Part("SkillMoveToPositionInTimes", {{"boomParticle", {{"asset", "dart"}}},
                                                                    {"mountOfStartGo", "AtkPoint"},
                                                                    {"flyCount", 3},
                                                                    {"time", 1}})})},
        {"empty", Json::array({Part("Skill"), Part("SkillMoveToPositionInTimes", {{"flyCount", 0}})})},
        {"bare", fly("SkillFlyToBoomBeizer", {{"time", 1}, {"delay", 0.2}})},
        {"straight", fly("SkillFlyToBoom", {{"time", 1}, {"delay", 0.2}})},
    };
    Templates(templates, {"dart", "spark"});
    // The caster stands at (1, 0, 0) and the mount one unit above it, so flights start from (1, 1,
    // 0).
    caster = Unit(101, "Self_101", {1, 0, 0});
    SceneObject::Create("AtkPoint", caster->GetTransform())->GetTransform()->SetLocalPosition({0, 1, 0});
    Step();
  }
  // Target id 0 and empty groups leave the given position as the goal of the flight.
  Skill* Play(const std::string& name, Vector3 target) {
    Skill* skill = Caster(caster)->StartSkill(++lastId, name, 0, target, false, {}, {});
    EXPECT_NE(skill, nullptr) << name;
    if (skill) Caster(caster)->SetSkillInfo(skill, 2, false);
    return skill;
  }
  // The live instances of an effect template in the skill-effect pool.
  static std::vector<Transform*> Out(const std::string& name) {
    std::vector<Transform*> out;
    engine::SpawnPool* pool = engine::SpawnPools::Find("SkillEffect");
    // No pool of that name counts as no live copies, so the emptiness checks also hold before
    // anything has been spawned.
    if (!pool) return out;
    for (const auto& [prefab, templates] : pool->TemplatePools())
      if (prefab == name)
        for (Transform* t : templates->Spawned()) out.push_back(t);
    return out;
  }

  SceneEntity* caster = nullptr;
  int lastId = 0;
};

TEST_F(SkillVolleyMoversTest, AVolleyThrowsItsCopiesAroundTheMountAlongTheirOwnArcsAndTakesThemBack) {
  const Vector3 mount{1, 1, 0};
  Handle<Skill> skill(Play("volley", {1, 1, 20}));
  Step();
  auto* part = skill->GetSceneObject()->GetComponent<SkillMoveToPositionInTimes>();
  const std::vector<Transform*> darts = Out("dart");
  // Must stop the test on failure, because the loop below indexes three entries in each of the
  // part's lists.
  ASSERT_EQ(darts.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Each axis takes a whole number from -2 to 1. An offset of (-2, 1, 0) puts that copy at (-1,
    // 2, 0).
    const Vector3 offset = part->offsetList[i];
    for (float c : {offset.x, offset.y, offset.z}) {
      EXPECT_EQ(c, std::floor(c)) << "whole numbers";
      EXPECT_GE(c, -2);
      EXPECT_LE(c, 1);
    }
    EXPECT_EQ(part->boomList[i]->Position(), mount + offset);
    EXPECT_EQ(part->boomList[i]->LocalScale(), Vector3(5, 5, 5));
    ASSERT_EQ(part->path[i].size(), 11u);
    // Paths are relative to the copy's own starting place, hence the zero first point.
    EXPECT_EQ(part->path[i][0], Vector3::Zero);
  }
  Step(15);  // half the flight
  for (std::size_t i = 0; i < 3; ++i) {
    // Mount and target are both at height 1, so what remains after taking off mount and offset is
    // the arc alone.
    const float rise = part->boomList[i]->Position().y - mount.y - part->offsetList[i].y;
    EXPECT_GT(rise, 2) << "about 4 above the straight line's middle";
    EXPECT_LT(rise, 6);
    // The flight covers z 0 to 20, so its middle lies near 10 once the copy's own offset is
    // removed.
    EXPECT_NEAR(part->boomList[i]->Position().z - part->offsetList[i].z, 10, 3);
  }
  // With the 15 frames above this makes 29 after the start frame, one short of the 1 s flight; the
  // next step completes it.
  Step(14);
  EXPECT_EQ(Out("dart").size(), 3u);
  Step();
  EXPECT_TRUE(Out("dart").empty()) << "all back at t = 1";
  EXPECT_TRUE(part->destroyed);

  // No copies to throw: it ends at its start step and spawns nothing.
  Handle<Skill> none(Play("empty", {}));
  Step();
  EXPECT_TRUE(Out("dart").empty());
  EXPECT_TRUE(none->GetSceneObject()->GetComponent<SkillMoveToPositionInTimes>()->destroyed);
}

TEST_F(SkillVolleyMoversTest, FlightsLeaveTheLaunchPointsBurstPartWayAndGoBackAtTheEnd) {
  Handle<Skill> skill(Play("bare", {1, 1, 40}));
  auto* part = skill->GetSceneObject()->GetComponent<SkillFlyToBoomBeizer>();
  // The fly parent (a template would name it by reference): two launch points, each placed by its first
  // child.
  SceneObject* launch = SceneObject::Create("launch", skill->GetTransform());
  // Each mark sits one unit above its point, at (1, 1, 0) and (-1, 1, 0), which are the offsets
  // expected below.
  for (float x : {1.0f, -1.0f}) {
    Transform* point = SceneObject::Create("p", launch->GetTransform())->GetTransform();
    point->SetPosition({x, 0, 0});
    SceneObject::Create("mark", point)->GetTransform()->SetLocalPosition({0, 1, 0});
  }
  // Has to be set before the first frame: a part that finds no launch points when its delay runs
  // out ends without flying.
  part->flyParent = launch->GetTransform();
  int started = 0;  // the 0.2 s delay, then the start step in the same frame
  // The 0.2 s delay is 6 frames, and rounding in the summed time may add a seventh. The limit of
  // 10 ends the wait if no flight ever starts.
  while (part->flyList.empty() && started < 10) {
    Step();
    ++started;
  }
  EXPECT_GE(started, 6);
  EXPECT_LE(started, 7);
  ASSERT_EQ(part->flyList.size(), 2u);
  EXPECT_FALSE(launch->ActiveSelf()) << "the launch points hide while the flights are out";
  EXPECT_EQ(part->offsetList[0], Vector3(1, 1, 0));
  EXPECT_EQ(part->offsetList[1], Vector3(-1, 1, 0));
  EXPECT_EQ(Out("dart").size(), 2u);
  // 40 units away at the mount's height: the first step of each path is 3 units long and horizontal.
  for (const auto& path : part->path) {
    ASSERT_EQ(path.size(), 12u);
    EXPECT_NEAR(path[1].Magnitude(), 3, 1e-4f);
    EXPECT_EQ(path[1].y, 0);
  }
  EXPECT_TRUE(Out("spark").empty());
  Step(12);  // 0.4 of the flight: the bursts
  EXPECT_EQ(Out("spark").size(), 2u);
  EXPECT_TRUE(part->flyBoom);
  // 12 + 17 = 29 frames, or 0.967 of the flight. The end comes before the full 30 frames.
  Step(17);  // past 0.95 of the flight: the end
  EXPECT_TRUE(Out("dart").empty());
  EXPECT_TRUE(Out("spark").empty());
  EXPECT_TRUE(launch->ActiveSelf());
  EXPECT_TRUE(part->destroyed);

  // 10 units away the first step is 2 units long (k = 0.2).
  Handle<Skill> near(Caster(caster)->StartSkill(++lastId, "bare", 0, {1, 1, 10}, false, {}, {}));
  auto* second = near->GetSceneObject()->GetComponent<SkillFlyToBoomBeizer>();
  second->flyParent = launch->GetTransform();
  // This skill never goes through SetSkillInfo, so the part is given its skill by hand and its
  // path is built directly, without stepping a frame.
  second->skill = near;
  ASSERT_TRUE(second->InitData());
  // 0.2 of 10 units is 2. The same share of 40 units would be 8, yet the longer flight began with
  // a step of 3, so the share shrinks with distance.
  EXPECT_NEAR(second->path[0][1].Magnitude(), 2, 1e-4f);
}

TEST_F(SkillVolleyMoversTest, WithoutLaunchPointsOrFlyDataTheFlyPartsEndAfterTheirDelayShowingNothing) {
  for (const char* name : {"bare", "straight"}) {
    SCOPED_TRACE(name);
    Handle<Skill> skill(Play(name, {1, 1, 10}));
    // Both flying parts are found through their common base type, which lets one loop body serve
    // both templates.
    SkillFlyToBoomBase* part = skill->GetSceneObject()->GetComponent<SkillFlyToBoomBase>();
    // Five frames are 0.167 s, inside the 0.2 s delay; seven are 0.233 s, past it.
    Step(5);
    EXPECT_FALSE(part->destroyed) << "still in its delay";
    Step(2);
    EXPECT_TRUE(part->destroyed);
    EXPECT_TRUE(Out("dart").empty());
    // At fight speed 2 the delay is gone: it ends on its first frame.
    FightManager::Instance()->fightSpeed(2);
    Handle<Skill> fast(Play(name, {1, 1, 10}));
    Step();
    EXPECT_TRUE(fast->GetSceneObject()->GetComponent<SkillFlyToBoomBase>()->destroyed);
    // Back to normal speed, or the next template's delay would already be gone when the loop
    // checks that it is still waiting.
    FightManager::Instance()->fightSpeed(1);
  }
}

}  // namespace
}  // namespace zr5::test
