#include "foundation/text/enum_helper.h"

#include <map>

namespace Quillmore {

const std::vector<std::string>& EnumHelper::GetEnumTag(const EnumType& enumType) {
  // A node-based map: a list handed out stays where it is when other types are added.
  static std::map<std::string, std::vector<std::string>, std::less<>> cache;
  auto it = cache.find(enumType.fullName);
  if (it != cache.end()) return it->second;
  std::vector<std::string> tags;
  for (const EnumMember& member : enumType.members)
    if (member.tag) tags.push_back(member.tag->Tag());
  return cache.emplace(enumType.fullName, std::move(tags)).first->second;
}

}  // namespace Quillmore
