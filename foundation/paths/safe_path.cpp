/*
 * Asks for the data folder afresh on each call and keeps nothing.
 */
#include "foundation/paths/safe_path.h"

#include "foundation/paths/util.h"

namespace Brimwick {

std::optional<std::string> SafeDataPath(std::string_view name) {
  return SafeJoin(Util::DataPath(), name);
}

}  // namespace Brimwick
