/*
 * Starts, ends and shakes the battle's skill cameras on behalf of the skill's parts. Most parts
 * count down in OnUpdate, act on one frame and then finish through DestroySelf;
 * SkillStartShakeCamera acts straight from StartSkill. The parts share state through the camera
 * manager: CameraPlay sets curCameraType, ShakeCamera reads it to pick what to shake, and
 * CameraBack uses it to find the return track and then resets it to None. Paths that can't act
 * still finish the part, because the skill object waits for it.
 */
#include "skill/template/skill_camera_parts.h"

#include <cstddef>
#include <vector>

#include "engine/anim/timeline.h"
#include "engine/anim/virtual_camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "fight/fight_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "foundation/config/user_config.h"

namespace {

constexpr const char* kCameraLog = "相机技能操作";

CameraManager* Manager() {
  return CameraManager::GetInstance();
}

// The caster is on the enemy side: the camera is not this skill's to move.
bool EnemyCaster(const SkillBase& part) {
  // A missing skill, caster or charData gives false, so an unknown caster isn't taken for an
  // enemy.
  const Skill* s = part.skill.Get();
  const SceneEntity* caster = s ? s->startGo.Get() : nullptr;
  return caster && caster->charData && caster->charData->camp == 2;
}

engine::Transform* MainCameraTransform(CameraManager* manager) {
  engine::Camera* camera = manager ? manager->mainCamera.Get() : nullptr;
  return camera ? camera->GetTransform() : nullptr;
}

engine::Transform* Aim(SceneEntity* unit) {
  return unit ? unit->GetModelPos(SkillPlayCameraNormalSkill::CAMERAPOINT) : nullptr;
}

// The fight-speed countdown of the players; true on the frame the part should act.
bool CountDown(float& delay) {
  // The field itself is used up, and fight speed is read again each frame: a delay of 1 lasts half
  // a second at speed 2, and a delay of 0 acts on the first update.
  delay -= engine::Time::DeltaTime() * SkillBase::FightSpeed();
  return delay <= 0;
}

}  // namespace

// ---- SkillPlayCameraNormalSkill ----

void SkillPlayCameraNormalSkill::StartSkill(float /*speed*/) {
  // OnUpdate doesn't look at ignoreScript, so this has to run before the countdown ends for the
  // flag to hold the camera back.
  if (!destroyed && ignoreScript) DestroySelf();
}

void SkillPlayCameraNormalSkill::OnUpdate() {
  if (!destroyed && CountDown(delay)) CameraPlay();
}

void SkillPlayCameraNormalSkill::CameraPlay() {
  CameraManager* manager = Manager();
  Skill* s = skill.Get();
  if (EnemyCaster(*this) || !manager || !s) {
    DestroySelf();
    return;
  }
  if (CameraController* ctrl = manager->cameraCtrl.Get()) {
    // Recorded before the brain and the timeline are started below, while the camera is still
    // where the player left it.
    ctrl->RecordCurCameraData();
    ctrl->SetCameraDragLock(true);
  }
  const int kind = static_cast<int>(cameraType);
  engine::TimelineDirector* director = manager->DirectorAt(kind);
  manager->curCameraType = cameraType;
  if (!director) {
    // The battle scene has no skill camera of this kind.
    engine::Log::Error("SkillPlayCameraNormalSkill: the battle scene has no skill camera {0}", kind);
    // Back to None, so that a later SkillPlayCameraBack ends without playing anything and a
    // SkillPlayCameraShake turns to the main camera.
    manager->curCameraType = VistrelMoveType::None;
    DestroySelf();
    return;
  }
  SceneComponent* scene = manager->sceneComponent.Get();
  if (cameraType == VistrelMoveType::BuffSkill) {
    // This kind looks at the scene and not at single units. Without the dolly, its virtual camera
    // or the scene, the timeline still plays with the aim it already had.
    engine::Transform* dolly = manager->SkillRootFind("buff/CMDolly");
    if (auto* vcam = dolly ? dolly->GetSceneObject()->GetComponent<engine::VirtualCamera>() : nullptr;
        vcam && scene) {
      vcam->Follow = scene->worldCenter;
      vcam->LookAt = scene->GetCampCenterTransform(1);
    }
  } else {
    engine::Transform* holder = manager->FindUnder(director, "TargetGroup");
    auto* group = holder ? holder->GetSceneObject()->GetComponent<engine::TargetGroup>() : nullptr;
    if (!group) {
      manager->curCameraType = VistrelMoveType::None;
      engine::Log::Info(kCameraLog);
      DestroySelf();
      return;
    }
    auto& members = group->targets;
    // Member 0 is the caster's and the targets start at member 1. Aim gives null for a unit that
    // is gone, which clears that member's target.
    if (!members.empty()) members[0].target = Aim(s->startGo.Get());
    if (cameraType == VistrelMoveType::AllSkill) {
      if (!s->targetGos.empty()) {
        // Members beyond the targets keep theirs.
        const auto targets = s->targetGos[0];
        // Only the first id group is used. With three members in the group, targets 0 and 1 fill
        // members 1 and 2, and a third target is left out.
        for (std::size_t i = 0; i < targets.size() && i + 1 < members.size(); ++i)
          members[i + 1].target = Aim(targets[i].Get());
      }
    } else if (members.size() > 1) {
      members[1].target = Aim(s->targetGo.Get());
    }
  }
  manager->SetFirstVistrelMuted(kind, false);
  manager->SetBrainEnabled(true);
  if (scene && scene->usualSkillAttackTimeLine) scene->usualSkillAttackTimeLine->SetActive(true);
  // Rewound first, so a repeated cast plays from the start and not from where the last one
  // stopped.
  director->Stop();
  director->time = 0;
  director->Play();
  engine::Log::Info(kCameraLog);
  DestroySelf();
}

// ---- SkillPlayCameraBack ----

void SkillPlayCameraBack::StartSkill(float /*speed*/) {
  if (!destroyed && ignoreScript) DestroySelf();
}

void SkillPlayCameraBack::OnUpdate() {
  if (!destroyed && CountDown(delay)) CameraBack();
}

void SkillPlayCameraBack::CameraBack() {
  CameraManager* manager = Manager();
  // With None there is nothing to return from, which also covers a second back part after the
  // first has reset the type.
  if (EnemyCaster(*this) || !manager || manager->curCameraType == VistrelMoveType::None) {
    DestroySelf();
    return;
  }
  // Taken before curCameraType is reset below; it serves both as the skill camera's index and as
  // the index of its return track.
  const int kind = static_cast<int>(manager->curCameraType);
  manager->SetFirstVistrelMuted(kind, true);
  engine::Transform* back = manager->SkillRootFind("FanHui");
  auto* director = back ? back->GetSceneObject()->GetComponent<engine::TimelineDirector>() : nullptr;
  engine::TimelineAsset* asset = director ? director->playableAsset.Get() : nullptr;
  bool unmuted = false;
  if (asset) {
    for (int i = 0; i < asset->outputTrackCount(); ++i) {
      engine::TrackAsset* track = asset->GetOutputTrack(i);
      if (!track) continue;
      // Leaves one return track audible to the director: for kind 2 of four tracks, track 2 is
      // unmuted and 0, 1 and 3 are muted. If the index is past the end or its track is null,
      // `unmuted` stays false and the camera goes back without a timeline.
      track->muted = i != kind;
      unmuted = unmuted || i == kind;
    }
  }
  // Reset before the return timeline plays, so a shake that comes during the return moves the main
  // camera.
  manager->curCameraType = VistrelMoveType::None;
  // `unmuted` can be true only when the asset was found, so the director needs no null test here.
  if (unmuted) {
    director->Stop();
    director->time = 0;
    manager->ListenBackTimeLine(director);
    director->extrapolationMode = engine::DirectorWrapMode::None;
    director->Play();
  } else {
    // No return track for the kind: back at once.
    manager->SetBrainEnabled(false);
    if (SceneComponent* scene = manager->sceneComponent.Get())
      if (scene->usualSkillAttackTimeLine) scene->usualSkillAttackTimeLine->SetActive(false);
    if (CameraController* ctrl = manager->cameraCtrl.Get()) {
      ctrl->BackToPreviewCameraState();
      ctrl->SetCameraDragLock(false);
    }
  }
  engine::Log::Info("==========返回");
  DestroySelf();
}

// ---- SkillPlayCameraShake ----

void SkillPlayCameraShake::OnUpdate() {
  if (!destroyed && CountDown(delay)) ShakeCamera();
}

// `amplitude` and `frequency` count only while a skill camera runs; the main camera shakes with
// fixed strength, and `time` serves both.
void SkillPlayCameraShake::ShakeCamera() {
  CameraManager* manager = Manager();
  if (!EnemyCaster(*this) && manager) {
    if (manager->curCameraType == VistrelMoveType::None) {
      if (engine::Transform* camera = MainCameraTransform(manager))
        engine::Tweens::ShakePosition(camera, time, engine::Vector3(10, 10, 10), 3)
            .SetDelay(delay > 0 ? delay : 0)
            .SetEase(engine::Ease::InOutQuad);
    } else {
      // The buff camera sits at a fixed path, the others under their own director. The offset
      // found here may be null and is handed on as it is.
      engine::Transform* holder =
          manager->curCameraType == VistrelMoveType::BuffSkill
              ? manager->SkillRootFind("buff/CMDolly")
              : manager->FindUnder(manager->DirectorAt(static_cast<int>(manager->curCameraType)), "CMGroup");
      auto* offset =
          holder ? holder->GetSceneObject()->GetComponent<engine::CameraOffsetExtension>() : nullptr;
      if (CameraController* ctrl = manager->cameraCtrl.Get())
        ctrl->StartShakeCamera(offset, time, amplitude, frequency, nullptr);
    }
  }
  DestroySelf();
}

// ---- SkillStartShakeCamera ----

void SkillStartShakeCamera::StartSkill(float speed) {
  if (destroyed) return;
  // The tween does the waiting, so the speed is applied just once: delay 1 becomes 0.5 at speed
  // 1.5, and -1 at speed 3, which is raised to 0 below. The part can therefore finish at once
  // while its shake is still to come.
  delay = SpeedDelay(delay, speed);
  Skill* s = skill.Get();
  if (engine::Transform* camera = MainCameraTransform(Manager()); camera && s && s->startGo)
    engine::Tweens::ShakePosition(camera, time, shakeAmount, 100)
        .SetDelay(delay > 0 ? delay : 0)
        .SetEase(engine::Ease::InOutQuad);
  DestroySelf();
}

// ---- SkillTargetShakeCamera ----

void SkillTargetShakeCamera::OnUpdate() {
  if (!destroyed && CountDown(delay)) PlayShake();
}

void SkillTargetShakeCamera::ClearTargetEvent() {
  // Ends the part without a shake. The test matters because the countdown or the hit may already
  // have finished it.
  if (!destroyed) DestroySelf();
}

void SkillTargetShakeCamera::PlayShake() {
  // Both the countdown and ApplyTargetEvent lead here; whichever comes first shakes, and the other
  // stops at this test. The shake shortens with the fight: a `time` of 0.4 lasts 0.2 with a
  // divisor of 2. When the setting is off, the part still finishes.
  if (destroyed) return;
  Skill* s = skill.Get();
  // A non-zero setting enables the shakes.
  if (Config::User_Config::blockShakeCamera != 0 && s && s->startGo)
    if (engine::Transform* camera = MainCameraTransform(Manager()))
      engine::Tweens::ShakePosition(camera, time / FightManager::SpeedDivisor(), shakeAmount, 10);
  DestroySelf();
}
