#include "foundation/safe_path.h"

#include "foundation/util.h"

namespace Brimwick {

std::optional<std::string> SafeDataPath(std::string_view name) {
  return SafeJoin(Util::DataPath(), name);
}

}  // namespace Brimwick
