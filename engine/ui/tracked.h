#pragma once
// Settings fields that tell their owner when they are written. A UI setting stays a public field, read as
// the value it holds (a Tracked<Vector2> is a Vector2, a Tracked<int> converts to int), and assigning it
// (or +=, or clearing or resizing a text) queues its owner for the frame's look for changes (ui_watch.h), so
// that an unchanged element costs the frame nothing. A write through a reference to the plain value (the x of
// a tracked vector, say) is not seen: write the whole value. A copy of a tracked field is a plain value that
// tells no one.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/core/type_info.h"
#include "engine/core/value.h"

namespace engine {

// The owner of tracked fields.
class SettingsOwner {
 public:
  // One of its fields was written.
  virtual void NoteChange() = 0;

 protected:
  ~SettingsOwner() = default;
};

template <typename T, bool = std::is_class_v<T>>
class Tracked;

// A class value (a vector, a colour, a text, a handle) is the field's base.
template <typename T>
class Tracked<T, true> : public T {
 public:
  Tracked(SettingsOwner* owner, T value) : T(std::move(value)), owner_(owner) {}
  Tracked(const Tracked& other) : T(other), owner_(nullptr) {}
  Tracked& operator=(const Tracked& other) { return *this = other.Plain(); }
  Tracked& operator=(const T& value) {
    static_cast<T&>(*this) = value;
    Note();
    return *this;
  }
  Tracked& operator=(T&& value) {
    static_cast<T&>(*this) = std::move(value);
    Note();
    return *this;
  }
  template <typename U>
  requires requires(T& t, U&& u) { t += std::forward<U>(u); }
  Tracked& operator+=(U&& u) {
    static_cast<T&>(*this) += std::forward<U>(u);
    Note();
    return *this;
  }
  void clear() requires requires(T& t) { t.clear(); }
  {
    T::clear();
    Note();
  }
  void resize(std::size_t size) requires requires(T& t) { t.resize(size); }
  {
    T::resize(size);
    Note();
  }

  const T& Plain() const { return *this; }

 private:
  void Note() {
    if (owner_) owner_->NoteChange();
  }
  SettingsOwner* owner_;
};

// A number, a flag or an enumerator, read through its conversion.
template <typename T>
class Tracked<T, false> {
 public:
  Tracked(SettingsOwner* owner, T value) : value_(value), owner_(owner) {}
  Tracked(const Tracked& other) : value_(other.value_), owner_(nullptr) {}
  Tracked& operator=(const Tracked& other) { return *this = other.value_; }
  Tracked& operator=(T value) {
    value_ = value;
    if (owner_) owner_->NoteChange();
    return *this;
  }
  template <typename U>
  requires std::is_arithmetic_v<T> Tracked& operator+=(U u) { return *this = static_cast<T>(value_ + u); }
  template <typename U>
  requires std::is_arithmetic_v<T> Tracked& operator-=(U u) { return *this = static_cast<T>(value_ - u); }
  template <typename U>
  requires std::is_arithmetic_v<T> Tracked& operator*=(U u) { return *this = static_cast<T>(value_ * u); }

  operator T() const { return value_; }
  T Plain() const { return value_; }

 private:
  T value_;
  SettingsOwner* owner_;
};

// Described, loaded and copied as the plain value.
template <typename T, bool C>
struct ValueTraits<Tracked<T, C>> {
  static Value ToValue(const Tracked<T, C>& v) { return ValueTraits<T>::ToValue(v.Plain()); }
  static bool FromValue(const Value& v, Tracked<T, C>& out) {
    T value = out.Plain();
    if (!ValueTraits<T>::FromValue(v, value)) return false;
    out = std::move(value);
    return true;
  }
};

template <typename T, bool C>
struct CloneTraits<Tracked<T, C>> {
  static void Copy(Tracked<T, C>& dst, const Tracked<T, C>& src, const CloneMap& map) {
    T value = dst.Plain();
    CloneTraits<T>::Copy(value, src.Plain(), map);
    dst = std::move(value);
  }
};

}  // namespace engine
