/*
 * Turns skill-event data into visible effects and sounds on the fighting units. Each handler's
 * DoNew reads its parameters from eventData. The handler that can create several effects keeps
 * handles to them in effectList, and a timer or a call to Destroy gives them back to the role
 * manager. The bone handler holds one effect and waits for the end of an animation clip, which it
 * hears of through a listener. The audio handler keeps nothing per event and is dead as soon as
 * DoNew returns. The small helpers at the top do the node lookup, mounting and turning that the
 * placement modes share.
 */
#include "skill/events/effect_events.h"

#include "core/facade.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "fight/pose/ani_player.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "foundation/scene/ienumerator_tool.h"
#include "skill/events/camera_events.h"
#include "skill/events/event_math.h"
#include "skill/skill_effect_cache.h"

namespace Zal::Skill {
namespace {

// The node becomes the parent without keeping the world pose; local position and rotation zero.
void Attach(engine::Transform* effect, engine::Transform* node) {
  // Attach resets position and rotation but not scale, so a caller that needs a known scale sets
  // it itself, and a turn must be applied after Attach or it is lost.
  effect->SetParent(node, false);
  effect->SetLocalPosition(engine::Vector3::Zero);
  effect->SetLocalRotation(engine::Quaternion::Identity);
}

// Gives null for a missing unit, a unit without a skill component or an unknown node, so callers
// can pass a failed lookup straight in and test one result.
engine::Transform* Node(const SceneEntity* unit, std::string_view name) {
  return unit && unit->skillCom ? unit->skillCom->GetTransformNode(name) : nullptr;
}

void AddWorldYaw(engine::Transform* t, float yaw) {
  t->SetEulerAngles(t->EulerAngles() + engine::Vector3(0, yaw, 0));
}

}  // namespace

// DoubleParams0 picks the placement mode and DoubleParams1 the lifetime. A mode not handled below
// creates nothing but still reaches the lifetime timer.
void SkillEvent_PlayEffect::DoNew(SceneEntity* selfFSM) {
  if (!selfFSM || !selfFSM->skillCom) {
    Destroy();
    return;
  }
  const G_SkillEvent& e = *eventData;
  // A copy, so the loop over targets walks a fixed list even if the component's list is replaced
  // while effects are being created.
  const std::vector<int> targets = selfFSM->skillCom->targetIds;
  const int camp = selfFSM->charData->camp;
  const SceneComponent* scene = SceneComponent::Current();
  auto create = [&e]() -> engine::Transform* {
    engine::SceneObject* made = RoleManager::CreateEffect(e.StrParam0, nullptr);
    engine::Transform* t = made ? made->GetTransform() : nullptr;
    OfferToVistrelCamera(t);
    return t;
  };
  // Needs a non-null transform. An effect that is not passed through here would never be recycled,
  // because Destroy works from effectList alone.
  auto keep = [this](engine::Transform* t) {
    t->GetSceneObject()->SetActive(true);
    effectList.emplace_back(t);
  };
  const double mode = e.DoubleParams0;
  if (mode == 1) {
    if (engine::Transform* t = create()) {
      // Either follows the unit as a child of its effect point, or is left unparented at the
      // static point with the unit's rotation. This mode places the effect before activating it;
      // the others activate it first.
      if (e.BoolParams2) {
        if (engine::Transform* node = Node(selfFSM, SkillComponent::EFFECTPOINT)) Attach(t, node);
      } else {
        if (engine::Transform* node = Node(selfFSM, SkillComponent::STATICPOINT))
          t->SetPosition(node->Position());
        t->SetEulerAngles(selfFSM->Trans->EulerAngles());
      }
      keep(t);
    }
  } else if (mode == 2) {
    for (int id : targets) {
      SceneEntity* target = RoleManager::GetSceneEntityById(id);
      // A target that no longer resolves is skipped, so there may be fewer effects than target
      // ids.
      if (!target) continue;
      engine::Transform* t = create();
      if (!t) continue;
      keep(t);
      // With w equal to 1 the effect hangs on the hurt point and is turned half round about its
      // local y axis. The turn is applied even when the node is missing.
      if (e.Vec4Params0.w == 1) {
        if (engine::Transform* node = Node(target, SkillComponent::BEHURTPOINT)) Attach(t, node);
        t->SetLocalEulerAngles(t->LocalEulerAngles() + engine::Vector3(0, 180, 0));
      } else if (engine::Transform* node = Node(
                     target, e.BoolParams2 ? SkillComponent::EFFECTPOINT : SkillComponent::STATICPOINT)) {
        Attach(t, node);
      }
    }
  } else if (mode == 3) {
    // Without a first target there is no camp to place the effect at: nothing is created.
    const SceneEntity* first = targets.empty() ? nullptr : RoleManager::GetSceneEntityById(targets.front());
    if (first) {
      if (engine::Transform* t = create()) {
        keep(t);
        if (engine::Transform* centre =
                scene ? scene->GetCampCenterTransform(first->charData->camp) : nullptr)
          Attach(t, centre);
        // Has to follow Attach, which sets the local rotation back to identity.
        if (e.BoolParams0 && camp == 2) AddWorldYaw(t, 180);
      }
    }
  } else if (mode == 4) {
    if (engine::Transform* t = create()) {
      keep(t);
      engine::Transform* node =
          Node(selfFSM, e.BoolParams2 ? SkillComponent::EFFECTPOINT : SkillComponent::STATICPOINT);
      if (node) {
        Attach(t, node);
      } else {
        engine::Log::Error("模型上无EffectPoint 节点");
        t->SetLocalPosition(engine::Vector3::Zero);
        t->SetLocalRotation(engine::Quaternion::Identity);
      }
    }
  } else if (mode == 5) {
    if (engine::Transform* t = create()) {
      keep(t);
      if (engine::Transform* centre = scene ? scene->GetCampCenterTransform(camp) : nullptr)
        Attach(t, centre);
      // A unit has one camp, so at most one of these two turns applies; each flag serves one camp.
      if (e.BoolParams0 && camp == 2) AddWorldYaw(t, 180);
      if (e.BoolParams3 && camp == 1) AddWorldYaw(t, 180);
    }
  } else if (mode == 7) {
    if (targets.empty()) return;  // no effect, no lifetime: the handler stays alive
    SceneEntity* first = RoleManager::GetSceneEntityById(targets.front());
    if (engine::Transform* t = create()) {
      keep(t);
      // The mount may be null when the first target no longer resolves. Node then finds nothing,
      // the angle below falls to 0, and the effect is kept where it was created.
      SceneEntity* mount = e.BoolParams0 ? selfFSM : first;
      if (engine::Transform* node =
              Node(mount, e.BoolParams1 ? SkillComponent::STATICPOINT : SkillComponent::BEHURTPOINT))
        Attach(t, node);
      // Example: an acting unit of camp 1 at (0, 0, 0) and a target at (5, 0, 5) give an angle of
      // 45 against the reference (0, 10). The yaw added is 45 when mounted on the acting unit and
      // 225 when mounted on the target.
      const float base = e.BoolParams0 ? 0.0f : 180.0f;
      const float angle = first ? SignedAngle(CampReference(camp), GroundDirection(selfFSM->Trans->Position(),
                                                                                   first->Trans->Position()))
                                : 0.0f;
      AddWorldYaw(t, base + angle);
    }
  }
  if (e.DoubleParams1 > 0) {
    // The timer can outlast the handler, so it holds a handle and does nothing once the handler is
    // gone.
    engine::Handle<SkillEvent_PlayEffect> self(this);
    IEnumeratorTool::WaitingForExecTimeScale(engine::Math::Narrow(e.DoubleParams1), [self] {
      SkillEvent_PlayEffect* handler = self.Get();
      if (!handler) return;
      handler->Destroy();
      // Destroy here recycles the effects without marking the handler dead, so the timer does that
      // itself.
      handler->SetDead(true);
    });
  }
}

void SkillEvent_PlayEffect::Destroy() {
  // The list is emptied before recycling starts, so a second or nested call finds nothing and no
  // effect is given back twice.
  const std::vector<engine::Handle<engine::Transform>> effects = std::move(effectList);
  effectList.clear();
  for (const auto& effect : effects)
    if (effect) RoleManager::RecycleEffect(effect->GetSceneObject());
}

void SkillEvent_BoneEffect::DoNew(SceneEntity* selfFSM) {
  // Stays alive past DoNew, since the effect is tied to a clip; OnPlayEnd or Destroy marks it dead
  // later.
  SetDead(false);
  const G_SkillEvent& e = *eventData;
  if (e.StrParam0.empty()) {
    engine::Log::Error("[美术]:绑骨特效资源路径没有配置");
    SetDead(true);
    return;
  }
  if (!selfFSM || !selfFSM->skillCom || !selfFSM->skillCom->Trans()) return;
  _selfFsm = selfFSM;
  engine::Transform* parent = selfFSM->skillCom->Trans();
  // With no node name, or a name the model does not have, the effect hangs on the model's root.
  if (!e.StrParam1.empty())
    if (engine::Transform* child = parent->Find(e.StrParam1)) parent = child;
  engine::SceneObject* prefab = RoleManager::LoadCachePrefabBundle(e.StrParam0);
  engine::Transform* t = prefab ? SkillEffectCache::SkillEffectPool().Spawn(prefab, nullptr) : nullptr;
  if (!t) return;
  Attach(t, parent);
  t->SetLocalScale(engine::Vector3::One);
  t->GetSceneObject()->SetActive(true);
  _effectObj = t->GetSceneObject();
  QV::Ostrel::AniPlayer* player = selfFSM->skillCom->AniPlayer();
  // Listens on the clip playing at this moment. Without a player or a clip no listener is added,
  // and the effect stays until Destroy.
  if (player && player->CurClip())
    player->AddListener(player->CurClip()->Name(), QV::Ostrel::AnimationState::OnPlayEnd,
                        engine::Listener<int>(this, &SkillEvent_BoneEffect::OnPlayEnd));
}

void SkillEvent_BoneEffect::OnPlayEnd(int fid) {
  SceneEntity* unit = _selfFsm.Get();
  QV::Ostrel::AniPlayer* player = unit && unit->skillCom ? unit->skillCom->AniPlayer() : nullptr;
  // Example for the test below: with 30 idle frames, fid 29 is the last frame and keeps the
  // effect, while fid 12 means idle was cut short and ends it.
  QV::Ostrel::AniClip* clip = player ? player->CurClip() : nullptr;
  // The idle clip reaching its own last frame loops on; it does not end the effect.
  if (clip && clip->Name() == "idle.QVAni" && fid + 1 == static_cast<int>(clip->frames.size())) return;
  if (player && clip)
    player->RemoveListener(clip->Name(), QV::Ostrel::AnimationState::OnPlayEnd,
                           engine::Listener<int>(this, &SkillEvent_BoneEffect::OnPlayEnd));
  if (_effectObj) RoleManager::RecycleEffect(_effectObj.Get());
  // Cleared so that a later Destroy returns early instead of recycling the same object again.
  _effectObj = nullptr;
  SetDead(true);
}

void SkillEvent_BoneEffect::Destroy() {
  if (!_effectObj) return;
  RoleManager::RecycleEffect(_effectObj.Get());
  _effectObj = nullptr;
  SetDead(true);
}

void SkillEvent_PlayAudio::DoNew(SceneEntity* selfFSM) {
  const G_SkillEvent& e = *eventData;
  if (!e.StrParam0.empty()) {
    // The manager handle is static and so shared by every audio handler; the lookup is repeated
    // only when the handle is empty.
    if (!soundMgr) soundMgr = Brimwick::AppFacade::Instance().GetManager<Brimwick::SoundManager>();
    if (selfFSM && soundMgr)
      soundMgr->PlaySkillSound(e.StrParam0, 1, 0, engine::Vector3::Zero, 128, false, 0.6f, 1.2f, extension);
  }
  SetDead(true);
}

}  // namespace Zal::Skill
