#include "skill/events/camera_events.h"

#include "engine/core/time.h"
#include "fight/pose/ani_player.h"

void SkillEvent_103_TimeScale::DoNew(SceneEntity* /*selfFSM*/) {
  engine::Time::SetTimeScale(QV::Ostrel::AniPlayer::ActSpeed * static_cast<float>(eventData->DoubleParams0));
  isDead = true;
}
