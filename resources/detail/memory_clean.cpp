/*
 * The clean is a single call into the engine's asset unload.
 */
#include "resources/detail/memory_clean.h"

#include "engine/asset/resources.h"

namespace Quillmore::detail {

void ClearMemory() {
  engine::Resources::UnloadUnusedAssets();
}

}  // namespace Quillmore::detail
