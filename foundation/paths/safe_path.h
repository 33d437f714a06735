#pragma once
// The data-folder side of the one rule for outside names (engine/platform/safe_name.h): names that come
// from files.txt, packlist.txt, bundlemap.txt, the bundle manifest, ".bin" archive records or scene paths
// become paths below the data folder only through here.

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/safe_name.h"

namespace Brimwick {

using engine::IsSafeRelativeName;
using engine::SafeJoin;

// SafeJoin with the data folder (Util::DataPath()); none for a name the rule refuses.
std::optional<std::string> SafeDataPath(std::string_view name);

}  // namespace Brimwick
