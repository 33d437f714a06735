// The scripts cast template skills through the bound casting component, read the casting record and the
// parts, and hear the cast back through HEROSKILLMGR.SendSkillPb, in real LuaJIT with the facade's script
// manager.

#include "skill/template/template_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/lua/engine_lua.h"
#include "fight/fight_lua.h"
#include "support/lua_eval.h"
#include "template_skill_fixture.h"

namespace zr5::test {
namespace {

using Brimwick::AppFacade;
using Brimwick::LuaManager;

// The text of Main.lua for these tests. SendSkillPb stands in for the game's sender and stores
// each report as id, start, end, target and time stamp joined by bars, so a test can compare whole
// reports as one string. Cast returns nil when the template is missing, and it leaves the newest
// skill in the global "last" for checks made after the skill has gone.
constexpr const char* kScripts = R"(
  function Main() end
  HEROSKILLMGR = { sent = {} }
  function HEROSKILLMGR.SendSkillPb(id, from, to, target, stamp)
    table.insert(HEROSKILLMGR.sent, string.format("%d|%g,%g,%g|%g,%g,%g|%d|%d", id, from.x, from.y, from.z,
      to.x, to.y, to.z, target, stamp))
  end
  function Sent() return table.concat(HEROSKILLMGR.sent, " ") end
  function CasterOf(id) return RoleManager.GetSceneEntityById(id).sceneObject:GetComponent("CastSkill") end
  -- Starts and sets up a skill as the fight scripts do; the skill, or nil.
  function Cast(unitId, skillId, name, targetId, feedback, groups, kind, stamp)
    local caster = CasterOf(unitId)
    local skill = caster:StartSkill(skillId, name, targetId, {x = 1, y = 2, z = 3}, feedback, groups,
      {x = 0, y = 0, z = 4})
    if skill == nil then return nil end
    skill.timestamp = stamp
    caster:SetSkillInfo(skill, kind, true)
    last = skill
    return skill
  end
)";

// Runs template skills from Lua against three units: 101 is the player's own, 102 and 201 belong
// to others. Tests drive the scripts through Run and read results back with Eval, while Step moves
// the game on between the two.
class TemplateLuaTest : public TemplateSkillTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    Brimwick::AppConst::LuaBundleMode = false;
    // The hooks have to be in place before InitStart, since they add the engine, fight and skill
    // bindings to the script state that it creates.
    LuaManager::stateHooks.Install({[](engine::LuaState& l) {
      engine::BindEngine(l);
      Brimwick::BindFight(l);
      Brimwick::BindSkillTemplate(l);
    }});
    // Written before the manager starts, because that is when Main.lua is loaded.
    package_.Folder().Write("package/Brimwick/Lua/Main.lua", kScripts);
    lua = AppFacade::Instance().AddManager<LuaManager>();
    lua->InitStart(nullptr);
    ASSERT_NE(lua->mainLua(), nullptr);
    Templates({
        {"pb", Json::array({Part("Skill"), Part("SkillDelayToTarget", {{"delay", 0.1}})})},
        {"hit", Json::array({Part("Skill"), Part("Tests.TestHitPart")})},
        {"phases", Json::array({Part("Skill"), Part("SkillTargetDuanCount", {{"delays", {0.1, 0.2}}}),
                                Part("SkillPlayerMoveToPosistionInTime", {{"time", 0.2}, {"easeType", 3}}),
                                Part("SkillMoveToTargetInSpeed", {{"speed", 4}})})},
        {"camera",
         Json::array({Part("Skill"), Part("SkillPlayCameraNormalSkill", {{"cameraType", 4}, {"delay", 9}}),
                      Part("SkillTargetShakeCamera", {{"shakeAmount", {0, 2, 0}}})})},
    });
    Unit(101, "Self_101", {1, 0, 0});
    Unit(102, "Player_102", {2, 0, 0});
    Unit(201, "Player_201", {0, 0, 10});
    Step();
  }
  void TearDown() override {
    // The hooks are static and would otherwise still be installed when the next test begins.
    LuaManager::stateHooks.Reset();
    TemplateSkillTest::TearDown();
  }
  engine::LuaState& L() { return *lua->mainLua(); }
  void Run(const std::string& code) { L().DoString(code, "=test"); }

  LuaManager* lua = nullptr;
};

TEST_F(TemplateLuaTest, AConfirmedCastOfThePlayersOwnUnitIsReportedOnceWithTheSkillsTimeStamp) {
  // Cast 7 names unit 201 as its target. Cast 8 names none, so its report must fall back on the
  // position passed to StartSkill.
  Run("Cast(101, 7, 'pb', 201, true, {{201}}, 2, 77)");
  Run("Cast(101, 8, 'pb', 0, true, {}, 2, 78)");
  // Another side's unit reports nothing, and neither does an unconfirmed cast.
  Run("Cast(102, 9, 'pb', 201, true, {}, 2, 79)");
  Run("Cast(101, 10, 'pb', 201, false, {}, 2, 80)");
  // A report waits for the 0.1 s delay part, so nothing is sent at the moment of casting.
  EXPECT_EQ(Eval<std::string>(L(), "Sent()"), "");
  Step(10);
  // Cast 7 runs from the caster at (1, 0, 0) to where unit 201 stands, (0, 0, 10). Cast 8 ends at
  // the passed position (1, 2, 3) with target 0.
  EXPECT_EQ(Eval<std::string>(L(), "Sent()"), "7|1,0,0|0,0,10|201|77 8|1,0,0|1,2,3|0|78");
  EXPECT_TRUE(Eval<bool>(L(), "last.skillbase == nil")) << "every skill object has gone";
  Step(10);
  // Ten further frames add no report, so each confirmed cast was sent once.
  EXPECT_EQ(Eval<int>(L(), "#HEROSKILLMGR.sent"), 2);
}

TEST_F(TemplateLuaTest, TheCastingRecordAndThePartsAreScriptVisible) {
  Run("s = Cast(101, 11, 'pb', 201, false, nil, 5, 1)");
  EXPECT_EQ(Eval<int>(L(), "CastSkill.SKILL_SINGLE"), 100);
  EXPECT_EQ(Eval<int>(L(), "CastSkill.SKILL_AOE"), 101);
  // The Skill component counts itself, so one extra part makes two.
  EXPECT_EQ(Eval<int>(L(), "s.componentCount"), 2);
  EXPECT_EQ(Eval<int>(L(), "#s.skillbase"), 2);
  // Lua lists start at 1: the first entry is the skill itself, the second its delay part, which
  // points back to the skill.
  EXPECT_TRUE(Eval<bool>(L(), "s.skillbase[1] == s and s.skill == s and s.skillbase[2].skill == s"));
  // Compared with 0.1f because the setting is a float widened to a double, which is not equal to
  // the double 0.1.
  EXPECT_EQ(Eval<double>(L(), "s.skillbase[2].delay"), 0.1f) << "a template setting";
  // Packs both ids into one number: 101 * 1000 + 201.
  EXPECT_EQ(Eval<int>(L(), "s.startGo.id * 1000 + s.targetGo.id"), 101201);
  EXPECT_EQ(Eval<int>(L(), "#s.targetGos"), 0) << "nil groups add nothing";
  // 2 from the target position, 4 from the move position and 1 from the caster's starting x.
  EXPECT_EQ(Eval<double>(L(), "s.targetPos.y + s.movePos.z + s.orgPos.x"), 7);
  EXPECT_TRUE(Eval<bool>(L(), "s.enableParticle and not s.needFeedback and not s.destroyed"));
  EXPECT_EQ(Eval<int>(L(), "s.settingDuanCnt + s.realDuanCnt + s.curDuanCnt + s.initMaxSize"), 4);
  EXPECT_EQ(Eval<int>(L(), "s.timestamp"), 1);
  EXPECT_EQ(Eval<std::string>(L(), "s.transform.parent.sceneObject.name"), "Self_101");

  // The scripts' own end action, which calls the casting component's, and the caster's destruction with the
  // skill.
  Run(R"(
    ended = {}
    local own = s.onDestory
    s.onDestory = function(flag) table.insert(ended, tostring(flag)) own(flag) end
    s.needDestoryCastSkill = true
    s:Decrease()
  )");
  // One of the two counts has been taken by hand, so the delay part's own end is what brings the
  // count to zero and calls the end action.
  EXPECT_EQ(Eval<int>(L(), "s.componentCount"), 1);
  Step(2);
  EXPECT_EQ(Eval<std::string>(L(), "table.concat(ended, ',')"), "true");
  EXPECT_EQ(RoleManager::GetSceneEntityById(101), nullptr) << "the caster went with it";
}

TEST_F(TemplateLuaTest, ScriptsSendTheHitMessagesAndCountThemselves) {
  // No unit has the id 999, which puts an unknown target in the first group.
  Run(R"(
    s = Cast(101, 12, 'hit', 0, false, {{201, 999}, {102}}, 2, 0)
    hit = s.skillbase[2]
    caster = CasterOf(101)
  )");
  // 1 * 10 + 102: the first group kept just unit 201, and the second holds unit 102.
  EXPECT_EQ(Eval<int>(L(), "#s.targetGos[1] * 10 + s.targetGos[2][1].id"), 112);
  EXPECT_FALSE(Eval<bool>(L(), "hit.destroyed"));
  // Setting up the same skill again with kind 1 delivers the hit, and the part ends at once,
  // without a frame.
  Run("caster:SetSkillInfo(s, 1, false)");
  EXPECT_TRUE(Eval<bool>(L(), "hit.destroyed"));
  EXPECT_EQ(Eval<int>(L(), "s.componentCount"), 1);

  // SetComponentCount only counts an uncounted skill; StartSkill of a part is its own.
  Run(R"(
    t = caster:StartSkill(13, 'hit', 0, {x = 0, y = 0, z = 0}, false, nil, {x = 0, y = 0, z = 0})
    t:SetComponentCount()
    n1 = t.componentCount
    t:SetComponentCount()
    t.skillbase[2]:StartSkill(1)
  )");
  // This skill never went through SetSkillInfo, so the first SetComponentCount counts 2 and the
  // second leaves it at 2. Starting one part directly does not change the count either: 2 * 10 +
  // 2.
  EXPECT_EQ(Eval<int>(L(), "n1 * 10 + t.componentCount"), 22);
  EXPECT_TRUE(Eval<bool>(L(),
                         "caster:StartSkill(14, 'absent', 0, {x = 0, y = 0, z = 0}, false, {}, "
                         "{x = 0, y = 0, z = 0}) == nil"));
  Run("caster:DestroySkill('13') caster:Recycle() caster:ClearAllSkill()");

  // The shared mount search.
  EXPECT_EQ(Eval<std::string>(L(), "SkillBase.Find(CasterOf(101).transform, '12').sceneObject.name"), "12");
  Run("SkillBase.ClearCache()");
  EXPECT_TRUE(SkillBase::childrenCacher().empty());
}

TEST_F(TemplateLuaTest, ScriptsReadTheHitPhaseAndTheMoversSettings) {
  Run(R"(
    s = Cast(101, 15, 'phases', 201, false, {{201}}, 2, 0)
    count, mover, flight = s.skillbase[2], s.skillbase[3], s.skillbase[4]
  )");
  EXPECT_EQ(Eval<int>(L(), "#count.delays"), 2);
  EXPECT_EQ(Eval<int>(L(), "mover.easeType"), 3);
  EXPECT_EQ(Eval<double>(L(), "flight.speed"), 4);
  EXPECT_FALSE(Eval<bool>(L(), "flight.sendTargetEvent"));
  // Four frames are 0.133 s: past the first delay, which publishes index 0, and short of the
  // second at 0.2 s. Three more make 0.233 s.
  Step(4);
  EXPECT_EQ(Eval<int>(L(), "s.curDuanCnt"), 0);
  Step(3);
  EXPECT_EQ(Eval<int>(L(), "s.curDuanCnt"), 1) << "the second phase at 0.2 s";
  EXPECT_TRUE(Eval<bool>(L(), "count.destroyed"));
  // The caster has moved toward the move position of the scripts' table (z 4), kept at its last moving frame.
  EXPECT_TRUE(Eval<bool>(L(), "mover.destroyed"));
  EXPECT_GT(Eval<double>(L(), "CasterOf(101).transform.localPosition.z"), 1);
  EXPECT_LT(Eval<double>(L(), "CasterOf(101).transform.localPosition.z"), 4);
  // A mover's end step is the scripts' too.
  Run("flight:StartTargetEvent()");
  // At speed 4 the flight has covered less than one unit of the ten or so to its target, so it is
  // the script's call that ends it.
  EXPECT_TRUE(Eval<bool>(L(), "flight.destroyed"));
}

TEST_F(TemplateLuaTest, TheCameraPartsSettingsAreScriptVisible) {
  Run(R"(
    s = Cast(101, 16, 'camera', 201, false, {{201}}, 2, 0)
    cam, shake = s.skillbase[2], s.skillbase[3]
  )");
  EXPECT_EQ(Eval<std::string>(L(), "SkillPlayCameraNormalSkill.CAMERAPOINT"), "Bip001");
  EXPECT_EQ(Eval<int>(L(), "cam.cameraType"), 4);
  EXPECT_FALSE(Eval<bool>(L(), "cam.ignoreScript"));
  EXPECT_EQ(Eval<double>(L(), "shake.shakeAmount.y"), 2);
  // The template gives no time for the shake, so the script sees the default of 0.
  EXPECT_EQ(Eval<double>(L(), "shake.time"), 0);
  // Settings can also be written from a script while the skill is live, not just read.
  Run("cam.cameraType = 1 cam.delay = 0.5");
  EXPECT_EQ(Eval<int>(L(), "cam.cameraType"), 1);
}

}  // namespace
}  // namespace zr5::test
