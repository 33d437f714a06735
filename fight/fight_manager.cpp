/*
 * Runs an attack from the script's request to its end, and places pop-up labels on the fight
 * canvas. DoOperation resets the counters, subscribes to the attacker's skill player and starts
 * the skill. The player then calls back into OnDoBlockEvent, which passes the events on to the
 * handler registry, and finally into OnAllBlockEnd, which unsubscribes and hands over to the
 * camera. AttackEventHandle reports damage points to the script with the index and count that
 * DoOperation prepared. The three pop-up methods share ShowLabel and differ only in parent and
 * position.
 */
#include "fight/fight_manager.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/type_info.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/ui/rect_screen_points.h"
#include "engine/ui/rect_transform.h"
#include "fight/fight_camera.h"
#include "fight/pose/ani_player.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "fight/skill_damage.h"
#include "fight/time_scale_manager.h"
#include "foundation/paths/util.h"
#include "foundation/scene/ienumerator_tool.h"
#include "resources/resource_manager.h"
#include "skill/skill_event_manager.h"
#include "ui/panels/panel_manager.h"

namespace {
// The attacker of the current attack.
engine::Handle<SceneEntity>& AtkFsm() {
  static engine::Handle<SceneEntity> atk;
  return atk;
}

// Script numbers arrive as doubles and are cut toward zero, so 7.9 becomes 7. A key that yields no
// list gives an empty vector, which DoOperation treats as an attack with no targets.
std::vector<int> ReadIds(const engine::LuaTable& table, std::string_view key) {
  std::vector<int> ids;
  if (auto list = table.Get<std::vector<double>>(key))
    for (double v : *list) ids.push_back(engine::Math::TruncToInt(v));
  return ids;
}
}  // namespace

void FightManager::OnCreate() {
  // The attack's state, the live handlers and the routine runner's queues belong to one run: a new run in
  // the same process (an engine reset) starts without them.
  static std::once_flag once;
  // OnCreate runs for every new manager, but the listener must be added once, or each reset would
  // repeat the work. It touches only statics and singletons, so it does not depend on a living
  // manager.
  std::call_once(once, [] {
    engine::Engine::AddResetListener([] {
      Zal::Skill::SkillEventManager::Inst().OnClear();
      IEnumeratorTool::ResetForTests();
      TimeScaleManager::Instance().Reset();
      AtkFsm() = nullptr;
      isPlaying = false;
      _curSelectTargetIds.clear();
      _beHurtCount = _beBuffCount = _timeFrameCount = _timeFrameMax = _artCount = _dmgIndex = 0;
      _eId = -1;
      fightSpeedEventListeners.clear();
    });
  });
  GetSceneObject()->AddComponent<IEnumeratorTool>();
  SkillDamage::Instance();
  SkillManagerInit();
}

void FightManager::SkillManagerInit() {
  // Only types already in the registry at this moment are offered, so handler classes have to be
  // registered before the manager wakes.
  for (const engine::TypeInfo* type : engine::TypeRegistry::All())
    Zal::Skill::SkillEventManager::Inst().CheckType(*type);
}

void FightManager::Init() {
  // A scene without this object leaves the handle null, and Clear then skips the loose effects.
  engine::SceneObject* holder = engine::SceneObject::Find("otherSkillEffect");
  otherEffectParent = holder ? holder->GetTransform() : nullptr;
}

void FightManager::InitFightScene() {
  if (SceneComponent* scene = SceneComponent::Current()) scene->ClearRemainEff();
}

SceneEntity* FightManager::GetCurAtkFsm() {
  return AtkFsm().Get();
}

// Stores the value unclamped, so zero and negative speeds are kept; code that divides by the speed
// goes through SpeedDivisor.
void FightManager::fightSpeed(float value) {
  _fightSpeed = value;
  QV::Ostrel::AniPlayer::SetActSpeed(value);
  // The loop runs over a copy because a listener may add or remove listeners while it is being
  // called. One removed during the pass is still called this time, and the copied shared_ptr keeps
  // it alive until then.
  const std::vector<FightSpeedEvent> listeners = fightSpeedEventListeners;
  for (const FightSpeedEvent& listener : listeners)
    if (listener && *listener) (*listener)(_fightSpeed);
}

// Without a manager the divisor is 1. A speed of 2 gives 2, while 0 and -1 both give about
// 1.18e-38, so a caller never divides by zero but can get a huge quotient.
float FightManager::SpeedDivisor() {
  const FightManager* self = Instance();
  const float speed = self ? self->_fightSpeed : 1.0f;
  return speed > 0 ? speed : std::numeric_limits<float>::min();
}

void FightManager::AddFightSpeedEventListenr(const FightSpeedEvent& listener) {
  if (!listener) return;
  // The comparison is between shared_ptr values, so two separate wrappers around the same function
  // count as two listeners. Removal needs the very pointer that was added.
  if (std::find(fightSpeedEventListeners.begin(), fightSpeedEventListeners.end(), listener) ==
      fightSpeedEventListeners.end())
    fightSpeedEventListeners.push_back(listener);
}

void FightManager::RemoveFightSpeedEventListenr(const FightSpeedEvent& listener) {
  std::erase(fightSpeedEventListeners, listener);
}

// Example: a block with one "UseSkill" whose BoolParams0 is set and one where it is not, followed
// by a block with one "Trajectory", gives 2. A "Trajectory" counts whatever its BoolParams0 says.
// The result becomes the count passed to the script at each damage point.
int FightManager::GetUseSkillCountBySkillActionIndex(SceneEntity* atkFsm, int index) {
  if (index == 0) return 0;
  const SkillPlayerProcess* player = atkFsm && atkFsm->skillCom ? atkFsm->skillCom->SkillPlayer() : nullptr;
  const auto* skill = player && player->GSkills() ? player->GSkills()->Find(index) : nullptr;
  if (skill && *skill && !(*skill)->Blocks.empty()) {
    int count = 0;
    for (const auto& block : (*skill)->Blocks)
      if (block)
        for (const auto& e : block->Events)
          if (e && ((e->EventName == "UseSkill" && e->BoolParams0) || e->EventName == "Trajectory")) ++count;
    return count;
  }
  engine::Log::Error("[策划][美术]:角色{0}，第{1}个动作没有配置飘字技能事件", atkFsm ? atkFsm->id : 0, index);
  return 0;
}

// Reads the last listed event of each block, not the one with the highest frame. Blocks ending at
// frames 30 and 45 give 2 x 75 = 150. A skill that exists but has no events gives 0, not the
// fallback of 400.
int FightManager::GetFrameMax(SceneEntity* atkFsm, int index) {
  const SkillPlayerProcess* player = atkFsm && atkFsm->skillCom ? atkFsm->skillCom->SkillPlayer() : nullptr;
  const auto* skill = player && player->GSkills() ? player->GSkills()->Find(index) : nullptr;
  if (!skill || !*skill) return 400;
  int sum = 0;
  for (const auto& block : (*skill)->Blocks)
    if (block && !block->Events.empty() && block->Events.back()) sum += block->Events.back()->FrameId;
  return 2 * sum;
}

// Builds the same object and method pairs that DoOperation adds, so both places must name the same
// methods. A null attacker is accepted and does nothing, which lets OnAllBlockEnd pass a unit that
// has since gone.
void FightManager::Unsubscribe(SceneEntity* atkFsm) {
  FightManager* self = Instance();
  SkillPlayerProcess* player = atkFsm && atkFsm->skillCom ? atkFsm->skillCom->SkillPlayer() : nullptr;
  if (!self || !player) return;
  player->OnDoBlockEvent.Remove(PlayerState(self, &FightManager::OnDoBlockEvent));
  player->OnAllBlockEnd.Remove(PlayerState(self, &FightManager::OnAllBlockEnd));
}

// A missing skillIndex becomes 0, for which the damage point count is 0 without an error being
// logged.
void FightManager::DoOperation(SceneEntity* atkFsm, const engine::LuaTable& operateInfo) {
  DoOperation(atkFsm, ReadIds(operateInfo, "targetList"), ReadIds(operateInfo, "enemyList"),
              engine::Math::TruncToInt(operateInfo.Get<double>("skillIndex").value_or(0)));
}

void FightManager::DoOperation(SceneEntity* atkFsm, std::vector<int> targets, std::vector<int> enemies,
                               int skillIndex) {
  FightManager* self = Instance();
  SkillPlayerProcess* player = atkFsm && atkFsm->skillCom ? atkFsm->skillCom->SkillPlayer() : nullptr;
  // This test comes before any state is written, so a refused attack leaves the counters and the
  // current attacker as they were.
  if (!self || !player) {
    engine::Log::Error("DoOperation: attacker {0} has no loaded model; no attack started",
                       atkFsm ? atkFsm->id : 0);
    return;
  }
  Zal::Skill::SkillEventManager::Inst().ClearDeadEvent();
  isPlaying = true;
  AtkFsm() = atkFsm;
  _beHurtCount = 0;
  _beBuffCount = 0;
  // The count has to be read before `targets` is moved from below, and _curSelectTargetIds takes
  // its own copy for the same reason.
  _beHurtCount += static_cast<int>(targets.size());
  _curSelectTargetIds = targets;
  atkFsm->skillCom->SetAtkTargetIds(std::move(targets));
  atkFsm->skillCom->SetAtkEnemyIds(std::move(enemies));
  _artCount = GetUseSkillCountBySkillActionIndex(atkFsm, skillIndex);
  engine::Log::Info("美术配置技能段数:{0}", _artCount);
  // Damage points are numbered from 1, so with an _artCount of 3 the script receives (1, 3), (2,
  // 3) and (3, 3).
  _dmgIndex = 1;
  engine::Log::Info("<b>ID={0},预计有{1}个</b>", atkFsm->id, _beHurtCount);
  // A second attack before the first has ended must not run each frame's events twice.
  Unsubscribe(atkFsm);
  player->OnDoBlockEvent.Add(PlayerState(self, &FightManager::OnDoBlockEvent));
  player->OnAllBlockEnd.Add(PlayerState(self, &FightManager::OnAllBlockEnd));
  _timeFrameCount = 0;
  _timeFrameMax = GetFrameMax(atkFsm, skillIndex);
  if (FightCamera* camera = FightCamera::Get()) camera->RecordCurCameraData();
  // Starting the skill comes after the subscriptions and counters, because the events it raises
  // read the current attacker, _dmgIndex and _artCount. The camera's data is recorded before the
  // skill can move it.
  player->NewPlaySkill(skillIndex, 0);
  engine::Log::Info("==========TimeScale========== {0}", engine::Time::TimeScale());
}

void FightManager::OnDoBlockEvent(const Zal::Skill::G_SkillEventList* events) {
  if (!events) return;
  // The list is copied because a handler may change or free the player's own list while the loop
  // runs. The attacker is fetched again for each event, so a handler that replaces it affects the
  // events that follow.
  const Zal::Skill::G_SkillEventList list = *events;
  for (const auto& e : list) Zal::Skill::SkillEventManager::Inst().DoEventNew(e, AtkFsm().Get());
}

void FightManager::AttackEventHandle(const UseSkillData& useSkillData) {
  // A point that is not played skips the script call and also leaves _dmgIndex alone, so the
  // numbers the script sees have no gaps.
  if (!useSkillData.isPlay) return;
  Brimwick::Util::CallMethod("FightLogic", "UseSkillDoDamage", _dmgIndex, _artCount);
  ++_dmgIndex;
}

// The attacker, the selected targets, _artCount and _dmgIndex are not reset here, so GetCurAtkFsm
// still returns the last attacker after the attack has ended.
void FightManager::OnAllBlockEnd(const Zal::Skill::G_SkillEventList* /*events*/) {
  engine::Log::Info("OnAllBlockEnd");
  _beHurtCount = 0;
  _timeFrameCount = 0;
  _timeFrameMax = 0;
  _eId = -1;
  Unsubscribe(AtkFsm().Get());
  engine::Log::Warning("======BackToIdleCameraSate=========");
  // The camera's return to its idle pose ends the attack; without a camera the flag is cleared here.
  if (FightCamera* camera = FightCamera::Get())
    camera->BackToIdleCameraSate();
  else
    isPlaying = false;
}

// With exitFight false the units and isPlaying survive, and only the camera, the live handlers and
// the loose effects are cleared.
void FightManager::Clear(bool exitFight) {
  if (exitFight) {
    isPlaying = false;
    if (RoleManager* roles = RoleManager::Instance()) roles->Clear();
  }
  if (FightCamera* camera = FightCamera::Get()) camera->Clear();
  Zal::Skill::SkillEventManager::Inst().OnClear();
  if (otherEffectParent) Brimwick::Util::ClearChild(otherEffectParent.Get());
}

// ---- pop-up labels ----

void FightManager::ShowLabel(const std::string& text, int fontIndex, engine::Transform* parent, float factor,
                             float totalScale,
                             const std::function<engine::Vector3(engine::SceneObject*)>& place) {
  // A negative index is a normal request for no label and stays silent, while one past the end is
  // logged. Both must be stopped here because the index goes straight into FontStringToPrefab.
  if (fontIndex < 0) return;
  if (fontIndex >= SkillDamage::kFontCount) {
    engine::Log::Error("pop-up font index {} has no label template", fontIndex);
    return;
  }
  Quillmore::PoolCache::CachePoolAsync* pool = SkillDamage::PopupCache::cache()->PopupPool();
  if (!pool) return;
  engine::SceneObject* prefab = Quillmore::Resources::ResourceManager::LoadCachePrefabBundle(
      pool, SkillDamage::FontStringToPrefab[fontIndex]);
  if (!prefab) return;
  engine::Transform* item = pool->Spawn(prefab, nullptr);
  if (!item) return;
  engine::SceneObject* go = item->GetSceneObject();
  // A negative result means the layer is unknown, and the item then keeps the layer it has.
  if (const int ui = Brimwick::PanelManager::LayerOf("UI"); ui >= 0) go->SetLayer(ui);
  item->SetParent(parent, false);
  item->SetLocalScale(engine::Vector3::One);
  auto* script = go->GetComponent<PopUpGoScript>();
  if (!script) return;
  item->SetLocalScale(engine::Vector3(factor, factor, factor));
  // `place` runs only now, after SetParent, because the world-position variants pass the item
  // itself to the UI conversion. A transform that is not a RectTransform keeps its position.
  if (auto* rect = dynamic_cast<engine::RectTransform*>(item)) rect->SetAnchoredPosition3D(place(go));
  // The scale and text are set before PopUp so that the label starts its animation with them in
  // place.
  script->totalScale = totalScale;
  if (!SkillDamage::ShowsOwnContent(fontIndex)) script->SetLabelInfo(text);
  script->PopUp();
}

void FightManager::ShowPopUpText(const std::string& text, int fontIndex, engine::Transform* parent,
                                 float YOffset, float factor, float totalScale, const std::string&) {
  if (!parent) {
    engine::SceneObject* panel = SkillDamage::Instance()->DamageTopPanel.Get();
    parent = panel ? panel->GetTransform() : nullptr;
  }
  // With the default offset of (0, 70, 0), a YOffset of 2 places the label at (0, 140, 0).
  const engine::Vector3 at = POP_Y_OFFSET * YOffset;
  ShowLabel(text, fontIndex, parent, factor, totalScale, [at](engine::SceneObject*) { return at; });
}

void FightManager::ShowFightPopUpText(const std::string& text, int fontIndex, engine::Vector3 pos,
                                      float YOffset, float factor, float totalScale, const std::string&) {
  SkillDamage* canvas = SkillDamage::Instance();
  engine::SceneObject* panel = canvas->DamageTopPanel.Get();
  const engine::Vector3 lift = POP_Y_OFFSET * YOffset;
  ShowLabel(text, fontIndex, panel ? panel->GetTransform() : nullptr, factor, totalScale,
            [canvas, pos, lift](engine::SceneObject* go) {
              // Example: a UI point of (120, 40) with a YOffset of 1.5 and the default offset
              // gives (120, 145, 0).
              const engine::Vector2 at = engine::WorldToUIPoint(canvas->m_Cam(), go, pos);
              return engine::Vector3(at.x, at.y, 0) + lift;
            });
}

void FightManager::ShowFightBuffPop(const std::string& text, int fontIndex, engine::Vector3 pos, float,
                                    float factor, float totalScale) {
  SkillDamage* canvas = SkillDamage::Instance();
  engine::SceneObject* panel = canvas->DamageTopPanel.Get();
  ShowLabel(text, fontIndex, panel ? panel->GetTransform() : nullptr, factor, totalScale,
            [canvas, pos](engine::SceneObject* go) {
              const engine::Vector2 at = engine::WorldToUIPoint(canvas->m_Cam(), go, pos);
              return engine::Vector3(at.x, at.y, 0);
            });
}

void FightManager::ShowHpText(engine::SceneObject* go, const std::vector<engine::Vector3>& scalePaths,
                              const std::vector<float>& mTimes, const std::vector<float>& sTimes,
                              const std::vector<float>& mHeight, const std::vector<RangeDefine>& mDir,
                              const std::vector<engine::Ease>& ease, const std::vector<engine::Ease>& sease,
                              const std::vector<float>& cTimes, const std::vector<RangeDefine>& mColor,
                              const std::vector<engine::Ease>& cEase, float totalScale) {
  if (!go) return;
  PopUpTextAndImg::ShowHpText(go, scalePaths, mTimes, sTimes, mHeight, mDir, ease, sease, cTimes, mColor,
                              cEase, totalScale);
}
