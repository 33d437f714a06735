/*
 * Bridge calls are resolved by name against the tables of one process-wide double. AndroidClass
 * and AndroidObject hold nothing but a name, which each call passes with the method and arguments
 * to AndroidDouble::Invoke; that records the call, finds the body, runs it and returns a
 * BridgeValue. The typed forms then check the value's kind, while the plain ones drop it.
 * Definitions must be in place before the calls that need them, and a handle that outlives a Reset
 * keeps its name but finds no methods until they are defined again.
 */
#include "engine/platform/android_bridge.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/android_double.h"
#include "engine/thread/main_thread_queue.h"

namespace engine {
namespace {

// Built on first use, so it can be reached during static initialisation. It holds a pointer so
// that Reset can destroy the double and Get can build an empty one.
std::unique_ptr<AndroidDouble>& DoubleSlot() {
  static std::unique_ptr<AndroidDouble> instance;
  return instance;
}

// The case numbers are positions in BridgeValue, so a change to the order of its alternatives must
// be followed here.
const char* KindName(const BridgeValue& v) {
  switch (v.index()) {
    case 0:
      return "nothing";
    case 1:
      return "boolean";
    case 2:
      return "int";
    case 3:
      return "long";
    case 4:
      return "double";
    default:
      return "string";
  }
}

// The kind must match exactly, with no conversion between numbers: an int answer of 5 read as a
// boolean throws "... answered int, not boolean".
template <typename T>
T Expect(const BridgeValue& v, std::string_view method, const char* wanted) {
  if (const T* p = std::get_if<T>(&v)) return *p;
  throw AndroidError(std::string(method) + " answered " + KindName(v) + ", not " + wanted);
}

// Nothing becomes nullopt before the kind check, whereas an empty string stays a present value.
std::optional<std::string> ExpectText(const BridgeValue& v, std::string_view method) {
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  return Expect<std::string>(v, method, "string");
}

}  // namespace

// ---- the double ----

AndroidDouble& AndroidDouble::Get() {
  // A reference obtained here dangles after Reset, so fetch it again instead of keeping it.
  auto& slot = DoubleSlot();
  if (!slot) slot.reset(new AndroidDouble());
  return *slot;
}

void AndroidDouble::Reset() {
  DoubleSlot().reset();
}

void AndroidDouble::DefineClass(const std::string& className) {
  // Indexing inserts the class only if it is absent; defining it twice keeps its static fields.
  classes_[className];
}

void AndroidDouble::DefineStaticObject(const std::string& className, const std::string& field,
                                       const std::string& objectName) {
  classes_[className].staticObjects[field] = objectName;
}

// Methods live apart from classes: defining one for a class name does not make AndroidClass::Find
// succeed, which needs DefineClass or DefineStaticObject.
void AndroidDouble::DefineMethod(const std::string& owner, const std::string& method, Method body) {
  methods_[owner][method] = std::move(body);
}

void AndroidDouble::RemoveMethod(const std::string& owner, const std::string& method) {
  if (auto it = methods_.find(owner); it != methods_.end()) it->second.erase(method);
}

// Matches by method name alone, across all targets, and returns copies that stay valid after
// ClearCalls.
std::vector<AndroidCall> AndroidDouble::CallsTo(std::string_view method) const {
  std::vector<AndroidCall> out;
  for (const AndroidCall& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

bool AndroidDouble::HasClass(std::string_view className) const {
  return classes_.find(className) != classes_.end();
}

// A missing class and a missing field both give an empty name, which GetStaticObject turns into an
// error.
std::string AndroidDouble::StaticObject(std::string_view className, std::string_view field) const {
  auto c = classes_.find(className);
  if (c == classes_.end()) return {};
  auto f = c->second.staticObjects.find(field);
  return f == c->second.staticObjects.end() ? std::string() : f->second;
}

BridgeValue AndroidDouble::Invoke(const std::string& owner, std::string_view method,
                                  std::vector<BridgeValue> args) {
  // The arguments are copied, not moved, because the body still needs them below. Recording comes
  // before the lookup, so a call that throws is in the record too.
  calls_.push_back({owner, std::string(method), args});
  auto o = methods_.find(owner);
  if (o == methods_.end()) throw AndroidError("no method " + std::string(method) + " on " + owner);
  auto m = o->second.find(method);
  if (m == o->second.end()) throw AndroidError("no method " + std::string(method) + " on " + owner);
  // A copy: the method may redefine itself.
  Method body = m->second;
  try {
    return body(AndroidSide(), args);
  } catch (const AndroidError&) {
    // Passed on unchanged, so a body's own AndroidError, or one from a nested bridge call, keeps
    // its wording.
    throw;
  } catch (const std::exception& e) {
    // For example, a body of "login" that throws a runtime_error "offline" surfaces as "login
    // failed on the Android side: offline".
    throw AndroidError(std::string(method) + " failed on the Android side: " + e.what());
  }
}

void AndroidSide::SendMessage(std::string objectName, std::string method, std::string text) const {
  // The task owns its strings, since it runs after the fake method has returned.
  MainThreadQueue::Enqueue(
      [objectName = std::move(objectName), method = std::move(method), text = std::move(text)] {
        // The object is looked up at delivery, not when posting, so one created or removed in
        // between counts.
        if (SceneObject* target = SceneObject::Find(objectName)) {
          target->SendMessage(method, Value(text));
        } else {
          Log::Warning("callback {} for the missing object {} is lost", method, objectName);
        }
      });
}

// ---- classes and objects ----

AndroidClass AndroidClass::Find(std::string_view className) {
  // The class is checked here only; later static calls look up just the method.
  if (!AndroidDouble::Get().HasClass(className))
    throw AndroidError("no Android class " + std::string(className));
  return AndroidClass(std::string(className));
}

AndroidObject AndroidClass::GetStaticObject(std::string_view field) const {
  std::string object = AndroidDouble::Get().StaticObject(name_, field);
  if (object.empty()) throw AndroidError("no object in the static field " + name_ + "." + std::string(field));
  return AndroidObject(std::move(object));
}

void AndroidClass::CallStatic(std::string_view method, std::vector<BridgeValue> args) const {
  AndroidDouble::Get().Invoke(name_, method, std::move(args));
}

bool AndroidClass::CallStaticBool(std::string_view method, std::vector<BridgeValue> args) const {
  return Expect<bool>(AndroidDouble::Get().Invoke(name_, method, std::move(args)), method, "boolean");
}

std::int32_t AndroidClass::CallStaticInt(std::string_view method, std::vector<BridgeValue> args) const {
  return Expect<std::int32_t>(AndroidDouble::Get().Invoke(name_, method, std::move(args)), method, "int");
}

std::optional<std::string> AndroidClass::CallStaticString(std::string_view method,
                                                          std::vector<BridgeValue> args) const {
  return ExpectText(AndroidDouble::Get().Invoke(name_, method, std::move(args)), method);
}

void AndroidObject::Call(std::string_view method, std::vector<BridgeValue> args) const {
  // Checked before Invoke, so a call on a none object throws without being recorded.
  if (!*this) throw AndroidError("call of " + std::string(method) + " on no object");
  AndroidDouble::Get().Invoke(name_, method, std::move(args));
}

bool AndroidObject::CallBool(std::string_view method, std::vector<BridgeValue> args) const {
  if (!*this) throw AndroidError("call of " + std::string(method) + " on no object");
  // A method that answers nothing also fails here, with "nothing, not boolean".
  return Expect<bool>(AndroidDouble::Get().Invoke(name_, method, std::move(args)), method, "boolean");
}

std::int32_t AndroidObject::CallInt(std::string_view method, std::vector<BridgeValue> args) const {
  if (!*this) throw AndroidError("call of " + std::string(method) + " on no object");
  return Expect<std::int32_t>(AndroidDouble::Get().Invoke(name_, method, std::move(args)), method, "int");
}

std::optional<std::string> AndroidObject::CallString(std::string_view method,
                                                     std::vector<BridgeValue> args) const {
  if (!*this) throw AndroidError("call of " + std::string(method) + " on no object");
  return ExpectText(AndroidDouble::Get().Invoke(name_, method, std::move(args)), method);
}

namespace {

// The double's classes and recorded calls belong to the run that defined them.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener(&AndroidDouble::Reset), true);

}  // namespace

}  // namespace engine
