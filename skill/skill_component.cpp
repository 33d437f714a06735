/*
 * Joins a unit's model, its animation player and its skill data, and carries out the unit's idle,
 * hurt, death, rebirth and victory states. Init must run first: it finds the mount points, builds
 * the skill player and collects the resource paths. Later calls drive the animation player and
 * report back to the owning unit through _fsm. IsDead and IsCanAction gate the reactions, and
 * isIdle keeps the idle skill's first events from firing on each loop. OnDestroy drops it all
 * again, so most methods test their pointers before use.
 */
#include "skill/skill_component.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "foundation/scene/ienumerator_tool.h"
#include "skill/skill_effect_cache.h"
#include "skill/skill_event_manager.h"

namespace {

using QV::Ostrel::AnimationState;
using Pose = QV::Ostrel::AniPlayer;

constexpr int kFighter = 1;
constexpr int kEnemyCamp = 2;
// The skill whose first block's frame-0 events the idle hook fires.
constexpr int kIdleSkillId = 10;
constexpr float kRebirthEffectSeconds = 0.5f;

}  // namespace

SkillComponent::SkillComponent(Zal::Skill::ISkillUnit* fsm) : _fsm(fsm) {}

void SkillComponent::Init(engine::Transform* heroTransform) {
  if (!heroTransform) return;
  Trans_ = heroTransform;
  engine::SceneObject* model = heroTransform->GetSceneObject();
  AniPlayer_ = model->GetComponent<Pose>();
  const SkillPlayer_TBS* timeline = model->GetComponent<SkillPlayer_TBS>();
  // A model without the timeline component still gets a skill player, built with null skill text.
  SkillPlayer_ =
      std::make_unique<SkillPlayerProcess>(AniPlayer_.Get(), timeline ? timeline->SkillText.Get() : nullptr);

  engine::Transform* effectPoint = heroTransform->Find(EFFECTPOINT);
  engine::Transform* staticPoint = heroTransform->Find(STATICPOINT);
  engine::Transform* headPoint = heroTransform->Find(HEADPOINT);
  engine::Transform* atkPoint = heroTransform->Find(ATKPOINT);
  engine::Transform* behurtPoint = heroTransform->Find(BEHURTPOINT);
  engine::Transform* cameraPoint = heroTransform->Find(CAMERAPOINT);
  if (effectPoint) effectPoint->SetLocalScale(engine::Vector3::One);
  // The order must match kMountPoints, because GetTransformNode pairs the two by index. A missing
  // camera point falls back to the effect point.
  _transformDictionary = {effectPoint, atkPoint,  behurtPoint,
                          staticPoint, headPoint, cameraPoint ? cameraPoint : effectPoint};
  // The head and camera points may be absent without an error. The error does not stop Init, and
  // missing points stay null.
  if (!effectPoint || !atkPoint || !behurtPoint || !staticPoint)
    engine::Log::Error("英雄:{}缺少指定点:EffectPoint、AtkPoint、BehurtPoint、StaticPoint", model->Name());

  // Paths are collected in event order and not made unique, so an effect used by two events is
  // listed twice.
  ResourcePathList = std::make_unique<std::vector<std::string>>();
  AudioPathList = std::make_unique<std::vector<std::string>>();
  if (const auto& skills = SkillPlayer_->GSkills())
    for (const auto& skill : skills->SkillList)
      for (const auto& block : skill->Blocks)
        for (const auto& e : block->Events) {
          if (e->EventName == "PlayEffect" || e->EventName == "BoneEffect") {
            ResourcePathList->push_back(e->StrParam0);
          } else if (e->EventName == "Trajectory") {
            // Either trajectory path may be left empty, and empty ones are not listed.
            if (!e->StrParam0.empty()) ResourcePathList->push_back(e->StrParam0);
            if (!e->StrParam1.empty()) ResourcePathList->push_back(e->StrParam1);
          } else if (e->EventName == "PlayAudio") {
            AudioPathList->push_back(e->StrParam0);
          }
        }

  if (Pose* player = AniPlayer_.Get()) player->RemoveAllListener();

  // Starts from zero so that the facing does not depend on how the model was turned before. An
  // enemy-camp unit then gets a yaw of 180, and the result is stored as the default direction.
  heroTransform->SetEulerAngles(engine::Vector3::Zero);
  if (_fsm && _fsm->UnitCamp() == kEnemyCamp)
    heroTransform->SetEulerAngles(heroTransform->EulerAngles() + engine::Vector3(0, 180, 0));
  _defaultDir = heroTransform->EulerAngles();
}

engine::Transform* SkillComponent::GetTransformNode(std::string_view name) const {
  for (std::size_t i = 0; i < kMountPoints.size(); ++i)
    if (kMountPoints[i] == name) return _transformDictionary[i].Get();
  return nullptr;
}

// Searches the model itself, so it also reaches nodes that are not among the fixed mount points.
engine::Transform* SkillComponent::GetBossTransformNode(std::string_view name) const {
  const engine::Transform* root = Trans_.Get();
  return root ? root->Find(name) : nullptr;
}

void SkillComponent::SetAtkTargetIds(std::vector<int> b) {
  targetIds = std::move(b);
  // An empty list clears targetIds but leaves targetId at its former value.
  if (!targetIds.empty()) targetId = targetIds.front();
}

void SkillComponent::PlayAndDefault(std::string_view clip, std::string_view defaultClip) {
  Pose* player = AniPlayer_.Get();
  if (!player) return;
  player->SetDefaultAnimation(std::string(defaultClip));
  player->Play(clip);
}

void SkillComponent::OnIdle() {
  // Lets OnIdleUpdate fire the idle events again at the next frame 0.
  isIdle = false;
  PlayAndDefault(Pose::IDLE, Pose::IDLE);
}

void SkillComponent::OnVictory(std::function<void()> action) {
  // Without a player the action is dropped and never called.
  Pose* player = AniPlayer_.Get();
  if (!player) return;
  if (action) {
    // Called the first time the clip ends, then forgotten; the listener stays.
    auto once = std::make_shared<std::function<void()>>(std::move(action));
    player->AddListener(Pose::VICTORY, AnimationState::OnPlayEnd,
                        engine::Listener<int>(
                            [once](int) {
                              if (!*once) return;
                              // Moved out and cleared before it runs, so a victory clip that ends
                              // again, even from inside the action, does not call it twice.
                              auto run = std::move(*once);
                              *once = nullptr;
                              run();
                            },
                            this));
  }
  PlayAndDefault(Pose::VICTORY, Pose::IDLE);
}

void SkillComponent::OnBeHurt(int /*beHurtType*/) {
  if (Pose* player = AniPlayer_.Get()) player->Play(Pose::BEHURT);
}

void SkillComponent::OnDeath() {
  // A second death call changes nothing, so the die clip is not restarted.
  if (IsDead) return;
  if (_fsm) _fsm->ShowHideHead(false);
  PlayAndDefault(Pose::DIE, Pose::NONE);
  IsDead = true;
  IsCanAction = false;
}

void SkillComponent::OnRebirth() {
  if (_fsm) _fsm->ShowHideHead(true);
  OnIdle();
  IsDead = false;
  IsCanAction = true;
  engine::SceneObject* effect =
      SkillEffectCache::CreateEffect(KHpHealEffectPath, GetTransformNode(EFFECTPOINT));
  // The unit's state is already restored here; a missing effect costs only the visual.
  if (!effect) return;
  effect->SetActive(true);
  // The effect may be gone before the delay is over, so the timer keeps a handle and checks it.
  IEnumeratorTool::WaitingForExecTimeScale(kRebirthEffectSeconds,
                                           [shown = engine::Handle<engine::SceneObject>(effect)] {
                                             if (shown) SkillEffectCache::RecycleEffect(shown.Get());
                                           });
}

void SkillComponent::OnDestroy() {
  // Must come before the resets below, which drop both the player and _fsm. The player is cleaned
  // up only for units of the fighter type.
  if (Pose* player = AniPlayer_.Get(); player && _fsm && _fsm->UnitEntityType() == kFighter) {
    player->ClearIdleEffect();
    player->RemoveAllListener();
    player->StopAnimation();
  }
  AniPlayer_.Reset();
  if (SkillPlayer_) SkillPlayer_->OnDestroy();
  SkillPlayer_.reset();
  ResourcePathList.reset();
  AudioPathList.reset();
  ModelPath.clear();
  _transformDictionary = {};
  Trans_.Reset();
  _fsm = nullptr;
}

void SkillComponent::OnHurt(const engine::LuaTable& detail) {
  if (!_fsm) return;
  const int damage = detail.Get<int>("damage").value_or(0);
  double hp = _fsm->UnitHp() + damage;
  // Damage is signed: negative takes hp away, positive heals. With 100 hp, -130 stops at 0; with
  // 90 of 100 hp, +30 stops at 100. A missing field counts as 0.
  hp = damage < 0 ? std::max(0.0, hp) : std::min(_fsm->UnitHpMax(), hp);
  _fsm->SetUnitHp(hp);
  _fsm->UpdateHp(static_cast<float>(hp), true);
}

void SkillComponent::OnBeHurtByDamage(int beHurtType, const engine::LuaTable& detail) {
  // Healing and zero damage play no hurt pose.
  if (detail.Get<int>("damage").value_or(0) < 0) OnBeHurt(beHurtType);
}

void SkillComponent::OnLastBeHurt(int beHurtType, const engine::LuaTable& detail) {
  OnHurt(detail);
  // A unit that cannot act plays no hurt clip, so there is no clip end to wait for and completion
  // is reported at once.
  if (!IsCanAction) {
    if (_fsm) _fsm->OnBeHurtComplete();
    return;
  }
  if (Pose* player = AniPlayer_.Get())
    player->AddListener(Pose::BEHURT, AnimationState::OnPlayEnd,
                        engine::Listener<int>(this, &SkillComponent::OnBeHurtEnd));
  OnBeHurt(beHurtType);
}

// Removes its own listener, so each final hit reports completion once and hurt clips played by
// OnBeHurt alone report nothing.
void SkillComponent::OnBeHurtEnd(int /*fid*/) {
  if (_fsm) _fsm->OnBeHurtComplete();
  if (Pose* player = AniPlayer_.Get())
    player->RemoveListener(Pose::BEHURT, AnimationState::OnPlayEnd,
                           engine::Listener<int>(this, &SkillComponent::OnBeHurtEnd));
  engine::Log::Info("{}受击动作播放结束", _fsm ? _fsm->UnitId() : 0);
}

void SkillComponent::ResetHpToRemainHp(int remainHp) {
  if (_fsm) _fsm->UpdateHp(static_cast<float>(std::max(0, remainHp)), true);
  // Zero or less kills; a positive value revives only a dead unit, so a living one gets just the
  // hp update.
  if (remainHp <= 0)
    OnDeath();
  else if (IsDead)
    OnRebirth();
}

void SkillComponent::LockAction() {
  IsCanAction = false;
  if (Pose* player = AniPlayer_.Get()) {
    player->Play(Pose::IDLE, 0, 0);
    // Leaves no default clip while locked; UnLockAction puts idle back through OnIdle.
    player->SetDefaultAnimation(std::string(Pose::NONE));
  }
}

void SkillComponent::UnLockAction() {
  IsCanAction = true;
  OnIdle();
}

void SkillComponent::OnIdleUpdate(int fid) {
  // Fires once per idle period, on frame 0, however often the clip loops.
  if (fid != 0 || isIdle) return;
  if (SkillPlayer_ && SkillPlayer_->GSkills() && _fsm)
    if (const auto* skill = SkillPlayer_->GSkills()->Find(kIdleSkillId); skill && !(*skill)->Blocks.empty())
      for (const auto& e : (*skill)->Blocks.front()->Events)
        if (e->FrameId == 0) Zal::Skill::SkillEventManager::Inst().DoEventNew(e, _fsm->UnitEntity());
  // Set even when there was no idle skill to fire, so the lookup is not repeated on each loop.
  isIdle = true;
}

void SkillComponent::OnIdelPlayEnd(int fid) {
  const Pose* player = AniPlayer_.Get();
  const QV::Ostrel::AniClip* clip = player ? player->CurClip() : nullptr;
  // An end on the clip's last frame is a plain loop and keeps the flag. With 40 frames, fid 39
  // keeps it, while fid 12 means idle was interrupted and lets the events fire again next time.
  if (!clip || fid + 1 != clip->aniFrameCount()) isIdle = false;
}
