/*
 * Makes damage points and flies the projectiles that lead to them. For a trajectory, DoNew takes
 * the enemy ids, PrepareData lays out the projectiles and their curves, Play moves them frame by
 * frame, and Arrive fires the damage point, shows the hit effects and empties the lists.
 * effectList and the three position lists share one index and must grow and shrink together.
 * DoubleParams1, cut to an integer, is the mode that both the layout and the arrival branch on.
 * Destroy sets `cancelled`, which the delayed start and Play check before going on.
 */
#include "skill/events/damage_events.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"
#include "fight/fight_manager.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "foundation/scene/ienumerator_tool.h"
#include "skill/events/camera_events.h"
#include "skill/events/event_math.h"
#include "skill/skill_effect_cache.h"

namespace Zal::Skill {
namespace {

// A null unit or a missing skill component gives null, so callers can pass an unresolved handle's
// result directly.
engine::Transform* Node(const SceneEntity* unit, std::string_view name) {
  return unit && unit->skillCom ? unit->skillCom->GetTransformNode(name) : nullptr;
}

engine::Transform* PoolInstance(engine::SceneObject* prefab, engine::Transform* parent) {
  return prefab ? SkillEffectCache::SkillEffectPool().Spawn(prefab, parent) : nullptr;
}

// Hands the hit effect back to the pool after `seconds` of real time.
void RecycleAfter(engine::Transform* effect, double seconds) {
  // A handle is captured, not the pointer, because the effect may be destroyed during the wait.
  engine::Handle<engine::SceneObject> object(effect->GetSceneObject());
  IEnumeratorTool::WaitingForExec(engine::Math::Narrow(seconds), [object] {
    if (object) RoleManager::RecycleEffect(object.Get());
  });
}

void AddWorldYaw(engine::Transform* t, float yaw) {
  t->SetEulerAngles(t->EulerAngles() + engine::Vector3(0, yaw, 0));
}

}  // namespace

// The damage point is made within this call, and the acting unit is not passed on.
void SkillEvent_UseSkill::DoNew(SceneEntity* /*selfFSM*/) {
  FightManager::AttackEventHandle(
      {engine::Math::TruncToInt(eventData->DoubleParams0), eventData->BoolParams0});
  SetDead(true);
}

void SkillEvent_Trajectory::DoNew(SceneEntity* unit) {
  selfFSM = unit;
  if (unit && unit->skillCom) targetFSMIds = unit->skillCom->enemyIds;
  // Laid out before any start delay, so the start and end points are those of this moment; enemies
  // moving during the delay or the flight are not followed.
  PrepareData();
  // The flight keeps the listed handler alive after the registry drops or destroys it.
  // The registry listed it last, just before running it: looked for from the end.
  std::shared_ptr<SkillEvent_Trajectory> self;
  const auto& listed = SkillEventManager::Inst().eventList;
  for (auto it = listed.rbegin(); it != listed.rend() && !self; ++it)
    if (it->get() == this) self = std::static_pointer_cast<SkillEvent_Trajectory>(*it);
  // A handler that is not in the registry's list has no shared owner to keep it alive, so it does
  // not fly.
  if (!self) return;
  // Mode 2 starts after Vec4Params0.x seconds. Destroy may run during that wait while the lambda
  // still holds the handler, hence the check of `cancelled` before the routine starts.
  if (engine::Math::TruncToInt(eventData->DoubleParams1) == 2) {
    IEnumeratorTool::WaitingForExec(engine::Math::Narrow(eventData->Vec4Params0.x), [self] {
      if (!self->cancelled) self->id = IEnumeratorTool::StartCoroutine(Play(self));
    });
  } else {
    id = IEnumeratorTool::StartCoroutine(Play(self));
  }
}

// An early return leaves effectList empty, yet DoNew still starts Play: the flight time passes
// with nothing to see and Arrive still makes the damage point.
void SkillEvent_Trajectory::PrepareData() {
  SceneEntity* unit = selfFSM.Get();
  const G_SkillEvent& e = *eventData;
  engine::Transform* launch = nullptr;
  if (unit && !e.StrParam2.empty()) launch = unit->GetModelPos(e.StrParam2);
  // A path naming no child falls back to the attack point, then to the unit itself.
  if (!launch) launch = Node(unit, SkillComponent::ATKPOINT);
  if (!launch && unit) launch = unit->Trans.Get();
  if (!launch) return;
  selfPos = launch->Position();
  // The height offset goes into selfPos alone; the launch node stays where it is.
  selfPos.y += engine::Math::Narrow(e.DoubleParams3);
  engine::SceneObject* prefab = RoleManager::LoadCachePrefabBundle(e.StrParam0);
  scene = SceneComponent::Current();
  engine::Transform* slotRoot = scene ? scene->GetPlayerRootTrans(unit->id) : nullptr;
  const int mode = engine::Math::TruncToInt(e.DoubleParams1);
  // Mode 3 sends one projectile to the centre of the enemies' camp, whatever the number of
  // enemies.
  if (mode == 3) {
    if (!prefab) {
      engine::Log::Error("特效不存在,请注意");
      return;
    }
    // With no enemies there is no destination: nothing flies, the arrival still counts.
    const SceneEntity* first =
        targetFSMIds.empty() ? nullptr : RoleManager::GetSceneEntityById(targetFSMIds[0]);
    const engine::Transform* centre =
        first && scene ? scene->GetCampCenterTransform(first->charData->camp) : nullptr;
    if (!centre) return;
    engine::Transform* t = PoolInstance(prefab, nullptr);
    if (!t) return;
    // Hidden until it has been placed, so it does not show at the place of its last use.
    t->GetSceneObject()->SetActive(false);
    OfferToVistrelCamera(t);
    engine::Vector3 end = centre->Position();
    end.y = launch->Position().y;
    // The lift is added before halving, so it raises the middle by 1.25: with both ends at height
    // 1 the middle is (1 + 1 + 2.5) / 2 = 2.25, or 1 when BoolParams0 is set.
    const float lift = e.BoolParams0 ? 0.0f : 2.5f;
    const engine::Vector3 mid{(selfPos.x + end.x) / 2, (end.y + selfPos.y + lift) / 2,
                              (selfPos.z + end.z) / 2};
    t->SetPosition(launch->Position());
    // All enemies are listed against a single projectile, so in modes 3 and 4 targetFSMList does
    // not share effectList's index; Arrive walks it on its own there.
    for (int targetId : targetFSMIds) targetFSMList.emplace_back(RoleManager::GetSceneEntityById(targetId));
    if (slotRoot) t->SetParent(slotRoot, true);
    t->GetSceneObject()->SetActive(true);
    effectList.emplace_back(t);
    beginPosList.push_back(selfPos);
    centerPosList.push_back(mid);
    targetPosList.push_back(end);
    return;
  }
  // Mode 4 sends one projectile to the first enemy. CalPostions lists that enemy and the loop adds
  // the others, so that Arrive can show a hit effect on them too.
  if (mode == 4) {
    if (!prefab) engine::Log::Error("特效不存在,请注意");
    if (targetFSMIds.empty()) return;
    CalPostions(targetFSMIds[0], prefab, slotRoot);
    for (std::size_t i = 1; i < targetFSMIds.size(); ++i)
      targetFSMList.emplace_back(RoleManager::GetSceneEntityById(targetFSMIds[i]));
    return;
  }
  if (!prefab) {
    engine::Log::Error("特效不存在,请注意 ,路径为 = {}", e.StrParam0);
    return;
  }
  for (int targetId : targetFSMIds) CalPostions(targetId, prefab, slotRoot);
}

// Lays out one projectile towards one enemy: start, raised middle and end of its curve, and its
// heading. The target's BEHURTPOINT is the destination, with the unit's own transform as fallback.
void SkillEvent_Trajectory::CalPostions(int targetId, engine::SceneObject* o, engine::Transform* parent) {
  if (!o) return;
  SceneEntity* target = RoleManager::GetSceneEntityById(targetId);
  targetFSMList.emplace_back(target);
  const engine::Transform* behurt = Node(target, SkillComponent::BEHURTPOINT);
  if (!behurt && target) behurt = target->Trans.Get();
  engine::Transform* t = PoolInstance(o, nullptr);
  if (!t) return;
  t->GetSceneObject()->SetActive(false);
  t->SetPosition(engine::Vector3::Zero);
  OfferToVistrelCamera(t);
  const G_SkillEvent& e = *eventData;
  engine::Vector3 end = behurt ? behurt->Position() : engine::Vector3::Zero;
  const engine::Vector3 p0 = selfPos;
  // Mode 1 puts both ends at height 0.26. selfPos is a member, so the change lasts and later
  // targets of the same event start from that height as well.
  if (engine::Math::TruncToInt(e.DoubleParams1) == 1) {
    end.y = 0.26f;
    selfPos.y = 0.26f;
  }
  const engine::Vector3 d = end - p0;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // The arc grows with distance: both ends at height 1 and 10 apart give (1 + 1 + 7) / 2 = 4.5,
  // while BoolParams0 gives the plain mean, 1.
  const float midY = e.BoolParams0 ? (p0.y + end.y) / 2 : (p0.y + end.y + 0.7f * length) / 2;
  const engine::Vector3 mid{(selfPos.x + end.x) / 2, midY, (selfPos.z + end.z) / 2};
  t->SetPosition(selfPos);
  t->GetSceneObject()->SetActive(true);
  const SceneEntity* unit = selfFSM.Get();
  const int camp = unit ? unit->charData->camp : 0;
  // The heading is measured from the camp's reference direction, with a further half turn for
  // camps other than 1, and is added to the rotation the pooled instance already has.
  const float yaw =
      SignedAngle(CampReference(camp), GroundDirection(selfPos, end)) + (camp == 1 ? 0.0f : 180.0f);
  AddWorldYaw(t, yaw);
  if (parent) t->SetParent(parent, true);
  // Read back after parenting, so the curve begins where the instance really stands.
  beginPosList.push_back(t->Position());
  centerPosList.push_back(mid);
  targetPosList.push_back(end);
  effectList.emplace_back(t);
}

engine::Routine SkillEvent_Trajectory::Play(std::shared_ptr<SkillEvent_Trajectory> self) {
  self->Factor = 0;
  const float flight = engine::Math::Narrow(self->eventData->DoubleParams0);
  // Back to the start points, since a moving parent may have carried the effects along during a
  // delayed start.
  for (std::size_t i = 0; i < self->effectList.size(); ++i)
    if (self->effectList[i]) self->effectList[i]->SetPosition(self->beginPosList[i]);
  // Factor is the share of the flight done. A flight of 0.5 s with frames of 0.2 s steps through
  // 0.4, 0.8 and 1.2; the last is clamped to t = 1 and ends the loop. A Factor of exactly 1 takes
  // one more step.
  while (self->Factor <= 1) {
    // Destroy may have emptied the lists while the routine was suspended; leaving here also skips
    // Arrive and its damage point.
    if (self->cancelled) co_return;
    // A flight time of 0 or less arrives on the first step, so the counted damage point still happens.
    self->Factor = flight > 0 ? self->Factor + engine::Time::DeltaTime() / flight : 2.0f;
    const float t = std::clamp(self->Factor, 0.0f, 1.0f);
    for (std::size_t i = 0; i < self->effectList.size(); ++i) {
      engine::Transform* effect = self->effectList[i].Get();
      if (!effect) continue;
      effect->SetPosition(
          BesselFunction(self->beginPosList[i], self->centerPosList[i], self->targetPosList[i], t));
      // The projectile faces a point slightly ahead on its curve: at Factor 0.5 it looks at 0.53.
      if (self->eventData->BoolParams2)
        effect->LookAt(BesselFunction(self->beginPosList[i], self->centerPosList[i], self->targetPosList[i],
                                      std::clamp(self->Factor + 0.03f, 0.0f, 1.0f)));
    }
    if (self->Factor > 1) break;
    co_await engine::NextFrame{};
  }
  self->Arrive();
}

void SkillEvent_Trajectory::Destroy() {
  if (IsDead() || cancelled) return;
  // The routine is not stopped from here; it holds the handler itself and leaves at its next step
  // once it sees the flag.
  cancelled = true;
  for (const auto& effect : effectList)
    if (effect) RoleManager::RecycleEffect(effect->GetSceneObject());
  effectList.clear();
  beginPosList.clear();
  targetFSMList.clear();
  targetPosList.clear();
  centerPosList.clear();
}

void SkillEvent_Trajectory::Arrive() {
  // Dead before the damage point is fired: should that lead to Destroy, it returns at once and the
  // lists stay filled for the hit effects below.
  SetDead(true);
  const G_SkillEvent& e = *eventData;
  auto hit = std::make_shared<G_SkillEvent>();
  hit->EventName = "UseSkill";
  hit->DoubleParams0 = 0;
  // The flag passed to the damage point is the inverse of this event's BoolParams3, and its number
  // is fixed at 0.
  hit->BoolParams0 = !e.BoolParams3;
  SkillEventManager::Inst().DoEventNew(hit, selfFSM.Get());
  // PrepareData may have returned before it took the scene.
  if (!scene) scene = SceneComponent::Current();
  engine::Transform* holder = scene ? scene->otherEffectTrans.Get() : nullptr;
  const SceneEntity* unit = selfFSM.Get();
  const int camp = unit ? unit->charData->camp : 0;
  const int mode = engine::Math::TruncToInt(e.DoubleParams1);
  auto recycleAll = [this] {
    for (const auto& effect : effectList)
      if (effect) RoleManager::RecycleEffect(effect->GetSceneObject());
    effectList.clear();
  };
  if (mode == 3) {
    recycleAll();
    auto place = [&](engine::Vector3 at) {
      // A negative flight time turns hit effects off in every mode; the damage point has been made
      // by then.
      if (e.DoubleParams0 < 0) return;
      engine::SceneObject* made = RoleManager::CreateEffect(e.StrParam1, holder);
      if (!made) {
        engine::Log::Error("特效不存在,请注意:{}", e.StrParam1);
        return;
      }
      engine::Transform* t = made->GetTransform();
      if (camp == 2) t->SetEulerAngles({0, 180, 0});
      t->SetPosition(at);
      made->SetActive(true);
      RecycleAfter(t, e.DoubleParams2);
    };
    // BoolParams1 chooses between an effect on each listed enemy that has an EFFECTPOINT and a
    // single one at the centre of the first enemy's camp.
    if (!e.BoolParams1) {
      for (const auto& target : targetFSMList)
        if (const engine::Transform* node = Node(target.Get(), SkillComponent::EFFECTPOINT))
          place(node->Position());
    } else if (!targetFSMList.empty() && targetFSMList[0] && scene) {
      if (const engine::Transform* centre = scene->GetCampCenterTransform(targetFSMList[0]->charData->camp))
        place(centre->Position());
    }
  } else if (mode == 4) {
    recycleAll();
    // In mode 4 BoolParams1 means no hit effects at all.
    if (!e.BoolParams1 && e.DoubleParams0 >= 0 && !e.StrParam1.empty()) {
      for (const auto& target : targetFSMList) {
        engine::SceneObject* prefab = RoleManager::LoadCachePrefabBundle(e.StrParam1);
        if (!prefab) {
          engine::Log::Error("特效不存在,请注意:{}", e.StrParam1);
          continue;
        }
        engine::Transform* t = PoolInstance(prefab, holder);
        if (!t) continue;
        if (camp == 1) t->SetEulerAngles({0, 180, 0});
        if (const engine::Transform* node = Node(target.Get(), SkillComponent::EFFECTPOINT))
          t->SetPosition(node->Position());
        RecycleAfter(t, e.DoubleParams2);
      }
    }
  } else {
    for (std::size_t i = 0; i < effectList.size(); ++i) {
      // Recycled before the target is checked, so the projectile goes back even when its enemy is
      // gone.
      if (effectList[i]) RoleManager::RecycleEffect(effectList[i]->GetSceneObject());
      const SceneEntity* target = i < targetFSMList.size() ? targetFSMList[i].Get() : nullptr;
      if (!target || !target->skillCom || e.DoubleParams0 < 0 || e.StrParam1.empty()) continue;
      engine::SceneObject* prefab = RoleManager::LoadCachePrefabBundle(e.StrParam1);
      if (!prefab) {
        // Reported as information, not as an error: the hit has counted and just the visual is
        // left out.
        engine::Log::Info("飞行道具特效不存在，设计如此");
        continue;
      }
      // A `w` of exactly 1 puts the effect at BEHURTPOINT, any other value at STATICPOINT; `x` of
      // the same vector is the start delay of mode 2.
      const bool behurt = e.Vec4Params0.w == 1;
      engine::Transform* node =
          Node(target, behurt ? SkillComponent::BEHURTPOINT : SkillComponent::STATICPOINT);
      if (!node) continue;
      engine::Transform* t = PoolInstance(prefab, node);
      if (!t) continue;
      if (behurt) {
        t->SetPosition(node->Position());
        if (target->charData->camp == 1) AddWorldYaw(t, 180);
      } else {
        t->SetParent(node, false);
        t->SetPosition(node->Position());
      }
      RecycleAfter(t, e.DoubleParams2);
    }
    effectList.clear();
  }
  beginPosList.clear();
  targetFSMList.clear();
  targetPosList.clear();
  centerPosList.clear();
}

}  // namespace Zal::Skill
