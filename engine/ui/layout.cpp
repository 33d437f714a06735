#include "engine/ui/layout.h"

#include <climits>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// The value of the highest-priority element that reports one (the largest among equals), else `fallback`.
template <typename Get>
float LayoutProperty(const RectTransform& rect, Get get, float fallback) {
  const SceneObject* object = rect.GetSceneObject();
  if (!object) return fallback;
  float value = fallback;
  int best = INT_MIN;
  for (const auto& c : object->Components()) {
    const auto* element = dynamic_cast<const ILayoutElement*>(c.get());
    if (!element || !c->IsActiveAndEnabled()) continue;
    const int priority = element->layoutPriority();
    if (priority < best) continue;
    const float v = get(*element);
    if (v < 0.0f) continue;
    if (priority > best) {
      value = v;
      best = priority;
    } else if (v > value) {
      value = v;
    }
  }
  return value;
}

void PerformLayout(RectTransform* rect, bool horizontal) {
  SceneObject* object = rect->GetSceneObject();
  if (!object->ActiveInHierarchy()) return;
  // Self controllers first: a group lays its children out in the size its own fitter gave it.
  std::vector<Handle<Component>> selves, groups;
  for (const auto& c : object->Components()) {
    auto* controller = dynamic_cast<ILayoutController*>(c.get());
    if (!controller || !c->IsActiveAndEnabled()) continue;
    (dynamic_cast<ILayoutSelfController*>(controller) ? selves : groups).emplace_back(c.get());
  }
  for (auto* list : {&selves, &groups})
    for (const Handle<Component>& h : *list)
      if (Component* c = h.Get()) {
        auto* controller = dynamic_cast<ILayoutController*>(c);
        horizontal ? controller->SetLayoutHorizontal() : controller->SetLayoutVertical();
      }
  for (Transform* child : std::vector<Transform*>(rect->Children()))
    if (auto* childRect = dynamic_cast<RectTransform*>(child)) PerformLayout(childRect, horizontal);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return axis == 0 ? LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f)
                   : LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  const float preferred = axis == 0
                              ? LayoutProperty(
                                    rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f)
                              : LayoutProperty(
                                    rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f);
  return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return axis == 0 ? LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f)
                   : LayoutProperty(
                         rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
  for (const LayoutElement* e : rect.GetSceneObject()->GetComponents<LayoutElement>())
    if (e->IsEnabled() && e->ignoreLayout) return true;
  return false;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root || !root->IsAlive()) return;
  // Widths first: a text's preferred height depends on the width it wraps in.
  PerformLayout(root, true);
  PerformLayout(root, false);
}

void ContentSizeFitter::Fit(int axis) {
  const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  auto* rect = dynamic_cast<RectTransform*>(GetTransform());
  if (fit == FitMode::Unconstrained || !rect) return;
  const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                             : LayoutUtility::GetPreferredSize(*rect, axis);
  rect->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace engine
