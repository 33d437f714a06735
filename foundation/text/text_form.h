#pragma once
// The default text of a value, where the foundation prints values without a format of their own (tuple
// items, object dumps): numbers in their shortest exact form, "True" and "False", texts as they are, and
// nothing for an empty value (a none pointer or handle, an empty optional).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/object.h"

namespace foundation {

// The shortest text that reads back as the same float: "0.1", "1", "1e-05"; "NaN", "Infinity",
// "-Infinity".
std::string FloatText(float value);
// The same for doubles.
std::string DoubleText(double value);
// An engine object as its name and full type name, "Hero (Engine.SceneObject)"; empty for none or a
// destroyed object.
std::string ObjectText(const engine::Object* object);

template <typename T>
std::string TextForm(const T& value);

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsSmartPointer : std::false_type {};
template <typename T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <typename T, typename D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
template <typename T>
struct IsHandle : std::false_type {};
template <typename T>
struct IsHandle<engine::Handle<T>> : std::true_type {};

template <typename T>
std::string TextForm(const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<V, std::nullptr_t>) {
    return {};
  } else if constexpr (std::is_convertible_v<const V&, std::string_view> && !std::is_pointer_v<V>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
    return value ? std::string(value) : std::string();
  } else if constexpr (std::is_same_v<V, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_same_v<V, char>) {
    return std::string(1, value);
  } else if constexpr (std::is_same_v<V, float>) {
    return FloatText(value);
  } else if constexpr (std::is_floating_point_v<V>) {
    return DoubleText(static_cast<double>(value));
  } else if constexpr (std::is_integral_v<V>) {
    return fmt::format("{}", value);
  } else if constexpr (std::is_enum_v<V>) {
    return fmt::format("{}", static_cast<std::underlying_type_t<V>>(value));
  } else if constexpr (IsOptional<V>::value) {
    return value ? TextForm(*value) : std::string();
  } else if constexpr (IsHandle<V>::value) {
    return ObjectText(value.Get());
  } else if constexpr (std::is_pointer_v<V> &&
                       std::is_base_of_v<engine::Object, std::remove_cv_t<std::remove_pointer_t<V>>>) {
    return ObjectText(value);
  } else if constexpr (std::is_pointer_v<V> || IsSmartPointer<V>::value) {
    return value ? TextForm(*value) : std::string();
  } else if constexpr (std::is_base_of_v<engine::Object, V>) {
    return ObjectText(&value);
  } else if constexpr (requires {
                         { value.ToString() } -> std::convertible_to<std::string>;
                       }) {
    return value.ToString();
  } else {
    static_assert(fmt::is_formattable<V>::value, "no text form for this type");
    return fmt::format("{}", value);
  }
}

}  // namespace foundation
