#include "skill/events/camera_events.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "fight/pose/ani_player.h"
#include "view/camera/camera_manager.h"

namespace {

// The camera's current pose becomes its previous pose.
void RecordCameraPose() {
  if (CameraManager* camera = CameraManager::Instance())
    if (CameraController* ctrl = camera->cameraCtrl.Get()) ctrl->RecordCurCameraData();
}

}  // namespace

namespace Zal::Skill {

void SkillEvent_101_CameraShake::DoNew(SceneEntity* /*selfFSM*/) {
  isDead = false;
  const int mode = static_cast<int>(eventData->DoubleParams0);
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
    isDead = true;
    return;
  }
  // The shake may end after the fight has destroyed this handler.
  engine::Handle<SkillEvent_101_CameraShake> self(this);
  camera->StartCameraShake(time, amplitude, 1, [self] {
    if (SkillEvent_101_CameraShake* handler = self.Get()) handler->isDead = true;
  });
}

void SkillEvent_107_VistrelCamera::DoNew(SceneEntity* /*selfFSM*/) {
  isDead = false;
  RecordCameraPose();
}

}  // namespace Zal::Skill

void SkillEvent_103_TimeScale::DoNew(SceneEntity* /*selfFSM*/) {
  engine::Time::SetTimeScale(QV::Ostrel::AniPlayer::ActSpeed * static_cast<float>(eventData->DoubleParams0));
  isDead = true;
}

void SkillEvent_109_VistrelCameraUsualSkill::DoNew(SceneEntity* /*selfFSM*/) {
  if (!isDead) RecordCameraPose();
}

void SkillEvent_110_VistrelCameraBossSkill::DoNew(SceneEntity* /*selfFSM*/) {
  if (!isDead) RecordCameraPose();
}
