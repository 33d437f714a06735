#include "engine/render/graphics.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

struct Queue {
  int frame = -1;
  std::vector<QueuedDraw> draws;
  int blitFrame = -1;
  std::vector<BlitRecord> blits;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] {
                                                  TheQueue().draws.clear();
                                                  TheQueue().frame = -1;
                                                  TheQueue().blits.clear();
                                                  TheQueue().blitFrame = -1;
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

void Graphics::Blit(RenderTexture* source, RenderTexture* destination, std::shared_ptr<Material> material,
                    int pass) {
  BlitRecord blit;
  blit.source = source;
  blit.destination = destination;
  blit.sourceWidth = source ? source->Width() : Screen::Width();
  blit.sourceHeight = source ? source->Height() : Screen::Height();
  blit.material = std::move(material);
  blit.pass = pass;
  Queue& queue = TheQueue();
  if (queue.blitFrame != Time::FrameCount()) {
    queue.blits.clear();
    queue.blitFrame = Time::FrameCount();
  }
  queue.blits.push_back(std::move(blit));
}

const std::vector<BlitRecord>& Graphics::Blits() {
  return TheQueue().blits;
}

int Graphics::BlitFrame() {
  return TheQueue().blitFrame;
}

}  // namespace engine
