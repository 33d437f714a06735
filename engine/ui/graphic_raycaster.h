#pragma once
// Graphic ray casters: find the graphics of their canvas under a screen point. A graphic is hit when it is
// enabled on an active object, is a ray-cast target, no canvas group above it stops ray casts, and the
// point lies inside its rectangle (seen from the front when ignoreReversedGraphics).

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_data.h"

namespace engine {

class Camera;
class Canvas;

class GraphicRaycaster : public Component {
  ZR5_TYPE(GraphicRaycaster, Component, "Engine.UI.GraphicRaycaster")

 public:
  static void Describe(TypeBuilder<GraphicRaycaster>& t) {
    t.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
  }

  // Default true.
  bool ignoreReversedGraphics = true;

  // The canvas on this object, or none.
  Canvas* GetCanvas() const;
  // The camera this caster casts with: none for an overlay canvas.
  Camera* EventCamera() const;
  // Appends the hits at the pointer's position, the last-drawn graphic first.
  void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results);

  // The enabled casters on active objects, in the order they were enabled.
  static const std::vector<GraphicRaycaster*>& Active();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
