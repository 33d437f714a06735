#include "ui/forms/ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "support/temp_package.h"
#include "ui/forms/base_ui_forms.h"
#include "ui/forms/event_trigger_listener.h"

namespace Pellum {
namespace {

// A form template: the form component with its show mode and flags, a canvas, and a button two levels down.
std::string Form(const std::string& name, int showMode, bool clearStack = false) {
  return R"({"name": ")" + name + R"(", "components": [
      {"type": "Engine.UI.Canvas"},
      {"type": "Pellum.BaseUIForms", "fields": {"CurrentUIType": [)" +
         (clearStack ? "true" : "false") + ", 0, " + std::to_string(showMode) + R"(]}}],
    "children": [{"name": "Panel", "children": [{"name": "Button"}]}]})";
}

class UIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFormTypes();
    for (const char* name : {"N1", "N2"})
      package.WriteResource(std::string("UIPrefabs/") + name + ".json", Form(name, 0));
    for (const char* name : {"R1", "R2"})
      package.WriteResource(std::string("UIPrefabs/") + name + ".json", Form(name, 1));
    package.WriteResource("UIPrefabs/RClear.json", Form("RClear", 1, true));
    package.WriteResource("UIPrefabs/H.json", Form("H", 2));
    package.WriteResource("UIPrefabs/Plain.json", R"({"name": "Plain"})");
  }
  void TearDown() override { engine::Engine::Reset(); }

  static UIManager& Forms() { return *UIManager::GetInstance(); }
  static BaseUIForms* Loaded(const std::string& name) {
    auto it = Forms().AllForms().find(name);
    return it == Forms().AllForms().end() ? nullptr : it->second.Get();
  }
  static bool Shown(const std::string& name) {
    BaseUIForms* form = Loaded(name);
    return form && form->GetSceneObject()->ActiveSelf();
  }
  static std::vector<std::string> Stack() {
    std::vector<std::string> names;
    for (const auto& form : Forms().FormStack()) names.push_back(form->Name());
    return names;
  }

  zr5::test::TempPackage package;
};

TEST_F(UIManagerTest, NormalFormsAreLoadedOnceAndShownOnce) {
  EXPECT_EQ(engine::SceneObject::Find("_UIManager")->GetComponent<UIManager>(), &Forms());
  Forms().ShowUIForms("UIPrefabs/N1");
  Forms().ShowUIForms("UIPrefabs/N1");
  BaseUIForms* n1 = Loaded("N1");
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(n1->GetSceneObject()->Name(), "N1") << "named like its template";
  EXPECT_TRUE(Shown("N1"));
  EXPECT_EQ(n1->showCount, 1);
  EXPECT_EQ(Forms().AllForms().size(), 1u);
  Forms().CloseOrReturnUIForms("N1");
  EXPECT_FALSE(Shown("N1"));
  EXPECT_TRUE(Forms().ShownForms().empty());
  Forms().CloseOrReturnUIForms("N1");
  Forms().ShowUIForms("UIPrefabs/N1");
  EXPECT_TRUE(Shown("N1"));
  EXPECT_EQ(n1->showCount, 2);
  // Nothing for an empty path or name, or a form never loaded.
  Forms().ShowUIForms("");
  Forms().CloseOrReturnUIForms("");
  Forms().CloseOrReturnUIForms("N2");
  EXPECT_EQ(Forms().AllForms().size(), 1u);
}

TEST_F(UIManagerTest, TheReturnStackKeepsTheFormBelowVisibleAndShowsItAgain) {
  Forms().ShowUIForms("UIPrefabs/R1");
  Forms().ShowUIForms("UIPrefabs/R2");
  EXPECT_EQ(Stack(), (std::vector<std::string>{"R1", "R2"}));
  EXPECT_TRUE(Shown("R1"));
  EXPECT_TRUE(Shown("R2"));
  Forms().CloseOrReturnUIForms("R2");
  EXPECT_FALSE(Shown("R2"));
  EXPECT_TRUE(Shown("R1"));
  EXPECT_EQ(Loaded("R1")->showCount, 2) << "shown again";
  Forms().CloseOrReturnUIForms("R1");
  EXPECT_FALSE(Shown("R1"));
  EXPECT_TRUE(Stack().empty());
  // A form that asks for it empties the stack before it is pushed.
  Forms().ShowUIForms("UIPrefabs/R1");
  Forms().ShowUIForms("UIPrefabs/RClear");
  EXPECT_EQ(Stack(), std::vector<std::string>{"RClear"});
}

TEST_F(UIManagerTest, HideOtherHidesEveryOtherFormAndShowsThemAgainWhenItCloses) {
  Forms().ShowUIForms("UIPrefabs/N1");
  Forms().ShowUIForms("UIPrefabs/R1");
  Forms().ShowUIForms("UIPrefabs/H");
  EXPECT_TRUE(Shown("H"));
  EXPECT_FALSE(Shown("N1"));
  EXPECT_FALSE(Shown("R1"));
  Forms().ShowUIForms("UIPrefabs/H");
  EXPECT_EQ(Loaded("H")->showCount, 1);
  Forms().CloseOrReturnUIForms("H");
  EXPECT_FALSE(Shown("H"));
  EXPECT_TRUE(Shown("N1"));
  EXPECT_TRUE(Shown("R1"));
}

TEST_F(UIManagerTest, AMissingTemplateOrOneWithoutAFormLoadsNothing) {
  engine::LogCapture log;
  Forms().ShowUIForms("UIPrefabs/Missing");
  Forms().ShowUIForms("UIPrefabs/Plain");
  EXPECT_TRUE(Forms().AllForms().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Missing\""));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Plain\" carries no form"));
  EXPECT_EQ(engine::SceneObject::Find("Plain"), nullptr);
}

TEST_F(UIManagerTest, TheWakeStepPutsTheCanvasOnTheUiCamera) {
  engine::SceneObject* cameraObject = engine::SceneObject::Create("UICamera");
  cameraObject->SetTag("UICamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  Forms().ShowUIForms("UIPrefabs/N1");
  BaseUIForms* n1 = Loaded("N1");
  ASSERT_TRUE(n1->canvas);
  EXPECT_EQ(n1->canvas->renderMode, engine::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(n1->canvas->worldCamera, camera);
}

TEST_F(UIManagerTest, ButtonsTakeOneClickHandlerAndFormsCloseByTheirObjectsName) {
  Forms().ShowUIForms("UIPrefabs/N1");
  BaseUIForms* n1 = Loaded("N1");
  std::vector<std::string> clicks;
  n1->RigisteButtonObjectEvent("Button",
                               [&](engine::SceneObject* go) { clicks.push_back("first " + go->Name()); });
  n1->RigisteButtonObjectEvent("Button",
                               [&](engine::SceneObject* go) { clicks.push_back("second " + go->Name()); });
  n1->RigisteButtonObjectEvent("Absent", [&](engine::SceneObject*) { clicks.push_back("absent"); });
  engine::SceneObject* button = engine::SceneObject::Find("N1/Panel/Button");
  ASSERT_NE(button, nullptr);
  EventTriggerListener::Get(button)->OnPointerClick();
  EXPECT_EQ(clicks, std::vector<std::string>{"second Button"});
  EXPECT_EQ(button->GetComponents<EventTriggerListener>().size(), 1u);

  // "UIPrefabs.N1" closes "N1".
  n1->GetSceneObject()->SetName("UIPrefabs.N1");
  n1->CloseOrReturnUIForms();
  EXPECT_FALSE(n1->GetSceneObject()->ActiveSelf());
}

}  // namespace
}  // namespace Pellum
