/*
 * Registers the template skill classes, their enums and the casting entry points with a Lua state,
 * so that scripts can configure parts, read a running skill and cast new ones. Fields and methods
 * named in a class's Describe come with its registration; the chained calls add what needs a
 * conversion, a static value or a different signature. Handles are turned into plain pointers on
 * the way out, and lists are built or copied for each read.
 */
#include "skill/template/template_lua.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/lua/lua_ref.h"
#include "engine/lua/lua_state.h"
#include "fight/scene_entity.h"
#include "skill/template/buff_manager.h"
#include "skill/template/cast_skill.h"
#include "skill/template/skill_area.h"
#include "skill/template/skill_base.h"
#include "skill/template/skill_camera_parts.h"
#include "skill/template/skill_closeup_movers.h"
#include "skill/template/skill_condition_parts.h"
#include "skill/template/skill_delay_to_target.h"
#include "skill/template/skill_editor.h"
#include "skill/template/skill_lightning_parts.h"
#include "skill/template/skill_movers.h"
#include "skill/template/skill_unit_parts.h"
#include "skill/template/skill_volley_movers.h"

namespace Brimwick {

// None of the lambdas captures anything, so they do not depend on locals of this function and can
// be called long after it has returned. Each works only on the object passed to it or on static
// members. A new part class needs its own line here, even when Describe already covers all its
// fields.
void BindSkillTemplate(engine::LuaState& lua) {
  using engine::Handle;
  using engine::Vector3;
  using Groups = std::vector<std::vector<Handle<SceneEntity>>>;
  // The described fields (the template settings) come with each class.
  engine::LuaClass<SkillBase>(lua)
      .Property(
          "skill", [](const SkillBase& p) { return p.skill.Get(); },
          [](SkillBase& p, Skill* s) { p.skill = s; })
      .Property("destroyed", [](const SkillBase& p) { return p.destroyed; })
      .Static("Find", &SkillBase::Find)
      .Static("ClearCache", &SkillBase::ClearCache);
  // The unit getters resolve the handle at each read, so a unit that is gone reads as null and not
  // as a stale pointer. The targetGos getter returns a copy of the groups: a script that changes
  // the list it received must assign it back to affect the record. The setter then replaces all
  // groups at once.
  engine::LuaClass<Skill>(lua)
      .Property(
          "startGo", [](const Skill& s) { return s.startGo.Get(); },
          [](Skill& s, SceneEntity* u) { s.startGo = u; })
      .Property(
          "targetGo", [](const Skill& s) { return s.targetGo.Get(); },
          [](Skill& s, SceneEntity* u) { s.targetGo = u; })
      .Property(
          "targetGos", [](const Skill& s) { return s.targetGos; },
          [](Skill& s, Groups groups) { s.targetGos = std::move(groups); })
      .Property(
          "onDestory", [](const Skill& s) { return s.onDestory; },
          [](Skill& s, std::function<void(bool)> f) { s.onDestory = std::move(f); })
      // The positions take plain tables too, as the casting operations do.
      .Property(
          "targetPos", [](const Skill& s) { return s.targetPos; },
          [](Skill& s, Vector3 v) { s.targetPos = v; })
      .Property(
          "orgPos", [](const Skill& s) { return s.orgPos; }, [](Skill& s, Vector3 v) { s.orgPos = v; })
      .Property(
          "movePos", [](const Skill& s) { return s.movePos; }, [](Skill& s, Vector3 v) { s.movePos = v; })
      .Property("componentCount", &Skill::componentCount)
      .Property("skillbase", [](const Skill& s) {
        // Built anew for each read and without a setter, so changing the list in a script does not
        // add or remove parts. A part that is gone stays in the list as a null entry, which keeps
        // the positions of the others.
        std::vector<SkillBase*> parts;
        for (const auto& p : s.skillbase()) parts.push_back(p.Get());
        return parts;
      });
  engine::LuaClass<SendTargetEventBase>(lua).Property(
      "sendMessage", [](const SendTargetEventBase& p) { return p.sendMessage; },
      [](SendTargetEventBase& p, bool v) { p.sendMessage = v; });
  // Braces are needed where nothing is chained: with parentheses,
  // LuaClass<SkillDelayToTarget>(lua); would be read as the declaration of a variable named lua
  // and clash with the parameter.
  engine::LuaClass<SkillDelayToTarget>{lua};
  // The movers and the unit parts bring their template settings; the flying ones their end steps.
  engine::LuaClass<SkillMoveToTargetInTime>{lua};
  engine::LuaClass<SkillMoveToTargetInSpeed>{lua};
  engine::LuaClass<SkillMoveToTargetInSpeedAdd>{lua};
  engine::LuaClass<SkillMoveToPositionInSpeed>{lua};
  engine::LuaClass<SkillMoveToPositionInTime>{lua};
  engine::LuaClass<SkillCurveToTargetInSpeed>{lua};
  engine::LuaClass<SkillCurveToTargetInTime>{lua};
  engine::LuaClass<SkillCasterMover>{lua};
  engine::LuaClass<SkillPlayerMoveToPosistionInTime>{lua};
  engine::LuaClass<SkillPlayerMoveBackInTime>{lua};
  engine::LuaClass<SkillPlayStartAnimate>{lua};
  // PlayAnimate reaches scripts through Describe, and ApplyTargetEvent passes the same name as a
  // string to CallLater. Rename both together, as the compiler does not check the string.
  engine::LuaClass<SkillPlayTargetAnimate>{lua};
  engine::LuaClass<SkillPlayTargetAnimateByTime>{lua};
  // Describe leaves out the stage in state, so scripts get the delay, retreatTime and curTime but
  // not which stage the part is in.
  engine::LuaClass<SkillPlayHurtRetreat>{lua};
  // While this part runs it writes its curDuanCnt into the skill each frame, so a value a script
  // sets on the skill lasts only until the next update. With stretched delays of 0.1 and 0.3
  // seconds and frames of 0.2, the first frame writes 0; the second writes 1 and ends the part.
  engine::LuaClass<SkillTargetDuanCount>{lua};
  // Read from the C++ constant, so scripts need no copy of the name that could drift from it.
  engine::LuaClass<SkillPlayCameraNormalSkill>(lua).StaticProperty(
      "CAMERAPOINT", [] { return std::string(SkillPlayCameraNormalSkill::CAMERAPOINT); });
  engine::LuaClass<SkillPlayCameraBack>{lua};
  engine::LuaClass<SkillPlayCameraShake>{lua};
  engine::LuaClass<SkillStartShakeCamera>{lua};
  engine::LuaClass<SkillTargetShakeCamera>{lua};
  // The volleys, the close-up camera flight and the strikes.
  engine::LuaClass<SkillMoveToPositionInTimes>{lua};
  // The settings and MoveToTargetEnd are described on this base; the two fly classes below declare
  // no Describe of their own. A new shared setting therefore belongs in the base's Describe.
  engine::LuaClass<SkillFlyToBoomBase>{lua};
  engine::LuaClass<SkillFlyToBoomBeizer>{lua};
  engine::LuaClass<SkillFlyToBoom>{lua};
  engine::LuaClass<SkillPlayTeXie>{lua};
  // A value of the class with a getter only, unlike the flyCount of SkillMoveToPositionInTimes,
  // which is a setting of each part.
  engine::LuaClass<SkillPlayYuLei>(lua).StaticProperty("flyCount", [] { return SkillPlayYuLei::kFlyCount; });
  // The casting condition, the hit holder, the camera pulse and the beam.
  engine::LuaClass<SkillIntonateStillToTarget>{lua};
  engine::LuaClass<SkillDrawHurt>{lua};
  engine::LuaClass<SkillFovScale>{lua};
  engine::LuaClass<SkillLineWave>{lua};
  // The lightning: the bolt's line objects as the scripts may read them.
  engine::LuaClass<SkillPlayLightning>{lua};
  engine::LuaClass<SkillPlayStartLightning>(lua).Property("lightningGo",
                                                          [](const SkillPlayStartLightning& p) {
                                                            // Null entries are kept here too, so an index in the
                                                            // script's list matches the same index in
                                                            // lightningGo.
                                                            std::vector<engine::SceneObject*> objects;
                                                            for (const auto& o : p.lightningGo)
                                                              objects.push_back(o.Get());
                                                            return objects;
                                                          });
  // Buffs on a unit: the manager's operations come with its description.
  engine::LuaClass<BuffManager>(lua)
      .Static("Find", &BuffManager::Find)
      .Static("ClearCache", &BuffManager::ClearCache)
      .Property("buff_ids", [](const BuffManager& m) { return m.buff_ids; });
  engine::LuaClass<BuffScript>(lua).Method("StartBuff", &BuffScript::StartBuff);
  engine::LuaClass<BuffBingDeal>{lua};
  // Range indicators, for the joystick controls and scripts that place them.
  engine::LuaEnum<SkillAreaType>(lua, "SkillAreaType")
      .Value("OuterCircle", SkillAreaType::OuterCircle)
      .Value("OuterCircle_InnerCube", SkillAreaType::OuterCircle_InnerCube)
      .Value("OuterCircle_InnerSector", SkillAreaType::OuterCircle_InnerSector)
      .Value("OuterCircle_InnerCircle", SkillAreaType::OuterCircle_InnerCircle);
  engine::LuaEnum<PreSkillAreaType>(lua, "PreSkillAreaType")
      .Value("Cube", PreSkillAreaType::Cube)
      .Value("Sector", PreSkillAreaType::Sector)
      .Value("Circle", PreSkillAreaType::Circle);
  using Element = SkillArea::SKillAreaElement;
  // Both colours are static members read through an instance: the getters ignore their argument,
  // so every SkillArea gives the same values. There is no setter.
  engine::LuaClass<SkillArea>(lua)
      .Method("SetSkillAreaType", &SkillArea::SetSkillAreaType)
      .Method("OnJoystickDownEvent", &SkillArea::OnJoystickDownEvent)
      .Method("OnJoystickMoveEvent", &SkillArea::OnJoystickMoveEvent)
      .Method("ChangeAreaColor", &SkillArea::ChangeAreaColor)
      .Method("HideElement", &SkillArea::HideElement)
      .Method("GetDirToLookAt", &SkillArea::GetDirToLookAt)
      .Property("hitColor", [](const SkillArea&) { return SkillArea::hitColor; })
      .Property("noHitColor", [](const SkillArea&) { return SkillArea::noHitColor; });
  // The registered name repeats the C++ spelling, capital K included, and scripts have to use it
  // exactly so.
  engine::LuaEnum<Element>(lua, "SkillArea.SKillAreaElement")
      .Value("OuterCircle", Element::OuterCircle)
      .Value("InnerCircle", Element::InnerCircle)
      .Value("Cube", Element::Cube)
      .Value("Sector45", Element::Sector45)
      .Value("Sector60", Element::Sector60)
      .Value("Sector90", Element::Sector90)
      .Value("Sector135", Element::Sector135);
  using PreElement = PreSkillArea::PreSKillAreaElement;
  engine::LuaClass<PreSkillArea>(lua)
      .Method("SetSkillAreaType", &PreSkillArea::SetSkillAreaType)
      .Method("ChangeAreaColor", &PreSkillArea::ChangeAreaColor)
      .Method("HideElement", &PreSkillArea::HideElement)
      .Method("GetCirclePosition", &PreSkillArea::GetCirclePosition)
      .Method("GetDirToLookAt", &PreSkillArea::GetDirToLookAt);
  {
    // The block keeps elements and names local to this one enum.
    auto elements = engine::LuaEnum<PreElement>(lua, "PreSkillArea.PreSKillAreaElement");
    // The order is the contract: a name's index becomes its enum value. The six filled shapes
    // repeat the order of the six plain ones, so Cube is 1 and Cube_Fill is 7. Moving an entry, or
    // an enumerator in PreSKillAreaElement, would bind names to the wrong shapes without a compile
    // error.
    const char* names[] = {"Circle",        "Cube",          "Sector45",      "Sector60",
                           "Sector90",      "Sector135",     "Circle_Fill",   "Cube_Fill",
                           "Sector45_Fill", "Sector60_Fill", "Sector90_Fill", "Sector135_Fill"};
    // The bound is the length of names; change both together, since a larger bound reads past the
    // array and a smaller one leaves the last names unbound.
    for (int i = 0; i < 12; ++i) elements.Value(names[i], static_cast<PreElement>(i));
  }
  engine::LuaClass<PreSkillCircleTip>{lua};
  engine::LuaClass<PreSkillLineTip>{lua};
  engine::LuaClass<PreSkillSectorTip>{lua};
  // The editor scene's controller: its fields, buttons and what it placed and cast.
  engine::LuaClass<SkillEditor>(lua)
      .Method("AddFighter", &SkillEditor::AddFighter)
      .Property("attacker", [](const SkillEditor& e) { return e.attacker.Get(); })
      .Property("mainTarget", [](const SkillEditor& e) { return e.mainTarget.Get(); })
      .Property("castSkill", [](const SkillEditor& e) { return e.castSkill.Get(); });
  // StartSkill is registered twice under one name, with the same seven parameters except for the
  // target groups. A change to the parameter list has to be made in both forms, or calls with and
  // without groups will differ.
  engine::LuaClass<CastSkill>(lua)
      .StaticProperty("SKILL_SINGLE", [] { return CastSkill::SKILL_SINGLE; })
      .StaticProperty("SKILL_AOE", [] { return CastSkill::SKILL_AOE; })
      .Method("StartSkill",
              [](CastSkill& c, int skillId, const std::string& prefabPath, int targetId, Vector3 targetPos,
                 bool needFeedback, std::vector<std::vector<int>> targetIds, Vector3 movePos) {
                // The outer list has one entry per target group and the inner lists hold ids:
                // {{11, 12}, {13}} means two groups, the first with two targets.
                return c.StartSkill(skillId, prefabPath, targetId, targetPos, needFeedback, targetIds,
                                    movePos);
              })
      // Without target groups (nil).
      .Method("StartSkill",
              [](CastSkill& c, int skillId, const std::string& prefabPath, int targetId, Vector3 targetPos,
                 bool needFeedback, engine::LuaRef, Vector3 movePos) {
                // The LuaRef has no name because its value is not used; it only fills the place of
                // the groups, and the cast gets an empty list. targetId and targetPos are passed
                // on as in the other form.
                return c.StartSkill(skillId, prefabPath, targetId, targetPos, needFeedback, {}, movePos);
              })
      .Method("SetSkillInfo", &CastSkill::SetSkillInfo)
      .Method("DestroySkill", &CastSkill::DestroySkill)
      .Method("ClearAllSkill", &CastSkill::ClearAllSkill)
      .Method("Recycle", &CastSkill::Recycle);
}

}  // namespace Brimwick
