/*
 * Drives the skill camera and the time scale when a skill's events run. A handler decides through
 * SetDead how long it stays alive: the time scale ends at once, a started shake ends in the
 * camera's callback, and event 107 lives on until OnStopped. Event 107 also keeps a list of
 * virtual cameras waiting for an effect; OfferToVistrelCamera finds the live handler and passes it
 * the effect, which SetNotConfigured matches by name.
 */
#include "skill/events/camera_events.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "fight/pose/ani_player.h"
#include "fight/role_manager.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "skill/skill_component.h"
#include "view/camera/camera_manager.h"

namespace {

// The camera's current pose becomes its previous pose.
void RecordCameraPose() {
  // Without a camera manager or controller nothing is recorded.
  if (CameraManager* camera = CameraManager::Instance())
    if (CameraController* ctrl = camera->cameraCtrl.Get()) ctrl->RecordCurCameraData();
}

}  // namespace

namespace Zal::Skill {

void SkillEvent_101_CameraShake::DoNew(SceneEntity* /*selfFSM*/) {
  SetDead(false);
  const int mode = engine::Math::TruncToInt(eventData->DoubleParams0);
  float time = 0, amplitude = 0;
  if (mode == 1) {
    time = 0.06f;
    amplitude = 0.09f;
  } else if (mode == 0) {
    time = 0.09f;
    amplitude = 0.24f;
  } else {
    return;
  }
  CameraManager* camera = CameraManager::Instance();
  if (!camera) {
    // Without a camera no callback will come, so the handler has to end here.
    SetDead(true);
    return;
  }
  // The shake may end after the fight has destroyed this handler.
  engine::Handle<SkillEvent_101_CameraShake> self(this);
  camera->StartCameraShake(time, amplitude, 1, [self] {
    if (SkillEvent_101_CameraShake* handler = self.Get()) handler->SetDead(true);
  });
}

void SkillEvent_107_VistrelCamera::DoNew(SceneEntity* /*selfFSM*/) {
  SetDead(false);
  RecordCameraPose();
}

// An empty `vagueKey` is found in every key and so takes the first entry. The matched entry stays
// in the list, so a later effect of the same name re-aims the same camera. Key "fx/a/b" looks for
// the child "a/b".
bool SkillEvent_107_VistrelCamera::SetNotConfigured(std::string_view vagueKey, engine::Transform* target) {
  for (auto& [key, waiting] : notConfiguredMap) {
    if (key.find(vagueKey) == std::string::npos) continue;
    // A null target skips the child lookup and is assigned as it is, leaving the camera with no
    // aim.
    engine::Transform* aim = target;
    if (const auto slash = key.find('/'); slash != std::string::npos && target) {
      if (engine::Transform* child = target->Find(std::string_view(key).substr(slash + 1)))
        aim = child;
      else
        engine::Log::Error("[美术]:虚拟相机配置中没有该目标路径:{0}", key);
    }
    // True means that a key matched: it is returned even when the waiting camera no longer exists.
    if (engine::VirtualCamera* camera = waiting.camera.Get())
      (waiting.isFollow ? camera->Follow : camera->LookAt) = aim;
    return true;
  }
  return false;
}

void SkillEvent_107_VistrelCamera::AddNotConfigured(std::string key, engine::VirtualCamera* target,
                                                    bool isFollowAttr) {
  // Keys may repeat; the one added first wins the match.
  notConfiguredMap.emplace_back(std::move(key), NotConfigured{target, isFollowAttr});
}

engine::Transform* SkillEvent_107_VistrelCamera::FindTargetTransform(int targetEnum, std::string_view path,
                                                                     SceneEntity* selfFSM) const {
  const SceneComponent* scene = SceneComponent::Current();
  // Sides are seen from the acting unit. For camp 1 the other side is 2; for any other value,
  // including the 0 used without a unit, it is 1.
  const int camp = selfFSM ? selfFSM->charData->camp : 0;
  const int other = camp == 1 ? 2 : 1;
  switch (static_cast<VistrelTargetEnum>(targetEnum)) {
    case VistrelTargetEnum::WorldCenter:
      return scene ? scene->worldCenter.Get() : nullptr;
    case VistrelTargetEnum::CampCenter1:
      return scene ? scene->GetCampCenterTransform(camp) : nullptr;
    case VistrelTargetEnum::CampCenter2:
      return scene ? scene->GetCampCenterTransform(other) : nullptr;
    case VistrelTargetEnum::CampCaster1:
      return scene ? scene->GetCampCasterTransform(camp) : nullptr;
    case VistrelTargetEnum::CampCaster2:
      return scene ? scene->GetCampCasterTransform(other) : nullptr;
    // `path` matters in this case alone, searched below the main target's model; the scene anchors
    // ignore it.
    case VistrelTargetEnum::Target: {
      const SceneEntity* target = selfFSM && selfFSM->skillCom
                                      ? RoleManager::GetSceneEntityById(selfFSM->skillCom->targetId)
                                      : nullptr;
      return target && target->model ? target->model->GetTransform()->Find(path) : nullptr;
    }
    default:
      return nullptr;
  }
}

void SkillEvent_107_VistrelCamera::OnStopped(engine::TimelineDirector* director) {
  // The camera reset needs the manager, but the handler ends with or without it.
  if (CameraManager* camera = CameraManager::Instance()) {
    if (engine::VirtualCameraBrain* brain = camera->vistrelBrain.Get()) brain->SetEnabled(false);
    if (director) director->GetSceneObject()->SetActive(false);
    if (CameraController* ctrl = camera->cameraCtrl.Get()) {
      ctrl->BackToPreviewCameraState();
      ctrl->SetCameraDragLock(false);
    }
  }
  // The role manager's head bars (ShowHideHead) do nothing. Nothing subscribes this handler, so there is no
  // subscription to remove.
  SetDead(true);
}

void OfferToVistrelCamera(engine::Transform* effect) {
  if (!effect) return;
  const auto camera = SkillEventManager::Inst().FirstActiveEvent<SkillEvent_107_VistrelCamera>();
  if (!camera) return;
  const std::string& name = effect->GetSceneObject()->Name();
  // Without a "(" the search gives npos and the whole name is used, so "fx_hit(Clone)" and
  // "fx_hit" both offer "fx_hit".
  camera->SetNotConfigured(std::string_view(name).substr(0, name.find('(')), effect);
}

}  // namespace Zal::Skill

void SkillEvent_103_TimeScale::DoNew(SceneEntity* /*selfFSM*/) {
  // The factor is relative to the fight speed: ActSpeed 2 with a factor of 0.5 gives a time scale
  // of 1.
  engine::Time::SetTimeScale(QV::Ostrel::AniPlayer::ActSpeed *
                             engine::Math::Narrow(eventData->DoubleParams0));
  SetDead(true);
}

void SkillEvent_109_VistrelCameraUsualSkill::DoNew(SceneEntity* /*selfFSM*/) {
  // A handler already dead records nothing. Unlike event 107, this one does not set its own dead
  // flag first.
  if (!IsDead()) RecordCameraPose();
}

// The same rule as event 109.
void SkillEvent_110_VistrelCameraBossSkill::DoNew(SceneEntity* /*selfFSM*/) {
  if (!IsDead()) RecordCameraPose();
}
