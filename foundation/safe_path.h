#pragma once
// The one check that every listed name (a bundle name from bundlemap.txt, the manifest or a scene path, a
// file name from a download list) passes before it becomes a path below a folder.

#include <optional>
#include <string>
#include <string_view>

namespace Brimwick {

class SafePath {
 public:
  SafePath() = delete;

  // True when `name` may name a file below a folder: not empty; no leading "/" or "\"; no "\", ":", NUL or
  // other control character (below 0x20, and 0x7F); no "." or ".." segment between the "/" separators.
  static bool IsSafeName(std::string_view name);

  // `folder` joined with `name` ("/" between them unless `folder` ends with one), when `name` is safe and
  // the joined path, read lexically, stays below `folder`; none otherwise. No file is touched.
  static std::optional<std::string> Join(std::string_view folder, std::string_view name);
};

}  // namespace Brimwick
