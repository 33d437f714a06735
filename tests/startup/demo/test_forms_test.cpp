/*
 * Opens the demo's forms from templates written to a temporary package and walks through them by
 * pressing their buttons. The set-up registers the demo types, writes the UI root and six form
 * templates, then lets a UITest component open the login form. From there each press runs a form's
 * click handler, which opens or closes forms, and the tests read the outcome from the UIManager's
 * table of forms.
 */
#include "startup/demo/test_forms.h"

#include <gtest/gtest.h>

#include "engine/ui/event_data.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "startup/demo/demo_components.h"
#include "support/temp_package.h"
#include "ui/forms/forms_event_trigger_listener.h"
#include "ui/forms/ui_manager.h"

namespace {

// A form template with a canvas and the named buttons below a panel.
std::string Form(const std::string& name, const std::string& type, const std::vector<std::string>& buttons) {
  // For {"BtnOK", "ImgReturn"} this becomes two objects separated by ", "; for an empty list it
  // stays empty, which still gives a valid empty array.
  std::string children;
  for (const std::string& b : buttons)
    children += std::string(children.empty() ? "" : ", ") + R"({"name": ")" + b + R"("})";
  // Names and types go into the JSON unescaped, so they must not contain quotes or backslashes.
  return R"({"name": ")" + name + R"(", "components": [{"type": "Engine.UI.Canvas"}, {"type": ")" + type +
         R"("}], "children": [{"name": "Panel", "children": [)" + children + "]}]}";
}

// The demo's six forms as templates, opened from a UITest as a demo scene would.
class TestFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The templates name their form components by type, so the types have to be registered before
    // a form is opened.
    RegisterDemoTypes();
    // The forms' root: the canvas with its layer nodes and the UI camera.
    package.WriteResource("UICanvas.json", R"({"name": "UICanvas", "tag": "UICanvas",
      "components": [{"type": "Engine.UI.Canvas"}],
      "children": [{"name": "Normal"}, {"name": "Fixed"}, {"name": "PopUp"}, {"name": "_UIScripts"},
        {"name": "UIMaskPanels", "active": false, "components": [{"type": "Engine.UI.Image"}]},
        {"name": "UICamera", "tag": "UICamera", "components": [{"type": "Engine.Camera"}]}]})");
    package.WriteResource("UIPrefabs/LoginPanel.json", Form("LoginPanel", "TestLoginPanel", {"LoginBtn"}));
    package.WriteResource("UIPrefabs/SelectHeroPanel.json",
                          Form("SelectHeroPanel", "TestSelectHeroPanel", {"BtnOK", "ImgReturn"}));
    package.WriteResource("UIPrefabs/MainUIPanel.json",
                          Form("MainUIPanel", "TestMainUIPanel", {"GongHuiBtn"}));
    package.WriteResource("UIPrefabs/HeroInfoPanel.json", Form("HeroInfoPanel", "TestHeroInfoPanel", {}));
    package.WriteResource("UIPrefabs/GongHuiPanel.json",
                          Form("GongHuiPanel", "TestGongHuiPanel", {"EquitBtn", "CloseBtn"}));
    package.WriteResource("UIPrefabs/GoodsInfoPanel.json",
                          Form("GoodsInfoPanel", "TestGoodsInfoPanel", {"CancelBtn"}));
    // Created after the templates are written, because it leads to the login form being opened
    // from them.
    engine::SceneObject::Create("demo")->AddComponent<UITest>();
    engine::Engine::Get().Step(1.0f / 30);
  }
  void TearDown() override { engine::Engine::Reset(); }

  // False both for a form that was not opened yet, which is absent from the table, and for a
  // closed one, whose object is inactive.
  static bool Shown(const std::string& name) {
    const auto& forms = Pellum::UIManager::GetInstance()->AllForms();
    auto it = forms.find(name);
    return it != forms.end() && it->second->GetSceneObject()->ActiveSelf();
  }
  static void Press(const std::string& form, const std::string& button) {
    engine::SceneObject* b = engine::SceneObject::Find(form + "/Panel/" + button);
    // A failed ASSERT returns from this helper alone; the calling test goes on with its next
    // statement.
    ASSERT_NE(b, nullptr) << form << "/" << button;
    engine::PointerEventData click;
    // Calls the click handler directly, with no pointer input and no engine step, so the tests can
    // check the result right after the press.
    Pellum::EventTriggerListener::Get(b)->OnPointerClick(click);
  }

  zr5::test::TempPackage package;
};

TEST_F(TestFormsTest, TheFormsOpenAndCloseEachOtherFromTheirButtons) {
  EXPECT_TRUE(Shown("LoginPanel"));
  Press("LoginPanel", "LoginBtn");
  EXPECT_TRUE(Shown("SelectHeroPanel"));
  Press("SelectHeroPanel", "BtnOK");
  EXPECT_TRUE(Shown("MainUIPanel"));
  EXPECT_TRUE(Shown("HeroInfoPanel"));
  Press("MainUIPanel", "GongHuiBtn");
  EXPECT_TRUE(Shown("GongHuiPanel"));
  Press("GongHuiPanel", "EquitBtn");
  EXPECT_TRUE(Shown("GoodsInfoPanel"));
  Press("GoodsInfoPanel", "CancelBtn");
  EXPECT_FALSE(Shown("GoodsInfoPanel"));
  Press("GongHuiPanel", "CloseBtn");
  EXPECT_FALSE(Shown("GongHuiPanel"));
  // The hero selection is still shown under the later forms, and closing it must leave the login
  // and main forms open.
  Press("SelectHeroPanel", "ImgReturn");
  EXPECT_FALSE(Shown("SelectHeroPanel"));
  EXPECT_TRUE(Shown("LoginPanel"));
  EXPECT_TRUE(Shown("MainUIPanel"));
}

// Four forms run the base wake step and take their canvas; the guild and goods forms do not.
TEST_F(TestFormsTest, OnlyTheFormsThatAskForItRunTheBaseWakeStep) {
  // The same chain of presses as above, needed to get all six forms into the table.
  Press("LoginPanel", "LoginBtn");
  Press("SelectHeroPanel", "BtnOK");
  Press("MainUIPanel", "GongHuiBtn");
  Press("GongHuiPanel", "EquitBtn");
  const auto& forms = Pellum::UIManager::GetInstance()->AllForms();
  for (const char* name : {"LoginPanel", "SelectHeroPanel", "MainUIPanel", "HeroInfoPanel"}) {
    // Checked first because at() throws for a missing name.
    ASSERT_TRUE(forms.count(name)) << name;
    EXPECT_TRUE(forms.at(name)->canvas) << name;
  }
  for (const char* name : {"GongHuiPanel", "GoodsInfoPanel"}) {
    ASSERT_TRUE(forms.count(name)) << name;
    // Each template has a canvas component, so an unset field here means that the base wake step
    // did not run, not that there was no canvas to find.
    EXPECT_FALSE(forms.at(name)->canvas) << name;
  }
}

}  // namespace
