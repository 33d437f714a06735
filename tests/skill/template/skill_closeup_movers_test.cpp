// The close-up camera flight, which the scripts hear start and end, and the four strikes that land on the
// strike positions and send the hit; in real LuaJIT for the scripts' side.

#include "skill/template/skill_closeup_movers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/pool/spawn_pool.h"
#include "fight/fight_lua.h"
#include "skill/skill_const.h"
#include "support/lua_eval.h"
#include "support/vector_expect.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// Runs the skills against a real script state. A small Main.lua notes each close-up call in order,
// so "true false" reads as one start followed by one end.
class SkillCloseupMoversTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    Brimwick::AppConst::LuaBundleMode = false;
    // The hook has to be in place before InitStart, which creates the state it binds the fight
    // functions to. Hooks are static, so TearDown removes them.
    Brimwick::LuaManager::stateHooks.Install({[](engine::LuaState& l) { Brimwick::BindFight(l); }});
    package_.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      FightLogic = { closeups = {} }
      function FightLogic.ShowHideTeXie(show) table.insert(FightLogic.closeups, tostring(show)) end
      function Closeups() return table.concat(FightLogic.closeups, " ") end
    )");
    lua = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    lua->InitStart(nullptr);
    ASSERT_NE(lua->mainLua(), nullptr);
    Templates({{"closeup",
                Json::array({Part("Skill"), Part("SkillPlayTeXie", {{"cameraPrefab", {{"asset", "lens"}}},
                                                                    {"mountOfStartGo", "AtkPoint"},
                                                                    {"time", 2},
                                                                    {"pathMiddleOffset", {0, 4, 0}},
                                                                    {"pathEndOffset", {0, 1, 0}}})})},
               {"strike", Json::array({Part("Skill"),
                                       Part("SkillPlayYuLei", {{"flyParticle", {{"asset", "bolt"}}},
                                                               {"mountOfStartGo", "AtkPoint"},
                                                               {"time", 1},
                                                               {"sendTargetEvent", true}}),
                                       Part("Tests.TestHitPart")})}},
              {"lens", "bolt"});
    caster = Unit(101, "Self_101", {1, 0, 0});
    caster->charData->camp = 1;
    // The caster stands at (1, 0, 0), so this mount is at (1, 1, 0) in the world, the start of the
    // close-up's curve.
    SceneObject::Create("AtkPoint", caster->GetTransform())->GetTransform()->SetLocalPosition({0, 1, 0});
    Step();
  }
  void TearDown() override {
    Brimwick::LuaManager::stateHooks.Reset();
    TemplateSkillTest::TearDown();
  }
  Skill* Play(const std::string& name, int kind = 2) {
    // There is no target unit; the skill is aimed at the point (1, 0, 11).
    Skill* skill = Caster(caster)->StartSkill(++lastId, name, 0, {1, 0, 11}, false, {}, {});
    EXPECT_NE(skill, nullptr) << name;
    if (skill) Caster(caster)->SetSkillInfo(skill, kind, false);
    return skill;
  }
  std::string Closeups() { return Eval<std::string>(*lua->mainLua(), "Closeups()"); }
  // Lists the live instances of one prefab in the effect pool. The pool is looked up and not
  // created, so a missing pool gives an empty list just as a pool with nothing spawned does.
  static std::vector<Transform*> Out(const std::string& name) {
    std::vector<Transform*> out;
    if (engine::SpawnPool* pool = engine::SpawnPools::Find("SkillEffect"))
      for (const auto& [prefab, templates] : pool->TemplatePools())
        if (prefab == name)
          for (Transform* t : templates->Spawned()) out.push_back(t);
    return out;
  }

  Brimwick::LuaManager* lua = nullptr;
  SceneEntity* caster = nullptr;
  int lastId = 0;
};

TEST_F(SkillCloseupMoversTest, TheCloseUpFliesTheCurveAndTheScriptsHearItStartAndEnd) {
  // A handle turns false once the skill is destroyed, which a plain pointer could not show.
  Handle<Skill> skill(Play("closeup"));
  Step();
  EXPECT_EQ(Closeups(), "true");
  ASSERT_EQ(Out("lens").size(), 1u);
  Transform* lens = Out("lens")[0];
  const Vector3 p0{1, 1, 0};
  // The middle point is halfway between the mount and the raw target, raised by the middle offset:
  // (1, 0.5, 5.5) + (0, 4, 0) = (1, 4.5, 5.5). The end offset goes into the last point alone.
  const Vector3 p1 = (p0 + Vector3(1, 0, 11)) / 2 + Vector3(0, 4, 0);
  const Vector3 p2{1, 1, 11};
  Step(30);  // one second of its two
  // Halfway through, a quadratic curve weighs its points 1/4, 1/2 and 1/4, which gives (1, 2.75,
  // 5.5).
  ExpectVectorNear(lens->Position(), p0 * 0.25f + p1 * 0.5f + p2 * 0.25f, 1e-3f);
  int more = 0;
  // The limit of 40 keeps a flight that does not end from hanging the test; the range below allows
  // one frame either way around the 30 that remain.
  while (Closeups() == "true" && more < 40) {
    Step();
    ++more;
  }
  EXPECT_GE(more, 29);
  EXPECT_LE(more, 31);
  EXPECT_EQ(Closeups(), "true false");
  EXPECT_TRUE(Out("lens").empty()) << "back in the pool";
  Step();
  EXPECT_FALSE(skill);

  // Ending at its start step (no caster) it only tells the scripts the close-up is over.
  Skill* blind = Caster(caster)->StartSkill(++lastId, "closeup", 0, {}, false, {}, {});
  Caster(caster)->SetSkillInfo(blind, 2, false);
  // Cleared after the start but before the first frame, so the part finds no caster when it
  // begins. The scripts then get a "false" with no "true" before it.
  blind->startGo = nullptr;
  Step();
  EXPECT_EQ(Closeups(), "true false false");
}

TEST_F(SkillCloseupMoversTest, TheStrikesLandOnTheOpponentsStrikePositionsAndSendTheHit) {
  struct Case {
    int camp;
    float speed;
    int landsAfter;  // frames of 1/30 s of real time after the start step
    // 0.95 s of game time in flight at speed 1; at speed 2 the flight counts the fight speed on top of the
    // faster game time: 0.475 s of game time, 8 frames of 1/15 s.
  } cases[] = {{1, 1, 29}, {2, 1, 29}, {1, 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camp " << c.camp << " speed " << c.speed);
    caster->charData->camp = c.camp;
    // The speed is shared through the fight manager, so it is set before the skill starts and put
    // back to 1 after the loop.
    FightManager::Instance()->fightSpeed(c.speed);
    Handle<Skill> skill(Play("strike"));
    Step();
    auto* part = skill->GetSceneObject()->GetComponent<SkillPlayYuLei>();
    ASSERT_EQ(Out("bolt").size(), 4u);
    const auto& strikes =
        c.camp == 2 ? SkillConst::SKILL_YULEI_TARGET_LIST1 : SkillConst::SKILL_YULEI_TARGET_LIST0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Stops the test on a path of the wrong length, so that back() is not called on an empty
      // one.
      ASSERT_EQ(part->path[i].size(), 12u);
      // Path points are relative to the mount's starting position, so adding it gives the world
      // position to compare with the camp's strike list.
      ExpectVectorNear(part->path[i].back() + part->mountStartVec, strikes[i], 1e-3f);
    }
    auto* hit = skill->GetSceneObject()->GetComponent<TestHitPart>();
    int landed = 0;
    // The loop ends on the first frame with a hit, while the skill still exists; one frame later
    // it is gone and the hit part with it.
    for (int i = 1; i <= 40 && !landed; ++i) {
      Step();
      if (hit->applied) landed = i;
    }
    // At speed 1, 0.95 * 30 = 28.5 frames, so the landing shows on frame 29; at speed 2, 0.475 *
    // 15 = 7.125, so on frame 8.
    EXPECT_EQ(landed, c.landsAfter);
    // Four bolts land but a single hit is sent.
    EXPECT_EQ(hit->applied, 1);
    EXPECT_TRUE(Out("bolt").empty());
    Step();
    EXPECT_FALSE(skill) << "both parts done";
  }
  FightManager::Instance()->fightSpeed(1);

  // Skill type 0 clears the hit message: the strikes land and send nothing.
  Handle<Skill> quiet(Play("strike", 0));
  Step(40);
  // The hit part is still waiting for a hit that does not come, so the skill stays alive although
  // the strikes have finished.
  EXPECT_TRUE(quiet);
  EXPECT_EQ(quiet->GetSceneObject()->GetComponent<TestHitPart>()->applied, 0);
  EXPECT_TRUE(quiet->GetSceneObject()->GetComponent<SkillPlayYuLei>()->destroyed);
}

}  // namespace
}  // namespace zr5::test
