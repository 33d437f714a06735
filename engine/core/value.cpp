#include "engine/core/value.h"

#include <cmath>
#include <limits>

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
    if (!std::isfinite(*d) || std::trunc(*d) != *d) return std::nullopt;
    // 2^63 and beyond do not fit; a plain cast of them would be undefined.
    if (*d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (*d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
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
