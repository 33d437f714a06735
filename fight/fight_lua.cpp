/*
 * Exposes the fight's units, head bars, pop-ups, role lists and speed control to Lua. BindFight
 * passes the script state through five binders in turn, and the fight manager's binder calls the
 * pop-up one. Lambdas stand where a C++ signature does not suit a script call: optional arguments
 * become overloads, script functions become std::function objects, and handles cross as plain
 * pointers. Lists of units cross as copies, so a script changes them by assigning a whole list and
 * not by editing the one it read.
 */
#include "fight/fight_lua.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/error.h"
#include "engine/lua/lua_state.h"
#include "engine/math/rect.h"
#include "engine/render/camera.h"
#include "fight/fight_manager.h"
#include "fight/head_info.h"
#include "fight/pose/role_action.h"
#include "fight/role_manager.h"
#include "fight/scene_entity.h"

namespace Brimwick {
namespace {

// The script form of a fight speed listener: the shared callback, whose identity the listener set keys by.
struct FightSpeedListener {
  // Shared, so copies of this struct made on the way through a script still point at one function
  // object. A copy of the function itself would have no identity by which the listener could be
  // found again.
  FightManager::FightSpeedEvent event;
};

using State = RoleAction::state;

// SetState has a form for the state alone and one with a finish callback; giving nil as the second
// argument picks the latter with an empty callback. _curState and _roleAni are bound without a
// setter, so a script changes the state through SetState and not by assignment.
void BindRoleAction(engine::LuaState& lua) {
  // The finish callback takes a script function (nil for none); scripts read it back as nil.
  engine::LuaClass<RoleAction>(lua)
      .Method("ResetRoleAnimation", &RoleAction::ResetRoleAnimation)
      .Method("clear", &RoleAction::clear)
      .Method("GetAnimationClip", &RoleAction::GetAnimationClip)
      .Method("GetActionLength", &RoleAction::GetActionLength)
      .Method("SetState", [](RoleAction& r, State s) { r.SetState(s); })
      .Method("SetState",
              [](RoleAction& r, State s, engine::LuaFunction f) {
                // A nil argument arrives as a LuaFunction that tests false, so it is checked
                // before the conversion and an empty callback takes its place.
                r.SetState(s, f ? f.ToDelegate<void()>() : RoleAction::OnActionFinished());
              })
      .Method("Relive", &RoleAction::Relive)
      .Static("GetActionTypeByState", &RoleAction::GetActionTypeByState)
      .Property(
          "_self", [](const RoleAction& r) { return r._self.Get(); },
          [](RoleAction& r, engine::Component* unit) { r._self = unit; })
      .Property(
          "finishedFunc", [](const RoleAction&) { return engine::LuaRef(); },
          [](RoleAction& r, engine::LuaFunction f) {
            // Reading this property and assigning the result back does not restore a callback but
            // clears it: the read gives nil, and nil stores an empty callback here.
            r.finishedFunc = f ? f.ToDelegate<void()>() : RoleAction::OnActionFinished();
          })
      .Property(
          "playSpeed", [](const RoleAction& r) { return r.playSpeed(); },
          [](RoleAction& r, float speed) { r.playSpeed(speed); })
      .Property("_curState", [](const RoleAction& r) { return r.CurState(); })
      .Property("_roleAni", [](const RoleAction& r) { return r.RoleAni(); });
  // Scripts name the states by these strings, so a state added to the C++ enum needs its own line
  // here before a script can use its name. Renaming a string breaks the scripts that use it, even
  // when the enumerator keeps its name.
  engine::LuaEnum<State>(lua, "RoleAction.state")
      .Value("none", State::none)
      .Value("idle", State::idle)
      .Value("attack01", State::attack01)
      .Value("attack02", State::attack02)
      .Value("attack03", State::attack03)
      .Value("hurt", State::hurt)
      .Value("dead", State::dead)
      .Value("enter", State::enter)
      .Value("revive", State::revive)
      .Value("show", State::show)
      .Value("victory", State::victory)
      .Value("stun", State::stun)
      .Value("staystill", State::staystill);
}

// The pop-up operations; scripts may leave out totalScale (then 1) and extend (any value, unused).
void BindPopUps(engine::LuaState& lua) {
  using engine::Transform;
  using engine::Vector3;
  using Text = const std::string&;
  // A C++ default argument is not part of a function's type, so a binding cannot see it and every
  // accepted argument count needs its own form. For ShowPopUpText, five arguments leave the scale
  // to C++, six pass it on, and a seventh of any type is accepted and dropped. ShowFightPopUpText
  // has the same three forms but is placed by a position instead of a parent transform.
  // ShowFightBuffPop stops at six arguments.
  engine::LuaClass<FightManager>(lua)
      .Method("ShowPopUpText", [](FightManager& f, Text text, int font, Transform* parent, float y,
                                  float factor) { f.ShowPopUpText(text, font, parent, y, factor); })
      .Method("ShowPopUpText",
              [](FightManager& f, Text text, int font, Transform* parent, float y, float factor,
                 float scale) { f.ShowPopUpText(text, font, parent, y, factor, scale); })
      .Method("ShowPopUpText",
              [](FightManager& f, Text text, int font, Transform* parent, float y, float factor, float scale,
                 engine::LuaRef) { f.ShowPopUpText(text, font, parent, y, factor, scale); })
      .Method("ShowFightPopUpText", [](FightManager& f, Text text, int font, Vector3 pos, float y,
                                       float factor) { f.ShowFightPopUpText(text, font, pos, y, factor); })
      .Method("ShowFightPopUpText",
              [](FightManager& f, Text text, int font, Vector3 pos, float y, float factor, float scale) {
                // The scale is passed on as given; the form above leaves it out of the call, so
                // the default stays defined in FightManager alone and is not repeated here.
                f.ShowFightPopUpText(text, font, pos, y, factor, scale);
              })
      .Method("ShowFightPopUpText",
              [](FightManager& f, Text text, int font, Vector3 pos, float y, float factor, float scale,
                 engine::LuaRef) { f.ShowFightPopUpText(text, font, pos, y, factor, scale); })
      .Method("ShowFightBuffPop", [](FightManager& f, Text text, int font, Vector3 pos, float y,
                                     float factor) { f.ShowFightBuffPop(text, font, pos, y, factor); })
      .Method("ShowFightBuffPop", [](FightManager& f, Text text, int font, Vector3 pos, float y, float factor,
                                     float scale) { f.ShowFightBuffPop(text, font, pos, y, factor, scale); });
}

// The head bar and the pop-up canvas; scripts may leave out UpdateHp's bhp (then true) and the number's
// status (then the empty text).
void BindHeadBars(engine::LuaState& lua) {
  // Scripts can construct a range because HeadInfo's interval is changed by assigning a whole one.
  // With an interval of 1 to 5, writing interval.min = 2 alters only the copy just read, and the
  // head bar keeps 1 to 5 until that copy is assigned back.
  engine::LuaClass<RangeDefine>(lua, "RangeDefine")
      .Constructor<>()
      .Field("min", &RangeDefine::min)
      .Field("max", &RangeDefine::max);
  // A member bound with Field is written directly, so no HeadInfo code runs when a script changes
  // it. m_Cam is bound through its accessor functions instead, and whatever they do on a read or a
  // write also happens for scripts.
  engine::LuaClass<HeadInfo>(lua)
      .Field("self", &HeadInfo::self)
      .Field("selfTrans", &HeadInfo::selfTrans)
      .Field("imgBlood", &HeadInfo::imgBlood)
      .Field("hpSlider", &HeadInfo::hpSlider)
      .Field("redSlider", &HeadInfo::redSlider)
      .Field("goCover", &HeadInfo::goCover)
      .Field("imgCamp", &HeadInfo::imgCamp)
      .Field("imgCampBg", &HeadInfo::imgCampBg)
      .Field("labGrade", &HeadInfo::labGrade)
      .Field("labHp", &HeadInfo::labHp)
      .Field("buffList", &HeadInfo::buffList)
      .Field("buffBoutList", &HeadInfo::buffBoutList)
      // A copy each way: a script changes the range by setting it whole.
      .Property(
          "interval", [](const HeadInfo& h) { return h.interval; },
          [](HeadInfo& h, RangeDefine r) { h.interval = r; })
      .Field("offsetPos", &HeadInfo::offsetPos)
      .Field("HeadPoint", &HeadInfo::HeadPoint)
      .Property(
          "m_Cam", [](HeadInfo& h) { return h.m_Cam(); },
          [](HeadInfo& h, engine::Camera* camera) { h.m_Cam(camera); })
      .Method("UpdateHp", [](HeadInfo& h, float hp) { h.UpdateHp(hp); })
      .Method("UpdateHp", [](HeadInfo& h, float hp, bool bhp) { h.UpdateHp(hp, bhp); })
      .Method("InitHead", &HeadInfo::InitHead)
      .Method("SetPartnerGrade", &HeadInfo::SetPartnerGrade)
      .Method("SetHeadType", &HeadInfo::SetHeadType)
      .Method("Clear", &HeadInfo::Clear);
  using Text = const std::string&;
  // ShowFightPopUpText shares its name with the FightManager method but not its arguments. Here
  // the text and font are followed by an integer order and the factor, with an optional status;
  // there they are followed by a position, a height and the factor. A script must therefore match
  // the arguments to the object it calls.
  engine::LuaClass<FightPopInfo>(lua)
      .Field("self", &FightPopInfo::self)
      .Field("selfTrans", &FightPopInfo::selfTrans)
      .Field("hpPopCvTrans", &FightPopInfo::hpPopCvTrans)
      .Field("buffPopCvTrans", &FightPopInfo::buffPopCvTrans)
      .Field("skillPopCvTrans", &FightPopInfo::skillPopCvTrans)
      .Field("runePopCvTrans", &FightPopInfo::runePopCvTrans)
      .Field("offsetPos", &FightPopInfo::offsetPos)
      .Field("HeadPoint", &FightPopInfo::HeadPoint)
      .Property(
          "m_Cam", [](FightPopInfo& p) { return p.m_Cam(); },
          [](FightPopInfo& p, engine::Camera* camera) { p.m_Cam(camera); })
      .Method("ShowFightPopUpText", [](FightPopInfo& p, Text text, int font, int order,
                                       float factor) { p.ShowFightPopUpText(text, font, order, factor); })
      .Method("ShowFightPopUpText",
              [](FightPopInfo& p, Text text, int font, int order, float factor, Text status) {
                p.ShowFightPopUpText(text, font, order, factor, status);
              })
      .Method("ShowFightPopUpBuffText", &FightPopInfo::ShowFightPopUpBuffText)
      .Method("ShowFightPopUpSkillName", &FightPopInfo::ShowFightPopUpSkillName)
      .Method("ShowFightPopUpRuneName", &FightPopInfo::ShowFightPopUpRuneName)
      .Method("Clear", &FightPopInfo::Clear);
}

// The three classes here are used together: a unit's shadow methods work with Bounds, and its
// charData property is an EntityData. The size, min and max of a box come from calls and have no
// setter, so a script moves or resizes its copy through center and extents.
void BindUnits(engine::LuaState& lua) {
  // The boxes the shadow code measures, as copies.
  engine::LuaClass<engine::Bounds>(lua, "Bounds")
      .Field("center", &engine::Bounds::center)
      .Field("extents", &engine::Bounds::extents)
      .Property("size", [](const engine::Bounds& b) { return b.Size(); })
      .Property("min", [](const engine::Bounds& b) { return b.Min(); })
      .Property("max", [](const engine::Bounds& b) { return b.Max(); });
  // A script can construct a record, fill it in and assign it to a unit's charData. The unit then
  // shares that record instead of copying it, so later writes through the script's reference are
  // seen by the unit too. extendInfo has no setter and cannot be replaced as a whole from a
  // script.
  engine::LuaClass<EntityData>(lua, "EntityData")
      .Constructor<>()
      .Field("shape", &EntityData::shape)
      .Field("name", &EntityData::name)
      .Field("speed", &EntityData::speed)
      .Field("dir", &EntityData::dir)
      .Field("camp", &EntityData::camp)
      .Field("extend", &EntityData::extend)
      .Field("hprate", &EntityData::hprate)
      .Field("hp", &EntityData::hp)
      .Field("hpMax", &EntityData::hpMax)
      .Field("headYOffset", &EntityData::headYOffset)
      .Field("sortingOrder", &EntityData::sortingOrder)
      .Field("family", &EntityData::family)
      .Field("familyStr", &EntityData::familyStr)
      .Field("photo", &EntityData::photo)
      .Field("score", &EntityData::score)
      .Field("grade", &EntityData::grade)
      .Field("shieldHp", &EntityData::shieldHp)
      .Field("shieldHpMax", &EntityData::shieldHpMax)
      .Method("SetKeyValue", &EntityData::SetKeyValue)
      .Method("GetValueByKey", &EntityData::GetValueByKey)
      .Method("GetIntValue", &EntityData::GetIntValue)
      .Method("GetFloatValue", &EntityData::GetFloatValue)
      .Method("GetBoolValue", &EntityData::GetBoolValue)
      .Method("GetStringValue", &EntityData::GetStringValue)
      .Property("extendInfo", [](const EntityData& d) { return d.extendInfo(); })
      .Method("Clear", &EntityData::Clear);
  // entityType crosses as an integer in both directions, and the cast on assignment does not check
  // the range, so a script must send a number that belongs to RoleManager::EntityType.
  // entityTypeInt reads the same number but cannot be assigned. Trans and model are held as
  // handles and read as plain pointers, so a script should test them for nil before use. skillCom
  // is also handed out as a plain pointer, without a share in its ownership, and cannot be
  // replaced.
  engine::LuaClass<SceneEntity>(lua)
      .Property(
          "id", [](const SceneEntity& u) { return u.id; }, [](SceneEntity& u, int id) { u.id = id; })
      .Property(
          "entityType", [](const SceneEntity& u) { return u.entityTypeInt(); },
          [](SceneEntity& u, int kind) { u.entityType = static_cast<RoleManager::EntityType>(kind); })
      .Property("entityTypeInt", [](const SceneEntity& u) { return u.entityTypeInt(); })
      .Property(
          "charData", [](const SceneEntity& u) { return u.charData; },
          [](SceneEntity& u, std::shared_ptr<EntityData> d) {
            // A unit always has a record: nil leaves the current one.
            if (d) u.charData = std::move(d);
          })
      .Property(
          "Trans", [](const SceneEntity& u) { return u.Trans.Get(); },
          [](SceneEntity& u, engine::Transform* t) { u.Trans = t; })
      .Property(
          "model", [](const SceneEntity& u) { return u.model.Get(); },
          [](SceneEntity& u, engine::SceneObject* m) { u.model = m; })
      .Property("skillCom", [](const SceneEntity& u) { return u.skillCom.get(); })
      .Method("InitCharRes",
              [](SceneEntity& u, std::string path, engine::LuaFunction f) {
                // The callback takes a CharacterEntity, the same signature as that class's
                // OnLoadFinish, so the script function receives the model's holder as its
                // argument. Nil becomes an empty function, which C++ code can test before calling.
                u.InitCharRes(std::move(path), f ? f.ToDelegate<void(CharacterEntity*)>()
                                                 : std::function<void(CharacterEntity*)>());
              })
      .Method("AddFastShadow", &SceneEntity::AddFastShadow)
      .Method("CalculateShadowBounds", [](const SceneEntity& u) { return u.CalculateShadowBounds(); })
      .Method("CalculateShadowBounds",
              [](const SceneEntity& u, engine::Transform* res) { return u.CalculateShadowBounds(res); })
      .Static("CalTransformBounds", &SceneEntity::CalTransformBounds)
      .Property(
          "isDead", [](const SceneEntity& u) { return u.isDead; },
          [](SceneEntity& u, bool d) { u.isDead = d; })
      .Method("GetModelPos", &SceneEntity::GetModelPos)
      .Method("GetStatusEffParent", &SceneEntity::GetStatusEffParent)
      .Method("OnHurt", &SceneEntity::OnHurt)
      .Method("OnVictory", &SceneEntity::OnVictory)
      .Field("headInfo", &SceneEntity::headInfo)
      .Field("fightPopCv", &SceneEntity::fightPopCv)
      .Method("LoadHeadCall", &SceneEntity::LoadHeadCall)
      .Method("ResetHead", &SceneEntity::ResetHead)
      .Method("UpdateHp", &SceneEntity::UpdateHp)
      .Method("SetHeadType", &SceneEntity::SetHeadType)
      .Method("ShowHideHead", &SceneEntity::ShowHideHead)
      .Method("LoadFightPopCvCall", &SceneEntity::LoadFightPopCvCall)
      .Method("ResetPopCv", &SceneEntity::ResetPopCv)
      .Method("ClearFightPopCv", &SceneEntity::ClearFightPopCv)
      .Method("Dead", &SceneEntity::Dead)
      .Method("DoRelive", &SceneEntity::DoRelive)
      .Method("Clear", &SceneEntity::Clear);
}

// The two helpers translate between the handle lists kept in C++ and the plain lists scripts use.
// The three unit lists go through both of them, while the id registry builds its own table because
// it must keep its keys.
void BindRoles(engine::LuaState& lua) {
  // Copies the units out and skips handles that no longer yield one. A list of three whose second
  // unit is gone reads as two entries, so a position in the script's table need not match the
  // position in C++.
  auto units = [](const std::vector<engine::Handle<SceneEntity>>& list) {
    std::vector<SceneEntity*> out;
    for (const auto& u : list)
      if (u) out.push_back(u.Get());
    return out;
  };
  // Replaces the whole list. Adding to a table obtained from the getter changes only that copy,
  // and the C++ list follows once the table is assigned back. Such a round trip also drops the
  // handles the getter skipped.
  auto setUnits = [](std::vector<engine::Handle<SceneEntity>>& list, const std::vector<SceneEntity*>& in) {
    // The vector's assign builds a new handle from each pointer and discards the previous handles,
    // so nothing of the old list is merged in.
    list.assign(in.begin(), in.end());
  };
  // Members bound with Static are called on the class and those bound with Method on an instance,
  // which a script gets from GetInstance. Cache and audioListener have no setter, so scripts can
  // use but not replace them, whereas mainCamera can be assigned. BUCKET_PATH is the placeholder
  // model's path, the one CharacterEntity falls back to when an asset is absent.
  engine::LuaClass<RoleManager>(lua)
      .Static("GetInstance", &RoleManager::GetInstance)
      .Static("GetSceneEntityById", &RoleManager::GetSceneEntityById)
      .Method("CreateAudioListener", &RoleManager::CreateAudioListener)
      .Method("AddFighter", &RoleManager::AddFighter)
      .Method("AddShouHu", &RoleManager::AddShouHu)
      .Method("AddShenShou", &RoleManager::AddShenShou)
      .Method("AddGuaJiFighter", &RoleManager::AddGuaJiFighter)
      .Method("PreLoadSummonModel", &RoleManager::PreLoadSummonModel)
      .Method("DeleteEntity", &RoleManager::DeleteEntity)
      .Method("Clear", &RoleManager::Clear)
      .Method("ChangeSceneClear", &RoleManager::ChangeSceneClear)
      .Method("CloseFight", &RoleManager::CloseFight)
      .Method("LoadFightScene",
              [](RoleManager& r, int funcNo, std::string resNo, engine::LuaFunction f) {
                // The resource text is taken by value and moved on, which spares a second copy; it
                // must not be read after this call.
                r.LoadFightScene(funcNo, std::move(resNo),
                                 f ? f.ToDelegate<void()>() : std::function<void()>());
              })
      .Method("ShowHideHead", &RoleManager::ShowHideHead)
      .Static("AsyncLoadOneHeroAllEffect", &RoleManager::AsyncLoadOneHeroAllEffect)
      .Static("CreateEffect", &RoleManager::CreateEffect)
      .Static("LoadCachePrefabBundle", &RoleManager::LoadCachePrefabBundle)
      .Static("RecycleEffect", &RoleManager::RecycleEffect)
      .StaticProperty("BUCKET_PATH", [] { return std::string(RoleManager::BUCKET_PATH); })
      .Property(
          "mainCamera", [](const RoleManager& r) { return r.mainCamera.Get(); },
          [](RoleManager& r, engine::Camera* c) { r.mainCamera = c; })
      .Property("Cache", [](const RoleManager& r) { return r.Cache.get(); })
      .Field("headInfoCache", &RoleManager::headInfoCache)
      .Field("fightPopCache", &RoleManager::fightPopCache)
      .Property("audioListener", [](const RoleManager& r) { return r.audioListener.Get(); });
  // Opens the class registered above a second time and adds the static lists to it. They belong to
  // the class and not to an instance, so scripts can read and assign them without calling
  // GetInstance first.
  engine::LuaClass<RoleManager>(lua)
      .StaticProperty(
          "SUMMON_MODEL_PATHS", [] { return RoleManager::SUMMON_MODEL_PATHS; },
          [](std::vector<std::string> paths) { RoleManager::SUMMON_MODEL_PATHS = std::move(paths); })
      .StaticProperty(
          "fighters", [units] { return units(RoleManager::fighters); },
          [setUnits](const std::vector<SceneEntity*>& in) { setUnits(RoleManager::fighters, in); })
      .StaticProperty(
          "shouHuList", [units] { return units(RoleManager::shouHuList); },
          [setUnits](const std::vector<SceneEntity*>& in) { setUnits(RoleManager::shouHuList, in); })
      .StaticProperty(
          "shenShouList", [units] { return units(RoleManager::shenShouList); },
          [setUnits](const std::vector<SceneEntity*>& in) { setUnits(RoleManager::shenShouList, in); })
      // The registry and the scene list read as tables keyed by id and function number.
      .StaticProperty("sceneEntities",
                      [] {
                        // Built anew on each read, so a script that looks up several units should
                        // keep the table instead of reading the property each time. Changes to the
                        // table do not reach the registry, which has no setter here. If id 7 has a
                        // unit and the handle for id 9 is empty, the table holds 7 alone.
                        std::map<int, SceneEntity*> out;
                        for (const auto& [id, unit] : RoleManager::sceneEntities())
                          if (unit) out[id] = unit.Get();
                        return out;
                      })
      .StaticProperty("sceneList", [] { return RoleManager::sceneList; });
}

// Speed listeners take three steps: FightSpeedEvent wraps a script function, the add call
// registers the resulting object, and the remove call needs that same object. The add and remove
// calls take the listener object and not a bare function, since converting a function on each call
// would give it a new identity every time.
void BindFightManager(engine::LuaState& lua) {
  // Nested in FightManager in C++, but registered under the bare name UseSkillData, unlike
  // RoleAction's enum, which keeps its class name as a prefix.
  engine::LuaClass<FightManager::UseSkillData>(lua, "UseSkillData")
      .Constructor<>()
      .Field("beHurtType", &FightManager::UseSkillData::beHurtType)
      .Field("isPlay", &FightManager::UseSkillData::isPlay);
  // The listener objects FightManager.FightSpeedEvent makes.
  engine::LuaClass<FightSpeedListener>(lua, "FightSpeedEventListener");
  // isPlaying is bound as the static variable itself, so a script's write takes effect at once and
  // runs no FightManager code; the camera's BackToIdleCameraSate is declared to clear the same
  // flag. fightSpeed goes through its accessors, so assigning it runs the C++ setter. DoOperation
  // passes the script's table on unconverted, and nothing here checks its keys.
  engine::LuaClass<FightManager>(lua)
      .Static("GetInstance", &FightManager::GetInstance)
      .StaticProperty("Instance", [] { return FightManager::Instance(); })
      .Static("DestroySelf", [] { FightManager::DestroySelf(); })
      .Static("AttackEventHandle", &FightManager::AttackEventHandle)
      // A listener made from a script function; adding or removing the same one again finds it by identity.
      .Static("FightSpeedEvent",
              [](std::function<void(float)> f) {
                // Refused at creation, so the error reaches the script that passed no function. An
                // empty std::function would otherwise throw only when a speed change called it.
                if (!f) throw engine::ArgumentError("a listener needs a function");
                // Each call makes a new identity. Wrapping the same script function twice gives
                // two different listeners, so a script must keep the object it added in order to
                // remove it later.
                return FightSpeedListener{std::make_shared<std::function<void(float)>>(std::move(f))};
              })
      .Static("AddFightSpeedEventListenr",
              [](const FightSpeedListener& l) { FightManager::AddFightSpeedEventListenr(l.event); })
      .Static("RemoveFightSpeedEventListenr",
              [](const FightSpeedListener& l) { FightManager::RemoveFightSpeedEventListenr(l.event); })
      .Property(
          "otherEffectParent", [](const FightManager& f) { return f.otherEffectParent.Get(); },
          [](FightManager& f, engine::Transform* t) { f.otherEffectParent = t; })
      .Static("DoOperation",
              [](SceneEntity* atk, engine::LuaTable info) { FightManager::DoOperation(atk, info); })
      .Static("OnBeHurtComplete", &FightManager::OnBeHurtComplete)
      .Static("GetCurAtkFsm", &FightManager::GetCurAtkFsm)
      .Static("GetArtCount", &FightManager::GetArtCount)
      .StaticField("isPlaying", &FightManager::isPlaying)
      .Method("Init", [](FightManager& f) { f.Init(); })
      .Method("InitFightScene", &FightManager::InitFightScene)
      .Method("Clear", &FightManager::Clear)
      .Property(
          "fightSpeed", [](const FightManager& f) { return f.fightSpeed(); },
          [](FightManager& f, float v) { f.fightSpeed(v); });
  // Adds the pop-up methods to the class registered above, so FightManager has its full set of
  // script members only after this call.
  BindPopUps(lua);
}

}  // namespace

// The binders share no state except the Lua state passed in. Types are registered ahead of the
// classes that hand them out: HeadInfo comes before SceneEntity, which has it as a field, and
// SceneEntity before RoleManager, whose lists return units.
void BindFight(engine::LuaState& lua) {
  BindRoleAction(lua);
  BindHeadBars(lua);
  BindUnits(lua);
  BindRoles(lua);
  BindFightManager(lua);
}

}  // namespace Brimwick
