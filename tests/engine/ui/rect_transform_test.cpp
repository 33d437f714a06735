/*
 * Checks how a rectangle's size and position follow from its anchors, pivot and size delta
 * together with its parent's rectangle. The local position is what is stored; the anchored
 * position is converted to and from it using the current anchors and pivot, so those must be set
 * first. The cases cover replacing a plain transform, a table of anchor layouts, and an object
 * loaded from a template, where the order of the fields matters.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/asset/object_template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

class RectTransformTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterUiTypes(); }
  void TearDown() override { Engine::Reset(); }
};

TEST_F(RectTransformTest, ReplacesThePlainTransformAndKeepsItsPose) {
  SceneObject* parent = SceneObject::Create("parent");
  SceneObject* o = SceneObject::Create("o", parent->GetTransform());
  o->GetTransform()->SetLocalPosition(Vector3(3, 4, 5));
  auto* rect = o->AddComponent<RectTransform>();
  ASSERT_NE(rect, nullptr);
  // The object's transform is now the new component, so code should fetch it again rather than
  // keep a pointer taken before.
  EXPECT_EQ(o->GetTransform(), rect);
  EXPECT_EQ(rect->Parent(), parent->GetTransform());
  // Without a rectangle parent the anchored position is the local position's x and y.
  EXPECT_EQ(rect->AnchoredPosition(), Vector2(3, 4));
  EXPECT_EQ(rect->GetRect(), Rect(-50, -50, 100, 100));
}

TEST_F(RectTransformTest, AnchoredPositionAndRectFollowTheParentsRectangle) {
  auto* parent = SceneObject::Create("parent")->AddComponent<RectTransform>();
  parent->sizeDelta = Vector2(400, 200);
  parent->pivot = Vector2(0, 0);
  EXPECT_EQ(parent->GetRect(), Rect(0, 0, 400, 200));

  auto* child = SceneObject::Create("child", parent)->AddComponent<RectTransform>();
  struct Case {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta;
    Rect rect;
    Vector2 localAtZeroAnchored;  // where the pivot sits in the parent for anchored position (0, 0)
  };
  // The size is the anchors' span times the parent's size, plus sizeDelta: in the second case 400
  // - 20 = 380 by 200 - 10 = 190. The rectangle starts at minus pivot times size, here (-190,
  // -95). Anchored position zero lies at the pivot's fraction of the span between the anchors,
  // here (200, 100).
  const Case cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {-50, -25, 100, 50}, {200, 100}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {-190, -95, 380, 190}, {200, 100}},
      {{0, 0}, {1, 0}, {0, 1}, {0, 30}, {0, -30, 400, 30}, {0, 0}},
      {{1, 1}, {1, 1}, {1, 1}, {10, 10}, {-10, -10, 10, 10}, {400, 200}},
  };
  for (const Case& c : cases) {
    child->anchorMin = c.anchorMin;
    child->anchorMax = c.anchorMax;
    child->pivot = c.pivot;
    child->sizeDelta = c.sizeDelta;
    // The rectangle is worked out from the fields when asked for, without a layout step, and is
    // relative to the pivot, so moving the child doesn't change it.
    EXPECT_EQ(child->GetRect(), c.rect);
    child->SetAnchoredPosition(Vector2(0, 0));
    EXPECT_EQ(child->LocalPosition(), Vector3(c.localAtZeroAnchored.x, c.localAtZeroAnchored.y, 0));
    child->SetAnchoredPosition(Vector2(7, -3));
    EXPECT_EQ(child->AnchoredPosition(), Vector2(7, -3));
    EXPECT_EQ(child->LocalPosition(), Vector3(c.localAtZeroAnchored.x + 7, c.localAtZeroAnchored.y - 3, 0));
  }
  // The local position is the state: setting it moves the anchored position, z stays.
  child->SetLocalPosition(Vector3(1, 2, 9));
  // Only x and y are overwritten; the 9 set as z just before has to survive.
  child->SetAnchoredPosition(Vector2(0, 0));
  EXPECT_FLOAT_EQ(child->LocalPosition().z, 9);
}

TEST_F(RectTransformTest, TemplatesSetTheAnchoredPositionAfterWhatItDependsOn) {
  // The keys read alphabetically put the anchored position first; the description's order puts it last.
  ObjectTemplate t = ObjectTemplate::FromText("rects", R"({
    "transform": { "type": "Engine.UI.RectTransform", "fields": { "sizeDelta": [400, 200] } },
    "children": [ { "name": "bar", "transform": { "type": "Engine.UI.RectTransform",
        "fields": { "anchoredPosition": [5, 6], "anchorMax": [1, 0], "anchorMin": [0, 0], "pivot": [0, 0],
                    "sizeDelta": [0, 40] } } } ]
  })");
  SceneObject* copy = Instantiate(*t.Prototype());
  auto* bar = dynamic_cast<RectTransform*>(copy->GetTransform()->Find("bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->AnchoredPosition(), Vector2(5, 6));
  // The parent is 400 by 200 around a centred pivot, so its lower left corner, where the bar is
  // anchored, is (-200, -100); adding (5, 6) gives (-195, -94). Had the position been applied
  // before the anchors and pivot, it would have been converted with their earlier values and would
  // no longer read back as (5, 6).
  EXPECT_EQ(bar->LocalPosition(), Vector3(-195, -94, 0));
  EXPECT_EQ(bar->GetRect(), Rect(0, 0, 400, 40));
}

}  // namespace
}  // namespace engine
