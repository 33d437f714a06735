#include "engine/ui/layout.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// The value of the highest-priority element that reports one (the largest among equals), else `fallback`.
template <typename Get>
float LayoutProperty(const RectTransform& rect, Get get, float fallback) {
  float value = fallback;
  int best = INT_MIN;
  for (const auto& [c, element] : rect.Roles().elements) {
    if (!c->IsActiveAndEnabled()) continue;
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
  const RectTransform::LayoutRoles& roles = rect->Roles();
  // Self controllers first: a group lays its children out in the size its own fitter gave it. Taken
  // before any runs, as handles: a controller may change the object's components.
  if (!roles.selfControllers.empty() || !roles.groupControllers.empty()) {
    std::vector<std::pair<Handle<Component>, ILayoutController*>> controllers;
    for (const auto* list : {&roles.selfControllers, &roles.groupControllers})
      for (const auto& [c, controller] : *list)
        if (c->IsActiveAndEnabled()) controllers.emplace_back(c, controller);
    for (const auto& [h, controller] : controllers)
      if (h.Get()) horizontal ? controller->SetLayoutHorizontal() : controller->SetLayoutVertical();
  }
  if (rect->Children().empty()) return;
  for (Transform* child : std::vector<Transform*>(rect->Children()))
    if (RectTransform* childRect = RectTransform::From(child)) PerformLayout(childRect, horizontal);
}

// Whether an enabled layout group on the rectangle's object lays out its children.
bool HasActiveGroup(const RectTransform& rect) {
  for (const auto& [c, controller] : rect.Roles().groupControllers)
    if (c->IsActiveAndEnabled()) return true;
  return false;
}

// The rectangle whose subtree a change of `rect` can reach: up through every parent whose layout group
// reads its children's sizes.
RectTransform* LayoutRootOf(RectTransform* rect) {
  RectTransform* root = rect;
  while (RectTransform* parent = RectTransform::From(root->Parent())) {
    if (!HasActiveGroup(*parent)) break;
    root = parent;
  }
  return root;
}

// The rectangle of the outermost canvas at or above `rect`, or none.
const RectTransform* CanvasRectOf(const RectTransform* rect) {
  const RectTransform* found = nullptr;
  for (const RectTransform* r = rect; r; r = RectTransform::From(r->Parent()))
    if (r->Roles().canvas) found = r;
  return found;
}

// Main thread only, like every UI object.
struct Marks {
  std::vector<Handle<RectTransform>> layouts;
  std::vector<Handle<RectTransform>> sizes;
};

Marks& TheMarks() {
  static Marks marks;
  return marks;
}

[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { TheMarks() = Marks{}; }), true);

// The graphics of `rect` whose rectangle's size changed rebuild, and so on below through every child
// whose size follows its parent's (anchors apart on an axis).
void CheckSizesBelow(RectTransform* rect) {
  for (MeshGraphic* graphic : rect->Roles().graphics) graphic->CheckRectSize();
  for (Transform* child : rect->Children())
    if (RectTransform* c = RectTransform::From(child);
        c && !(c->anchorMin.x == c->anchorMax.x && c->anchorMin.y == c->anchorMax.y))
      CheckSizesBelow(c);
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
  for (const LayoutElement* e : rect.Roles().layoutElements)
    if (e->IsEnabled() && e->ignoreLayout) return true;
  return false;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root || !root->IsAlive()) return;
  // Widths first: a text's preferred height depends on the width it wraps in.
  PerformLayout(root, true);
  PerformLayout(root, false);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!rect || !rect->IsAlive() || rect->layoutMarked_) return;
  rect->layoutMarked_ = true;
  TheMarks().layouts.emplace_back(rect);
}

void LayoutRebuilder::MarkSizesForCheck(RectTransform* rect) {
  if (!rect || !rect->IsAlive() || rect->sizeMarked_) return;
  rect->sizeMarked_ = true;
  TheMarks().sizes.emplace_back(rect);
}

void LayoutRebuilder::RebuildMarked(RectTransform* canvasRect) {
  Marks& marks = TheMarks();
  if (marks.layouts.empty()) return;
  // The roots of this canvas's marks; the others wait for their own canvas.
  std::vector<RectTransform*> roots;
  std::vector<Handle<RectTransform>> others;
  for (const Handle<RectTransform>& h : marks.layouts) {
    RectTransform* rect = h.Get();
    if (!rect) continue;
    if (CanvasRectOf(rect) != canvasRect) {
      others.push_back(h);
      continue;
    }
    rect->layoutMarked_ = false;
    roots.push_back(LayoutRootOf(rect));
  }
  marks.layouts = std::move(others);
  // A root inside another root's subtree is laid out with it.
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  std::vector<Handle<RectTransform>> outermost;
  for (RectTransform* root : roots) {
    bool inner = false;
    for (const RectTransform* r = RectTransform::From(root->Parent()); r && !inner;
         r = RectTransform::From(r->Parent()))
      inner = std::binary_search(roots.begin(), roots.end(), r);
    if (!inner) outermost.emplace_back(root);
  }
  for (const Handle<RectTransform>& h : outermost) {
    RectTransform* root = h.Get();
    if (!root) continue;
    ForceRebuildLayoutImmediate(root);
    // What the layout set is no change for the next look: only its graphics' sizes are.
    TakeLaidOut(root);
  }
}

void LayoutRebuilder::TakeLaidOut(RectTransform* rect) {
  if (rect->SeenChanged()) {
    rect->TakeSeen();
    MarkSizesForCheck(rect);
  }
  for (Transform* child : rect->Children())
    if (RectTransform* c = RectTransform::From(child)) TakeLaidOut(c);
}

void LayoutRebuilder::CheckMarkedSizes() {
  Marks& marks = TheMarks();
  // A mark below a canvas waits for it (one made after its late update, one below a canvas that is off);
  // one below none is dropped.
  std::erase_if(marks.layouts, [](const Handle<RectTransform>& h) {
    RectTransform* rect = h.Get();
    if (!rect) return true;
    // An inactive one is marked again when it is activated.
    if (rect->active_ && CanvasRectOf(rect)) return false;
    rect->layoutMarked_ = false;
    return true;
  });
  const std::vector<Handle<RectTransform>> sizes = std::move(marks.sizes);
  marks.sizes.clear();
  for (const Handle<RectTransform>& h : sizes)
    if (RectTransform* rect = h.Get()) rect->sizeMarked_ = false;
  for (const Handle<RectTransform>& h : sizes)
    if (RectTransform* rect = h.Get()) CheckSizesBelow(rect);
}

void MarkOwnLayout(const Component& c) {
  LayoutRebuilder::MarkLayoutForRebuild(RectTransform::From(c.GetTransform()));
}

void LayoutElement::CheckSettings() {
  const Settings now{ignoreLayout,     minWidth_,      minHeight_,      preferredWidth_,
                     preferredHeight_, flexibleWidth_, flexibleHeight_, layoutPriority_};
  if (TakeSettingsChange(now, seen_)) MarkOwnLayout(*this);
}

void LayoutElement::OnEnable() {
  MarkOwnLayout(*this);
}

void LayoutElement::OnDisable() {
  MarkOwnLayout(*this);
}

void Image::CheckSettings() {
  if (TakeSettingsChange(static_cast<const Sprite*>(sprite.Get()), seenSprite_)) MarkOwnLayout(*this);
}

void Image::OnEnable() {
  MarkOwnLayout(*this);
}

void Image::OnDisable() {
  MarkOwnLayout(*this);
}

void ContentSizeFitter::CheckSettings() {
  if (TakeSettingsChange(std::pair<FitMode, FitMode>(horizontalFit, verticalFit), seen_))
    MarkOwnLayout(*this);
}

void ContentSizeFitter::OnEnable() {
  MarkOwnLayout(*this);
}

void ContentSizeFitter::OnDisable() {
  MarkOwnLayout(*this);
}

void ContentSizeFitter::Fit(int axis) {
  const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  RectTransform* rect = RectTransform::From(GetTransform());
  if (fit == FitMode::Unconstrained || !rect) return;
  const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                             : LayoutUtility::GetPreferredSize(*rect, axis);
  rect->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace engine
