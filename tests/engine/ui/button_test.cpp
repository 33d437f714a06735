/*
 * Follows a click from a direct Press or a simulated tap to what it sets off. A button first runs
 * its persistent calls, stored as a component and a method name, then the listeners added in code.
 * The handlers write to one global trace, whose contents and order the tests compare. Exceptions
 * and unknown method names have to end up in the log.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/asset/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/ui_types.h"
#include "support/ui_scene.h"

namespace engine {
namespace {

// Outlives a single test, so SetUp clears it.
std::vector<std::string> trace;

class Recorder : public Component {
  ZR5_TYPE(Recorder, Component, "Test.Recorder")
 public:
  // A persistent call holds its method as text, so Hit has to be described under that name to be
  // found.
  static void Describe(TypeBuilder<Recorder>& t) { t.Method("Hit", &Recorder::Hit); }
  void Hit() { trace.push_back("call " + GetSceneObject()->Name()); }
};

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.clear();
    // The template below names its components by type string, so both types have to be registered
    // before its text is read.
    RegisterUiTypes();
    TypeRegistry::Register<Recorder>();
  }
  void TearDown() override { Engine::Reset(); }
};

TEST_F(ButtonTest, PressRunsTheTemplateCallsThenTheHandlersInOrder) {
  Button* button = SceneObject::Create("b")->AddComponent<Button>();
  Recorder* recorder = button->GetSceneObject()->AddComponent<Recorder>();
  button->onClick.persistentCalls.push_back({recorder, "Hit"});
  button->onClick.AddListener([] { trace.push_back("first"); });
  // Adds a listener while the click is running the list. The newcomer must wait for a later click,
  // and the running pass must survive the growth of the list.
  button->onClick.AddListener([button] {
    trace.push_back("second");
    button->onClick.AddListener([] { trace.push_back("late"); });
  });
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(trace, (std::vector<std::string>{"call b", "first", "second"}));
  trace.clear();
  // Also removes the "late" listener; the persistent call is kept apart from the listeners and
  // stays.
  button->onClick.RemoveAllListeners();
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(trace, (std::vector<std::string>{"call b"}));
}

TEST_F(ButtonTest, AThrowingHandlerIsLoggedAndEndsTheClick) {
  Button* button = SceneObject::Create("b")->AddComponent<Button>();
  button->onClick.AddListener([] { throw std::runtime_error("handler broke"); });
  button->onClick.AddListener([] { trace.push_back("after"); });
  LogCapture log;
  // True means that the click was delivered, even though a handler threw and the one after it was
  // skipped.
  EXPECT_TRUE(button->Press());
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "handler broke"));
  EXPECT_TRUE(trace.empty());
  // Invoke itself hands the exception to its caller.
  EXPECT_THROW(button->onClick.Invoke(), std::runtime_error);
}

TEST_F(ButtonTest, AClickReachesOnlyAnActiveEnabledButton) {
  SceneObject* o = SceneObject::Create("b");
  Button* button = o->AddComponent<Button>();
  button->onClick.AddListener([] { trace.push_back("ran"); });
  o->SetActive(false);
  EXPECT_FALSE(button->Press());
  // Active again, so that the next refusal can only come from the disabled component.
  o->SetActive(true);
  button->SetEnabled(false);
  EXPECT_FALSE(button->Press());
  EXPECT_TRUE(trace.empty());
}

TEST_F(ButtonTest, TemplateCallsAreCopiedIntoEachInstanceHandlersAreNot) {
  ObjectTemplate t = ObjectTemplate::FromText("button", R"({
    "name": "Root",
    "components": [ { "type": "Test.Recorder" },
                    { "type": "Engine.UI.Button", "fields": {
                        "onClick": [ [ { "ref": "", "component": "Test.Recorder" }, "Hit" ],
                                     [ { "ref": "", "component": "Test.Recorder" }, "Missing" ] ] } } ]
  })");
  SceneObject* proto = t.Prototype();
  // Added in code to the prototype, so it must not turn up in the copy.
  proto->GetComponent<Button>()->onClick.AddListener([] { trace.push_back("prototype handler"); });
  SceneObject* copy = Instantiate(*proto);
  Button* button = copy->GetComponent<Button>();
  ASSERT_EQ(button->onClick.persistentCalls.size(), 2u);
  // The copied call is redirected to the copy's own recorder. If it still aimed at the
  // prototype's, the trace would read "call Root" without "(Clone)".
  EXPECT_EQ(button->onClick.persistentCalls[0].target.Get(), copy->GetComponent<Recorder>());
  EXPECT_EQ(button->onClick.ListenerCount(), 0u);
  // Recorder describes no method called "Missing". That call is skipped with a warning, while
  // "Hit" runs and the press still counts.
  LogCapture log;
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(trace, (std::vector<std::string>{"call Root(Clone)"}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Click call Missing skipped"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(ButtonTest, ATapPressesAnInteractableButton) {
  test::UiScene ui;
  RectTransform* rect = ui.Add("ok", {0, 0}, {100, 50});
  auto* button = rect->GetSceneObject()->AddComponent<Button>();
  int presses = 0;
  button->onClick.AddListener([&] { ++presses; });
  test::UiScene::Tap(ui.ScreenAt());
  EXPECT_EQ(presses, 1);
  // Stops both ways in, the tap and the direct Press, so the count stays at 1.
  button->interactable = false;
  test::UiScene::Tap(ui.ScreenAt());
  EXPECT_FALSE(button->Press());
  EXPECT_EQ(presses, 1);
}

}  // namespace
}  // namespace engine
