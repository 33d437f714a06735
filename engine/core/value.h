#pragma once
// Value: the neutral currency between a type's description and its readers (templates from JSON, the Lua
// binder, calls by method name). ValueTraits<T> converts a C++ type both ways.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/math.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

class Value {
 public:
  using List = std::vector<Value>;
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Vector3,
                               Vector4, Quaternion, Color, Handle<Object>, std::shared_ptr<const List>>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  template <typename I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Value(I i) : v_(static_cast<std::int64_t>(i)) {}
  Value(float f) : v_(static_cast<double>(f)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Vector2 v) : v_(v) {}
  Value(Vector3 v) : v_(v) {}
  Value(Vector4 v) : v_(v) {}
  Value(Quaternion q) : v_(q) {}
  Value(Color c) : v_(c) {}
  template <typename T>
  Value(const Handle<T>& h) : v_(Handle<Object>(h.Get())) {}
  Value(List list) : v_(std::make_shared<const List>(std::move(list))) {}

  const Storage& Raw() const { return v_; }
  bool IsNil() const { return std::holds_alternative<std::monostate>(v_); }
  template <typename T>
  bool Is() const {
    return std::holds_alternative<T>(v_);
  }
  template <typename T>
  const T* Ptr() const {
    return std::get_if<T>(&v_);
  }

  // Numeric reading accepts both integer and floating storage. AsInteger takes whole doubles only, those
  // beyond the 64-bit range as its smallest or largest value.
  std::optional<double> AsNumber() const;
  std::optional<std::int64_t> AsInteger() const;
  const List* AsList() const;
  // Type name for error texts: "nil", "boolean", "integer", "number", "string", "Vector3", ...
  const char* TypeName() const;

  // Conversion to T through ValueTraits; none when the stored kind does not fit.
  template <typename T>
  std::optional<T> To() const;

 private:
  Storage v_;
};

template <typename T, typename = void>
struct ValueTraits;  // specialised below; a missing specialisation is a compile error naming T

template <>
struct ValueTraits<bool> {
  static Value ToValue(bool b) { return b; }
  static bool FromValue(const Value& v, bool& out) {
    if (auto p = v.Ptr<bool>()) return out = *p, true;
    return false;
  }
};

// Numbers from templates and scripts saturate at the edges of the C++ type: a whole number beyond an
// integer type's range gives its smallest or largest value, a number beyond the float range the largest
// float of its sign. Nothing wraps round, and no conversion is left undefined.
template <typename I>
I SaturatingInteger(std::int64_t i) {
  if constexpr (std::is_unsigned_v<I>) {
    if (i < 0) return 0;
    if (static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
      return std::numeric_limits<I>::max();
  } else {
    if (i < static_cast<std::int64_t>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (i > static_cast<std::int64_t>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  }
  return static_cast<I>(i);
}

template <typename T>
struct ValueTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static Value ToValue(T x) {
    if constexpr (std::is_integral_v<T>)
      return Value(static_cast<std::int64_t>(x));
    else
      return Value(static_cast<double>(x));
  }
  static bool FromValue(const Value& v, T& out) {
    if constexpr (std::is_integral_v<T>) {
      if (auto i = v.AsInteger()) return out = SaturatingInteger<T>(*i), true;
    } else if constexpr (std::is_same_v<T, float>) {
      if (auto d = v.AsNumber()) return out = Math::Narrow(*d), true;
    } else {
      if (auto d = v.AsNumber()) return out = static_cast<T>(*d), true;
    }
    return false;
  }
};

template <typename T>
struct ValueTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static Value ToValue(T x) { return Value(static_cast<std::int64_t>(x)); }
  static bool FromValue(const Value& v, T& out) {
    if (auto i = v.AsInteger())
      return out = static_cast<T>(SaturatingInteger<std::underlying_type_t<T>>(*i)), true;
    return false;
  }
};

template <>
struct ValueTraits<std::string> {
  static Value ToValue(const std::string& s) { return s; }
  static bool FromValue(const Value& v, std::string& out) {
    if (auto p = v.Ptr<std::string>()) return out = *p, true;
    return false;
  }
};

// Math values travel as themselves.
template <typename T>
struct ValueTraits<T, std::enable_if_t<std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                                       std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion> ||
                                       std::is_same_v<T, Color>>> {
  static Value ToValue(const T& x) { return Value(x); }
  static bool FromValue(const Value& v, T& out) {
    if (auto p = v.Ptr<T>()) return out = *p, true;
    return false;
  }
};

// A rectangle travels as a Vector4 (x, y, width, height), so rectangle fields can be described.
template <>
struct ValueTraits<Rect> {
  static Value ToValue(const Rect& r) { return Vector4(r.x, r.y, r.width, r.height); }
  static bool FromValue(const Value& v, Rect& out) {
    if (auto p = v.Ptr<Vector4>()) return out = Rect(p->x, p->y, p->z, p->w), true;
    return false;
  }
};

// A box travels as a list of two Vector3: its centre and its extents.
template <>
struct ValueTraits<Bounds> {
  static Value ToValue(const Bounds& b) { return Value(Value::List{Value(b.center), Value(b.extents)}); }
  static bool FromValue(const Value& v, Bounds& out) {
    const Value::List* list = v.AsList();
    if (!list || list->size() != 2) return false;
    const Vector3* center = (*list)[0].Ptr<Vector3>();
    const Vector3* extents = (*list)[1].Ptr<Vector3>();
    if (!center || !extents) return false;
    out = Bounds{*center, *extents};
    return true;
  }
};

template <typename U>
struct ValueTraits<Handle<U>> {
  static Value ToValue(const Handle<U>& h) { return Value(h); }
  static bool FromValue(const Value& v, Handle<U>& out) {
    if (v.IsNil()) return out = nullptr, true;
    auto p = v.Ptr<Handle<Object>>();
    if (!p) return false;
    if (!p->Get()) return out = nullptr, true;
    U* u = dynamic_cast<U*>(p->Get());
    if (!u) return false;
    out = Handle<U>(u);
    return true;
  }
};

// Objects held by owning pointer (assets, shared records) travel as object handles. Reading one back gives
// the owning pointer of an object that lives in a std::shared_ptr (T derives from
// std::enable_shared_from_this); an object of another kind, or one that no shared pointer owns, does not
// convert.
template <typename T>
requires(std::is_base_of_v<Object, T>&& requires(T& t) {
  t.weak_from_this();
}) struct ValueTraits<std::shared_ptr<T>> {
  static Value ToValue(const std::shared_ptr<T>& p) { return Value(Handle<T>(p.get())); }
  static bool FromValue(const Value& v, std::shared_ptr<T>& out) {
    if (v.IsNil()) return out = nullptr, true;
    const Handle<Object>* h = v.Ptr<Handle<Object>>();
    if (!h) return false;
    if (!h->Get()) return out = nullptr, true;
    T* t = dynamic_cast<T*>(h->Get());
    if (!t) return false;
    auto owner = std::static_pointer_cast<T>(t->weak_from_this().lock());
    if (!owner) return false;
    out = std::move(owner);
    return true;
  }
};

template <typename E>
struct ValueTraits<std::vector<E>> {
  static Value ToValue(const std::vector<E>& xs) {
    Value::List list;
    list.reserve(xs.size());
    for (const auto& x : xs) list.push_back(ValueTraits<E>::ToValue(x));
    return Value(std::move(list));
  }
  static bool FromValue(const Value& v, std::vector<E>& out) {
    const Value::List* list = v.AsList();
    if (!list) return false;
    std::vector<E> result(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
      if (!ValueTraits<E>::FromValue((*list)[i], result[i])) return false;
    out = std::move(result);
    return true;
  }
};

template <typename T>
std::optional<T> Value::To() const {
  T out{};
  if (ValueTraits<T>::FromValue(*this, out)) return out;
  return std::nullopt;
}

}  // namespace engine
