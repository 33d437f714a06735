#pragma once
// Automatic layout. Elements report minimum, preferred and flexible sizes (texts from their font metrics,
// images from their sprites, layout groups from their children, layout elements override any of them);
// controllers (layout groups and content size fitters) set the sizes and positions of rectangles from
// them. Sizes are computed when asked, so a preferred size read at any moment is that of the current
// content. Each root canvas lays out, in its late update, what changed since its last layout (widths
// first, then heights, parents before children): a change marks its rectangle (ui_watch.h), and the
// layout runs over the outermost layout group that the change can reach through its parents, not over
// the canvas. ForceRebuildLayoutImmediate lays one subtree out at once.

#include <utility>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_watch.h"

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

  // Marks the layout of `rect` as changed: its root canvas's next late update lays out its subtree, from
  // its outermost parent whose layout group takes it into account.
  static void MarkLayoutForRebuild(RectTransform* rect);
  // Marks the sizes of `rect` and of what stretches with it below as possibly changed: the frame's canvas
  // update rebuilds the graphics whose rectangle's size did change.
  static void MarkSizesForCheck(RectTransform* rect);
  // Lays out what was marked below the root canvas whose rectangle is `canvasRect`.
  static void RebuildMarked(RectTransform* canvasRect);
  // Looks at the marked sizes, and drops the layout marks of rectangles below no canvas. The canvas update
  // runs it before the rebuilds.
  static void CheckMarkedSizes();

 private:
  // Takes what a layout set below `rect` as seen, marking the sizes that changed.
  static void TakeLaidOut(RectTransform* rect);
};

// Settings that feed the layout and are public to write, compared each frame (ui_watch.h) with `seen`,
// what was seen last. Enabling and disabling mark the layout from the component's hooks instead.
template <typename Settings>
bool TakeSettingsChange(const Settings& now, Settings& seen) {
  if (now == seen) return false;
  seen = now;
  return true;
}

// Overrides the sizes its object reports to layout groups; a value below 0 (the default) overrides nothing.
class LayoutElement : public Component, public ILayoutElement, public WatchedSettings {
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

  Tracked<bool> ignoreLayout{this, false};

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

  void CheckSettings() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Settings {
    bool ignoreLayout;
    float minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight;
    int layoutPriority;
    bool operator==(const Settings&) const = default;
  };
  Settings seen_{};

  Tracked<float> minWidth_{this, -1.0f};
  Tracked<float> minHeight_{this, -1.0f};
  Tracked<float> preferredWidth_{this, -1.0f};
  Tracked<float> preferredHeight_{this, -1.0f};
  Tracked<float> flexibleWidth_{this, -1.0f};
  Tracked<float> flexibleHeight_{this, -1.0f};
  Tracked<int> layoutPriority_{this, 1};
};

// Sizes its own rectangle to its content's minimum or preferred size, per axis.
class ContentSizeFitter : public Component, public ILayoutSelfController, public WatchedSettings {
  ZR5_TYPE(ContentSizeFitter, Component, "Engine.UI.ContentSizeFitter")

 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

  static void Describe(TypeBuilder<ContentSizeFitter>& t) {
    t.Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
  }

  // Both Unconstrained by default.
  Tracked<FitMode> horizontalFit{this, FitMode::Unconstrained};
  Tracked<FitMode> verticalFit{this, FitMode::Unconstrained};

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }

  void CheckSettings() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fit(int axis);
  std::pair<FitMode, FitMode> seen_{};
};

}  // namespace engine
