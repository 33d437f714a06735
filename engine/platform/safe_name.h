#pragma once
// The one rule for relative names that come from outside (update lists, archive records, bundle and entry
// names, bundle maps, manifests, scene paths, script names, built-in resource names): such a name must
// never reach a file outside the folder it is meant for, on any platform the data may have been made on.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// True when `name` is a relative name that stays below its root: not empty; not starting with "/"; no
// "\" (a separator elsewhere), ":" (a drive or stream name elsewhere), NUL or other control character
// (below 0x20, 0x7F); no empty, "." or ".." segment between "/" separators (so no leading, trailing or
// doubled "/").
bool IsSafeRelativeName(std::string_view name);

// `root` joined with `name` ("<root>/<name>", one "/" between them) when the name is safe; none otherwise.
std::optional<std::string> SafeJoin(std::string_view root, std::string_view name);

}  // namespace engine
