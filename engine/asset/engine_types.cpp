#include "engine/asset/engine_types.h"

#include <mutex>

#include "engine/asset/data_asset.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/pool/spawn_pool.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_types.h"

namespace engine {

void RegisterEngineTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    TypeRegistry::Register<Transform>();
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<AudioListener>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<SkinnedMeshRenderer>();
    TypeRegistry::Register<SpawnPool>();
    RegisterUiTypes();
    TypeRegistry::Register<DataAsset>();
  });
}

}  // namespace engine
