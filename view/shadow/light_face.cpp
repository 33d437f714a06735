/*
 * Draws projected shadows: projectors are the objects that cast, receivers the meshes the shadow
 * texture is laid over. OnCreate publishes the instance and sets up the projector camera, OnStart
 * creates the texture, and each late update builds the projection matrices and draws every
 * receiver's mesh again with the shadow material. The camera callbacks show the projectors before
 * culling and hide them after rendering. Static accessors work on the current instance and fall
 * back to defaults without one. Both lists hold handles, so loops go through Alive to skip objects
 * that are gone.
 */
#include "view/shadow/light_face.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/builtin_render_resources.h"
#include "engine/render/material.h"
#include "view/shadow/projector_camera.h"
#include "view/shadow/shadow_texture.h"

namespace {

engine::Handle<LightFace>& Instance() {
  static engine::Handle<LightFace> instance;
  return instance;
}

// Registered during static initialisation; the comma expression exists only to give the constant a
// value. An engine reset thereby drops the instance handle.
[[maybe_unused]] const bool kResetRegistered =
    (engine::Engine::AddResetListener([] { Instance() = nullptr; }), true);

template <typename T>
bool Contains(const std::vector<engine::Handle<T>>& list, const T* item) {
  return std::any_of(list.begin(), list.end(),
                     [item](const engine::Handle<T>& h) { return h.Get() == item; });
}

template <typename T>
std::vector<T*> Alive(const std::vector<engine::Handle<T>>& list) {
  // A snapshot of raw pointers: a loop over it is not disturbed when a call inside adds to or
  // removes from the member list. Use it at once and do not store it.
  std::vector<T*> out;
  out.reserve(list.size());
  for (const engine::Handle<T>& h : list)
    if (T* item = h.Get()) out.push_back(item);
  return out;
}

}  // namespace

void LightFace::Describe(engine::TypeBuilder<LightFace>& t) {
  t.Field("_ShadowResolutions", &LightFace::_ShadowResolutions)
      .Field("_GlobalProjectionDir", &LightFace::_GlobalProjectionDir)
      .Field("_GlobalShadowResolution", &LightFace::_GlobalShadowResolution)
      .Field("_GlobalCutOffDistance", &LightFace::_GlobalCutOffDistance)
      .Field("_renderShadows", &LightFace::_renderShadows)
      .Field("_EnableCutOff", &LightFace::_EnableCutOff);
}

LightFace::LightFace() = default;
LightFace::~LightFace() = default;

LightFace* LightFace::Get() {
  return Instance().Get();
}

engine::Vector3 LightFace::GlobalProjectionDir() {
  const LightFace* face = Get();
  // Straight down when there is no instance.
  return face ? face->_GlobalProjectionDir : engine::Vector3(0.0f, -1.0f, 0.0f);
}

void LightFace::SetGlobalProjectionDir(const engine::Vector3& dir) {
  LightFace* face = Get();
  if (!face || face->_GlobalProjectionDir == dir) return;
  face->_GlobalProjectionDir = dir;
  // The camera is turned at once, because otherwise only OnStart copies the direction to it.
  if (ProjectorCamera* camera = face->ProCamera())
    camera->CacheTrans()->SetRotation(engine::Quaternion::LookRotation(dir));
}

std::int32_t LightFace::GlobalShadowResolution() {
  const LightFace* face = Get();
  return face ? face->_GlobalShadowResolution : 2;
}

void LightFace::SetGlobalShadowResolution(std::int32_t index) {
  LightFace* face = Get();
  // Goes through OnShadowResolutionChange rather than assigning the field, so the index is
  // range-checked and the texture rebuilt.
  if (face && face->_GlobalShadowResolution != index) face->OnShadowResolutionChange(index);
}

LightFace::ProjectionCulling LightFace::GlobalShadowCullingMode() {
  const LightFace* face = Get();
  return face ? face->_GlobalShadowCullingMode : ProjectionCulling::ProjectorBounds;
}

void LightFace::SetGlobalShadowCullingMode(ProjectionCulling mode) {
  if (LightFace* face = Get()) face->_GlobalShadowCullingMode = mode;
}

float LightFace::GlobalCutOffDistance() {
  const LightFace* face = Get();
  return face ? face->_GlobalCutOffDistance : 1000.0f;
}

void LightFace::SetGlobalCutOffDistance(float distance) {
  if (LightFace* face = Get()) face->_GlobalCutOffDistance = distance;
}

ProjectorCamera* LightFace::ProCamera() const {
  return _ProjectorCamera.Get();
}

std::vector<engine::ShadowProjector*> LightFace::ShadowProjectors() const {
  return Alive(_ShadowProjectors);
}

std::vector<engine::ShadowReceiver*> LightFace::ShadowReceivers() const {
  return Alive(_ShadowReceivers);
}

void LightFace::OnCreate() {
  Instance() = this;
  engine::ShadowRegistry::SetCurrent(this);
  // With a camera already in place the setup below is skipped, so the registered projectors and
  // receivers are not cleared.
  if (_ProjectorCamera) return;
  defaultLayer = engine::Layers::NameToLayer("Default");
  GetSceneObject()->SetLayer(defaultLayer);
  _ProjectorMaterialShadow = engine::BuiltinRenderResources::LoadMaterial(ShadowMaterialName);
  _ProjectorCamera = GetSceneObject()->GetOrAddComponent<ProjectorCamera>();
  // Maps projected coordinates from -1..1 to the 0..1 range of a texture: each axis becomes 0.5 *
  // v + 0.5, so -1 gives 0, 0 gives 0.5 and 1 gives 1.
  _BiasMatrix = engine::Matrix4x4::Identity;
  _BiasMatrix.SetRow(0, {0.5f, 0.0f, 0.0f, 0.5f});
  _BiasMatrix.SetRow(1, {0.0f, 0.5f, 0.0f, 0.5f});
  _BiasMatrix.SetRow(2, {0.0f, 0.0f, 0.5f, 0.5f});
  _BiasMatrix.SetRow(3, {0.0f, 0.0f, 0.0f, 1.0f});
  _ProjectorMatrix = engine::Matrix4x4::Zero;
  _ProjectorClipMatrix = engine::Matrix4x4::Zero;
  _MBP.Clear();
  _ShadowProjectors.clear();
  _ShadowReceivers.clear();
  // The camera stays off until AddProjector brings in the first projector.
  _ProjectorCamera->SetEnabled(false);
}

void LightFace::OnStart() {
  // Needs the camera and the material that OnCreate set up.
  CreateProjectorEyeTexture();
  if (ProjectorCamera* camera = ProCamera())
    camera->CacheTrans()->SetRotation(engine::Quaternion::LookRotation(_GlobalProjectionDir));
}

void LightFace::OnDestroy() {
  // Cleared only while this object is still the current one, so destroying an older instance does
  // not detach a newer one that replaced it.
  if (Instance().Get() == this) Instance() = nullptr;
  if (engine::ShadowRegistry::Current() == this) engine::ShadowRegistry::SetCurrent(nullptr);
}

void LightFace::AddProjector(engine::ShadowProjector* projector) {
  // Null and repeated registrations are ignored, so a single RemoveProjector undoes any number of
  // adds.
  if (!projector || Contains(_ShadowProjectors, projector)) return;
  _ShadowProjectors.emplace_back(projector);
  if (ProjectorCamera* camera = ProCamera(); camera && !camera->IsEnabled()) camera->SetEnabled(true);
}

void LightFace::RemoveProjector(engine::ShadowProjector* projector) {
  // Also sweeps out handles whose object is gone; otherwise a dead entry would keep the list from
  // becoming empty and the camera from being switched off.
  std::erase_if(_ShadowProjectors, [projector](const engine::Handle<engine::ShadowProjector>& h) {
    return !h || h.Get() == projector;
  });
  if (_ShadowProjectors.empty())
    if (ProjectorCamera* camera = ProCamera()) camera->SetEnabled(false);
}

void LightFace::AddReceiver(engine::ShadowReceiver* receiver) {
  if (!receiver || Contains(_ShadowReceivers, receiver)) return;
  _ShadowReceivers.emplace_back(receiver);
}

void LightFace::RemoveReceiver(engine::ShadowReceiver* receiver) {
  // Dead handles are swept here too; no camera switch follows, since only projectors control it.
  std::erase_if(_ShadowReceivers, [receiver](const engine::Handle<engine::ShadowReceiver>& h) {
    return !h || h.Get() == receiver;
  });
}

void LightFace::SetLayerVisableProjectors(int layerIndex, bool visiable) {
  for (engine::ShadowProjector* projector : ShadowProjectors())
    if (projector->Layer() == layerIndex) projector->SetOn(visiable);
}

void LightFace::SetLayerVisableProjectors(const std::string& layerName, bool visiable) {
  const int layer = engine::Layers::NameToLayer(layerName);
  // A negative index means the name is not a known layer.
  if (layer < 0) return;
  SetLayerVisableProjectors(layer, visiable);
}

void LightFace::ClearVisableProjectors() {
  for (engine::ShadowProjector* projector : ShadowProjectors()) projector->SetOn(false);
}

void LightFace::OnShadowResolutionChange(std::int32_t resoulution) {
  // The same index is skipped only while a texture exists; without one the call goes on and
  // creates it.
  if (_Tex && resoulution == _GlobalShadowResolution) return;
  // Checked before anything is stored, so a bad index leaves the current resolution and texture in
  // use. With four resolutions, 0 to 3 are accepted.
  if (resoulution < 0 || resoulution >= static_cast<std::int32_t>(_ShadowResolutions.size())) {
    engine::Log::Error("Shadow resolution index {} is out of range", resoulution);
    return;
  }
  _GlobalShadowResolution = resoulution;
  CreateProjectorEyeTexture();
}

void LightFace::CreateProjectorEyeTexture() {
  // The old texture is released before the new one is created, so the two do not exist side by
  // side.
  if (_Tex) _Tex->CleanUp();
  _Tex.reset();
  // A negative index becomes a very large unsigned number, so the one comparison below catches
  // both ends of the range.
  const std::size_t index = static_cast<std::size_t>(_GlobalShadowResolution);
  if (index >= _ShadowResolutions.size()) {
    engine::Log::Error("Shadow resolution index {} is out of range", _GlobalShadowResolution);
    return;
  }
  _Tex = std::make_unique<ShadowTexture>(ProCamera(), _ShadowResolutions[index]);
  // The material must be pointed at the new texture each time, since the one it used before has
  // just been released.
  if (_ProjectorMaterialShadow) _ProjectorMaterialShadow->SetTexture("_ShadowTex", _Tex->GetRenderTexture());
}

bool LightFace::IsProjectionVolumeVisible(const std::vector<engine::Plane>& planes,
                                          const engine::ShadowProjector& projector) const {
  // Builds a box around the path of the shadow, from the projector a million units along the
  // direction. For a projector at (0, 10, 0) facing straight down it spans y from 10 to -999990
  // and has no width yet. The size takes absolute values because direction components can be
  // negative.
  const engine::Vector3 d = _GlobalProjectionDir.Normalized();
  const engine::Vector3 p = projector.ShadowPosition();
  engine::Bounds volume = engine::Bounds::FromCenterSize(
      p + d * 500000.0f, engine::Vector3(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)) * 1000000.0f);
  const float w = projector.ShadowWorldSize();
  // Widens the box by the shadow's own size: with a size of 4 the example reaches from -2 to 2 in
  // x and up to 12 in y. For a slanted direction the axis-aligned box is larger than the true
  // path, so the test may accept a projector whose shadow stays out of view.
  volume.Encapsulate(engine::Bounds::FromCenterSize(p, engine::Vector3(w, w, w)));
  return engine::PlanesOverlapBox(planes, volume);
}

void LightFace::OnLateUpdate() {
  if (_renderShadows) RenderProjectors();
}

void LightFace::RenderProjectors() {
  // The switch is tested again because this method can also be called without OnLateUpdate.
  if (!_renderShadows || _ShadowProjectors.empty() || _ShadowReceivers.empty()) return;
  ProjectorCamera* projectorCamera = ProCamera();
  engine::Camera* camera = projectorCamera ? projectorCamera->TargetCamera() : nullptr;
  if (!camera) return;
  // Must come before the camera's size and clip planes are read, so that the matrices use the
  // values it holds after this call.
  projectorCamera->CalculateShadowBounds(ShadowProjectors());

  const float s = camera->orthographicSize;
  const float n = camera->nearClipPlane;
  const float f = camera->farClipPlane;
  _ProjectorMatrix = engine::Matrix4x4::Zero;
  // Orthographic scaling: with s = 10, a point 10 units to the side of the camera's axis lands at
  // 1, the edge of the texture after the bias. Both s and f - n are divisors and must not be 0.
  _ProjectorMatrix.SetRow(0, {1.0f / s, 0.0f, 0.0f, 0.0f});
  _ProjectorMatrix.SetRow(1, {0.0f, 1.0f / s, 0.0f, 0.0f});
  _ProjectorMatrix.SetRow(2, {0.0f, 0.0f, -2.0f / (f - n), 0.0f});
  _ProjectorMatrix.SetRow(3, {0.0f, 0.0f, 0.0f, 1.0f});
  _ProjectorClipMatrix = engine::Matrix4x4::Zero;
  _ProjectorClipMatrix.SetRow(0, {0.1f / s, 0.0f, 0.0f, 0.0f});
  _ProjectorClipMatrix.SetRow(1, {0.0f, 0.1f / s, 0.0f, 0.0f});
  _ProjectorClipMatrix.SetRow(2, {0.0f, 0.0f, -1.002002f, -0.2002002f});
  // This row makes w equal to -z, so x and y are divided by depth: a point at z = -5 gets w = 5.
  // In the matrix above w stays 1.
  _ProjectorClipMatrix.SetRow(3, {0.0f, 0.0f, -1.0f, 0.0f});

  // The inverse of the camera's local-to-world matrix takes world positions into the camera's
  // space.
  _ViewMatrix = projectorCamera->CacheTrans()->LocalToWorldMatrix().Inverse();
  // Read from right to left: view, then projection, then bias. The receiver's model matrix is
  // multiplied on the right below, so it acts first and mesh vertices can be fed in directly.
  _BPV = _BiasMatrix * _ProjectorMatrix * _ViewMatrix;
  _BPVClip = _BiasMatrix * _ProjectorClipMatrix * _ViewMatrix;

  for (engine::ShadowReceiver* receiver : ShadowReceivers()) {
    _ModelMatrix = receiver->GetTransform()->LocalToWorldMatrix();
    _FinalMatrix = _BPV * _ModelMatrix;
    _FinalClipMatrix = _BPVClip * _ModelMatrix;
    // One property block serves all receivers, so it is emptied and refilled for each.
    _MBP.Clear();
    _MBP.SetMatrix(MatrixGlobalProjector, _FinalMatrix);
    _MBP.SetMatrix(MatrixGlobalProjectorClip, _FinalClipMatrix);
    if (!receiver->mesh) continue;
    // One draw per submesh, at the receiver's own position, so the shadow covers the whole mesh.
    for (int i = 0; i < receiver->mesh->SubMeshCount(); ++i)
      engine::Graphics::DrawMesh(receiver->mesh, _ModelMatrix, _ProjectorMaterialShadow, defaultLayer,
                                 nullptr, i, &_MBP);
  }
}

// Pairs with OnCameraRendered: projectors are switched visible here and hidden again there, so
// they show only between the two calls.
void LightFace::OnCameraPreCull() {
  for (engine::ShadowProjector* projector : ShadowProjectors()) {
    projector->SetShadowVisible(true);
    projector->Prepare(ProCamera());
  }
}

void LightFace::OnCameraRendered() {
  // The texture is grabbed before the projectors are hidden for the next camera.
  if (_Tex) _Tex->GrabScreenIfNeeded();
  for (engine::ShadowProjector* projector : ShadowProjectors()) projector->SetShadowVisible(false);
}
