/*
 * Scripts the Android side in a test double, calls it through AndroidClass and AndroidObject, and
 * checks the results, the errors and the recorded calls. Each test starts with the class app.Main,
 * whose static currentActivity leads to an object named activity, and adds the methods it needs
 * under a target's name. Messages travel the other way: the Android side sends them by object and
 * method name, and they reach a component at the next engine step. The double and the engine are
 * shared state, so both are reset after each test.
 */
#include "engine/platform/android_bridge.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/android_double.h"

namespace engine {
namespace {

// Receives callback messages by method name.
class Receiver : public Component {
  ZR5_TYPE(Receiver, Component, "Test.Receiver")

 public:
  // The strings given here are the names SendMessage has to use to reach the handlers.
  static void Describe(TypeBuilder<Receiver>& t) {
    t.Method("OnText", &Receiver::OnText).Method("OnNothing", &Receiver::OnNothing);
  }
  void OnText(const std::string& text) { texts.push_back(text); }
  // Takes no parameter although a message carries a text: the text is dropped and the call still
  // counts.
  void OnNothing() { ++nothing; }
  std::vector<std::string> texts;
  int nothing = 0;
};

class AndroidBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    android.DefineClass("app.Main");
    android.DefineStaticObject("app.Main", "currentActivity", "activity");
  }
  void TearDown() override {
    AndroidDouble::Reset();
    Engine::Reset();
  }
  AndroidDouble& android = AndroidDouble::Get();
};

TEST_F(AndroidBridgeTest, CallsReachTheScriptedMethodsAndAreRecordedWithTheirArguments) {
  android.DefineMethod("activity", "getAge", [](const AndroidSide&, const std::vector<BridgeValue>&) {
    return BridgeValue(std::int32_t{19});
  });
  android.DefineMethod("activity", "echo",
                       [](const AndroidSide&, const std::vector<BridgeValue>& args) { return args.at(0); });
  android.DefineMethod("app.Main", "isReady",
                       [](const AndroidSide&, const std::vector<BridgeValue>&) { return BridgeValue(true); });
  AndroidClass main = AndroidClass::Find("app.Main");
  AndroidObject activity = main.GetStaticObject("currentActivity");
  ASSERT_TRUE(activity);
  EXPECT_EQ(activity.Name(), "activity");
  EXPECT_EQ(activity.CallInt("getAge"), 19);
  // Two arguments go out and only the first comes back. The recorded call below must still hold
  // both, the plain 3 as a 32-bit integer.
  EXPECT_EQ(activity.CallString("echo", {std::string("hi"), 3}), "hi");
  EXPECT_TRUE(main.CallStaticBool("isReady"));
  // Only method calls are recorded. Finding the class and reading its static object add nothing,
  // so the three entries are getAge, echo and isReady, in that order.
  ASSERT_EQ(android.Calls().size(), 3u);
  EXPECT_EQ(android.Calls()[1].target, "activity");
  EXPECT_EQ(android.Calls()[1].method, "echo");
  EXPECT_EQ(android.Calls()[1].args, (std::vector<BridgeValue>{std::string("hi"), std::int32_t{3}}));
  // A static call is recorded under the name of its class.
  EXPECT_EQ(android.Calls()[2].target, "app.Main");
}

TEST_F(AndroidBridgeTest, FailuresAreAndroidErrors) {
  android.DefineMethod("activity", "text", [](const AndroidSide&, const std::vector<BridgeValue>&) {
    return BridgeValue(std::string("t"));
  });
  android.DefineMethod("activity", "boom",
                       [](const AndroidSide&, const std::vector<BridgeValue>&) -> BridgeValue {
                         // An exception of another type thrown inside a scripted method must reach
                         // the caller as an AndroidError.
                         throw std::runtime_error("inside");
                       });
  android.DefineMethod("activity", "null",
                       [](const AndroidSide&, const std::vector<BridgeValue>&) { return BridgeValue{}; });
  AndroidObject activity = AndroidClass::Find("app.Main").GetStaticObject("currentActivity");
  EXPECT_THROW(AndroidClass::Find("app.Missing"), AndroidError);
  EXPECT_THROW(AndroidClass::Find("app.Main").GetStaticObject("other"), AndroidError);
  EXPECT_THROW(activity.Call("missing"), AndroidError);
  // The method exists and returns a string, so the error comes from asking for a bool.
  EXPECT_THROW(activity.CallBool("text"), AndroidError);
  EXPECT_THROW(activity.Call("boom"), AndroidError);
  // A null result is not a failure: it comes back as an empty optional.
  EXPECT_EQ(activity.CallString("null"), std::nullopt);
  // A default-constructed object refers to nothing, so any call on it fails.
  EXPECT_THROW(AndroidObject().Call("x"), AndroidError);
  // The call of a missing method is recorded too.
  EXPECT_EQ(android.CallsTo("missing").size(), 1u);
}

TEST_F(AndroidBridgeTest, ObjectsCrossAsResultsAndArguments) {
  android.DefineClass("app.Factory");
  android.DefineMethod("app.Factory", "make", [](const AndroidSide&, const std::vector<BridgeValue>&) {
    // The result is a reference by name. Methods defined for the target "made" then answer the
    // calls on the returned object.
    return BridgeValue(AndroidRef{"made"});
  });
  android.DefineMethod("made", "none",
                       [](const AndroidSide&, const std::vector<BridgeValue>&) { return BridgeValue{}; });
  android.DefineMethod("made", "text", [](const AndroidSide&, const std::vector<BridgeValue>&) {
    return BridgeValue(std::string("t"));
  });
  android.DefineMethod("activity", "take",
                       [](const AndroidSide&, const std::vector<BridgeValue>&) { return BridgeValue{}; });
  AndroidObject made = AndroidClass::Find("app.Factory").CallStaticObject("make");
  ASSERT_TRUE(made);
  EXPECT_EQ(made.Name(), "made");
  EXPECT_FALSE(made.CallObject("none")) << "a null result is no object";
  // A string where an object is expected is an error, whereas the null above gives an empty
  // object.
  EXPECT_THROW(made.CallObject("text"), AndroidError);
  // make is defined for app.Factory only, and methods are looked up per target, so the object it
  // returned does not have it.
  EXPECT_THROW(made.CallString("make"), AndroidError);
  AndroidClass::Find("app.Main").GetStaticObject("currentActivity").Call("take", {made.Ref()});
  EXPECT_EQ(android.CallsTo("take").at(0).args, std::vector<BridgeValue>{AndroidRef{"made"}});
}

TEST_F(AndroidBridgeTest, CallbackMessagesReachTheNamedObjectAtTheNextFrame) {
  SceneObject* target = SceneObject::Create("(callbacks)");
  auto* receiver = target->AddComponent<Receiver>();
  android.DefineMethod("activity", "start", [](const AndroidSide& side, const std::vector<BridgeValue>&) {
    side.SendMessage("(callbacks)", "OnText", "payload");
    side.SendMessage("(callbacks)", "OnNothing", "ignored");
    // No object has this name. The message must end in a warning and not disturb the two before
    // it.
    side.SendMessage("(nobody)", "OnText", "lost");
    return BridgeValue{};
  });
  AndroidClass::Find("app.Main").GetStaticObject("currentActivity").Call("start");
  // The call has returned but nothing is delivered yet: messages wait for the engine's step.
  EXPECT_TRUE(receiver->texts.empty());
  // Must exist before the step, since the warning about the unknown object is logged during it.
  LogCapture log;
  Engine::Get().Step(0.02f);
  EXPECT_EQ(receiver->texts, std::vector<std::string>{"payload"});
  EXPECT_EQ(receiver->nothing, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "(nobody)"));
}

}  // namespace
}  // namespace engine
