/*
 * Registers the resource types and start-up scenes, then loads the start scene and returns that
 * load's result.
 */
#include "core/boot.h"

#include <string>

#include "core/scenes/start_up_scenes.h"
#include "engine/scene/scenes.h"
#include "resources/resource_types.h"

namespace Brimwick {

bool BootApplication() {
  Quillmore::Resources::RegisterTypes();
  RegisterStartUpScenes();
  return engine::Scenes::Load(std::string(StartUpScenes::Start));
}

}  // namespace Brimwick
