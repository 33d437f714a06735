/*
 * Checks that a Toggle keeps its state, its check mark and its change reports in step, whether the
 * state comes from a tap, a setter or a template. Taps are made in a UI scene; the template is
 * instantiated from JSON and read without a step.
 */
#include "engine/ui/toggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/asset/object_template.h"
#include "engine/ui/canvas_group.h"
#include "support/ui_scene.h"

namespace engine {
namespace {

class ToggleTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(ToggleTest, ATapFlipsItShowsTheCheckMarkAndReportsEachChange) {
  test::UiScene ui;
  RectTransform* box = ui.Add("toggle", {0, 0}, {60, 60});
  auto* toggle = box->GetSceneObject()->AddComponent<Toggle>();
  toggle->graphic = ui.Add("check", {0, 0}, {40, 40}, box)->GetSceneObject()->GetComponent<Image>();
  std::vector<bool> changes;
  toggle->onValueChanged.Add([&](bool on) { changes.push_back(on); });
  test::UiScene::Tap(ui.ScreenAt());
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(toggle->graphic->IsEnabled());
  test::UiScene::Tap(ui.ScreenAt());
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(toggle->graphic->IsEnabled());
  toggle->SetIsOnWithoutNotify(true);
  // The silent setter has already turned it on, so this call finds nothing to change and the list
  // still holds just the two taps.
  toggle->SetIsOn(true);  // no change
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  // The toggle is on at this point, so a tap that got through would turn it off.
  box->GetSceneObject()->AddComponent<CanvasGroup>()->interactable = false;
  test::UiScene::Tap(ui.ScreenAt());
  EXPECT_TRUE(toggle->IsOn()) << "not interactable: the tap changes nothing";
}

TEST_F(ToggleTest, ATemplateSetsTheStartingStateWithoutAReport) {
  // The JSON names its components by type, so the types are registered before the template is
  // used.
  RegisterUiTypes();
  ObjectTemplate t = ObjectTemplate::FromText("toggle", R"({
    "name": "T",
    "transform": { "type": "Engine.UI.RectTransform" },
    "components": [ { "type": "Engine.UI.Toggle", "fields": { "m_IsOn": true, "graphic": { "ref": "Check", "component": "Engine.UI.Image" } } } ],
    "children": [ { "name": "Check", "transform": { "type": "Engine.UI.RectTransform" },
                    "components": [ { "type": "Engine.UI.Image" } ] } ]
  })");
  SceneObject* copy = Instantiate(*t.Prototype());
  auto* toggle = copy->GetComponent<Toggle>();
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(toggle->graphic->IsEnabled());
  // The reference to "Check" has to lead to the copy's own child and not to the prototype's.
  EXPECT_EQ(toggle->graphic->GetSceneObject()->ParentObject(), copy);
}

}  // namespace
}  // namespace engine
