/*
 * Opens a dropdown with a tap, chooses an item and checks the value, the caption and the closing
 * of the list. The opened list is built from an inactive template whose item has a toggle and a
 * label, with one item for each option.
 */
#include "engine/ui/dropdown.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/toggle.h"
#include "support/ui_scene.h"

namespace engine {
namespace {

class DropdownTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(DropdownTest, AClickOpensTheListAndChoosingAnItemSetsTheValueAndCloses) {
  test::UiScene ui;
  RectTransform* box = ui.Add("dropdown", {0, 0}, {200, 40});
  auto* dropdown = box->GetSceneObject()->AddComponent<Dropdown>();
  SceneObject* caption = SceneObject::Create("Label", box);
  caption->AddComponent<RectTransform>();
  dropdown->captionText = caption->AddComponent<Text>();
  RectTransform* list = ui.Add("Template", {0, -100}, {200, 150}, box);
  RectTransform* item = ui.Add("Item", {0, 0}, {200, 40}, list);
  item->GetSceneObject()->AddComponent<Toggle>();
  SceneObject* itemLabel = SceneObject::Create("Item Label", item);
  itemLabel->AddComponent<RectTransform>();
  itemLabel->AddComponent<Text>();
  // The template only serves as a pattern and is hidden before the dropdown uses it.
  list->GetSceneObject()->SetActive(false);
  dropdown->listTemplate = list;
  dropdown->AddOptions({"low", "middle", "high"});
  std::vector<int> changes;
  dropdown->onValueChanged.Add([&](int v) { changes.push_back(v); });
  EXPECT_EQ(dropdown->captionText->text, "low");

  test::UiScene::Tap(ui.ScreenAt());
  ASSERT_TRUE(dropdown->IsExpanded());
  std::vector<Toggle*> items;
  for (Toggle* t : dropdown->List()->GetComponentsInChildren<Toggle>())
    items.push_back(t);  // the template's own item stays inactive
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2]->GetSceneObject()->Name(), "Item 2: high");
  EXPECT_EQ(items[2]->GetSceneObject()->GetComponentInChildren<Text>()->text, "high");
  // The value is still 0, so the first item shows as chosen.
  EXPECT_TRUE(items[0]->IsOn());
  // Turning an item's toggle on is what choosing it means; value, caption and closing follow
  // within this call.
  items[2]->SetIsOn(true);
  EXPECT_EQ(dropdown->Value(), 2);
  EXPECT_EQ(dropdown->captionText->text, "high");
  EXPECT_FALSE(dropdown->IsExpanded());
  // The closed list is removed only with the next step; after it the label and the template are
  // the two children left.
  test::UiScene::Step();
  EXPECT_EQ(box->GetTransform()->ChildCount(), 2) << "the list is gone";
  // Limited to the last index, 2, which is already the value, so no second change is reported.
  dropdown->SetValue(7);
  EXPECT_EQ(dropdown->Value(), 2) << "limited to the options";
  EXPECT_EQ(changes, (std::vector<int>{2}));
}

}  // namespace
}  // namespace engine
