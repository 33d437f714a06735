#include "foundation/safe_path.h"

#include "foundation/util.h"

namespace Brimwick {

bool IsSafeRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> SafeJoin(std::string_view root, std::string_view name) {
  if (!IsSafeRelativeName(name)) return std::nullopt;
  std::string joined(root);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::optional<std::string> SafeDataPath(std::string_view name) { return SafeJoin(Util::DataPath(), name); }

}  // namespace Brimwick
