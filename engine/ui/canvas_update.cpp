#include "engine/ui/canvas_update.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/mesh_graphic.h"

namespace engine {
namespace {

// Main thread only, like every UI object.
struct Queue {
  std::vector<Handle<MeshGraphic>> graphics;
  bool rebuilding = false;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { TheQueue() = Queue{}; }), true);

}  // namespace

void CanvasUpdateRegistry::RegisterGraphicForRebuild(MeshGraphic* graphic) {
  if (!graphic || !graphic->IsAlive() || IsQueued(graphic)) return;
  // The pass lives on the current engine instance (a reset makes a new one).
  if (Engine& e = Engine::Get(); !e.HasCanvasPass()) e.SetCanvasPass(&CanvasUpdateRegistry::PerformUpdate);
  TheQueue().graphics.emplace_back(graphic);
}

void CanvasUpdateRegistry::UnRegisterGraphicForRebuild(MeshGraphic* graphic) {
  std::erase_if(TheQueue().graphics, [graphic](const Handle<MeshGraphic>& h) { return !h || h.Get() == graphic; });
}

bool CanvasUpdateRegistry::IsQueued(const MeshGraphic* graphic) {
  for (const Handle<MeshGraphic>& h : TheQueue().graphics)
    if (h.Get() == graphic) return true;
  return false;
}

void CanvasUpdateRegistry::PerformUpdate() {
  Queue& queue = TheQueue();
  if (queue.rebuilding) return;
  queue.rebuilding = true;
  // Two rounds: what a rebuild dirties is rebuilt in the same pass; what that dirties waits a frame.
  for (int round = 0; round < 2 && !queue.graphics.empty(); ++round) {
    std::vector<Handle<MeshGraphic>> taken = std::move(queue.graphics);
    queue.graphics.clear();
    for (const Handle<MeshGraphic>& h : taken) {
      MeshGraphic* graphic = h.Get();
      if (!graphic) continue;
      if (!graphic->IsActiveAndEnabled()) continue;  // its enable marks it again
      graphic->Rebuild();
    }
  }
  queue.rebuilding = false;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics() {
  return TheQueue().rebuilding;
}

}  // namespace engine
