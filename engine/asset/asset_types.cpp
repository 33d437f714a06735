/*
 * Registers the asset library's own types once per process, even when several threads make the
 * first call together.
 */
#include "engine/asset/asset_types.h"

#include <mutex>

#include "engine/asset/data_asset.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"

namespace engine {

void RegisterAssetTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    TypeRegistry::Register<Transform>();
    TypeRegistry::Register<DataAsset>();
  });
}

}  // namespace engine
