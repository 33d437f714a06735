/*
 * Registers the fight's component types through call_once: the first caller runs the list, while
 * later or concurrent callers wait for it to finish and then do nothing.
 */
#include "fight/fight_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "fight/character_entity.h"
#include "fight/head_info.h"
#include "fight/pop_up.h"
#include "fight/pose/pose_types.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "fight/time_scale_manager.h"

void RegisterFightTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The pose types go in first, from their own list; a new fight component needs a line of its
    // own below.
    QV::Ostrel::RegisterPoseTypes();
    engine::TypeRegistry::Register<CharacterEntity>();
    engine::TypeRegistry::Register<SceneEntity>();
    engine::TypeRegistry::Register<SceneComponent>();
    engine::TypeRegistry::Register<TimeScaleProcessor>();
    engine::TypeRegistry::Register<PopUpGoScript>();
    engine::TypeRegistry::Register<HeadInfo>();
    engine::TypeRegistry::Register<FightPopInfo>();
    engine::TypeRegistry::Register<FightPosScript>();
  });
}
