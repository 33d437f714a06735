/*
 * Checks how a Slider and a Scrollbar turn pointer positions into values, and values into the
 * anchors of their fill and handle. Touches go through Input with a step after each, while the
 * setters are called directly to check clamping and steps.
 */
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/scrollbar.h"
#include "support/ui_scene.h"

namespace engine {
namespace {

class SliderTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  // A child rectangle that stretches over its parent.
  static RectTransform* Stretch(test::UiScene& ui, const char* name, Transform* parent) {
    RectTransform* r = ui.Add(name, {0, 0}, {0, 0}, parent);
    r->anchorMin = Vector2(0, 0);
    r->anchorMax = Vector2(1, 1);
    // The position is set after the anchors because it is measured from them; with a zero size as
    // well, the edges coincide with the parent's.
    r->SetAnchoredPosition(Vector2(0, 0));
    return r;
  }
};

TEST_F(SliderTest, PressingAndDraggingSetTheValueFromThePointer) {
  test::UiScene ui;
  RectTransform* bar = ui.Add("slider", {0, 0}, {200, 20});
  auto* slider = bar->GetSceneObject()->AddComponent<Slider>();
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  slider->fillRect = Stretch(ui, "fill", Stretch(ui, "fill area", bar));
  slider->handleRect = ui.Add("handle", {0, 0}, {20, 20}, Stretch(ui, "handle area", bar));
  std::vector<float> changes;
  slider->onValueChanged.Add([&](float v) { changes.push_back(v); });

  // The slider spans -100 to 100 around the centre, so x = -40 is 60 units along: 60 / 200 = 0.3,
  // and 0.3 x 10 = 3.
  Input::BeginTouch(0, ui.ScreenAt({-40, 0}));
  test::UiScene::Step();
  EXPECT_EQ(slider->Value(), 3) << "a press 30% along the slider";
  EXPECT_EQ(slider->fillRect->anchorMax.x, 0.3f);
  EXPECT_EQ(slider->handleRect->anchorMin.x, 0.3f);
  Input::MoveTouch(0, ui.ScreenAt({400, 0}));
  test::UiScene::Step();
  EXPECT_EQ(slider->Value(), 10) << "dragged beyond the end";
  Input::EndTouch(0);
  test::UiScene::Step();
  // One report for the press and one for the drag; the release adds none.
  EXPECT_EQ(changes, (std::vector<float>{3, 10}));

  slider->direction = Slider::Direction::RightToLeft;
  test::UiScene::Tap(ui.ScreenAt({-40, 0}));
  // From the right edge the same point is 140 units along, 0.7 of the way. The fill now covers the
  // right 70%, so its left anchor is at 0.3.
  EXPECT_EQ(slider->Value(), 7);
  EXPECT_EQ(slider->fillRect->anchorMin.x, 0.3f);
  slider->SetValue(-5);
  EXPECT_EQ(slider->Value(), 0);
  slider->SetNormalizedValue(0.5f);
  EXPECT_EQ(slider->Value(), 5);
}

TEST_F(SliderTest, AScrollbarHandleFollowsTheDragAndSnapsToSteps) {
  test::UiScene ui;
  RectTransform* track = ui.Add("scrollbar", {0, 0}, {20, 200});
  auto* bar = track->GetSceneObject()->AddComponent<Scrollbar>();
  bar->direction = Scrollbar::Direction::BottomToTop;
  RectTransform* area = Stretch(ui, "sliding area", track);
  bar->handleRect = Stretch(ui, "handle", area);
  // The handle takes a quarter of the 200-unit track, 50 units, and leaves 150 units of travel.
  bar->SetSize(0.25f);
  bar->SetValue(0);
  EXPECT_EQ(bar->handleRect->anchorMin.y, 0.0f);
  EXPECT_EQ(bar->handleRect->anchorMax.y, 0.25f);
  // Take the handle at its centre (25 units above the track's bottom) and drag it 75 units up: half way.
  Input::BeginTouch(0, ui.ScreenAt({0, -75}));
  test::UiScene::Step();
  Input::MoveTouch(0, ui.ScreenAt({0, 0}));
  test::UiScene::Step();
  Input::EndTouch(0);
  test::UiScene::Step();
  EXPECT_NEAR(bar->Value(), 0.5f, 1e-5f);
  // The lower anchor is the value times the free share of the track: 0.5 x (1 - 0.25) = 0.375.
  EXPECT_NEAR(bar->handleRect->anchorMin.y, 0.375f, 1e-5f);
  // Three steps allow 0, 0.5 and 1. The nearest one wins: 0.7 goes down to 0.5 and 0.8 up to 1.
  bar->numberOfSteps = 3;
  bar->SetValue(0.7f);
  EXPECT_EQ(bar->Value(), 0.5f);
  bar->SetValue(0.8f);
  EXPECT_EQ(bar->Value(), 1.0f);
}

}  // namespace
}  // namespace engine
