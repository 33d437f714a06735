#include "foundation/safe_path.h"

#include <filesystem>

namespace Brimwick {

bool SafePath::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\' || c == ':') return false;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    const std::string_view segment = name.substr(start, end == std::string_view::npos ? end : end - start);
    if (segment == "." || segment == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::optional<std::string> SafePath::Join(std::string_view folder, std::string_view name) {
  if (!IsSafeName(name)) return std::nullopt;
  std::string joined(folder);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  // The name rules already keep the path below the folder; the lexical test states the promise itself.
  namespace fs = std::filesystem;
  const fs::path base = fs::path(folder).lexically_normal();
  const fs::path relative = fs::path(joined).lexically_normal().lexically_relative(base);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return joined;
}

}  // namespace Brimwick
