#pragma once
// The one check that every listed name passes before it becomes a path: names that come from files.txt,
// packlist.txt, bundlemap.txt, the bundle manifest, ".bin" archive records or scene paths are data from
// outside, and must never reach a file outside the folder they are meant for.

#include <optional>
#include <string>
#include <string_view>

namespace Brimwick {

// True when `name` is a relative name that stays below its root: not empty; no leading "/" or "\"; no "\",
// ":", NUL or other control characters; no empty, "." or ".." segment between "/" separators.
bool IsSafeRelativeName(std::string_view name);

// `root` joined with `name` ("<root>/<name>", one "/" between them) when the name is safe; none otherwise.
std::optional<std::string> SafeJoin(std::string_view root, std::string_view name);

// SafeJoin with the data folder (Util::DataPath()).
std::optional<std::string> SafeDataPath(std::string_view name);

}  // namespace Brimwick
