/*
 * Drives a vertical ScrollRect with touches and checks where its content ends up. The fixture puts
 * a 600-unit column in a 200-unit view, so the content's anchored y runs from 0 at the top to 400
 * at the bottom. A test feeds touch positions to Input, steps the scene so that they take effect,
 * and then reads the position, the velocity or an attached scrollbar. Engine state is shared, so
 * it is reset after each test.
 */
#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/scrollbar.h"
#include "support/ui_scene.h"

namespace engine {
namespace {

class ScrollRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = ui.Add("view", {0, 0}, {200, 200});
    scroll = view->GetSceneObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // A column three views tall, its top at the view's top.
    content = ui.Add("content", {0, 0}, {200, 600}, view);
    // Anchors and pivot share the top centre, so the anchored y is 0 when the two tops meet and
    // grows as the content moves up.
    content->anchorMin = content->anchorMax = Vector2(0.5f, 1);
    content->pivot = Vector2(0.5f, 1);
    content->SetAnchoredPosition(Vector2(0, 0));
    scroll->content = content;
    test::UiScene::Step();
  }
  void TearDown() override { Engine::Reset(); }

  // Presses at the view's centre, moves the 10 pixels that start a drag (the view follows the finger from
  // there), then by `by` in `steps` frames, without releasing.
  void DragBy(Vector2 by, int steps = 1) {
    // The first 10 pixels go the same way as the drag itself, so a downward drag does not begin
    // with an upward jerk.
    const Vector2 start = ui.ScreenAt(Vector2(0, by.y < 0 ? -10.0f : 10.0f));
    Input::BeginTouch(0, ui.ScreenAt());
    test::UiScene::Step();
    Input::MoveTouch(0, start);
    test::UiScene::Step();
    for (int i = 1; i <= steps; ++i) {
      // Each position is counted from the start and not from the last one: 200 in 4 steps gives
      // 50, 100, 150 and 200, so the last step lands on start + by. With steps below 1 the finger
      // would stay at the start.
      Input::MoveTouch(0, start + by * (static_cast<float>(i) / static_cast<float>(steps)));
      test::UiScene::Step();
    }
  }
  static void Release() {
    Input::EndTouch(0);
    test::UiScene::Step();
  }
  float Y() const { return content->AnchoredPosition().y; }

  test::UiScene ui;
  RectTransform* view = nullptr;
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, DraggingMovesTheContentAndReportsTheNormalisedPosition) {
  std::vector<Vector2> reports;
  scroll->onValueChanged.Add([&](Vector2 p) { reports.push_back(p); });
  EXPECT_EQ(scroll->NormalizedPosition().y, 1.0f) << "at the top";
  scroll->inertia = false;
  DragBy({0, 200}, 4);
  EXPECT_NEAR(Y(), 200, 1e-3f);
  Release();
  EXPECT_NEAR(Y(), 200, 1e-3f) << "without inertia the content stops with the finger";
  // The normalised position counts down from 1 at the top: 1 - 200 / 400 = 0.5.
  EXPECT_NEAR(scroll->NormalizedPosition().y, 0.5f, 1e-5f);
  ASSERT_FALSE(reports.empty());
  EXPECT_NEAR(reports.back().y, 0.5f, 1e-5f);
  scroll->SetNormalizedPosition(0.0f, 1);
  EXPECT_NEAR(Y(), 400, 1e-3f) << "the bottom";
}

TEST_F(ScrollRectTest, AfterAFlingTheContentCoastsAndSlowsDown) {
  DragBy({0, 150}, 3);  // 50 units a frame
  Release();
  const float released = Y();
  test::UiScene::Step();
  const float first = Y() - released;
  EXPECT_GT(first, 0.0f) << "it goes on after the release";
  const float before = Y();
  test::UiScene::Step();
  EXPECT_LT(Y() - before, first) << "slower each frame";
  for (int i = 0; i < 300; ++i) test::UiScene::Step();
  // An exact zero, so the coasting has to end in a real stop and not in an ever smaller crawl.
  EXPECT_EQ(scroll->Velocity(), Vector2(0, 0));
  EXPECT_LE(Y(), 400.0f + 1e-3f) << "it never stops beyond the end";
}

TEST_F(ScrollRectTest, OverstretchedContentSpringsBackOrIsHeldByTheMovementType) {
  DragBy({0, -100});  // pull the top down, beyond the view's top
  EXPECT_LT(Y(), -20.0f);
  EXPECT_GT(Y(), -100.0f) << "elastic: it follows the finger less than one to one";
  Release();
  for (int i = 0; i < 50; ++i) test::UiScene::Step();
  EXPECT_NEAR(Y(), 0.0f, 0.5f) << "a second later it is back";

  scroll->movementType = ScrollRect::MovementType::Clamped;
  DragBy({0, -100});
  EXPECT_NEAR(Y(), 0.0f, 1e-3f);
  Release();
  // The clamped drag left the content at 0, so an unrestricted drag of -100 ends at exactly -100,
  // with neither resistance nor a stop at the edge.
  scroll->movementType = ScrollRect::MovementType::Unrestricted;
  DragBy({0, -100});
  EXPECT_NEAR(Y(), -100.0f, 1e-3f);
  Release();
}

TEST_F(ScrollRectTest, AScrollbarShowsTheViewAndMovesTheContent) {
  RectTransform* track = ui.Add("bar", {150, 0}, {20, 200});
  auto* bar = track->GetSceneObject()->AddComponent<Scrollbar>();
  bar->direction = Scrollbar::Direction::BottomToTop;
  bar->handleRect = ui.Add("handle", {0, 0}, {20, 20}, track);
  scroll->verticalScrollbar = bar;
  test::UiScene::Step();
  // The handle's size is the share of the content in view: 200 / 600.
  EXPECT_NEAR(bar->Size(), 1.0f / 3.0f, 1e-5f);
  EXPECT_EQ(bar->Value(), 1.0f);
  bar->SetValue(0.25f);
  // A value of 0.25 leaves three quarters of the 400 units above the view, which is 300. The
  // content moves within SetValue, without a step.
  EXPECT_NEAR(Y(), 300, 1e-3f);
}

}  // namespace
}  // namespace engine
