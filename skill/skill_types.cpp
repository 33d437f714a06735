/*
 * One guarded pass registers the pose types, then SkillPlayer_TBS; concurrent callers wait for it,
 * and later ones return at once.
 */
#include "skill/skill_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "fight/pose/pose_types.h"
#include "skill/skill_player_process.h"

namespace Zal::Skill {

void RegisterSkillTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    QV::Ostrel::RegisterPoseTypes();
    engine::TypeRegistry::Register<SkillPlayer_TBS>();
  });
}

}  // namespace Zal::Skill
