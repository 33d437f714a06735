#include "startup/boot.h"

#include <string>

#include "core/core_types.h"
#include "engine/scene/scenes.h"
#include "fight/fight_types.h"
#include "resources/resource_types.h"
#include "skill/events/skill_event_types.h"
#include "skill/template/template_types.h"
#include "startup/debug/debug_manager.h"
#include "startup/demo/demo_components.h"
#include "startup/escape_quit.h"
#include "startup/game_manager.h"
#include "startup/scene_stage_manager.h"
#include "startup/scenes/pre_loading_scene.h"
#include "startup/scenes/start_up_scenes.h"
#include "startup/start_up_services.h"
#include "ui/ui_types.h"
#include "view/camera/camera_types.h"
#include "view/effects/effects_types.h"
#include "view/screen/screen_types.h"
#include "view/shading/shading_types.h"
#include "view/shadow/shadow_types.h"

namespace Brimwick {
namespace {

// The start-up composition's managers and behaviours, for templates, scene data and scripts to name.
void RegisterStartUpTypes() {
  engine::TypeRegistry::Register<GameManager>();
  engine::TypeRegistry::Register<SceneStageManager>();
  engine::TypeRegistry::Register<EscapeQuit>();
  engine::TypeRegistry::Register<ASceneLoadingTransition>();
  engine::TypeRegistry::Register<PreLoadingScene>();
}

}  // namespace

bool BootApplication() {
  InstallStartUpServices();
  Quillmore::Resources::RegisterTypes();
  RegisterCoreTypes();
  RegisterStartUpTypes();
  // Hero model templates carry pose players and timelines; the fight manager offers every registered type
  // to the skill-event registry when it is made.
  Zal::Skill::RegisterSkillEventTypes();
  // Unit templates carry the unit and its model holder.
  RegisterFightTypes();
  // Skill templates carry the skill root and its parts; fight units the casting component.
  RegisterSkillTemplateTypes();
  // Props, effects and interface images carry the small render components.
  RegisterEffectsTypes();
  // Bundles carry shader property sets; scenes the component that attaches one.
  RegisterShadingTypes();
  // Battle scenes carry the camera's components.
  RegisterCameraTypes();
  // Battle scenes carry the shadow manager; casters' shadow quads get their dummy by type name.
  RegisterShadowTypes();
  // Cameras carry the screen effects.
  RegisterScreenTypes();
  // Templates of the start-up scenes may carry UI components (localization, tweens, listeners, the battery
  // indicator) before any script runs.
  RegisterUiComponentTypes();
  // Scenes and templates may carry the developer aids and the demo components.
  RegisterDebugTypes();
  RegisterDemoTypes();
  RegisterStartUpScenes();
  return engine::Scenes::Load(std::string(StartUpScenes::Start));
}

}  // namespace Brimwick
