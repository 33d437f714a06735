/*
 * Judges a name by its text alone, without asking the file system, and joins it to a root only
 * when it passes.
 */
#include "engine/platform/safe_name.h"

#include <algorithm>

namespace engine {

bool IsSafeRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (const unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
  // The bound is "<=" so that a trailing "/" still gives a last, empty segment: for "a/" the
  // second pass starts at 2, the size, and refuses it.
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view segment = name.substr(start, end - start);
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

}  // namespace engine
