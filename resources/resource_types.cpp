/*
 * Registers the engine's types and then this library's component types inside one call_once, so
 * concurrent callers cause a single registration and return only when it has finished.
 */
#include "resources/resource_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "engine/startup/engine_types.h"
#include "resources/asset_watchers.h"
#include "resources/model_loader.h"

namespace Quillmore::Resources {

void RegisterTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    engine::RegisterEngineTypes();
    engine::TypeRegistry::Register<AssetWatcher>();
    engine::TypeRegistry::Register<TextureWatcher>();
    engine::TypeRegistry::Register<TextAssetWatcher>();
    engine::TypeRegistry::Register<ModelLoader>();
    engine::TypeRegistry::Register<PrefabInstance>();
  });
}

}  // namespace Quillmore::Resources
