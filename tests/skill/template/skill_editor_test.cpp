// The skill editor scene: its buttons place fighters of both sides at the fixed battle places and cast a
// template skill from the attacker on the main target; fields that name no unit are reported by name.

#include "skill/template/skill_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.h"
#include "engine/scene/scenes.h"
#include "engine/ui/button.h"
#include "fight/character_entity.h"
#include "fight/fight_types.h"
#include "skill/skill_const.h"
#include "template_lua_fixture.h"

namespace zr5::test {
namespace {

using engine::Handle;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;

// The scripts reach the editor too (TemplateScriptTest starts them only when a test asks).
class SkillEditorTest : public TemplateScriptTest {
 protected:
  // Types are registered before the templates that name them, and the scene is loaded after both.
  // A failed ASSERT here makes the test body be skipped, so the tests may use editor without
  // checking it.
  void SetUp() override {
    TemplateSkillTest::SetUp();
    RegisterFightTypes();
    const Json model = Json::array({Part("QV.Ostrel.AniPlayer")});
    Templates({{"Prefab/other/fightEntity",
                Json::array({Part("CharacterEntity"),
                             Part("SceneEntity",
                                  {{"charEntity", {{"ref", ""}, {"component", "CharacterEntity"}}}})})},
               {"Prefab/Models/Ship/1001/1001_b", model},
               {"Prefab/Models/Ship/1001/1001_r", model},
               {"zap", Json::array({Part("Skill"), Part("Tests.TestHitPart")})}});
    RegisterSkillEditorScene();
    ASSERT_TRUE(engine::Scenes::Load(SkillEditor::kSceneName));
    Step();
    SceneObject* root = SceneObject::Find("SkillEditor");
    ASSERT_NE(root, nullptr);
    editor = root->GetComponent<SkillEditor>();
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override {
    // RoleManager outlives the test, so its units are cleared here and do not reach the next one.
    RoleManager::Instance()->Clear();
    TemplateScriptTest::TearDown();
  }
  // Fields are found by path under the editor's root object. A failing ASSERT leaves this helper,
  // not the test that called it.
  void Type(const char* field, const std::string& text) {
    SceneObject* object = SceneObject::Find(std::string("SkillEditor/") + field);
    ASSERT_NE(object, nullptr) << field;
    object->GetComponent<engine::InputField>()->SetText(text);
  }
  // The click is handled before this returns: the tests read castSkill right after it, with no
  // step between.
  static void Press(const char* button) {
    SceneObject::Find(std::string("SkillEditor/") + button)->GetComponent<engine::Button>()->Press();
  }
  // Presses "add" and waits for the units' models.
  void Add() {
    Press("AddShipButton");
    Step(6);
  }
  // With no second target both of its fields are emptied; text from an earlier call would
  // otherwise stay in them.
  void Fields(const std::string& attackerPos, const std::string& target1, const std::string& target2 = "") {
    Type("attackerResInput", "1001");
    Type("attackerPosInput", attackerPos);
    Type("targetRes1Input", "1001");
    Type("targetPos1Input", target1);
    Type("targetRes2Input", target2.empty() ? "" : "1001");
    Type("targetPos2Input", target2);
  }
  // Numbers are passed as text so that malformed ones can be typed in too.
  void SkillFields(const std::string& no, const std::string& name, const std::string& type) {
    Type("skillNoInput", no);
    Type("skillPrefabInput", name);
    Type("skillTypeInput", type);
  }

  SkillEditor* editor = nullptr;
};

TEST_F(SkillEditorTest, TheAddButtonPlacesFightersOfBothSidesAtTheirBattlePlaces) {
  Fields("101", "201", "206");
  Add();
  // The hundreds digit of an id gives the side and the rest the place, counted from 1: 101 is the
  // first place of side 1, 206 the sixth of side 2. The sides differ in yaw, scale and the model's
  // ending, b or r.
  struct Case {
    int id;
    Vector3 at;
    float yaw;
    float scale;
    int camp;
    const char* model;
  } cases[] = {{101, {100.7f, 0, 91.9f}, 50, 1, 1, "1001_b(Clone)"},
               {201, {93, 0, 110}, 230, 1.1f, 2, "1001_r(Clone)"},
               {206, {111, 0, 130}, 230, 1.1f, 2, "1001_r(Clone)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SceneEntity* unit = RoleManager::GetSceneEntityById(c.id);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetSceneObject()->Name(), "Player_" + std::to_string(c.id));
    EXPECT_EQ(unit->GetTransform()->LocalPosition(), c.at);
    EXPECT_NEAR(unit->GetTransform()->LocalEulerAngles().y, c.yaw, 1e-3f);
    // The unit carries the side's scale, while its model below stays at one; scaling both would
    // enlarge side 2 twice.
    EXPECT_FLOAT_EQ(unit->GetTransform()->LocalScale().x, c.scale);
    EXPECT_EQ(unit->charData->camp, c.camp);
    EXPECT_EQ(unit->charData->shape, "1001");
    EXPECT_EQ(unit->entityType, RoleManager::EntityType::EntityType_Fighter);
    ASSERT_TRUE(unit->model);
    EXPECT_EQ(unit->model->Name(), c.model);
    EXPECT_EQ(unit->model->GetTransform()->LocalScale(), Vector3::One);
  }

  // A second press removes every unit placed before and places the new ones.
  Fields("102", "203");
  Add();
  EXPECT_EQ(RoleManager::GetSceneEntityById(101), nullptr);
  EXPECT_EQ(RoleManager::GetSceneEntityById(206), nullptr);
  ASSERT_NE(RoleManager::GetSceneEntityById(102), nullptr);
  // 102 is the second place, so index 1 of the list.
  EXPECT_EQ(RoleManager::GetSceneEntityById(102)->GetTransform()->LocalPosition(),
            SkillConst::FIGHT_LEFT_POS_LIST[1]);
  EXPECT_NE(RoleManager::GetSceneEntityById(203), nullptr);
}

TEST_F(SkillEditorTest, ThePlayButtonCastsTheSkillFromTheAttackerOnTheMainTarget) {
  // A second target is placed as well, yet the target group of the cast holds the main one alone.
  Fields("101", "201", "202");
  Add();
  SkillFields("7", "zap", "0");
  Press("PlaySkillButton");
  Skill* skill = editor->castSkill.Get();
  ASSERT_NE(skill, nullptr);
  SceneEntity* attacker = RoleManager::GetSceneEntityById(101);
  SceneEntity* target = RoleManager::GetSceneEntityById(201);
  EXPECT_EQ(skill->startGo.Get(), attacker);
  EXPECT_EQ(skill->targetGo.Get(), target);
  // For type 0 the aim is a fixed middle point, not the target's own place at (93, 0, 110).
  EXPECT_EQ(skill->targetPos, Vector3(101, 0, 114)) << "side 1 attacks: the middle of side 2";
  ASSERT_EQ(skill->targetGos.size(), 1u);
  ASSERT_EQ(skill->targetGos[0].size(), 1u) << "the main target alone";
  EXPECT_EQ(skill->targetGos[0][0].Get(), target);
  EXPECT_TRUE(attacker->GetSceneObject()->GetComponent<CastSkill>()->curSkills.contains("7"));
  EXPECT_EQ(skill->componentCount(), 2) << "counted and started";

  // Skill type 1: the main target's position, and the hit goes out at once.
  SkillFields("8", "zap", "1");
  Press("PlaySkillButton");
  ASSERT_NE(editor->castSkill.Get(), nullptr);
  EXPECT_EQ(editor->castSkill->targetPos, target->GetTransform()->Position());
  EXPECT_EQ(editor->castSkill->GetSceneObject()->GetComponent<TestHitPart>()->applied, 1);

  // An attacker of side 2 aims at the middle of side 1.
  Fields("201", "101");
  // This removes the units placed before, so attacker and target must not be used from here on.
  Add();
  // Type 2 aims at the middle of the other side as type 0 does; type 1 above took the target's
  // position.
  SkillFields("9", "zap", "2");
  Press("PlaySkillButton");
  ASSERT_NE(editor->castSkill.Get(), nullptr);
  EXPECT_EQ(editor->castSkill->targetPos, Vector3(101, 0, 90));
}

TEST_F(SkillEditorTest, IdsThatNameNoUnitAreReportedByFieldAndNothingIsCast) {
  Fields("101", "201");
  Add();
  // The ids pass three checks in turn: a whole number, a battle place, a place with a unit on it.
  // So 'abc' fails the first, 107 the second and 105 the third. 99999999999 does not fit a 32-bit
  // int and is reported as no whole number. A missing skill number or name gives the bare label.
  struct Case {
    const char* attacker;
    const char* target1;
    const char* target2;
    const char* no;
    const char* name;
    const char* type;
    const char* message;
  } cases[] = {
      {"abc", "201", "", "7", "zap", "0", "攻击者信息错误: 'abc' is not a whole number"},
      {"107", "201", "", "7", "zap", "0", "攻击者信息错误: 107 is no battle place (101 to 106, 201 to 206)"},
      {"99999999999", "201", "", "7", "zap", "0", "攻击者信息错误: '99999999999' is not a whole number"},
      {"105", "201", "", "7", "zap", "0", "攻击者信息错误: no unit is placed at 105"},
      {"101", "", "", "7", "zap", "0", "主要受击者信息错误: no id given"},
      {"101", "2 01", "", "7", "zap", "0", "主要受击者信息错误: '2 01' is not a whole number"},
      {"101", "201", "203", "7", "zap", "0", "受击者2信息错误: no unit is placed at 203"},
      {"101", "201", "", "", "zap", "0", "技能信息错误"},
      {"101", "201", "", "7", "", "0", "技能信息错误"},
      {"101", "201", "", "seven", "zap", "0", "技能信息错误: 'seven' is not a whole number"},
      {"101", "201", "", "7", "zap", "1.5", "技能信息错误: '1.5' is not a whole number"},
  };
  // The units placed above stay for all rows, because the loop changes text and does not press the
  // add button.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Type("attackerPosInput", c.attacker);
    Type("targetPos1Input", c.target1);
    Type("targetPos2Input", c.target2);
    SkillFields(c.no, c.name, c.type);
    LogCapture log;
    Press("PlaySkillButton");
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
    EXPECT_EQ(editor->castSkill.Get(), nullptr);
  }
  // No component yet and an empty list both mean that nothing was cast.
  EXPECT_TRUE(
      RoleManager::GetSceneEntityById(101)->GetSceneObject()->GetComponent<CastSkill>() == nullptr ||
      RoleManager::GetSceneEntityById(101)->GetSceneObject()->GetComponent<CastSkill>()->curSkills.empty());

  // On the add button a bad place is reported and skipped; the other pairs are placed.
  LogCapture log;
  Fields(" 104 ", "1000");
  Add();
  // Here the message starts with the field's name, not with the label the play button uses.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "targetPos1Input: 1000 is no battle place"));
  EXPECT_NE(RoleManager::GetSceneEntityById(104), nullptr) << "spaces round an id are allowed";
  // Only 104 is left: the press also removed 101 and 201 from before the loop.
  EXPECT_EQ(RoleManager::sceneEntities().Count(), 1);
}

TEST_F(SkillEditorTest, ScriptsFillTheFieldsPressTheButtonsAndReadWhatWasPlacedAndCast) {
  // SetUp starts no scripts, so the test brings them up itself with an empty Main.
  StartScripts("function Main() end");
  // editor stays a Lua global, since the later Run chunks use it; a local would end with this
  // chunk.
  Run(R"(
    editor = SceneObject.Find("SkillEditor"):GetComponent("SkillEditor")
    function Fill(values) for name, text in pairs(values) do editor[name].text = text end end
    Fill{attackerResInput = "1001", attackerPosInput = "101", targetRes1Input = "1001", targetPos1Input = "201",
         targetRes2Input = "", targetPos2Input = "", skillNoInput = "7", skillPrefabInput = "zap",
         skillTypeInput = "0"}
    editor:OnAddShipClick()
  )");
  Step(6);
  // The values to check are left in the globals placed and seen, which Get reads afterwards.
  Run(R"(
    placed = RoleManager.GetSceneEntityById(101) ~= nil and RoleManager.GetSceneEntityById(201) ~= nil
    SceneObject.Find("SkillEditor/PlaySkillButton"):GetComponent("Engine.UI.Button"):Press()
    cast = editor.castSkill
    seen = { editor.attacker.id, editor.mainTarget.id, cast.startGo.id, cast.targetGo.id, cast.targetPos.x,
             cast.targetPos.z, editor.targetPos.z }
  )");
  EXPECT_TRUE(Get<bool>("placed"));
  EXPECT_EQ(Get<std::string>("table.concat(seen, ' ')"), "101 201 101 201 101 114 114")
      << "side 1 casts at the middle of side 2";

  // A bad id is reported with its field's message and casts nothing.
  LogCapture log;
  // The cast made above is still held when this press fails, so nil shows that a failed press also
  // clears castSkill.
  Run(R"(
    editor.attackerPosInput.text = "abc"
    editor:OnPlaySkillClick()
    nothing = editor.castSkill == nil
  )");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "攻击者信息错误: 'abc' is not a whole number"));
  EXPECT_TRUE(Get<bool>("nothing"));

  // A fighter placed by the scripts stands at its battle place.
  Run("editor:AddFighter(203, '1001')");
  Step(6);
  ASSERT_NE(RoleManager::GetSceneEntityById(203), nullptr);
  // 203 is the third place, index 2.
  EXPECT_EQ(RoleManager::GetSceneEntityById(203)->GetTransform()->LocalPosition(),
            SkillConst::FIGHT_RIGHT_POS_LIST[2]);
}

}  // namespace
}  // namespace zr5::test
