// The scripts reach the newer template parts' settings, the buffs on a unit and the range indicators as
// the game's scripts would, in real LuaJIT.

#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "skill/template/buff_manager.h"
#include "skill/template/skill_area.h"
#include "template_lua_fixture.h"
#include "view/effects/particle_prefab_loader.h"

namespace zr5::test {
namespace {

using engine::SceneObject;
using engine::Transform;

constexpr const char* kScripts = R"(
  function Main() end
  FightLogic = { closeups = {} }
  function FightLogic.ShowHideTeXie(show) table.insert(FightLogic.closeups, tostring(show)) end
  function CasterOf(id) return RoleManager.GetSceneEntityById(id).sceneObject:GetComponent("CastSkill") end
  function Cast(skillId, name, kind)
    local caster = CasterOf(101)
    local skill = caster:StartSkill(skillId, name, 201, {x = 1, y = 0, z = 10}, false, {{201}}, {x = 0, y = 0, z = 0})
    caster:SetSkillInfo(skill, kind, true)
    return skill
  end
)";

class TemplatePartsLuaTest : public TemplateScriptTest {
 protected:
  void SetUp() override {
    TemplateSkillTest::SetUp();
    StartScripts(kScripts);
    const Json flat =
        Json::array({{{"type", "Engine.MeshRenderer"},
                      {"fields", {{"sharedMaterials", Json::array({{{"asset", "tint.mat"}}})}}}}});
    Templates(
        {{"parts",
          Json::array({Part("Skill"),
                       Part("SkillPlayStartLightning", {{"time", 1}, {"sectionsPerBranch", 6}}),
                       Part("SkillDrawHurt", {{"delay", 0.5}}), Part("SkillFovScale", {{"fov", 30}}),
                       Part("SkillIntonateStillToTarget", {{"delay", 3}}),
                       Part("SkillMoveToPositionInTimes", {{"flyCount", 2}, {"time", 2}}),
                       Part("SkillPlayTeXie", {{"time", 0.5}}), Part("SkillPlayYuLei", {{"time", 0.5}})})},
         {"Prefab/Skill/buff/12", Json::array({Part("BuffScript", {{"particleGo", {{"asset", "shield"}}}})})},
         {"Prefab/SceneEffect/skillarea/quan_hero", flat},
         {"Prefab/SceneEffect/skillarea/chang_hero", flat},
         {"Prefab/SceneEffect/skillarea/shan_hero_60", flat}},
        {"shield"}, {},
        {{"tint.mat", {engine::AssetType::Material, R"({"name": "tint", "shader": "Custom/Area"})"}}});
    SceneEntity* caster = Unit(101, "Self_101", {1, 0, 0});
    SceneEntity* target = Unit(201, "Player_201", {1, 0, 10});
    caster->GetSceneObject()->AddComponent<BuffManager>();
    // The indicators sit where a joystick's scene data would put them.
    SceneObject* indicators = SceneObject::Create("indicators");
    indicators->AddComponent<SkillArea>()->player = target->GetSceneObject();
    indicators->AddComponent<PreSkillArea>()->player = target->GetSceneObject();
    SceneObject* cameraObject = SceneObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>();
    Step();
  }
  void TearDown() override {
    ParticlePrefabLoader::cache()->Destroy();
    TemplateScriptTest::TearDown();
  }
};

TEST_F(TemplatePartsLuaTest, TheNewerPartsSettingsAndTheBoltsLinesAreScriptVisible) {
  Run(R"(
    s = Cast(21, 'parts', 2)
    bolt, hold, fov, chant, volley, closeup, strike = s.skillbase[2], s.skillbase[3], s.skillbase[4],
      s.skillbase[5], s.skillbase[6], s.skillbase[7], s.skillbase[8]
  )");
  EXPECT_EQ(Get<int>("bolt.sectionsPerBranch * 100 + bolt.branchesPerReceiver"), 601);
  EXPECT_EQ(Get<double>("bolt.lightningFrequency + bolt.lightningBoltJitter + bolt.lightningWidth"), 66);
  EXPECT_EQ(Get<std::string>("bolt.lightningGo[1].name"), "Line Renderer 1");
  EXPECT_EQ(Get<double>("hold.delay + fov.fov + chant.delay"), 33.5);
  EXPECT_EQ(Get<int>("volley.flyCount"), 2);
  EXPECT_EQ(Get<int>("SkillPlayYuLei.flyCount"), 4);
  EXPECT_EQ(Get<double>("closeup.time + strike.time"), 1);
  EXPECT_TRUE(Get<bool>("fov.destroyed")) << "the pulse part finishes when it starts";
  Step(2);
  EXPECT_GT(Get<double>("volley.curTime"), 0) << "the volley flies";
  EXPECT_EQ(Get<std::string>("table.concat(FightLogic.closeups, ' ')"), "true");
  Run("chant:Finish(true) hold:ApplyTargetEvent()");
  EXPECT_TRUE(Get<bool>("chant.destroyed"));
  Run("bolt:Finish()");
  EXPECT_TRUE(Get<bool>("bolt.destroyed"));
  Step();
  EXPECT_EQ(Get<int>("#bolt.lightningGo"), 0) << "the line objects went";
}

TEST_F(TemplatePartsLuaTest, ABuffIsAddedFoundRestartedAndRemovedFromTheScripts) {
  Run(R"lua(
    unit = RoleManager.GetSceneEntityById(101)
    buffs = unit.sceneObject:GetComponent("BuffManager")
    buffs:AddBuff(5, 12)
    found = buffs:HasBuff(5)
    function Effect()
      local t = unit.transform
      for i = 0, t.childCount - 1 do
        local child = t:GetChild(i)
        if child.sceneObject.name == "shield(Clone)" then return child end
      end
      return nil
    end
  )lua");
  EXPECT_TRUE(Get<bool>("found"));
  Step(4);
  EXPECT_TRUE(Get<bool>("Effect() ~= nil"));
  Run("unit.transform.position = {x = 3, y = 0, z = 3}");
  EXPECT_EQ(Get<double>("Effect().position.x"), 3) << "the effect follows the unit";
  Run("first = Effect() buffs:RemoveBuff(5)");
  EXPECT_TRUE(Get<bool>("Effect() == nil and not buffs:HasBuff(5)"));
  Run("buffs:AddBuff(5, 12)");
  Step(4);
  EXPECT_TRUE(Get<bool>("Effect() == first")) << "restarted from the pool";
  Run("buffs:AddBuff(6, 0) ids = #buffs.buff_ids buffs:Recycle()");
  EXPECT_EQ(Get<int>("ids"), 2);
  EXPECT_TRUE(Get<bool>("Effect() == nil and #buffs.buff_ids == 0"));
}

TEST_F(TemplatePartsLuaTest, EachIndicatorKindIsShownRecolouredAndClearedFromTheScripts) {
  Run(R"(
    indicators = SceneObject.Find("indicators")
    area = indicators:GetComponent("SkillArea")
    pre = indicators:GetComponent("PreSkillArea")
    target = RoleManager.GetSceneEntityById(201)
    function Child(holder, name)
      local h = target.transform:Find(holder)
      local c = h and h:Find(name)
      return c and c.sceneObject.activeSelf and c or nil
    end
  )");
  struct Case {
    const char* kind;
    const char* shown;  // the aimed or outlined element
    const char* set;
  } joystick[] = {
      {"circle", "InnerCircle", "area:SetSkillAreaType(SkillAreaType.OuterCircle_InnerCircle, 0, 6, 2, 0)"},
      {"line", "Cube", "area:SetSkillAreaType(SkillAreaType.OuterCircle_InnerCube, 0, 6, 6, 2)"},
      {"sector", "Sector60", "area:SetSkillAreaType(SkillAreaType.OuterCircle_InnerSector, 60, 6, 0, 0)"}};
  for (const Case& c : joystick) {
    SCOPED_TRACE(c.kind);
    Run(c.set);
    Run("area:OnJoystickDownEvent({x = 0, y = 1})");
    Step(12);
    const std::string child = std::string("Child('SkillArea', '") + c.shown + "')";
    EXPECT_TRUE(Get<bool>(child + " ~= nil and Child('SkillArea', 'OuterCircle') ~= nil"));
    Run("area:ChangeAreaColorByType(false)");
    Run("area:OnJoystickUpEvent()");
    Step();
    EXPECT_TRUE(Get<bool>(child + " == nil and Child('SkillArea', 'OuterCircle') == nil")) << "hidden";
  }
  // The recolouring reached the renderers' own materials.
  auto* area = SceneObject::Find("indicators")->GetComponent<SkillArea>();
  for (SkillArea::SKillAreaElement e :
       {SkillArea::SKillAreaElement::InnerCircle, SkillArea::SKillAreaElement::Cube,
        SkillArea::SKillAreaElement::Sector60}) {
    ASSERT_FALSE(area->allElementRender[e].empty());
    EXPECT_EQ(area->allElementRender[e][0]->GetSharedMaterial()->GetColor("_TintColor"),
              SkillArea::noHitColor);
  }

  const Case warnings[] = {
      {"circle", "Circle", "pre:SetSkillAreaType(PreSkillAreaType.Circle, 0, 3, 0, 0, 0, 0, 0)"},
      {"line", "Cube", "pre:SetSkillAreaType(PreSkillAreaType.Cube, 0, 0, 8, 2, 0, 0, 0)"},
      {"sector", "Sector60", "pre:SetSkillAreaType(PreSkillAreaType.Sector, 60, 5, 0, 0, 0, 0, 0)"}};
  for (const Case& c : warnings) {
    SCOPED_TRACE(c.kind);
    Run(c.set);
    Step(12);
    const std::string outline = std::string("Child('PreSkillArea', '") + c.shown + "')";
    const std::string fill = std::string("Child('PreSkillArea', '") + c.shown + "_Fill')";
    EXPECT_TRUE(Get<bool>(outline + " ~= nil and " + fill + " ~= nil"));
    Run(std::string("pre:ChangeAreaColor(true, PreSkillArea.PreSKillAreaElement.") + c.shown + ")");
    Transform* t =
        RoleManager::GetSceneEntityById(201)->GetTransform()->Find(std::string("PreSkillArea/") + c.shown);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetSceneObject()->GetComponent<engine::MeshRenderer>()->GetSharedMaterial()->GetColor(
                  "_TintColor"),
              SkillArea::hitColor);
    Run("pre:Clear()");
    EXPECT_TRUE(Get<bool>(outline + " == nil and " + fill + " == nil")) << "cleared back to the effect pool";
  }
}

}  // namespace
}  // namespace zr5::test
