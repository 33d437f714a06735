// The scripts reach the newer template parts' settings, the buffs on a unit and the range indicators as
// the game's scripts would, in real LuaJIT.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "resources/resource_manager.h"
#include "skill/template/buff_manager.h"
#include "skill/template/skill_area.h"
#include "template_lua_fixture.h"
#include "view/effects/particle_prefab_loader.h"

namespace zr5::test {
namespace {

using engine::SceneObject;
using engine::Transform;

// The text of Main.lua for these tests. ShowHideTeXie records each show or hide as text, so the
// order of the calls can be checked. Every cast comes from unit 101 at unit 201, with 201 as the
// sole group and its own place as the target position.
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

// Gives the scripts a caster with a buff manager, a target that carries the range indicators, and
// a main camera. Casts go from unit 101; the indicators are drawn around unit 201.
class TemplatePartsLuaTest : public TemplateScriptTest {
 protected:
  // Calls the skill fixture's SetUp first, because starting the scripts writes Main.lua into the
  // package folder that the fixture provides. The templates and units follow once the script state
  // is running.
  void SetUp() override {
    TemplateSkillTest::SetUp();
    StartScripts(kScripts);
    // An indicator mesh with a material of its own to tint, so a recolouring can be read back from
    // the renderer.
    const Json flat =
        Json::array({{{"type", "Engine.MeshRenderer"},
                      {"fields", {{"sharedMaterials", Json::array({{{"asset", "tint.mat"}}})}}}}});
    // The order of the parts in "parts" matters: its test picks them by index from the skill's
    // list, where entry 1 is the Skill itself. The test for "more" looks its parts up by type
    // instead. The number that ends the buff path is the effect number passed to AddBuff.
    Templates(
        {{"parts",
          Json::array({Part("Skill"),
                       Part("SkillPlayStartLightning", {{"time", 1}, {"sectionsPerBranch", 6}}),
                       Part("SkillDrawHurt", {{"delay", 0.5}}), Part("SkillFovScale", {{"fov", 30}}),
                       Part("SkillIntonateStillToTarget", {{"delay", 3}}),
                       Part("SkillMoveToPositionInTimes", {{"flyCount", 2}, {"time", 2}}),
                       Part("SkillPlayTeXie", {{"time", 0.5}}), Part("SkillPlayYuLei", {{"time", 0.5}})})},
         {"more",
          Json::array({Part("Skill"), Part("SkillFlyToBoomBeizer", {{"delay", 0.1}}),
                       Part("SkillFlyToBoom", {{"time", 2}}), Part("SkillLineWave"),
                       Part("SkillPlayLightning", {{"duanCnt", 0}, {"deleteDelay", 0.5}}),
                       Part("SkillDrawHurt", {{"delay", 1}}),
                       Part("SkillMoveToPositionInTimes", {{"flyCount", 1}, {"time", 5}}),
                       Part("SkillPlayTeXie", {{"time", 5}}), Part("SkillPlayYuLei", {{"time", 5}})})},
         {"Prefab/Skill/buff/12", Json::array({Part("BuffScript", {{"particleGo", {{"asset", "shield"}}}})})},
         {"Prefab/SceneEffect/skillarea/quan_hero", flat},
         {"Prefab/SceneEffect/skillarea/chang_hero", flat},
         {"Prefab/SceneEffect/skillarea/shan_hero_60", flat}},
        {"shield"}, {},
        {{"tint.mat", {engine::AssetType::Material, R"({"name": "tint", "shader": "Custom/Area"})"}}});
    // Caster and target share x = 1 and stand 10 units apart along z, which gives the beam test
    // its length.
    SceneEntity* caster = Unit(101, "Self_101", {1, 0, 0});
    SceneEntity* target = Unit(201, "Player_201", {1, 0, 10});
    caster->GetSceneObject()->AddComponent<BuffManager>();
    // The indicators sit where a joystick's scene data would put them.
    SceneObject* indicators = SceneObject::Create("indicators");
    // Both indicators follow unit 201, so their elements are looked up below that unit and not
    // below the object holding the components.
    indicators->AddComponent<SkillArea>()->player = target->GetSceneObject();
    indicators->AddComponent<PreSkillArea>()->player = target->GetSceneObject();
    SceneObject* cameraObject = SceneObject::Create("Main Camera");
    // The tag marks it as the main camera. It is left unrotated, so joystick x and y line up with
    // world x and z.
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>();
    Step();
  }
  void TearDown() override {
    // The loader's cache is reached through a static accessor and is not tied to the fixture, so
    // it is emptied before the rest is torn down.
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
  // 6 sections from the template and 1 branch by default: 6 * 100 + 1.
  EXPECT_EQ(Get<int>("bolt.sectionsPerBranch * 100 + bolt.branchesPerReceiver"), 601);
  EXPECT_EQ(Get<double>("bolt.lightningFrequency + bolt.lightningBoltJitter + bolt.lightningWidth"), 66);
  EXPECT_EQ(Get<std::string>("bolt.lightningGo[1].name"), "Line Renderer 1");
  // 0.5 for the hit holder, 30 for the field of view and 3 for the chant.
  EXPECT_EQ(Get<double>("hold.delay + fov.fov + chant.delay"), 33.5);
  EXPECT_EQ(Get<int>("volley.flyCount"), 2);
  EXPECT_EQ(Get<int>("SkillPlayYuLei.flyCount"), 4);
  EXPECT_EQ(Get<double>("closeup.time + strike.time"), 1);
  EXPECT_TRUE(Get<bool>("fov.destroyed")) << "the pulse part finishes when it starts";
  Step(2);
  EXPECT_GT(Get<double>("volley.curTime"), 0) << "the volley flies";
  // The close-up part has called for the show and, with 0.5 s to run, not yet for the hide.
  EXPECT_EQ(Get<std::string>("table.concat(FightLogic.closeups, ' ')"), "true");
  Run("chant:Finish(true) hold:ApplyTargetEvent()");
  EXPECT_TRUE(Get<bool>("chant.destroyed"));
  Run("bolt:Finish()");
  EXPECT_TRUE(Get<bool>("bolt.destroyed"));
  // The ended bolt is given a frame before its line objects are looked for.
  Step();
  EXPECT_EQ(Get<int>("#bolt.lightningGo"), 0) << "the line objects went";
}

TEST_F(TemplatePartsLuaTest, ABuffIsAddedFoundRestartedAndRemovedFromTheScripts) {
  // The raw string needs the longer "lua" delimiter because the text contains a closing bracket
  // followed by a quote, in "shield(Clone)", which would end a plain one. Effect searches the
  // unit's direct children, so it finds the shield only while it hangs on the unit itself.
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
  // The effect is given a few frames to appear after AddBuff, while HasBuff already answers true
  // in the same script run.
  Step(4);
  EXPECT_TRUE(Get<bool>("Effect() ~= nil"));
  Run("unit.transform.position = {x = 3, y = 0, z = 3}");
  EXPECT_EQ(Get<double>("Effect().position.x"), 3) << "the effect follows the unit";
  // The instance is kept in "first" to be compared with the one shown later. Removal needs no
  // frame: the effect is off the unit and the buff forgotten when the call returns.
  Run("first = Effect() buffs:RemoveBuff(5)");
  EXPECT_TRUE(Get<bool>("Effect() == nil and not buffs:HasBuff(5)"));
  Run("buffs:AddBuff(5, 12)");
  Step(4);
  // The very same object has come back, so the effect was reused and not created anew.
  EXPECT_TRUE(Get<bool>("Effect() == first")) << "restarted from the pool";
  // Effect number 0 still registers a buff: with 5 already there, the list holds two ids. Recycle
  // then drops both and takes the shield off the unit.
  Run("buffs:AddBuff(6, 0) ids = #buffs.buff_ids buffs:Recycle()");
  EXPECT_EQ(Get<int>("ids"), 2);
  EXPECT_TRUE(Get<bool>("Effect() == nil and #buffs.buff_ids == 0"));
}

TEST_F(TemplatePartsLuaTest, EachIndicatorKindIsShownRecolouredAndClearedFromTheScripts) {
  // Child answers nil both for an element that was never made and for one that is switched off, so
  // "hidden" and "absent" look the same to the checks below.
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
  // One row per indicator shape: a label for failure messages, the element that must appear, and
  // the script line that chooses the shape. An angle of 60 selects the element named Sector60.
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
    // The elements appear after the joystick goes down, and the frames that follow give their
    // prefabs time to load.
    Run("area:OnJoystickDownEvent({x = 0, y = 1})");
    Step(12);
    const std::string child = std::string("Child('SkillArea', '") + c.shown + "')";
    EXPECT_TRUE(Get<bool>(child + " ~= nil and Child('SkillArea', 'OuterCircle') ~= nil"));
    // Recoloured while shown. The result is checked after the loop, since the renderers keep their
    // materials when the elements are hidden.
    Run("area:ChangeAreaColorByType(false)");
    Run("area:OnJoystickUpEvent()");
    // Releasing the joystick is followed by one frame before the aimed shape and its outer circle
    // are checked as hidden.
    Step();
    EXPECT_TRUE(Get<bool>(child + " == nil and Child('SkillArea', 'OuterCircle') == nil")) << "hidden";
  }
  // The recolouring reached the renderers' own materials.
  auto* area = SceneObject::Find("indicators")->GetComponent<SkillArea>();
  for (SkillArea::SKillAreaElement e :
       {SkillArea::SKillAreaElement::InnerCircle, SkillArea::SKillAreaElement::Cube,
        SkillArea::SKillAreaElement::Sector60}) {
    // Must hold before the first renderer is read, as indexing an empty list would be undefined.
    ASSERT_FALSE(area->allElementRender[e].empty());
    EXPECT_EQ(area->allElementRender[e][0]->GetSharedMaterial()->GetColor("_TintColor"),
              SkillArea::noHitColor);
  }

  // The warning shapes need no joystick event: choosing the type is enough to bring them up. Each
  // has an outline and a second element with the same name plus "_Fill".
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
    // Here the colour change names a single element, and true selects the hit colour, where the
    // joystick loop passed false for the other one.
    Run(std::string("pre:ChangeAreaColor(true, PreSkillArea.PreSKillAreaElement.") + c.shown + ")");
    Transform* t =
        RoleManager::GetSceneEntityById(201)->GetTransform()->Find(std::string("PreSkillArea/") + c.shown);
    // Stops the test if the outline is missing, since the pointer is followed on the next line.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetSceneObject()->GetComponent<engine::MeshRenderer>()->GetSharedMaterial()->GetColor(
                  "_TintColor"),
              SkillArea::hitColor);
    // Clear works at once: outline and fill are gone without a frame in between.
    Run("pre:Clear()");
    EXPECT_TRUE(Get<bool>(outline + " == nil and " + fill + " == nil")) << "cleared back to the effect pool";
  }
}

TEST_F(TemplatePartsLuaTest, TheFlyingPartsEndStepsTheBeamTheChainAndTheHitHolderAreScriptVisible) {
  // The settings are read in the same script run as the cast, before any frame, so an ended chain
  // here means it ended while being set up. The wave gets its target by hand, as the template
  // names none.
  Run(R"(
    s = Cast(22, 'more', 2)
    local o = s.sceneObject
    arcs, straight, wave = o:GetComponent('SkillFlyToBoomBeizer'), o:GetComponent('SkillFlyToBoom'),
      o:GetComponent('SkillLineWave')
    chain, hold, volley = o:GetComponent('SkillPlayLightning'), o:GetComponent('SkillDrawHurt'),
      o:GetComponent('SkillMoveToPositionInTimes')
    closeup, strike = o:GetComponent('SkillPlayTeXie'), o:GetComponent('SkillPlayYuLei')
    arcsDelay = arcs.delay
    settings = { straight.time, chain.duanCnt, chain.deleteDelay, hold.delay, tostring(arcs.flyParent == nil),
                 tostring(chain.destroyed) }
    wave.target = RoleManager.GetSceneEntityById(201).sceneObject
  )");
  // Kept out of the joined text because 0.1 stored as a float would print with extra digits once
  // widened.
  EXPECT_NEAR(Get<double>("arcsDelay"), 0.1, 1e-6);
  EXPECT_EQ(Get<std::string>("table.concat(settings, ' ')"), "2 0 0.5 1 true true")
      << "the chain without its line template ends when it starts";
  // Six frames are 0.2 s, past the 0.1 s delay of the arcs and far short of the 5 s given to the
  // volley, the close-up and the strike.
  Step(6);
  EXPECT_TRUE(Get<bool>("arcs.destroyed and straight.destroyed")) << "no launch points: over after the delay";
  EXPECT_NEAR(Get<double>("wave.distance"), 10, 1e-4) << "the beam reaches the target";
  EXPECT_NEAR(Get<double>("wave.lastDistance"), 10, 1e-4);
  EXPECT_FALSE(Get<bool>("volley.destroyed or closeup.destroyed or strike.destroyed"));
  // With most of their 5 s left, these three can only be over because the scripts called their end
  // step.
  Run("volley:MoveToTargetEnd() closeup:MoveToTargetEnd() strike:MoveToTargetEnd()");
  EXPECT_TRUE(Get<bool>("volley.destroyed and closeup.destroyed and strike.destroyed"));
  // Ending the close-up part calls for the hide, which follows the show recorded at its start.
  EXPECT_EQ(Get<std::string>("table.concat(FightLogic.closeups, ' ')"), "true false");
  Run("hold:ClearTargetEvent()");
  EXPECT_TRUE(Get<bool>("hold.destroyed")) << "a clear ends the hit holder at once";
  Step(2);
  EXPECT_TRUE(Get<bool>("s.sceneObject == nil")) << "every part over: the skill object went";
}

TEST_F(TemplatePartsLuaTest, TheIndicatorsAimHideAndSizeTheirMarksAndTheBuffHelpersAnswerFromTheScripts) {
  // Warning marks as scene data would place them, and a buff carrier made from its template.
  SceneObject* tips = SceneObject::Create("tips");
  // The circle tip takes two marks, both of which one radius will scale.
  auto* circleTip = tips->AddComponent<PreSkillCircleTip>();
  circleTip->circleInTrans = SceneObject::Create("in", tips->GetTransform())->GetTransform();
  circleTip->circleOutTrans = SceneObject::Create("out", tips->GetTransform())->GetTransform();
  tips->AddComponent<PreSkillLineTip>()->line = SceneObject::Create("line", tips->GetTransform());
  tips->AddComponent<PreSkillSectorTip>()->sectorTrans =
      SceneObject::Create("sector", tips->GetTransform())->GetTransform();
  // Made straight from the buff's template and not through the buff manager, so the script can
  // call StartBuff on it directly. The new name lets the script find it.
  SceneObject* carrier =
      engine::Instantiate(*Quillmore::Resources::ResourceManager::LoadPrefabBundle("Prefab/Skill/buff/12"));
  carrier->SetName("carrier");
  auto body = std::make_shared<engine::Mesh>();
  SceneObject* copy = SceneObject::Create("copy", RoleManager::GetSceneEntityById(101)->GetTransform());
  copy->AddComponent<engine::MeshFilter>()->sharedMesh = body;
  SceneObject* inner = SceneObject::Create("inner", copy->GetTransform());
  // Switched off while it is put together, so the component's mesh field is already filled in when
  // the object is switched on. Its own filter has no mesh yet; the parent's filter holds the one
  // it should end up with.
  inner->SetActive(false);
  auto* own = inner->AddComponent<engine::MeshFilter>();
  inner->AddComponent<BuffBingDeal>()->mesh = own;
  inner->SetActive(true);
  Step();

  // Sets the outer reach to 8 and the inner circle to 3, then pushes the joystick half way
  // forward. GetDirToLookAt is asked about a full push to the right.
  Run(R"(
    indicators = SceneObject.Find("indicators")
    area = indicators:GetComponent("SkillArea")
    pre = indicators:GetComponent("PreSkillArea")
    target = RoleManager.GetSceneEntityById(201)
    function Shown(holder, name)
      local c = target.transform:Find(holder .. "/" .. name)
      return c ~= nil and c.sceneObject.activeSelf
    end
    area:SetSkillAreaType(SkillAreaType.OuterCircle_InnerCircle, 0, 8, 3, 0)
    kind = area.areaType
    area:OnJoystickDownEvent({x = 0, y = 1})
    area:OnJoystickMoveEvent({x = 0, y = 0.5})
    dir = area:GetDirToLookAt({x = 1, y = 0})
    tint = { area.hitColor.b, area.noHitColor.r }
  )");
  EXPECT_EQ(Get<int>("kind"), static_cast<int>(SkillAreaType::OuterCircle_InnerCircle));
  // The joystick's y becomes z in the world, so a push of 0.5 forward is 0.5 along z.
  EXPECT_EQ(Get<double>("area.deltaVec.z"), 0.5) << "the move's offset";
  EXPECT_NEAR(Get<double>("dir.x"), 8, 1e-4) << "camera yaw 0, reach 8";
  EXPECT_NEAR(Get<double>("math.abs(dir.y) + math.abs(dir.z)"), 0, 1e-4);
  EXPECT_EQ(Get<double>("tint[1] + tint[2]"), 2);
  Step(12);
  // The inner circle follows the moved joystick: half the reach in front of the unit.
  EXPECT_NEAR(Get<double>("target.transform:Find('SkillArea/InnerCircle').position.z"), 14, 1e-4);
  Run("area:HideElement(SkillArea.SKillAreaElement.InnerCircle)");
  // Hiding one element leaves the others alone; HideElements then takes the outer circle too.
  EXPECT_TRUE(Get<bool>("not Shown('SkillArea', 'InnerCircle') and Shown('SkillArea', 'OuterCircle')"));
  Run("area:HideElements()");
  EXPECT_TRUE(Get<bool>("not Shown('SkillArea', 'OuterCircle')"));

  Run(R"(
    pre:SetSkillAreaType(PreSkillAreaType.Cube, 0, 6, 8, 2, 0, 0, 0)
    preKind = pre.areaType
    around = pre:GetCirclePosition(3)
    preDir = pre:GetDirToLookAt({x = 0, y = 1})
  )");
  EXPECT_EQ(Get<int>("preKind"), static_cast<int>(PreSkillAreaType::Cube));
  // The place asked for is the unit's own, (1, 0, 10), since the type was set with a zero offset.
  EXPECT_NEAR(Get<double>("around.x"), 1, 1e-4) << "no offset: the unit's place";
  EXPECT_NEAR(Get<double>("around.z"), 10, 1e-4);
  EXPECT_NEAR(Get<double>("preDir.x"), 0, 1e-4) << "forward at the circle radius";
  // A full push forward reaches the circle radius of 6, the number after the angle in
  // SetSkillAreaType, and not the 8 by 2 size of the cube.
  EXPECT_NEAR(Get<double>("preDir.z"), 6, 1e-4);
  Step(12);
  EXPECT_TRUE(Get<bool>("Shown('PreSkillArea', 'Cube') and Shown('PreSkillArea', 'Cube_Fill')"));
  Run("pre:HideElement(PreSkillArea.PreSKillAreaElement.Cube_Fill)");
  EXPECT_TRUE(Get<bool>("Shown('PreSkillArea', 'Cube') and not Shown('PreSkillArea', 'Cube_Fill')"));
  Run("pre:HideElements()");
  // The extra frame matters: an indicator that still counted as active would be shown again by its
  // update.
  Step();
  EXPECT_TRUE(Get<bool>("not Shown('PreSkillArea', 'Cube')")) << "hidden, and no longer brought back";
  Run("pre:Clear()");

  Run(R"(
    local t = SceneObject.Find("tips")
    t:GetComponent("PreSkillCircleTip"):SetPreSkillCircleTip(3)
    t:GetComponent("PreSkillLineTip"):SetPreSkillLineTip(20, 2)
    t:GetComponent("PreSkillSectorTip"):SetPreSkillSectorTip(5)
    local function Scale(name) local v = t.transform:Find(name).localScale return { v.x, v.y, v.z } end
    marks = { Scale("in"), Scale("out"), Scale("line"), Scale("sector") }
  )");
  // A radius of 3 gives both circle marks a scale of 6, its double. The sector's 5 becomes 0.5, a
  // tenth. The line's 20 and 2 give 2 on x and y. The third axis stays at 1 throughout.
  const double expected[4][3] = {{6, 6, 1}, {6, 6, 1}, {2, 2, 1}, {0.5, 0.5, 1}};
  for (int m = 0; m < 4; ++m)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(Get<double>("marks[" + std::to_string(m + 1) + "][" + std::to_string(c + 1) + "]"),
                  expected[m][c], 1e-5)
          << "mark " << m;

  // The "lua" delimiter is needed again for the bracket and quote in "shield(Clone)". The object
  // named "inner" lies two levels below the unit, so Find has to look deeper than the direct
  // children.
  Run(R"lua(
    local unit = RoleManager.GetSceneEntityById(101)
    found = BuffManager.Find(unit.transform, "inner")
    BuffManager.ClearCache()
    local effect = SceneObject.Find("carrier"):GetComponent("BuffScript"):StartBuff(unit.sceneObject, false)
    attached = effect ~= nil and effect.transform.parent == unit.transform and effect.name == "shield(Clone)"
    bing = unit.transform:Find("copy/inner").sceneObject:GetComponent("BuffBingDeal")
    meshed = bing.mesh ~= nil
  )lua");
  EXPECT_TRUE(Get<bool>("found ~= nil and found.sceneObject.name == 'inner'"));
  EXPECT_TRUE(Get<bool>("attached")) << "the carrier's effect hangs on the unit";
  EXPECT_TRUE(Get<bool>("meshed"));
  // The inner object's own filter started without a mesh and now shares the one from its parent's
  // filter, the same object and not a copy.
  EXPECT_EQ(own->sharedMesh, body);
}

}  // namespace
}  // namespace zr5::test
