/*
 * Answers pointer ray casts for one canvas at a time. Enabling a caster appends it to a shared
 * list and disabling erases it, so the list's raw pointers own nothing. A cast refreshes the root
 * canvas's rectangle, gathers the graphics in drawing order, drops those ruled out by their
 * settings before testing geometry, and appends the remaining hits to the caller's list.
 */
#include "engine/ui/graphic_raycaster.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

std::vector<GraphicRaycaster*>& Registry() {
  static std::vector<GraphicRaycaster*> casters;
  return casters;
}

// The graphics drawn by `canvas` (not by a canvas nested in it), in drawing order: parents before children,
// siblings in order.
void CollectGraphics(SceneObject* object, const Canvas* canvas, std::vector<Graphic*>& out) {
  // An inactive object cuts off its whole subtree, as does an enabled nested canvas. A disabled
  // nested canvas is walked through, so its graphics count as this canvas's.
  if (!object->ActiveInHierarchy()) return;
  if (Canvas* own = object->GetComponent<Canvas>(); own && own != canvas && own->IsEnabled()) return;
  for (Graphic* g : object->GetComponents<Graphic>()) out.push_back(g);
  for (Transform* child : object->GetTransform()->Children())
    CollectGraphics(child->GetSceneObject(), canvas, out);
}

}  // namespace

Canvas* GraphicRaycaster::GetCanvas() const {
  return GetSceneObject()->GetComponent<Canvas>();
}

Camera* GraphicRaycaster::EventCamera() const {
  const Canvas* canvas = GetCanvas();
  return canvas ? canvas->EventCamera() : nullptr;
}

const std::vector<GraphicRaycaster*>& GraphicRaycaster::Active() {
  return Registry();
}

void GraphicRaycaster::OnEnable() {
  Registry().push_back(this);
}

void GraphicRaycaster::OnDisable() {
  std::erase(Registry(), this);
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* canvas = GetCanvas();
  if (!canvas || !canvas->IsActiveAndEnabled()) return;
  canvas->RootCanvas()->UpdateRootRect();
  Camera* camera = EventCamera();
  const Vector2 point = eventData.position;
  const Vector3 viewDirection = camera ? camera->GetTransform()->Forward() : Vector3::Forward;

  std::vector<Graphic*> graphics;
  CollectGraphics(GetSceneObject(), canvas, graphics);
  struct Hit {
    Graphic* graphic;
    int depth;
    Vector3 world;
    float distance;
  };
  std::vector<Hit> hits;
  // Depth is the index before filtering, so skipped graphics leave gaps: of three graphics with
  // the middle one no target, the hits carry depths 2 and 0.
  for (std::size_t depth = 0; depth < graphics.size(); ++depth) {
    Graphic* g = graphics[depth];
    if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
    auto* rect = dynamic_cast<RectTransform*>(g->GetTransform());
    if (!rect || !CanvasGroup::AllowsRaycasts(g->GetSceneObject())) continue;
    // Zero is an edge-on rectangle, dropped like one facing away.
    if (ignoreReversedGraphics && Vector3::Dot(viewDirection, rect->Forward()) <= 0.0f) continue;
    Vector3 world;
    float distance = 0.0f;
    if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(*rect, point, camera, world, distance))
      continue;
    if (camera && (distance < 0.0f || distance > camera->farClipPlane)) continue;
    // The rectangle is axis-aligned only in its own space, so the point goes back there before the
    // bounds test.
    const Vector3 local = rect->InverseTransformPoint(world);
    if (!rect->GetRect().Contains(Vector2(local.x, local.y))) continue;
    hits.push_back({g, static_cast<int>(depth), world, distance});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
  const int sortingOrder = canvas->EffectiveSortingOrder();
  for (const Hit& hit : hits) {
    RaycastResult r;
    r.gameObject = hit.graphic->GetSceneObject();
    r.module = this;
    r.eventCamera = camera;
    r.distance = hit.distance;
    r.worldPosition = hit.world;
    r.screenPosition = point;
    r.depth = hit.depth;
    r.sortingOrder = sortingOrder;
    // Counts on from what the list already holds: after four earlier results, the first hit here
    // gets index 4.
    r.index = static_cast<int>(results.size());
    results.push_back(r);
  }
}

}  // namespace engine
