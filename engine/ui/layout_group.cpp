/*
 * Measures the children of a rectangle and arranges them in a line or a grid by writing their
 * anchors, sizes and positions. Measuring runs upwards, as the totals of a row or column are built
 * from what its children report, and arranging runs downwards from the group's current rectangle.
 * No measured size is stored, so a pass collects and measures the children again. Widths have to
 * be settled before heights, since a flexible grid derives its row count from its width. Copies of
 * the settings last seen let the group notice a change and mark its layout for the next update.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Returns a reference so that one component can be assigned in place, as in `Along(delta, axis) =
// size`; the const overload below only reads.
float& Along(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Along(const Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

}  // namespace

// ---- LayoutGroup ----

RectTransform* LayoutGroup::OwnRect() const {
  return RectTransform::From(GetTransform());
}

void LayoutGroup::CheckSettings() {
  if (TakeGroupSettings()) LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
}

void LayoutGroup::OnEnable() {
  LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
}

void LayoutGroup::OnDisable() {
  LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
}

// Takes the new values in the same call that reports them, so one change is reported once and a
// second call returns false.
bool LayoutGroup::TakeGroupSettings() {
  const Settings now{padding, childAlignment};
  if (now == seen_) return false;
  seen_ = now;
  return true;
}

// The base runs first and unconditionally, so both snapshots are brought up to date in one call
// even when both levels changed. The snapshot starts zeroed while the expand and control flags
// default to true, so with default settings the first check reports a change.
bool HorizontalOrVerticalLayoutGroup::TakeGroupSettings() {
  bool changed = LayoutGroup::TakeGroupSettings();
  const Settings now{spacing, childForceExpandWidth, childForceExpandHeight, childControlWidth,
                     childControlHeight};
  if (!(now == seen_)) {
    seen_ = now;
    changed = true;
  }
  return changed;
}

bool GridLayoutGroup::TakeGroupSettings() {
  bool changed = LayoutGroup::TakeGroupSettings();
  const Settings now{startCorner, startAxis, cellSize.x, cellSize.y,
                     spacing.x,   spacing.y, constraint, constraintCount};
  if (!(now == seen_)) {
    seen_ = now;
    changed = true;
  }
  return changed;
}

// Skips children without a RectTransform, inactive ones and those that ignore layout. The
// measuring and placing code both start from this list, which keeps their counts and order in
// agreement.
std::vector<RectTransform*> LayoutGroup::RectChildren() const {
  std::vector<RectTransform*> children;
  if (RectTransform* rect = OwnRect())
    for (Transform* child : rect->Children()) {
      RectTransform* childRect = RectTransform::From(child);
      if (childRect && childRect->GetSceneObject()->ActiveInHierarchy() &&
          !LayoutUtility::IgnoresLayout(*childRect))
        children.push_back(childRect);
    }
  return children;
}

// Relies on the alignment values running row by row, three to a row: value 5 gives 5 % 3 = 2, so
// 1.0 across, and 5 / 3 = 1, so 0.5 down.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment.Plain());
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Padding is added here, so callers pass the content's length alone. With a width of 200, padding
// of 10 left and 20 right and content of 100, the surplus is 70, and centred content starts at 10
// + 35 = 45. A negative surplus is not clamped: content that is too long, if centred, sticks out
// on both sides.
float LayoutGroup::StartOffset(int axis, float requiredSpace) const {
  const float required =
      requiredSpace + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const RectTransform* rect = OwnRect();
  const float available = rect ? Along(rect->GetRect().size(), axis) : 0.0f;
  const float surplus = available - required;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

// The size has to be written before the position, because the overload called last reads the
// child's length back to work out its pivot offset.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  Vector2 delta = child.sizeDelta;
  Along(delta, axis) = size;
  child.sizeDelta = delta;
  SetChildAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  // Anchored to the parent's top left corner; positions count from the left and from the top.
  Vector2 anchorMin = child.anchorMin;
  // Only the component of this axis is changed in the copies, so a horizontal pass leaves the
  // vertical anchors as they were.
  Vector2 anchorMax = child.anchorMax;
  Along(anchorMin, axis) = axis == 0 ? 0.0f : 1.0f;
  Along(anchorMax, axis) = axis == 0 ? 0.0f : 1.0f;
  child.anchorMin = anchorMin;
  child.anchorMax = anchorMax;
  // Read after the anchors are brought together, since between separate anchors the length would
  // also depend on the parent.
  const float size = Along(child.GetRect().size(), axis);
  Vector2 anchored = child.AnchoredPosition();
  // The anchored position refers to the pivot and its y grows upwards, while `pos` counts
  // downwards. For pos 10, size 40 and a pivot of 0.5, x becomes 10 + 20 = 30 and y becomes -10 -
  // 20 = -30.
  Along(anchored, axis) = axis == 0 ? pos + size * child.pivot.x : -pos - size * (1.0f - child.pivot.y);
  child.SetAnchoredPosition(anchored);
}

// ---- HorizontalOrVerticalLayoutGroup ----

LayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis) const {
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  Sizes s;
  // A child whose size the group doesn't control counts with its present size as both minimum and
  // preferred, so it is never squeezed in the calculation.
  if (!control) {
    s.min = Along(child.sizeDelta, axis);
    s.preferred = s.min;
  } else {
    s.min = LayoutUtility::GetMinSize(child, axis);
    s.preferred = LayoutUtility::GetPreferredSize(child, axis);
    s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Forced expansion gives a weight of at least 1: children without a flexible size share equally,
  // and one that reports 3 still gets three shares.
  if (expand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

LayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Totals(int axis) const {
  const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  // True when measuring across the direction of the line: the width of a column or the height of a
  // row. There the largest child decides; along the line the children add up.
  const bool alongOtherAxis = IsVertical() != (axis == 1);
  Sizes total;
  const std::vector<RectTransform*> children = RectChildren();
  for (RectTransform* child : children) {
    const Sizes s = ChildSizes(*child, axis);
    if (alongOtherAxis) {
      total.min = std::max(s.min + combinedPadding, total.min);
      total.preferred = std::max(s.preferred + combinedPadding, total.preferred);
      total.flexible = std::max(s.flexible, total.flexible);
    } else {
      total.min += s.min + spacing;
      total.preferred += s.preferred + spacing;
      total.flexible += s.flexible;
    }
  }
  // The loop adds a spacing after every child, one more than there are gaps. Children of 20, 30
  // and 50 with spacing 5 and padding 10 give 115 - 5 + 10 = 120.
  if (!alongOtherAxis && !children.empty()) {
    total.min -= spacing;
    total.preferred -= spacing;
  }
  if (!alongOtherAxis) {
    total.min += combinedPadding;
    total.preferred += combinedPadding;
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  RectTransform* rect = OwnRect();
  if (!rect) return;
  const float size = Along(rect->GetRect().size(), axis);
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const float alignment = AlignmentOnAxis(axis);
  const bool alongOtherAxis = IsVertical() != (axis == 1);
  const std::vector<RectTransform*> children = RectChildren();
  if (alongOtherAxis) {
    const float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    for (RectTransform* child : children) {
      const Sizes s = ChildSizes(*child, axis);
      // A child without flexible size stops at its preferred size; a flexible one fills the inner
      // space. With size 200, padding 20 and a preferred size of 80, that is 80 or 180. The
      // minimum wins even where it exceeds the inner space.
      const float required = Math::Clamp(inner, s.min, s.flexible > 0.0f ? size : s.preferred);
      const float start = StartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        // The child keeps its own size and is aligned within the space it was given: 80 long in
        // 180, centred, it moves by 50.
        const float offsetInCell = (required - Along(child->sizeDelta, axis)) * alignment;
        SetChildAlongAxis(*child, axis, start + offsetInCell);
      }
    }
    return;
  }
  const Sizes total = Totals(axis);
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexibleMultiplier = 0.0f;
  // Space beyond the preferred sizes goes to the flexible children by weight, or, if there are
  // none, shifts the whole line by the alignment. A surplus of 100 over a total weight of 2 gives
  // 50 per unit.
  const float surplus = size - total.preferred;
  if (surplus > 0.0f) {
    // The total already contains the padding and StartOffset adds it again, so it is taken off
    // first.
    if (total.flexible == 0.0f)
      pos = StartOffset(
          axis, total.preferred - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
    else
      flexibleMultiplier = surplus / total.flexible;
  }
  float minMaxLerp = 0.0f;
  // Below the preferred total, all children shrink towards their minimum by the same fraction:
  // with totals of 100 and 200 and a size of 150, each sits halfway. Below the minimum total the
  // fraction stays 0 and the line overflows. The test avoids dividing by zero when both totals are
  // equal.
  if (total.min != total.preferred)
    minMaxLerp = Math::Clamp01((size - total.min) / (total.preferred - total.min));
  for (RectTransform* child : children) {
    const Sizes s = ChildSizes(*child, axis);
    const float childSize = Math::Lerp(s.min, s.preferred, minMaxLerp) + s.flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - Along(child->sizeDelta, axis)) * alignment;
      SetChildAlongAxis(*child, axis, pos + offsetInCell);
    }
    // Advances by the calculated length, not the child's own, so an uncontrolled child still takes
    // up its full share.
    pos += childSize + spacing;
  }
}

// ---- GridLayoutGroup ----

LayoutGroup::Sizes GridLayoutGroup::Totals(int axis) const {
  const int count = static_cast<int>(RectChildren().size());
  Sizes s;
  if (axis == 0) {
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
      minColumns = preferredColumns = constraintCount;
    } else if (constraint == Constraint::FixedRowCount) {
      // Rounds up, so a partly filled column counts: 7 children in 3 rows need 3 columns.
      minColumns = preferredColumns =
          constraintCount > 0 ? (count + constraintCount - 1) / constraintCount : 0;
    } else {
      // Can shrink to a single column but prefers a roughly square grid: 10 children give a root
      // of 3.16, hence 4 columns.
      minColumns = 1;
      preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    const float h = static_cast<float>(padding.horizontal());
    s.min = h + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x;
    s.preferred = h + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x;
    // Below 0 means no value, so the grid itself asks for no share of a parent's free space.
    s.flexible = -1.0f;
    return s;
  }
  int rows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    rows = constraintCount > 0 ? (count + constraintCount - 1) / constraintCount : 0;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = constraintCount;
  } else {
    // Uses the width the rectangle has now, so the height is right only once the horizontal pass
    // has set that width.
    const RectTransform* rect = OwnRect();
    const float width = rect ? rect->GetRect().width : 0.0f;
    const int perRow = std::max(
        1,
        static_cast<int>(std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                                    (cellSize.x + spacing.x))));
    rows = (count + perRow - 1) / perRow;
  }
  const float v = static_cast<float>(padding.vertical());
  s.min = s.preferred = v + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
  s.flexible = -1.0f;
  return s;
}

// The vertical pass needs both final dimensions, because the width decides the columns and the
// alignment offsets use both axes.
void GridLayoutGroup::SetCells(int axis) {
  RectTransform* rect = OwnRect();
  if (!rect) return;
  const std::vector<RectTransform*> children = RectChildren();
  // Sizes are set with the horizontal pass; positions of both axes with the vertical one.
  if (axis == 0) {
    for (RectTransform* child : children) {
      child->anchorMin = Vector2(0, 1);
      child->anchorMax = Vector2(0, 1);
      child->sizeDelta = cellSize;
    }
    return;
  }
  const Vector2 size = rect->GetRect().size();
  const int count = static_cast<int>(children.size());
  int cellsX = 1, cellsY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellsX = std::max(1, constraintCount.Plain());
    cellsY = std::max(1, (count + cellsX - 1) / cellsX);
  } else if (constraint == Constraint::FixedRowCount) {
    cellsY = std::max(1, constraintCount.Plain());
    cellsX = std::max(1, (count + cellsY - 1) / cellsY);
  } else {
    // One spacing is added to the space because n cells have only n - 1 gaps: width 320 with cells
    // of 100 and spacing 10 gives 330 / 110 = 3 columns. The 0.001 keeps a rounding error from
    // losing a cell that fits exactly.
    cellsX = cellSize.x + spacing.x <= 0.0f
                 ? INT32_MAX
                 : std::max(1, static_cast<int>(std::floor(
                                   (size.x - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) /
                                   (cellSize.x + spacing.x))));
    cellsY = cellSize.y + spacing.y <= 0.0f
                 ? INT32_MAX
                 : std::max(1, static_cast<int>(std::floor(
                                   (size.y - static_cast<float>(padding.vertical()) + spacing.y + 0.001f) /
                                   (cellSize.y + spacing.y))));
  }
  // The corner value holds right in its remainder and lower in its quotient: LowerRight, 3, gives
  // 1 and 1.
  const int cornerX = static_cast<int>(startCorner.Plain()) % 2;
  const int cornerY = static_cast<int>(startCorner.Plain()) / 2;
  int perMainAxis = 0, actualX = 0, actualY = 0;
  if (startAxis == Axis::Horizontal) {
    perMainAxis = cellsX;
    // Limits the block to cells that children occupy, so alignment ignores empty columns: 3
    // children where 5 columns fit make a block 3 wide.
    actualX = std::clamp(cellsX, 1, std::max(1, count));
    actualY = std::clamp(cellsY, 1, std::max(1, (count + perMainAxis - 1) / perMainAxis));
  } else {
    perMainAxis = cellsY;
    actualY = std::clamp(cellsY, 1, std::max(1, count));
    actualX = std::clamp(cellsX, 1, std::max(1, (count + perMainAxis - 1) / perMainAxis));
  }
  const Vector2 required(
      (static_cast<float>(actualX) * cellSize.x) + static_cast<float>(actualX - 1) * spacing.x,
      (static_cast<float>(actualY) * cellSize.y) + static_cast<float>(actualY - 1) * spacing.y);
  const Vector2 start(StartOffset(0, required.x), StartOffset(1, required.y));
  for (int i = 0; i < count; ++i) {
    int x = 0, y = 0;
    if (startAxis == Axis::Horizontal) {
      x = i % perMainAxis;
      y = i / perMainAxis;
    } else {
      x = i / perMainAxis;
      y = i % perMainAxis;
    }
    // Mirrors within the occupied block, not the whole rectangle: in a block 3 wide, the first
    // child goes to column 2.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    RectTransform& child = *children[static_cast<std::size_t>(i)];
    SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
    SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
  }
}

}  // namespace engine
