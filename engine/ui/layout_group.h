#pragma once
// Layout groups: place and size the active children of their rectangle in a row, a column or a grid.
// Children that ignore layout (LayoutElement.ignoreLayout) are left alone.

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace engine {

class RectTransform;

// Space kept free inside a rectangle's edges.
struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

// As a value a Vector4 (left, right, top, bottom).
template <>
struct ValueTraits<RectOffset> {
  static Value ToValue(const RectOffset& o) {
    return Vector4(static_cast<float>(o.left), static_cast<float>(o.right), static_cast<float>(o.top),
                   static_cast<float>(o.bottom));
  }
  static bool FromValue(const Value& v, RectOffset& out) {
    const Vector4* p = v.Ptr<Vector4>();
    if (!p) return false;
    out = {static_cast<int>(p->x), static_cast<int>(p->y), static_cast<int>(p->z), static_cast<int>(p->w)};
    return true;
  }
};

class LayoutGroup : public Component,
                    public ILayoutElement,
                    public ILayoutController,
                    public WatchedSettings {
  ZR5_TYPE(LayoutGroup, Component, "Engine.UI.LayoutGroup")

 public:
  static void Describe(TypeBuilder<LayoutGroup>& t) {
    t.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
  }

  Tracked<RectOffset> padding{this, {}};
  // Where the children sit when they leave space free (default UpperLeft).
  Tracked<TextAlignment> childAlignment{this, TextAlignment::UpperLeft};

  float minWidth() const override { return Totals(0).min; }
  float preferredWidth() const override { return Totals(0).preferred; }
  float flexibleWidth() const override { return Totals(0).flexible; }
  float minHeight() const override { return Totals(1).min; }
  float preferredHeight() const override { return Totals(1).preferred; }
  float flexibleHeight() const override { return Totals(1).flexible; }

  // A change of the settings lays the group out again.
  void CheckSettings() final;

 protected:
  // Compares the settings with those seen last and takes them: overrides add their own to the base's.
  virtual bool TakeGroupSettings();
  void OnEnable() override;
  void OnDisable() override;
  struct Sizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
  };
  // The group's own sizes along `axis`, padding included.
  virtual Sizes Totals(int axis) const = 0;

  // The active children that take part in the layout, in sibling order.
  std::vector<RectTransform*> RectChildren() const;
  RectTransform* OwnRect() const;
  // 0 (start), 0.5 or 1 (end) along the axis for the child alignment.
  float AlignmentOnAxis(int axis) const;
  // Where content of `requiredSpace` (padding excluded) starts along the axis.
  float StartOffset(int axis, float requiredSpace) const;
  // Puts the child at `pos` from the start edge (left or top), `size` long along the axis.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos);

 private:
  struct Settings {
    RectOffset padding;
    TextAlignment childAlignment;
    bool operator==(const Settings&) const = default;
  };
  Settings seen_{};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  ZR5_TYPE(HorizontalOrVerticalLayoutGroup, LayoutGroup, "Engine.UI.HorizontalOrVerticalLayoutGroup")

 public:
  static void Describe(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
  }

  // Between neighbouring children (default 0).
  Tracked<float> spacing{this, 0.0f};
  // Children take their share of the free space (defaults true).
  Tracked<bool> childForceExpandWidth{this, true};
  Tracked<bool> childForceExpandHeight{this, true};
  // The group sets the children's sizes, not only their positions (defaults true).
  Tracked<bool> childControlWidth{this, true};
  Tracked<bool> childControlHeight{this, true};

  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

 protected:
  bool TakeGroupSettings() override;
  virtual bool IsVertical() const = 0;
  Sizes Totals(int axis) const override;
  void SetChildrenAlongAxis(int axis);
  Sizes ChildSizes(const RectTransform& child, int axis) const;

 private:
  struct Settings {
    float spacing;
    bool expandWidth, expandHeight, controlWidth, controlHeight;
    bool operator==(const Settings&) const = default;
  };
  Settings seen_{};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ZR5_TYPE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup, "Engine.UI.HorizontalLayoutGroup")

 protected:
  bool IsVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ZR5_TYPE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup, "Engine.UI.VerticalLayoutGroup")

 protected:
  bool IsVertical() const override { return true; }
};

class GridLayoutGroup : public LayoutGroup {
  ZR5_TYPE(GridLayoutGroup, LayoutGroup, "Engine.UI.GridLayoutGroup")

 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  static void Describe(TypeBuilder<GridLayoutGroup>& t) {
    t.Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
  }

  // The first cell's corner and the direction cells fill first (defaults UpperLeft, Horizontal).
  Tracked<Corner> startCorner{this, Corner::UpperLeft};
  Tracked<Axis> startAxis{this, Axis::Horizontal};
  // Every child is a cell of this size (default 100 x 100).
  Tracked<Vector2> cellSize{this, {100.0f, 100.0f}};
  Tracked<Vector2> spacing{this, {}};
  // Flexible fits as many columns as the width allows (default Flexible); the counts fix columns or rows.
  Tracked<Constraint> constraint{this, Constraint::Flexible};
  Tracked<int> constraintCount{this, 2};

  void SetLayoutHorizontal() override { SetCells(0); }
  void SetLayoutVertical() override { SetCells(1); }

 protected:
  Sizes Totals(int axis) const override;
  bool TakeGroupSettings() override;

 private:
  void SetCells(int axis);
  struct Settings {
    Corner startCorner;
    Axis startAxis;
    float cellX, cellY, spacingX, spacingY;
    Constraint constraint;
    int constraintCount;
    bool operator==(const Settings&) const = default;
  };
  Settings seen_{};
};

}  // namespace engine
