#pragma once
// The recording double of the Android side: a table of fake classes, static fields holding fake objects, and
// fake methods that tests script. Every bridge call is recorded with its arguments (calls of missing methods
// too) before it is answered. A fake method may answer the way the real Android side does later: by posting
// callback messages through the AndroidSide it is handed; nothing else can post them. Main thread only.
//
//   auto& android = engine::AndroidDouble::Get();
//   android.DefineClass("com.zr5.client.MainActivity");
//   android.DefineStaticObject("com.zr5.client.MainActivity", "currentActivity", "activity");
//   android.DefineMethod("activity", "login", [](const engine::AndroidSide& side, const auto&) {
//     side.SendMessage("(sdk_callback)", "OnLoginSuc", R"({"isSuc":true})");
//     return engine::BridgeValue{};
//   });

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/android_bridge.h"

namespace engine {

// What a fake method can do besides answering.
class AndroidSide {
 public:
  // Posts a callback message: at the next frame, on the main thread, the engine sends `method` to the
  // components of the active scene object named `objectName`, with `text` as the argument of methods that
  // take one. A message for an object that does not exist then is lost.
  void SendMessage(std::string objectName, std::string method, std::string text) const;

 private:
  friend class AndroidDouble;
  AndroidSide() = default;
};

struct AndroidCall {
  std::string target;  // the class name for static calls, the object's name otherwise
  std::string method;
  std::vector<BridgeValue> args;
};

class AndroidDouble {
 public:
  // A fake method: gets the call's arguments, returns its result (std::monostate for nothing). An exception
  // it throws is an error on the Android side.
  using Method = std::function<BridgeValue(const AndroidSide& side, const std::vector<BridgeValue>& args)>;

  static AndroidDouble& Get();
  // Empties the table and the record.
  static void Reset();

  void DefineClass(const std::string& className);
  // An object held in a static field of a class, called `objectName` on the Android side.
  void DefineStaticObject(const std::string& className, const std::string& field,
                          const std::string& objectName);
  // A method of a class (static) or of an object named above; a later definition replaces an earlier one.
  void DefineMethod(const std::string& owner, const std::string& method, Method body);
  void RemoveMethod(const std::string& owner, const std::string& method);

  // Every call so far, in order.
  const std::vector<AndroidCall>& Calls() const { return calls_; }
  std::vector<AndroidCall> CallsTo(std::string_view method) const;
  void ClearCalls() { calls_.clear(); }

 private:
  friend class AndroidClass;
  friend class AndroidObject;
  bool HasClass(std::string_view className) const;
  // The object's name, or empty.
  std::string StaticObject(std::string_view className, std::string_view field) const;
  BridgeValue Invoke(const std::string& owner, std::string_view method, std::vector<BridgeValue> args);

  struct FakeClass {
    std::map<std::string, std::string, std::less<>> staticObjects;
  };
  std::map<std::string, FakeClass, std::less<>> classes_;
  std::map<std::string, std::map<std::string, Method, std::less<>>, std::less<>> methods_;
  std::vector<AndroidCall> calls_;
};

}  // namespace engine
