#pragma once
// Text tags on enumeration members. C++ has no attributes, so an enumeration that carries tags declares a
// static table of its members in declaration order, each with its tag or without one:
//
//   namespace Demo { enum class Element { Fire, Plain, Water }; }
//   template <>
//   struct Quillmore::EnumTags<Demo::Element> {
//     static const Quillmore::EnumType& Type() {
//       using Quillmore::EnumTagAttribute;
//       static const Quillmore::EnumType type{"Demo.Element",
//                                             {{"Fire", EnumTagAttribute("fire")},
//                                              {"Plain"},
//                                              {"Water", EnumTagAttribute("water")}}};
//       return type;
//     }
//   };

#include <optional>
#include <string>
#include <vector>

namespace Quillmore {

// Marks an enumeration member with a text tag.
class EnumTagAttribute {
 public:
  explicit EnumTagAttribute(std::string name) : tag_(std::move(name)) {}
  // The name given to the constructor.
  const std::string& Tag() const { return tag_; }

 private:
  std::string tag_;
};

// One member of an enumeration's table: its name and, when it carries one, its tag.
struct EnumMember {
  std::string name;
  std::optional<EnumTagAttribute> tag;
};

// An enumeration's table: its full name with the namespace ("Demo.Element") and its members in
// declaration order.
struct EnumType {
  std::string fullName;
  std::vector<EnumMember> members;
};

// Specialised by each enumeration that carries tags, with `static const EnumType& Type()`.
template <typename E>
struct EnumTags;

class EnumHelper {
 public:
  EnumHelper() = delete;

  // The tags of the type's tagged members, in declaration order, untagged members skipped. The first call
  // for a full name stores the list under that name; later calls give that stored list itself. Main
  // thread only. Not script-visible.
  static const std::vector<std::string>& GetEnumTag(const EnumType& enumType);
  template <typename E>
  static const std::vector<std::string>& GetEnumTag() {
    return GetEnumTag(EnumTags<E>::Type());
  }
};

}  // namespace Quillmore
