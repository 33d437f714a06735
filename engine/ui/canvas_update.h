#pragma once
// The canvas update: the graphics whose vertices are dirty, rebuilt once per frame after the late update
// and before the cameras render (the engine's canvas pass, installed on first use). This is the one door
// for rebuilds: a graphic queues itself with SetVerticesDirty, and whatever needs meshes current at once
// (a test, a measurement) calls PerformUpdate. Before the rebuilds the pass looks for the frame's changes
// (ui_watch.h) when no canvas did, and at the graphics whose rectangles may have changed size. Main thread
// only; an engine reset empties the queue.

namespace engine {

class MeshGraphic;

class CanvasUpdateRegistry {
 public:
  CanvasUpdateRegistry() = delete;

  // Queues the graphic once, however often it is called before its rebuild.
  static void RegisterGraphicForRebuild(MeshGraphic* graphic);
  // Installs the pass on the current engine (done on first use).
  static void Install();
  static void UnRegisterGraphicForRebuild(MeshGraphic* graphic);
  static bool IsQueued(const MeshGraphic* graphic);
  // Rebuilds every queued graphic that is still alive and active, in the order they were queued; a graphic
  // dirtied by another's rebuild during the pass is rebuilt in the same pass (once more at most per
  // graphic, so two graphics that dirty each other cannot loop).
  static void PerformUpdate();
  // True while PerformUpdate runs.
  static bool IsRebuildingGraphics();
};

}  // namespace engine
