#pragma once
// LightFace: the scene's projector-shadow manager. It keeps the registered shadow casters (projectors) and
// receivers (ground meshes), owns the shadow camera's render target, fits the shadow camera after every
// frame's updates and queues each receiver's extra draw with the shadow material and its projection
// matrices. The object carrying it (with the shadow camera) comes with the scene data; at most one lives.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/shadow_projector.h"

namespace engine {
class Material;
}

class ProjectorCamera;
class ShadowTexture;

class LightFace : public engine::Component,
                  public engine::ShadowRegistry,
                  public engine::CameraPreCullHook,
                  public engine::CameraRenderedHook {
  ZR5_TYPE(LightFace, engine::Component, "LightFace")

 public:
  static void Describe(engine::TypeBuilder<LightFace>& t);

  enum class ProjectionCulling { None = 0, ProjectorBounds = 1, ProjectionVolumeBounds = 2 };

  static constexpr const char* MatrixGlobalProjector = "_GlobalProjector";
  static constexpr const char* MatrixGlobalProjectorClip = "_GlobalProjectorClip";
  static constexpr const char* ShadowMaterialName = "Other/ShadowProjecterMat";

  LightFace();
  ~LightFace() override;

  static LightFace* Get();
  static bool Exists() { return Get() != nullptr; }

  // The global settings live on the instance; without one they read as their defaults and setting them
  // does nothing.
  static engine::Vector3 GlobalProjectionDir();
  // A different direction is stored and turns the shadow camera to look along it.
  static void SetGlobalProjectionDir(const engine::Vector3& dir);
  static std::int32_t GlobalShadowResolution();
  // A different index re-creates the texture (OnShadowResolutionChange).
  static void SetGlobalShadowResolution(std::int32_t index);
  static ProjectionCulling GlobalShadowCullingMode();
  static void SetGlobalShadowCullingMode(ProjectionCulling mode);
  static float GlobalCutOffDistance();
  static void SetGlobalCutOffDistance(float distance);

  ProjectorCamera* ProCamera() const;
  bool ShadowsOn() const { return _renderShadows; }
  void SetShadowsOn(bool on) { _renderShadows = on; }
  bool EnableCutOff() const { return _EnableCutOff; }
  void SetEnableCutOff(bool on) { _EnableCutOff = on; }
  // The registered casters and receivers that still live, in registration order.
  std::vector<engine::ShadowProjector*> ShadowProjectors() const;
  std::vector<engine::ShadowReceiver*> ShadowReceivers() const;
  ShadowTexture* GetShadowTexture() const { return _Tex.get(); }
  std::shared_ptr<engine::Material> ShadowMaterial() const { return _ProjectorMaterialShadow; }

  // Registration; a member already present is not added again, one absent is not removed. The first
  // projector enables the ProjectorCamera component, removing the last disables it.
  void AddProjector(engine::ShadowProjector* projector) override;
  void RemoveProjector(engine::ShadowProjector* projector) override;
  void AddReceiver(engine::ShadowReceiver* receiver) override;
  void RemoveReceiver(engine::ShadowReceiver* receiver) override;

  // Switches every registered projector on the layer on or off (a name that is no layer matches none).
  void SetLayerVisableProjectors(int layerIndex, bool visiable);
  void SetLayerVisableProjectors(const std::string& layerName, bool visiable);
  void ClearVisableProjectors();

  // Unless a texture exists and the index is already the current one: stores it and re-creates the
  // texture. The index is one of _ShadowResolutions'; others are refused with an error.
  void OnShadowResolutionChange(std::int32_t resoulution);
  // Replaces the texture by one of the current index's side and binds it to the shadow material.
  void CreateProjectorEyeTexture();
  // Whether the projector's shadow volume (a long box along the projection direction) crosses the planes.
  bool IsProjectionVolumeVisible(const std::vector<engine::Plane>& planes,
                                 const engine::ShadowProjector& projector) const;

  // Matrices of the last frame's drawing.
  const engine::Matrix4x4& ProjectorMatrix() const { return _ProjectorMatrix; }
  const engine::Matrix4x4& ProjectorClipMatrix() const { return _ProjectorClipMatrix; }
  const engine::Matrix4x4& BiasMatrix() const { return _BiasMatrix; }
  const engine::Matrix4x4& BPV() const { return _BPV; }
  const engine::Matrix4x4& BPVClip() const { return _BPVClip; }

  std::vector<std::int32_t> _ShadowResolutions{128, 256, 512, 1024, 2048};
  int defaultLayer = 0;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void OnDestroy() override;
  void OnCameraPreCull() override;
  void OnCameraRendered() override;

 private:
  void RenderProjectors();

  std::unique_ptr<ShadowTexture> _Tex;
  engine::Handle<ProjectorCamera> _ProjectorCamera;
  std::vector<engine::Handle<engine::ShadowProjector>> _ShadowProjectors;
  std::vector<engine::Handle<engine::ShadowReceiver>> _ShadowReceivers;
  engine::Matrix4x4 _ProjectorMatrix;
  engine::Matrix4x4 _ProjectorClipMatrix;
  engine::Matrix4x4 _BiasMatrix;
  engine::Matrix4x4 _ViewMatrix;
  engine::Matrix4x4 _BPV;
  engine::Matrix4x4 _BPVClip;
  engine::Matrix4x4 _ModelMatrix;
  engine::Matrix4x4 _FinalMatrix;
  engine::Matrix4x4 _FinalClipMatrix;
  engine::MaterialPropertyBlock _MBP;
  std::shared_ptr<engine::Material> _ProjectorMaterialShadow;
  engine::Vector3 _GlobalProjectionDir{0.0f, -1.0f, 0.0f};
  std::int32_t _GlobalShadowResolution = 2;
  ProjectionCulling _GlobalShadowCullingMode = ProjectionCulling::ProjectorBounds;
  float _GlobalCutOffDistance = 1000.0f;
  bool _renderShadows = true;
  bool _EnableCutOff = false;
};
