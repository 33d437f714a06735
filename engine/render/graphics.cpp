/*
 * Mesh edits stay in the mesh's own arrays, while DrawMesh fills one queue shared by the whole
 * process, which QueuedDraws and QueuedFrame read back. The queue's frame number and draw list
 * change together, so the list holds the draws of a single frame. An engine reset empties the
 * queue and puts the number back to -1.
 */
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

// The comma expression runs the registration during static initialisation and then yields true.
// TheQueue builds its queue on first use, so the queue is ready whatever the initialisation order.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] {
                                                  TheQueue().draws.clear();
                                                  TheQueue().frame = -1;
                                                }),
                                                true);

}  // namespace

Matrix4x4 MaterialPropertyBlock::GetMatrix(std::string_view name) const {
  auto it = matrices_.find(name);
  return it == matrices_.end() ? Matrix4x4::Zero : it->second;
}

// Both upper bounds matter: the constructor sets subMeshCount without making lists, so with a
// count of 3 and no lists, index 2 gives kNone. That is static because the returned reference must
// outlive the call.
const std::vector<int>& Mesh::GetTriangles(int submesh) const {
  static const std::vector<int> kNone;
  if (submesh < 0 || submesh >= subMeshCount || submesh >= static_cast<int>(triangles_.size())) return kNone;
  return triangles_[static_cast<std::size_t>(submesh)];
}

void Mesh::SetTriangles(std::vector<int> triangles, int submesh) {
  if (submesh < 0) return;
  if (submesh >= subMeshCount) subMeshCount = submesh + 1;
  if (submesh >= static_cast<int>(triangles_.size()))
    triangles_.resize(static_cast<std::size_t>(submesh) + 1);
  triangles_[static_cast<std::size_t>(submesh)] = std::move(triangles);
}

void Mesh::Clear(bool /*keepVertexLayout*/) {
  vertices.clear();
  normals.clear();
  tangents.clear();
  colors.clear();
  for (auto& channel : uv) channel.clear();
  triangles_.clear();
  bounds = Bounds();
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds();
    return;
  }
  // Starting from the first vertex with no size keeps the origin out of the box unless the
  // vertices reach it.
  Bounds b{vertices[0], Vector3()};
  for (const Vector3& v : vertices) b.Encapsulate(v);
  bounds = b;
}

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
    // Draws of frame 7 survive idle frames 8 and 9 and go with the first draw of frame 10.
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
