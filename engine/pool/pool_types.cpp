/*
 * Registers the spawn pool type once per process; concurrent callers wait until that is done.
 */
#include "engine/pool/pool_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "engine/pool/spawn_pool.h"

namespace engine {

void RegisterPoolTypes() {
  static std::once_flag once;
  std::call_once(once, [] { TypeRegistry::Register<SpawnPool>(); });
}

}  // namespace engine
