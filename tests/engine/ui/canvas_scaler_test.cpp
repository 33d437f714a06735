/*
 * Checks the scale factor that a scaler gives its canvas and the size the canvas takes from it.
 * Screen and scaler are set up first, and one engine step applies them. In each case size times
 * scale has to come back to the screen in pixels.
 */
#include "engine/ui/canvas_scaler.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "support/ui_scene.h"

namespace engine {
namespace {

class CanvasScalerTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(CanvasScalerTest, ScaleWithScreenSizeMatchesTheWidthTheHeightOrABlend) {
  struct Case {
    int width, height;
    CanvasScaler::ScreenMatchMode mode;
    float match;
    float scale;
  };
  using M = CanvasScaler::ScreenMatchMode;
  // For 1900x1080 against the reference 1600x1080 the width ratio is 1.1875 and the height ratio
  // 1. Match 0 takes the width's and match 1 the height's; Expand takes the smaller and Shrink the
  // larger. For 3200x540 the ratios are 2 and 0.5; their geometric mean is 1, where a plain
  // average would give 1.25.
  const Case cases[] = {
      {1900, 1080, M::MatchWidthOrHeight, 0.0f, 1900.0f / 1600.0f},
      {1900, 1080, M::MatchWidthOrHeight, 1.0f, 1.0f},
      {3200, 540, M::MatchWidthOrHeight, 0.5f, 1.0f},  // twice as wide, half as tall: the blend is 1
      {800, 1080, M::MatchWidthOrHeight, 1.0f, 1.0f},
      {1900, 1080, M::Expand, 0.0f, 1.0f},
      {1900, 1080, M::Shrink, 0.0f, 1900.0f / 1600.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << static_cast<int>(c.mode)
                                    << " match " << c.match);
    Screen::SetSize(c.width, c.height);
    SceneObject* root = SceneObject::Create("Canvas");
    auto* rect = root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = Vector2(1600, 1080);
    scaler->screenMatchMode = c.mode;
    scaler->matchWidthOrHeight = c.match;
    Engine::Get().Step(0.02f);
    EXPECT_NEAR(canvas->scaleFactor, c.scale, 1e-4f);
    // The canvas covers the screen: its size in canvas units times its scale is the screen in pixels.
    EXPECT_NEAR(rect->GetRect().width * rect->LocalScale().x, static_cast<float>(c.width), 0.01f);
    EXPECT_NEAR(rect->GetRect().height * rect->LocalScale().y, static_cast<float>(c.height), 0.01f);
    EXPECT_EQ(rect->Position(),
              Vector3(static_cast<float>(c.width) / 2, static_cast<float>(c.height) / 2, 0));
    // Clears the canvas of this case, so that the next one starts from an empty scene.
    Engine::Reset();
  }
}

TEST_F(CanvasScalerTest, ConstantPixelSizeAndDisablingTheScaler) {
  Screen::SetSize(1000, 500);
  SceneObject* root = SceneObject::Create("Canvas");
  auto* rect = root->AddComponent<RectTransform>();
  auto* canvas = root->AddComponent<Canvas>();
  auto* scaler = root->AddComponent<CanvasScaler>();
  // The mode is left at its default, in which this factor is used as it is: 1000x500 pixels at
  // scale 2 give a canvas of 500x250 units.
  scaler->scaleFactor = 2.0f;
  Engine::Get().Step(0.02f);
  EXPECT_EQ(canvas->scaleFactor, 2.0f);
  EXPECT_EQ(rect->sizeDelta, Vector2(500, 250));
  scaler->SetEnabled(false);
  // Checked without another step: disabling the scaler must itself put the scale back to 1 and the
  // size back to the screen's.
  EXPECT_EQ(canvas->scaleFactor, 1.0f);
  EXPECT_EQ(rect->sizeDelta, Vector2(1000, 500));
  // A nested canvas is left to its root.
  SceneObject* child = SceneObject::Create("Inner", rect);
  auto* inner = child->AddComponent<RectTransform>();
  child->AddComponent<Canvas>();
  // Must have no effect, because this canvas lies inside another: its scale stays 1 and its
  // rectangle keeps 100x100.
  child->AddComponent<CanvasScaler>()->scaleFactor = 3.0f;
  Engine::Get().Step(0.02f);
  EXPECT_EQ(child->GetComponent<Canvas>()->scaleFactor, 1.0f);
  EXPECT_EQ(inner->sizeDelta, Vector2(100, 100));
}

}  // namespace
}  // namespace engine
