#pragma once
// The bridge to the app's Android side: classes found by name, objects read from their static fields, and
// methods called by name with arguments, answering nothing, a boolean, an integer, a text or an object. The
// Android side answers later by callback messages to named scene objects (see AndroidSide), which the engine
// delivers on the main thread through SendMessage by method name.
//
// This headless build has no Android side: every call goes to the recording double (android_double.h), whose
// table of fake classes and methods the tests script. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/log/error.h"

namespace engine {

// An object of the Android side as it crosses the bridge: by its name (the double's name for it).
struct AndroidRef {
  std::string name;
  bool operator==(const AndroidRef&) const = default;
};

// An argument or a result crossing the bridge; std::monostate is "nothing" (a void method, a null text or
// object).
using BridgeValue =
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, AndroidRef>;

// A failed bridge call: no such class, field or method, a result of another kind than asked for, or an error
// raised on the Android side.
class AndroidError : public Error {
 public:
  using Error::Error;
};

// A reference to an object of the Android side; none when default-made.
class AndroidObject {
 public:
  AndroidObject() = default;
  explicit AndroidObject(const AndroidRef& ref) : name_(ref.name) {}
  explicit operator bool() const { return !name_.empty(); }
  // The object's name on the Android side (the double's name for it).
  const std::string& Name() const { return name_; }
  // The object as an argument of a call.
  AndroidRef Ref() const { return AndroidRef{name_}; }

  // Calls `method`; each form throws AndroidError on failure (see above), and for a none object.
  void Call(std::string_view method, std::vector<BridgeValue> args = {}) const;
  bool CallBool(std::string_view method, std::vector<BridgeValue> args = {}) const;
  std::int32_t CallInt(std::string_view method, std::vector<BridgeValue> args = {}) const;
  // None for a null text.
  std::optional<std::string> CallString(std::string_view method, std::vector<BridgeValue> args = {}) const;
  // A none object for a null result.
  AndroidObject CallObject(std::string_view method, std::vector<BridgeValue> args = {}) const;

 private:
  friend class AndroidClass;
  explicit AndroidObject(std::string name) : name_(std::move(name)) {}
  std::string name_;
};

class AndroidClass {
 public:
  // The class of that name; AndroidError when there is none.
  static AndroidClass Find(std::string_view className);
  const std::string& Name() const { return name_; }

  // The object held in a static field; AndroidError when the field is missing or holds none.
  AndroidObject GetStaticObject(std::string_view field) const;

  // Static methods, in the same four forms as AndroidObject's.
  void CallStatic(std::string_view method, std::vector<BridgeValue> args = {}) const;
  bool CallStaticBool(std::string_view method, std::vector<BridgeValue> args = {}) const;
  std::int32_t CallStaticInt(std::string_view method, std::vector<BridgeValue> args = {}) const;
  std::optional<std::string> CallStaticString(std::string_view method,
                                              std::vector<BridgeValue> args = {}) const;
  AndroidObject CallStaticObject(std::string_view method, std::vector<BridgeValue> args = {}) const;

 private:
  explicit AndroidClass(std::string name) : name_(std::move(name)) {}
  std::string name_;
};

}  // namespace engine
