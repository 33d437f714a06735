#pragma once
// PerformanceTest: a camera's one-off drawing benchmark.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"

// A camera's drawing benchmark: after the camera has rendered, it draws a mesh in batches of 100 for up
// to 16 ms a frame, for 10 frames, then logs the mean time, the mean draws and the score (draws per
// millisecond) once. Nothing adds it; it works where it is put on a camera with its mesh and material.
class PerformanceTest : public engine::Component, public engine::CameraRenderedHook {
  ZR5_TYPE(PerformanceTest, engine::Component, "PerformanceTest")

 public:
  // Draws the mesh once, now, at a world pose, with the material's first pass. Headless there is nothing
  // to draw into: the default draws nothing; a renderer (or a test) installs its own.
  using MeshDrawer = std::function<void(const engine::Object& mesh, const engine::Material& material,
                                        const engine::Vector3& position, const engine::Quaternion& rotation)>;
  // Monotonic nanoseconds for the stopwatch. Default: the steady clock.
  using Clock = std::function<std::int64_t()>;
  static void SetMeshDrawer(MeshDrawer drawer);
  static void SetClock(Clock clock);
  // Both back to their defaults (tests).
  static void ResetHooks();

  // The mesh asset to draw and the material whose first pass draws it, set by the authors.
  engine::Handle<engine::Object> mesh;
  std::shared_ptr<engine::Material> mat;
  // Draws per millisecond so far (0 while no whole millisecond has been measured).
  float TestScore = 0.0f;
  bool Finished = false;
  int _TotalDrawTimes = 0;
  std::int64_t _TotalDrawMilliseconds = 0;
  // 0 not begun, 1 measuring, 2 done.
  int _State = 0;
  int _FrameCount = 0;

  // The hook after the camera this component sits on has rendered a frame (the engine calls it).
  void OnCameraRendered() override;

 private:
  void Measure();
};
