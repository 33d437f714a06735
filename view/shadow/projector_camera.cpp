/*
 * Turns a list of shadow projectors into a position and size for an orthographic camera, marking
 * each projector it tests as visible or hidden on the way. The fit reads three sources: the main
 * camera for the visibility tests, the shadow camera's present view for measuring, and LightFace
 * for the culling settings and projection direction. It works by feedback, since each pass
 * measures in the view that the pass before left behind. The layer methods change the camera's
 * mask and the projectors' own switches together, so that the two stay in step.
 */
#include "view/shadow/projector_camera.h"

#include <algorithm>
#include <limits>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/shadow_projector.h"
#include "foundation/scene/scene_helper.h"
#include "view/shadow/light_face.h"

void ProjectorCamera::Describe(engine::TypeBuilder<ProjectorCamera>& t) {
  t.Field("boundOfffset", &ProjectorCamera::boundOfffset);
}

void ProjectorCamera::OnCreate() {
  CacheTrans_ = GetTransform();
  engine::Camera* camera = GetSceneObject()->GetOrAddComponent<engine::Camera>();
  _ProjectorCamera = camera;
  camera->useOcclusionCulling = false;
  camera->allowHDR = false;
  camera->allowMSAA = false;
  camera->clearFlags = engine::CameraClear::SolidColor;
  camera->backgroundColor = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
  camera->orthographic = true;
  // In an orthographic view the near plane may be negative: depth runs from 10 units behind the
  // camera to 20 ahead, so casters slightly behind its position still draw.
  camera->nearClipPlane = -10.0f;
  camera->farClipPlane = 20.0f;
  camera->SetAspect(1.0f);
  // Before every other camera.
  camera->depth = std::numeric_limits<float>::lowest();
  // The bit of the layer named "Everything"; an unknown name is -1, which selects bit 31.
  const unsigned everything = 1u << (static_cast<unsigned>(engine::Layers::NameToLayer("Everything")) % 32u);
  // A mask of just that one bit becomes 0, so no layer is drawn until one is added; any other mask
  // is kept.
  if (static_cast<unsigned>(camera->cullingMask) == everything) camera->cullingMask = 0;
  SetMainCamera(engine::Camera::Main());
  _projectorBounds = engine::Bounds();
}

void ProjectorCamera::SetMainCamera(engine::Camera* camera) {
  mainCamera = camera;
  mainCamTrans = camera ? camera->GetTransform() : nullptr;
}

const std::vector<engine::Plane>& ProjectorCamera::CheckMainCameraPlains() {
  if (!_cameraPlainsCalculated) {
    // Cleared first, so that a lost main camera leaves an empty list and not the planes of an
    // earlier fit.
    _mainCameraPlains.clear();
    if (engine::Camera* main = mainCamera.Get()) {
      const auto planes = main->FrustumPlanes();
      _mainCameraPlains.assign(planes.begin(), planes.end());
    }
    _cameraPlainsCalculated = true;
  }
  return _mainCameraPlains;
}

void ProjectorCamera::SetTargetTexture(engine::RenderTexture* texture) {
  if (engine::Camera* camera = _ProjectorCamera.Get()) camera->targetTexture = texture;
}

void ProjectorCamera::ShowLayerName(const std::string& layerName) {
  const std::string names[] = {layerName};
  CameraUtil::ShowLayerName(_ProjectorCamera.Get(), names);
  if (LightFace* face = LightFace::Get()) face->SetLayerVisableProjectors(layerName, true);
}

void ProjectorCamera::HideLayerName(const std::string& layerName) {
  const std::string names[] = {layerName};
  CameraUtil::HideLayerName(_ProjectorCamera.Get(), names);
  if (LightFace* face = LightFace::Get()) face->SetLayerVisableProjectors(layerName, false);
}

void ProjectorCamera::ClearAllLayer() {
  if (engine::Camera* camera = _ProjectorCamera.Get()) camera->cullingMask = 0;
  if (LightFace* face = LightFace::Get()) face->ClearVisableProjectors();
}

void ProjectorCamera::CalculateShadowBounds(const std::vector<engine::ShadowProjector*>& projectors) {
  engine::Camera* camera = _ProjectorCamera.Get();
  engine::Transform* self = CacheTrans_.Get();
  if (!camera || !self) return;
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kLowest = std::numeric_limits<float>::lowest();
  float xMin = kMax, xMax = kLowest, yMin = kMax, yMax = kLowest;
  const engine::Transform* main = mainCamTrans.Get();
  const engine::Vector3 mainPosition = main ? main->Position() : engine::Vector3::Zero;
  // The planes are only marked stale here; the first caster that needs them recomputes them and
  // the rest of the pass shares the result.
  _cameraPlainsCalculated = false;

  LightFace* face = LightFace::Get();
  const bool cutOff = face && face->EnableCutOff();
  const float cutOffDistance = LightFace::GlobalCutOffDistance();
  const LightFace::ProjectionCulling culling = LightFace::GlobalShadowCullingMode();
  bool counted = false;
  float widest = 0.0f;
  for (engine::ShadowProjector* projector : projectors) {
    // Casters skipped here keep the visible flag they had, unlike those that fail a test below.
    // The distance test comes first because it needs no planes.
    if (!projector || !projector->IsOn() || !CameraUtil::IsLayerIndex(camera, projector->Layer())) continue;
    const engine::Vector3 position = projector->ShadowPosition();
    if (cutOff && engine::Vector3::Distance(position, mainPosition) > cutOffDistance) {
      projector->SetShadowVisible(false);
      continue;
    }
    if (culling == LightFace::ProjectionCulling::ProjectionVolumeBounds) {
      if (!face || !face->IsProjectionVolumeVisible(CheckMainCameraPlains(), *projector)) {
        projector->SetShadowVisible(false);
        continue;
      }
    } else if (culling == LightFace::ProjectionCulling::ProjectorBounds) {
      if (!engine::PlanesOverlapBox(CheckMainCameraPlains(), projector->QuadBounds())) {
        projector->SetShadowVisible(false);
        continue;
      }
    }
    projector->SetShadowVisible(true);
    // In the view of the last fit.
    const engine::Vector3 viewport = camera->WorldToViewportPoint(position);
    xMin = std::min(xMin, viewport.x);
    xMax = std::max(xMax, viewport.x);
    yMin = std::min(yMin, viewport.y);
    yMax = std::max(yMax, viewport.y);
    if (!counted) {
      // The first caster starts a zero-size box at its own position; growing the old box instead
      // would keep earlier positions inside it.
      _projectorBounds = engine::Bounds{position, engine::Vector3::Zero};
      counted = true;
    } else {
      _projectorBounds.Encapsulate(position);
    }
    widest = std::max(widest, projector->ShadowWorldSize());
  }
  // Stops before the untouched min and max sentinels could reach the span below.
  if (!counted) return;

  const float size = camera->orthographicSize;
  // The view is 2 * size high, so this is the widest caster as a fraction of it, at least 0.08.
  // Size 10 and a caster 4 wide give 4 / 20 = 0.2.
  const float margin = std::max(0.08f, widest / (2.0f * size));
  // Backs away from the box centre against the projection direction by the box's half diagonal.
  // Extents (3, 0, 4) and direction (0, -1, 0) put the camera 5 units above the centre.
  self->SetPosition(_projectorBounds.center -
                    LightFace::GlobalProjectionDir().Normalized() * _projectorBounds.extents.Magnitude());
  // The spans are fractions of the previous view, so the size settles over a few frames.
  const float span = std::max(2.0f * margin + (xMax - xMin), 2.0f * margin + (yMax - yMin));
  // With size 10, margin 0.2 and casters spread over 0.5 by 0.3 of the view, the span is 0.4 + 0.5
  // = 0.9; the default offset adds 0.2, giving 1.1 * 10 = 11, under the cap of 16. The larger axis
  // decides, as the aspect is 1.
  camera->orthographicSize = std::min((span + boundOfffset / 100.0f) * size, MaxOrthographicSize);
}
