#include "core/startup/boot.h"

#include <string>

#include "core/debug/debug_manager.h"
#include "core/demo/demo_components.h"
#include "core/scenes/start_up_scenes.h"
#include "core/startup/start_up_services.h"
#include "engine/scene/scenes.h"
#include "resources/resource_types.h"
#include "ui/text/localization_components.h"

namespace Brimwick {

bool BootApplication() {
  InstallStartUpServices();
  Quillmore::Resources::RegisterTypes();
  // Templates of the start-up scenes may carry localization components before any script runs.
  RegisterLocalizationTypes();
  // Scenes and templates may carry the developer aids and the demo components.
  RegisterDebugTypes();
  RegisterDemoTypes();
  RegisterStartUpScenes();
  return engine::Scenes::Load(std::string(StartUpScenes::Start));
}

}  // namespace Brimwick
