#pragma once
// The blob-shadow package: a soft round shadow under an object, drawn as a quad laid on the first collider
// that a ray straight down from the object meets. After every frame's updates the component casts the ray
// (against the layers of `rayLayerMask`), puts its quad at the hit point raised by `hoverHeight`, sized
// `girth` a side, and shows it; with no hit the quad hides. Main thread only.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {

class Material;
class Renderer;

class BlobShadow : public Component {
  ZR5_TYPE(BlobShadow, Component, "Engine.BlobShadow")

 public:
  static void Describe(TypeBuilder<BlobShadow>& t);

  // The name of the quad's child object.
  static constexpr const char* kQuadName = "BlobShadowQuad";
  // How far below the object the ray looks, in world units.
  static constexpr float kRayLength = 100.0f;

  // The quad's material; none by default (the quad is drawn with none).
  std::shared_ptr<Material> material;
  // Height of the quad above the hit point. Default 0.1.
  float hoverHeight = 0.1f;
  // Layers the ray meets (a bit per layer). Default every layer.
  int rayLayerMask = -1;
  // Side of the quad in world units. Default 1.
  float girth = 1.0f;

  // The quad (made when the component wakes) and its renderer.
  SceneObject* Quad() const { return quad_.Get(); }
  Renderer* QuadRenderer() const;
  // The quad is shown: the last ray met a collider.
  bool IsShadowVisible() const;

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Handle<SceneObject> quad_;
};

}  // namespace engine
