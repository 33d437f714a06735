/*
 * Records draws in call order until the buffer is disposed, after which requests are dropped
 * silently.
 */
#include "engine/render/command_buffer.h"

#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine {

void CommandBuffer::DrawRenderer(Renderer* renderer, std::shared_ptr<Material> material, int submeshIndex,
                                 int shaderPass) {
  if (disposed_ || !renderer || !material) return;
  // Shared ownership keeps the material alive until Clear or Dispose drops the draw.
  draws_.push_back(RendererDraw{Handle<Renderer>(renderer), std::move(material), submeshIndex, shaderPass});
}

void CommandBuffer::Dispose() {
  draws_.clear();
  disposed_ = true;
}

}  // namespace engine
