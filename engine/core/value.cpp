#include "engine/core/value.h"

namespace engine {

std::optional<double> Value::AsNumber() const {
  if (auto d = Ptr<double>()) return *d;
  if (auto i = Ptr<std::int64_t>()) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<std::int64_t> Value::AsInteger() const {
  if (auto i = Ptr<std::int64_t>()) return *i;
  // Scripts and JSON may carry whole numbers as doubles.
  if (auto d = Ptr<double>()) {
    if (static_cast<double>(static_cast<std::int64_t>(*d)) == *d) return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

const Value::List* Value::AsList() const {
  if (auto p = Ptr<std::shared_ptr<const List>>()) return p->get();
  return nullptr;
}

const char* Value::TypeName() const {
  static constexpr const char* names[] = {"nil",     "boolean", "integer",    "number", "string", "Vector2",
                                          "Vector3", "Vector4", "Quaternion", "Color",  "object", "list"};
  return names[v_.index()];
}

}  // namespace engine
