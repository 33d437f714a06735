/*
 * Checks the sizes that layout groups report and the rectangles they give their children, for
 * vertical, horizontal, grid and nested groups. The cases build small trees of rectangles, attach
 * layout elements with known sizes, and read the groups' totals straight away. Placement is
 * checked only after ForceRebuildLayoutImmediate, which does the layout without an engine step.
 * Positions are compared in the parent's coordinates, where y grows upwards, so children stacked
 * downwards from a top pivot have negative y.
 */
#include "engine/ui/layout_group.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

class LayoutGroupTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterUiTypes(); }
  void TearDown() override { Engine::Reset(); }

  // With a null parent the object becomes a root. The size given is only a starting value: a group
  // that controls a child's size overwrites it.
  static RectTransform* Make(const char* name, Transform* parent, Vector2 size) {
    SceneObject* o = parent ? SceneObject::Create(name, parent) : SceneObject::Create(name);
    auto* rect = o->AddComponent<RectTransform>();
    rect->sizeDelta = size;
    return rect;
  }
  static LayoutElement* Element(RectTransform* rect) {
    return rect->GetSceneObject()->AddComponent<LayoutElement>();
  }
  // The child's rectangle in its parent's coordinates.
  static Rect InParent(const RectTransform* child) {
    // GetRect is relative to the child's own pivot and the local position says where that pivot
    // sits in the parent, so their sum is the rectangle in the parent. This holds for children
    // that are neither scaled nor rotated, as here.
    const Rect r = child->GetRect();
    const Vector3 at = child->LocalPosition();
    return {r.x + at.x, r.y + at.y, r.width, r.height};
  }
};

TEST_F(LayoutGroupTest, AVerticalGroupStacksItsChildrenFromTheTopAndReportsTheirHeight) {
  RectTransform* panel = Make("panel", nullptr, {300, 400});
  panel->pivot = Vector2(0, 1);  // the panel's rectangle runs from (0, 0) to (300, -400)
  auto* group = panel->GetSceneObject()->AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 10, 20, 20};
  group->spacing = 5;
  group->childForceExpandHeight = false;
  RectTransform* a = Make("a", panel, {10, 10});
  Element(a)->SetMinHeight(30);
  RectTransform* b = Make("b", panel, {10, 10});
  Element(b)->SetPreferredHeight(50);
  RectTransform* ignored = Make("ignored", panel, {10, 10});
  Element(ignored)->ignoreLayout = true;
  Make("inactive", panel, {10, 10})->GetSceneObject()->SetActive(false);

  // Only a and b count, so there is one gap: 20 + 30 + 5 + 50 + 20 = 125. With no preferred height
  // set, a counts with its minimum of 30.
  EXPECT_EQ(group->preferredHeight(), 20 + 30 + 5 + 50 + 20);
  EXPECT_EQ(LayoutUtility::GetPreferredHeight(*panel), 125);
  EXPECT_EQ(group->minHeight(), 20 + 30 + 5 + 0 + 20) << "b has no minimum";

  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // Widths fill the padded panel (forced to expand); heights are the preferred ones, stacked from the top.
  EXPECT_EQ(InParent(a), Rect(10, -50, 280, 30));
  // The top padding puts a's top at -20 and its bottom at -50. The gap of 5 starts b at -55, and
  // its height of 50 ends it at -105, the y of its rectangle. The width is 300 less 10 on either
  // side.
  EXPECT_EQ(InParent(b), Rect(10, -105, 280, 50));
  EXPECT_EQ(ignored->sizeDelta, Vector2(10, 10)) << "left alone";

  // A fitter gives the panel its preferred height.
  panel->GetSceneObject()->AddComponent<ContentSizeFitter>()->verticalFit =
      ContentSizeFitter::FitMode::PreferredSize;
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // The panel was 400 high; the fitter shrinks it to the 125 its group reports, and the width
  // stays as no horizontal fit was set.
  EXPECT_EQ(panel->GetRect().height, 125);
  EXPECT_EQ(panel->GetRect().width, 300) << "unconstrained horizontally";
}

TEST_F(LayoutGroupTest, AHorizontalGroupSharesTheFreeSpaceByFlexibleWidths) {
  RectTransform* row = Make("row", nullptr, {400, 100});
  auto* group = row->GetSceneObject()->AddComponent<HorizontalLayoutGroup>();
  // Without forced expansion the flexible widths alone decide who gets the spare space, and the
  // height stays under the children's own control.
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  group->childControlHeight = false;
  group->childAlignment = TextAlignment::MiddleLeft;
  RectTransform* one = Make("one", row, {10, 40});
  Element(one)->SetFlexibleWidth(1);
  RectTransform* three = Make("three", row, {10, 40});
  Element(three)->SetFlexibleWidth(3);
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  // The row's pivot is in its centre, so it spans -200 to 200. The weights add up to 4 and 400 / 4
  // = 100 for one unit: the first child gets 100 from x = -200, the second 300 from x = -100. The
  // height of 40 is centred from -20 to 20.
  EXPECT_EQ(InParent(one), Rect(-200, -20, 100, 40)) << "heights kept, centred by the middle alignment";
  EXPECT_EQ(InParent(three), Rect(-100, -20, 300, 40));
  EXPECT_EQ(group->flexibleWidth(), 4);
}

TEST_F(LayoutGroupTest, AGridPlacesCellsRowByRowInFixedColumns) {
  RectTransform* grid = Make("grid", nullptr, {500, 500});
  grid->pivot = Vector2(0, 1);
  auto* group = grid->GetSceneObject()->AddComponent<GridLayoutGroup>();
  group->cellSize = Vector2(100, 50);
  group->spacing = Vector2(10, 10);
  group->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  group->constraintCount = 2;
  std::vector<RectTransform*> cells;
  for (const char* name : {"c0", "c1", "c2", "c3", "c4"}) cells.push_back(Make(name, grid, {1, 1}));
  // Five cells in two columns need three rows: 2 * 100 + 10 = 210 wide and 3 * 50 + 2 * 10 = 170
  // high. The children's own 1 by 1 size plays no part.
  EXPECT_EQ(group->preferredWidth(), 210);
  EXPECT_EQ(group->preferredHeight(), 170);
  LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
  EXPECT_EQ(InParent(cells[0]), Rect(0, -50, 100, 50));
  EXPECT_EQ(InParent(cells[1]), Rect(110, -50, 100, 50));
  // The fifth cell opens the third row: its top is two rows and two gaps down, at -120, and its
  // bottom at -170.
  EXPECT_EQ(InParent(cells[4]), Rect(0, -170, 100, 50));
  group->startCorner = GridLayoutGroup::Corner::UpperRight;
  LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
  // The first cell now takes the right column, at 100 + 10 = 110. The columns swap within the 210
  // wide block, which itself stays at the left of the 500 wide panel.
  EXPECT_EQ(InParent(cells[0]), Rect(110, -50, 100, 50));
}

TEST_F(LayoutGroupTest, NestedGroupsReportTheirContentUpwards) {
  RectTransform* outer = Make("outer", nullptr, {300, 10});
  auto* outerGroup = outer->GetSceneObject()->AddComponent<VerticalLayoutGroup>();
  outerGroup->spacing = 10;
  RectTransform* inner = Make("inner", outer, {10, 10});
  auto* innerGroup = inner->GetSceneObject()->AddComponent<VerticalLayoutGroup>();
  innerGroup->padding = {0, 0, 5, 5};
  Element(Make("x", inner, {1, 1}))->SetPreferredHeight(40);
  Element(Make("y", outer, {1, 1}))->SetPreferredHeight(25);
  // The padding counts with the content, 5 + 40 + 5 = 50, and the outer group then takes this
  // total as the inner one's preferred height. No rebuild is needed to read it.
  EXPECT_EQ(innerGroup->preferredHeight(), 50);
  EXPECT_EQ(outerGroup->preferredHeight(), 50 + 10 + 25);
  // A layout element outranks the group's own report.
  Element(inner)->SetPreferredHeight(70);
  EXPECT_EQ(outerGroup->preferredHeight(), 70 + 10 + 25);
}

}  // namespace
}  // namespace engine
