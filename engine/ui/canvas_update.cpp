#include "engine/ui/canvas_update.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/layout.h"
#include "engine/ui/mesh_graphic.h"
#include "engine/ui/ui_watch.h"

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

void CanvasUpdateRegistry::Install() {
  // The pass lives on the current engine instance (a reset makes a new one).
  if (Engine& e = Engine::Get(); !e.HasCanvasPass()) e.SetCanvasPass(&CanvasUpdateRegistry::PerformUpdate);
}

void CanvasUpdateRegistry::RegisterGraphicForRebuild(MeshGraphic* graphic) {
  if (!graphic || !graphic->IsAlive() || graphic->rebuildQueued_) return;
  Install();
  graphic->rebuildQueued_ = true;
  TheQueue().graphics.emplace_back(graphic);
}

void CanvasUpdateRegistry::UnRegisterGraphicForRebuild(MeshGraphic* graphic) {
  if (graphic) graphic->rebuildQueued_ = false;
  std::erase_if(TheQueue().graphics,
                [graphic](const Handle<MeshGraphic>& h) { return !h || h.Get() == graphic; });
}

// By the list, not by the graphic's own mark: the graphic may be gone.
bool CanvasUpdateRegistry::IsQueued(const MeshGraphic* graphic) {
  for (const Handle<MeshGraphic>& h : TheQueue().graphics)
    if (h.Get() == graphic) return true;
  return false;
}

void CanvasUpdateRegistry::PerformUpdate() {
  Queue& queue = TheQueue();
  if (queue.rebuilding) return;
  queue.rebuilding = true;
  UiWatch::Collect();
  LayoutRebuilder::CheckMarkedSizes();
  // Two rounds: what a rebuild dirties is rebuilt in the same pass; what that dirties waits a frame.
  for (int round = 0; round < 2 && !queue.graphics.empty(); ++round) {
    std::vector<Handle<MeshGraphic>> taken = std::move(queue.graphics);
    queue.graphics.clear();
    for (const Handle<MeshGraphic>& h : taken)
      if (MeshGraphic* graphic = h.Get()) graphic->rebuildQueued_ = false;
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
