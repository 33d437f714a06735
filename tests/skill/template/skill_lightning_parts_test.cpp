/*
 * Plays lightning skills from a caster to up to three targets and reads the vertices of the line
 * renderers they make. One part spawns free copies of a prefab that link the caster through a
 * group of units; the other draws a jittered bolt between two mounts and redraws it as frames
 * pass. The fixture puts the mounts at known points, so From and End give the expected ends of the
 * bolt. Play comes first, since the lines are then found under the started skill or by name.
 */
#include "skill/template/skill_lightning_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/line_renderer.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::LineRenderer;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

class SkillLightningPartsTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    const Json bolt = {{"asset", "spark.mat"}};
    // Takes the fields by value and adds the mounts and material the bolt templates share, so a
    // template lists just what differs.
    auto startLightning = [&](Json fields) {
      fields["mountOfStartGo"] = "AtkPoint";
      fields["mountOfTargetGo"] = "HurtPoint";
      fields["lightningMaterial"] = bolt;
      return Json::array({Part("Skill"), Part("SkillPlayStartLightning", fields)});
    };
    Templates(
        {
            {"chain",
             Json::array({Part("Skill"), Part("SkillPlayLightning",
                                              {{"lightning", {{"asset", "link"}}}, {"deleteDelay", 0.5}})})},
            {"bolt", startLightning({{"time", 0.5}})},
            {"twice", startLightning({{"time", 0.5}, {"branchesPerReceiver", 2}})},
            {"short", startLightning({{"time", 0.5}, {"sectionsPerBranch", 1}, {"lightningWidth", 0.25}})},
            {"none", startLightning({{"time", 0.5}, {"sectionsPerBranch", 0}})},
            {"slow", startLightning({{"time", 1}, {"lightningFrequency", 10}})},
        },
        {},
        {{"link",
          {{"name", "link"},
           {"components", Json::array({{{"type", "Engine.LineRenderer"}}})},
           {"children", Json::array({{{"name", "glow"},
                                      {"active", false},
                                      {"components", Json::array({{{"type", "Engine.LineRenderer"}}})}}})}}}},
        {{"spark.mat", {engine::AssetType::Material, R"({"name": "spark", "shader": "Custom/Lightning"})"}}});
    caster = Unit(101, "Self_101", {1, 0, 0});
    SceneObject::Create("AtkPoint", caster->GetTransform())->GetTransform()->SetLocalPosition({0, 1, 0});
    // The targets get ids 201 to 203 and stand at x = 0, 2 and 4, all at z = 10.
    for (int i = 0; i < 3; ++i) targets.push_back(Target(201 + i, {float(2 * i), 0, 10}));
    Step();
  }

  // A target with a model carrying "HurtPoint" at (0, 1, 0).
  SceneEntity* Target(int id, Vector3 at) {
    SceneEntity* unit = Unit(id, "Player_" + std::to_string(id), at);
    SceneObject* model = SceneObject::Create("model", unit->GetTransform());
    SceneObject::Create("HurtPoint", model->GetTransform())->GetTransform()->SetLocalPosition({0, 1, 0});
    // Set by hand here, as the tests reach the mount through the unit's model.
    unit->model = model;
    return unit;
  }
  // A target of 0 casts without a main target; groups lists the hit units' ids, which the chain
  // follows.
  Skill* Play(const std::string& name, int target = 201, std::vector<std::vector<int>> groups = {}) {
    Skill* skill = Caster(caster)->StartSkill(++lastId, name, target, {}, false, groups, {});
    EXPECT_NE(skill, nullptr) << name;
    if (skill) Caster(caster)->SetSkillInfo(skill, 2, false);
    return skill;
  }
  // The chain's copies: live roots named "link(Clone)", in the order they were made.
  static std::vector<SceneObject*> Links() {
    std::vector<SceneObject*> out;
    // Copies awaiting destruction are skipped, since they can still be listed among the roots of
    // the scene.
    for (const auto& scene : engine::Engine::Get().Scenes())
      for (SceneObject* root : scene->roots)
        if (root->Name() == "link(Clone)" && !root->IsDestroyPending()) out.push_back(root);
    return out;
  }
  // The bolt's line renderer under the skill object.
  static LineRenderer* Bolt(Skill* skill) {
    Transform* line = skill->GetTransform()->Find("Line Renderer 1");
    // Null while the bolt has no line, which the check of the unstarted skill relies on.
    return line ? line->GetSceneObject()->GetComponent<LineRenderer>() : nullptr;
  }
  static Vector3 From() { return {1, 1, 0}; }
  Vector3 End(int i = 0) const {
    return targets[static_cast<std::size_t>(i)]->GetTransform()->Position() + Vector3(0, 1, 0);
  }

  SceneEntity* caster = nullptr;
  std::vector<SceneEntity*> targets;
  int lastId = 0;
};

TEST_F(SkillLightningPartsTest, TheChainLinksTheCasterThroughEveryTargetAndEachLinkGoesAfterItsDelay) {
  engine::Destroy(targets[1]->GetSceneObject());  // a unit gone from its group is left out
  Step();
  Handle<Skill> skill(Play("chain", 0, {{201, 202, 203}}));
  const std::vector<SceneObject*> links = Links();
  ASSERT_EQ(links.size(), 2u);
  // The chain joins the units' own positions, not their mounts. With 202 gone it runs from 101 to
  // 201 and from 201 to 203.
  const Vector3 from[] = {caster->GetTransform()->Position(), targets[0]->GetTransform()->Position()};
  const Vector3 to[] = {targets[0]->GetTransform()->Position(), targets[2]->GetTransform()->Position()};
  for (std::size_t i = 0; i < links.size(); ++i) {
    const auto lines = links[i]->GetComponentsInChildren<LineRenderer>(true);
    ASSERT_EQ(lines.size(), 2u) << "the root's line and the inactive child's";
    for (LineRenderer* line : lines)
      EXPECT_EQ(line->GetPositions(), (std::vector<Vector3>{from[i], to[i]})) << i;
  }
  Step();
  EXPECT_FALSE(skill) << "the part ended when it started";
  // 13 frames make 0.43 s, short of the 0.5 s delay; four more make 0.57 s. The copies are roots
  // of their own, so they outlast the skill object.
  Step(12);
  EXPECT_EQ(Links().size(), 2u);
  Step(4);
  EXPECT_TRUE(Links().empty()) << "each copy lives its 0.5 s";

  // Without targets in the group nothing is made; the part still ends.
  Handle<Skill> lonely(Play("chain", 0, {{}}));
  Step();
  EXPECT_TRUE(Links().empty());
  EXPECT_FALSE(lonely);
}

TEST_F(SkillLightningPartsTest, TheBoltRedrawsItsVerticesAlongTheLineWithinItsJitter) {
  Skill* skill = Play("bolt");
  LineRenderer* line = Bolt(skill);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->PositionCount(), 10);
  EXPECT_EQ(line->shadowCastingMode, engine::ShadowCastingMode::Off);
  EXPECT_FALSE(line->receiveShadows);
  ASSERT_NE(line->GetSharedMaterial(), nullptr);
  EXPECT_EQ(line->GetSharedMaterial()->Name(), "spark");
  EXPECT_FLOAT_EQ(line->startWidth, 1);
  EXPECT_EQ(line->GetTransform()->LocalPosition(), Vector3::Zero);

  // 60 redraws a second at most one a frame: each frame of 1/30 s draws the bolt anew.
  std::vector<Vector3> last = line->GetPositions();
  int redraws = 0;
  for (int frame = 0; frame < 10; ++frame) {
    Step();
    const std::vector<Vector3> now = line->GetPositions();
    ASSERT_EQ(now.size(), 10u);
    EXPECT_EQ(now[0], From());
    EXPECT_EQ(now[9], End());
    for (int j = 1; j <= 8; ++j) {
      // The inner vertices step by a tenth of the line, not a ninth: vertex 5 centres on (0.5, 1,
      // 5) and vertex 8 on 0.8 of the way, which leaves a double gap before vertex 9 at the end.
      const Vector3 straight = From() + (End() - From()) * (j / 10.0f);
      const Vector3 off = now[static_cast<std::size_t>(j)] - straight;
      EXPECT_LE(std::abs(off.x), 5.0f + 1e-4f);
      EXPECT_LE(std::abs(off.y), 5.0f + 1e-4f);
      EXPECT_LE(std::abs(off.z), 5.0f + 1e-4f);
    }
    // A redraw is recognised by changed vertices; two draws with the same jitter are taken not to
    // happen.
    if (now != last) ++redraws;
    last = now;
  }
  EXPECT_EQ(redraws, 10);
}

TEST_F(SkillLightningPartsTest, BranchesRunThereAndBackAndTooFewSectionsCountAsTwo) {
  Skill* twice = Play("twice");
  Step();
  LineRenderer* line = Bolt(twice);
  // Two branches of ten vertices each share one line, so the second starts where the first ended.
  ASSERT_EQ(line->PositionCount(), 20);
  EXPECT_EQ(line->GetPosition(0), From());
  EXPECT_EQ(line->GetPosition(9), End());
  EXPECT_EQ(line->GetPosition(10), End()) << "the second branch runs back";
  EXPECT_EQ(line->GetPosition(19), From());
  // Vertex 11 is the jittered point next to the target end.
  const Vector3 nearEnd = From() + (End() - From()) * 0.8f;
  // Up to 5 on each axis gives a straight distance of at most sqrt(3) * 5, about 8.66.
  EXPECT_LE((line->GetPosition(11) - nearEnd).Magnitude(), std::sqrt(3.0f) * 5 + 1e-3f);

  for (const char* name : {"short", "none"}) {
    SCOPED_TRACE(name);
    Skill* skill = Play(name);
    Step();
    LineRenderer* bare = Bolt(skill);
    ASSERT_EQ(bare->PositionCount(), 2);
    EXPECT_EQ(bare->GetPositions(), (std::vector<Vector3>{From(), End()}));
  }
  // The last two casts were "short" and "none", so lastId - 1 is the one with width 0.25. It has
  // run two frames of its half second and is still alive.
  EXPECT_FLOAT_EQ(
      Bolt(Caster(caster)->curSkills.at(std::to_string(lastId - 1))->GetComponent<Skill>())->endWidth, 0.25f);
}

TEST_F(SkillLightningPartsTest, TheBoltEndsAfterItsTimeOrWhenAnEndGoesAndTakesItsLinesWithIt) {
  // Half a second is 15 frames, and at speed 2 it is 7.5; the object is gone at frame 17 and 9.
  struct Case {
    const char* what;
    float speed;
    int steps;  // frames of 1/30 s until the skill object is gone (the fixed step after the part ends)
    bool dropTarget;
  } cases[] = {{"its half second", 1, 17, false},
               {"at fight speed 2 in half the time", 2, 9, false},
               {"its target's mount gone", 1, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FightManager::Instance()->fightSpeed(c.speed);
    Handle<Skill> skill(Play("bolt", 202));
    // Taken as a handle because the object is destroyed before it is checked.
    Handle<SceneObject> line(Bolt(skill.Get())->GetSceneObject());
    if (c.dropTarget) engine::Destroy(targets[1]->model->GetTransform()->Find("HurtPoint")->GetSceneObject());
    int steps = 0;
    // The cap lets the test fail instead of looping forever if the skill never ends.
    while (skill && steps < 60) {
      Step();
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_FALSE(line) << "the line object went with the part";
  }
  FightManager::Instance()->fightSpeed(1);

  // Never started, it has no start point: it ends on its first frame without drawing anything.
  Skill* idle = TemplateSkillTest::Start(Caster(caster), ++lastId, "bolt");
  Step();
  EXPECT_TRUE(idle->GetSceneObject()->GetComponent<SkillPlayStartLightning>()->destroyed);
  EXPECT_EQ(Bolt(idle), nullptr);
  // Without a main target it ends when it starts.
  Handle<Skill> blind(Play("bolt", 0));
  EXPECT_TRUE(blind->GetSceneObject()->GetComponent<SkillPlayStartLightning>()->destroyed);
}

TEST_F(SkillLightningPartsTest, ALowFrequencyRedrawsLessOftenThanEveryFrame) {
  Skill* skill = Play("slow");
  LineRenderer* line = Bolt(skill);
  std::vector<Vector3> last = line->GetPositions();
  int redraws = 0;
  // 15 frames are half of the skill's 1 s, so line stays valid through the loop.
  for (int frame = 0; frame < 15; ++frame) {
    Step();
    if (line->GetPositions() != last) ++redraws;
    last = line->GetPositions();
  }
  // Ten a second over half a second: one redraw every third frame.
  EXPECT_EQ(redraws, 5);
}

}  // namespace
}  // namespace zr5::test
