#pragma once
// Automatic layout. Elements report minimum, preferred and flexible sizes (texts from their font metrics,
// images from their sprites, layout groups from their children, layout elements override any of them);
// controllers (layout groups and content size fitters) set the sizes and positions of rectangles from
// them. Sizes are computed when asked, so a preferred size read at any moment is that of the current
// content. Each root canvas lays its tree out once per frame, in its late update (widths first, then
// heights, parents before children); ForceRebuildLayoutImmediate does it at once for one subtree.

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

class RectTransform;

// A size reported as below 0 means "no value" and leaves the decision to other elements.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float minWidth() const { return 0.0f; }
  virtual float preferredWidth() const { return -1.0f; }
  virtual float flexibleWidth() const { return -1.0f; }
  virtual float minHeight() const { return 0.0f; }
  virtual float preferredHeight() const { return -1.0f; }
  virtual float flexibleHeight() const { return -1.0f; }
  // Among the elements of one object, the highest priority that reports a value decides.
  virtual int layoutPriority() const { return 0; }
};

// Sets the rectangles of its object's children (groups) or of its own object (self controllers).
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
class ILayoutSelfController : public ILayoutController {};

class LayoutUtility {
 public:
  LayoutUtility() = delete;
  // axis 0 is the width, 1 the height. The preferred size is never below the minimum.
  static float GetMinSize(const RectTransform& rect, int axis);
  static float GetPreferredSize(const RectTransform& rect, int axis);
  static float GetFlexibleSize(const RectTransform& rect, int axis);
  static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
  static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
  static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
  static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
  // Whether a layout element on the object asks to be left out of its parent's layout.
  static bool IgnoresLayout(const RectTransform& rect);
};

class LayoutRebuilder {
 public:
  LayoutRebuilder() = delete;
  // Lays out `root` and every active rectangle below it now.
  static void ForceRebuildLayoutImmediate(RectTransform* root);
};

// Overrides the sizes its object reports to layout groups; a value below 0 (the default) overrides nothing.
class LayoutElement : public Component, public ILayoutElement {
  ZR5_TYPE(LayoutElement, Component, "Engine.UI.LayoutElement")

 public:
  static void Describe(TypeBuilder<LayoutElement>& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth_)
        .Field("minHeight", &LayoutElement::minHeight_)
        .Field("preferredWidth", &LayoutElement::preferredWidth_)
        .Field("preferredHeight", &LayoutElement::preferredHeight_)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight_)
        .Field("layoutPriority", &LayoutElement::layoutPriority_);
  }

  bool ignoreLayout = false;

  float minWidth() const override { return minWidth_; }
  float minHeight() const override { return minHeight_; }
  float preferredWidth() const override { return preferredWidth_; }
  float preferredHeight() const override { return preferredHeight_; }
  float flexibleWidth() const override { return flexibleWidth_; }
  float flexibleHeight() const override { return flexibleHeight_; }
  int layoutPriority() const override { return layoutPriority_; }
  void SetMinWidth(float v) { minWidth_ = v; }
  void SetMinHeight(float v) { minHeight_ = v; }
  void SetPreferredWidth(float v) { preferredWidth_ = v; }
  void SetPreferredHeight(float v) { preferredHeight_ = v; }
  void SetFlexibleWidth(float v) { flexibleWidth_ = v; }
  void SetFlexibleHeight(float v) { flexibleHeight_ = v; }

 private:
  float minWidth_ = -1.0f;
  float minHeight_ = -1.0f;
  float preferredWidth_ = -1.0f;
  float preferredHeight_ = -1.0f;
  float flexibleWidth_ = -1.0f;
  float flexibleHeight_ = -1.0f;
  int layoutPriority_ = 1;
};

// Sizes its own rectangle to its content's minimum or preferred size, per axis.
class ContentSizeFitter : public Component, public ILayoutSelfController {
  ZR5_TYPE(ContentSizeFitter, Component, "Engine.UI.ContentSizeFitter")

 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

  static void Describe(TypeBuilder<ContentSizeFitter>& t) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
  }

  // Both Unconstrained by default.
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }

 private:
  void Fit(int axis);
};

}  // namespace engine
