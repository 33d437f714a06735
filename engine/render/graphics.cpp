#include "engine/render/graphics.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"

namespace engine {
namespace {

struct Queue {
  int frame = -1;
  std::vector<QueuedDraw> draws;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] {
                                                  TheQueue().draws.clear();
                                                  TheQueue().frame = -1;
                                                }),
                                                true);

}  // namespace

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix,
                        std::shared_ptr<Material> material, int layer, Camera* camera, int submeshIndex,
                        const MaterialPropertyBlock* properties) {
  if (!mesh || !material) return;
  QueuedDraw draw;
  draw.mesh = std::move(mesh);
  draw.matrix = matrix;
  draw.material = std::move(material);
  draw.layer = layer;
  draw.camera = camera;
  draw.submeshIndex = submeshIndex;
  if (properties) draw.properties = *properties;
  Queue& queue = TheQueue();
  // A draw lasts for the frame it was queued in.
  if (queue.frame != Time::FrameCount()) {
    queue.draws.clear();
    queue.frame = Time::FrameCount();
  }
  queue.draws.push_back(std::move(draw));
}

const std::vector<QueuedDraw>& Graphics::QueuedDraws() {
  return TheQueue().draws;
}

int Graphics::QueuedFrame() {
  return TheQueue().frame;
}

}  // namespace engine
