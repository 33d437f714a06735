#pragma once
// ProjectorCamera: the orthographic shadow camera that fits itself each frame around the shadow casters
// the main camera can see. It sits with the shadow manager (LightFace) on the scene's shadow object.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/plane.h"
#include "engine/math/rect.h"

namespace engine {
class Camera;
class RenderTexture;
class ShadowProjector;
class Transform;
}  // namespace engine

class ProjectorCamera : public engine::Component {
  ZR5_TYPE(ProjectorCamera, engine::Component, "ProjectorCamera")

 public:
  static void Describe(engine::TypeBuilder<ProjectorCamera>& t);

  static constexpr float MaxOrthographicSize = 16.0f;

  engine::Transform* CacheTrans() const { return CacheTrans_.Get(); }
  engine::Camera* TargetCamera() const { return _ProjectorCamera.Get(); }
  engine::Camera* MainCamera() const { return mainCamera.Get(); }
  // Also caches the camera's transform.
  void SetMainCamera(engine::Camera* camera);
  engine::Transform* MainCamTrans() const { return mainCamTrans.Get(); }

  // Moves and sizes the shadow camera around the projectors that pass the visibility tests (hiding the
  // quads of those that do not). Without any, the camera keeps its pose and size.
  void CalculateShadowBounds(const std::vector<engine::ShadowProjector*>& projectors);
  // The main camera's frustum planes, computed once until the next fit marks them stale; none without a
  // main camera (everything passes then).
  const std::vector<engine::Plane>& CheckMainCameraPlains();
  void SetTargetTexture(engine::RenderTexture* texture);
  // Adds the layer to the culling mask and switches on the registered projectors on it; HideLayerName
  // removes it and switches them off.
  void ShowLayerName(const std::string& layerName);
  void HideLayerName(const std::string& layerName);
  // Culling mask 0 and every registered projector switched off.
  void ClearAllLayer();

  // A margin around the casters, in percent of the view.
  float boundOfffset = 20.0f;
  engine::Bounds ProjectorBounds() const { return _projectorBounds; }

 protected:
  void OnCreate() override;

 private:
  engine::Handle<engine::Transform> CacheTrans_;
  engine::Handle<engine::Camera> _ProjectorCamera;
  bool _cameraPlainsCalculated = false;
  std::vector<engine::Plane> _mainCameraPlains;
  engine::Bounds _projectorBounds;
  engine::Handle<engine::Transform> mainCamTrans;
  engine::Handle<engine::Camera> mainCamera;
};
