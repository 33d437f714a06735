/*
 * Computes a camera's matrices and coordinate conversions on demand from its fields, its transform
 * and the screen size, and drives the camera callbacks of a frame. Conversions pass through three
 * spaces: world, a camera space that looks along negative z, and a viewport running from 0 to 1,
 * which PixelRect maps to pixels. OnEnable and OnDisable keep the shared list that Main,
 * AllCameras and RenderFrame read, and enabling a camera installs RenderFrame as the render pass
 * if the engine has none. A camera's turn runs pre-cull hooks, rendered hooks, then image effects.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

// Enabled cameras on active objects, in the order they were enabled. The enable and disable hooks keep
// it (destruction runs the disable hook), and the handles guard against anything missed.
std::vector<Handle<Camera>>& Enabled() {
  // Built on the first call, so the list is ready even for code that runs during static
  // initialisation.
  static std::vector<Handle<Camera>> cameras;
  return cameras;
}

// Main and AllCameras dereference the handles unchecked, so this has to run before they walk the
// list. The order of the remaining cameras is kept.
void Prune() {
  std::erase_if(Enabled(), [](const Handle<Camera>& h) { return !h; });
}

// Swaps between a transform that looks along +z and a camera space that looks along -z. It is its
// own inverse, which is why both view matrices can use it.
const Matrix4x4 kFlipZ = Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f));

}  // namespace

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("rect", &Camera::rect)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("useOcclusionCulling", &Camera::useOcclusionCulling)
      .Field("allowHDR", &Camera::allowHDR)
      .Field("allowMSAA", &Camera::allowMSAA)
      // The fixed aspect, 0 when it follows the pixel rectangle.
      .Field("aspectOverride", &Camera::aspect_);
}

// An empty pixel rectangle gives 1, which avoids a division by zero in the projection's inputs.
float Camera::Aspect() const {
  if (aspect_ > 0.0f) return aspect_;
  const Rect pixels = PixelRect();
  return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

// Zero, a negative number and NaN all fail the comparison and return the camera to following its
// pixel rectangle.
void Camera::SetAspect(float aspect) {
  aspect_ = aspect > 0.0f ? aspect : 0.0f;
}

// `rect` is a fraction of the screen: (0.5, 0, 0.5, 1) on a 1920 by 1080 screen gives (960, 0,
// 960, 1080).
Rect Camera::PixelRect() const {
  const float w = static_cast<float>(Screen::Width());
  const float h = static_cast<float>(Screen::Height());
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

void Camera::SetPixelRect(const Rect& pixels) {
  const float w = static_cast<float>(Screen::Width());
  const float h = static_cast<float>(Screen::Height());
  // Without a screen size there is nothing to divide by, so the old fractions stay.
  if (w <= 0.0f || h <= 0.0f) return;
  rect = {pixels.x / w, pixels.y / h, pixels.width / w, pixels.height / h};
}

int Camera::PixelWidth() const {
  return Math::RoundToInt(PixelRect().width);
}

int Camera::PixelHeight() const {
  return Math::RoundToInt(PixelRect().height);
}

Matrix4x4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  if (orthographic) {
    // orthographicSize is half the height of the view: size 5 with aspect 2 shows 10 units by 20.
    const float halfWidth = orthographicSize * aspect;
    return Matrix4x4::Ortho(-halfWidth, halfWidth, -orthographicSize, orthographicSize, nearClipPlane,
                            farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform* t = GetTransform();
  // Without a transform the camera counts as unrotated at the origin, which leaves just the flip.
  if (!t) return kFlipZ;
  // Applied right to left: move the camera to the origin, undo its rotation, flip z. The object's
  // scale is left out here and in CameraToWorldMatrix, so the two stay inverses of each other.
  return kFlipZ * Matrix4x4::Rotate(t->Rotation().Inverse()) * Matrix4x4::Translate(-t->Position());
}

Matrix4x4 Camera::CameraToWorldMatrix() const {
  const Transform* t = GetTransform();
  if (!t) return kFlipZ;
  return Matrix4x4::TRS(t->Position(), t->Rotation(), Vector3::One) * kFlipZ;
}

// The result's z is the distance in front of the camera, not a depth-buffer value. It is negative
// behind the camera, where x and y can still look like a point in view, so test z first.
Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
  const Vector3 c = WorldToCameraMatrix().MultiplyPoint3x4(position);
  const Vector4 clip = ProjectionMatrix() * Vector4(c, 1.0f);
  const float x = clip.x / clip.w;
  const float y = clip.y / clip.w;
  return {(x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, -c.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
  return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ViewportToCameraSpace(const Vector3& position) const {
  // The projection inverted by hand: exact, where inverting the whole matrix would lose digits to the
  // far plane.
  const Matrix4x4 p = ProjectionMatrix();
  // Maps 0..1 back to the clip range -1..1: 0.75 becomes 0.5.
  const float x = position.x * 2.0f - 1.0f;
  const float y = position.y * 2.0f - 1.0f;
  const float d = position.z;
  // An orthographic x and y do not depend on depth, so offset and scale are simply undone. In
  // perspective they were divided by the depth, so they are multiplied by it again: x = 0.5 at
  // depth 10 with m00 = 1 gives 5. That branch relies on the frustum being symmetric, with no
  // offset terms.
  if (orthographic) return {(x - p.m03) / p.m00, (y - p.m13) / p.m11, -d};
  return {x * d / p.m00, y * d / p.m11, -d};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const {
  return CameraToWorldMatrix().MultiplyPoint3x4(ViewportToCameraSpace(position));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& position) const {
  const Rect pixels = PixelRect();
  return {pixels.x + position.x * pixels.width, pixels.y + position.y * pixels.height, position.z};
}

// Inverse of ViewportToScreenPoint, with z passed through as the depth; the pixel rectangle must
// not be empty.
Vector3 Camera::ScreenToViewportPoint(const Vector3& position) const {
  const Rect pixels = PixelRect();
  return {(position.x - pixels.x) / pixels.width, (position.y - pixels.y) / pixels.height, position.z};
}

// The ray starts on the near plane, not at the camera's position. Orthographic rays all run
// straight ahead, while perspective ones point at the spot one unit deep that projects to the
// given viewport position.
Ray Camera::ViewportPointToRay(const Vector3& position) const {
  const Matrix4x4 toWorld = CameraToWorldMatrix();
  const Vector3 origin = ViewportToCameraSpace(Vector3(position.x, position.y, nearClipPlane));
  Vector3 direction(0.0f, 0.0f, -1.0f);
  if (!orthographic) {
    const Matrix4x4 p = ProjectionMatrix();
    direction = Vector3((position.x * 2.0f - 1.0f) / p.m00, (position.y * 2.0f - 1.0f) / p.m11, -1.0f);
  }
  return Ray(toWorld.MultiplyPoint3x4(origin), toWorld.MultiplyVector(direction));
}

Ray Camera::ScreenPointToRay(const Vector3& position) const {
  return ViewportPointToRay(ScreenToViewportPoint(position));
}

std::array<Plane, 6> Camera::FrustumPlanes() const {
  // Rows of the world-to-clip matrix combined pairwise (w +- x, w +- y, w +- z), normalised.
  const Matrix4x4 m = ProjectionMatrix() * WorldToCameraMatrix();
  // A point is inside when -w <= x <= w, and likewise for y and z. Each sum or difference of rows
  // is one such test, so the planes come as left, right, bottom, top, near, far with normals
  // pointing inward.
  const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  const Vector4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> planes;
  for (int i = 0; i < 6; ++i) {
    const Vector3 normal(rows[i].x, rows[i].y, rows[i].z);
    const float length = normal.Magnitude();
    // The offset is divided by the same length as the normal, so the plane stays put and its
    // distances come out in world units. A zero normal is kept undivided to avoid NaN.
    planes[i] = length > 0.0f ? Plane(normal / length, rows[i].w / length) : Plane(normal, rows[i].w);
  }
  return planes;
}

// The target is recorded after the pre-cull hooks, so one that a hook sets is the one remembered.
// RenderFrame runs the same three steps without touching the count or the recorded target.
void Camera::Render() {
  RunPreCullHooks();
  ++renderCount_;
  lastRenderTarget_ = targetTexture;
  RunRenderedHooks();
  RunImageEffects();
}

void Camera::AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer) {
  if (buffer) commandBuffers_.push_back(AttachedBuffer{event, std::move(buffer)});
}

// Matches both event and pointer: a buffer attached twice to the event loses both entries, while
// its entries for other events stay.
void Camera::RemoveCommandBuffer(CameraEvent event, const CommandBuffer* buffer) {
  std::erase_if(commandBuffers_,
                [&](const AttachedBuffer& a) { return a.event == event && a.buffer.get() == buffer; });
}

std::vector<std::shared_ptr<CommandBuffer>> Camera::GetCommandBuffers(CameraEvent event) const {
  std::vector<std::shared_ptr<CommandBuffer>> out;
  for (const AttachedBuffer& a : commandBuffers_)
    if (a.event == event) out.push_back(a.buffer);
  return out;
}

// Chains the active effects in component order: with three, the source goes to a first temporary,
// then a second, then targetTexture, which may be null. Handles are collected up front because an
// effect may destroy or disable a later one.
void Camera::RunImageEffects() {
  SceneObject* object = GetSceneObject();
  std::vector<Handle<Component>> effects;
  for (const auto& c : object->Components())
    if (dynamic_cast<CameraImageEffect*>(c.get()) && c->IsActiveAndEnabled()) effects.emplace_back(c.get());
  if (effects.empty()) return;
  std::vector<RenderTexture*> temporaries;
  // The size is held to at least 1 by 1, so a camera with an empty rectangle still gets a texture.
  RenderTexture* source =
      RenderTexture::GetTemporary(std::max(PixelWidth(), 1), std::max(PixelHeight(), 1), 24);
  temporaries.push_back(source);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    Component* c = effects[i].Get();
    // A skipped effect leaves `source` alone, so the next one reads the last result written.
    if (!c || !c->IsActiveAndEnabled()) continue;
    RenderTexture* destination = targetTexture.Get();
    if (i + 1 < effects.size()) {
      destination = RenderTexture::GetTemporary(source->Width(), source->Height(), 0);
      temporaries.push_back(destination);
    }
    auto* effect = dynamic_cast<CameraImageEffect*>(c);
    Engine::Get().Guard(c, "OnRenderImage", [&] { effect->OnRenderImage(source, destination); });
    if (destination) source = destination;
  }
  // Released after the whole chain, since each destination serves as the source of a later effect.
  for (RenderTexture* t : temporaries) RenderTexture::ReleaseTemporary(t);
}

void Camera::RunRenderedHooks() {
  SceneObject* object = GetSceneObject();
  // Index loop over handles: a hook may add components or destroy this one.
  std::vector<Handle<Component>> components;
  for (const auto& c : object->Components()) components.emplace_back(c.get());
  for (const Handle<Component>& h : components) {
    Component* c = h.Get();
    // A destroyed component gives a null pointer, and dynamic_cast of null is null, so the test of
    // `hook` covers that case too.
    auto* hook = dynamic_cast<CameraRenderedHook*>(c);
    if (!hook || !c->IsActiveAndEnabled()) continue;
    Engine::Get().Guard(c, "OnCameraRendered", [hook] { hook->OnCameraRendered(); });
  }
}

void Camera::RunPreCullHooks() {
  SceneObject* object = GetSceneObject();
  // Snapshotted as in RunRenderedHooks: a component that a hook adds waits for the next run.
  std::vector<Handle<Component>> components;
  for (const auto& c : object->Components()) components.emplace_back(c.get());
  for (const Handle<Component>& h : components) {
    Component* c = h.Get();
    auto* hook = dynamic_cast<CameraPreCullHook*>(c);
    if (!hook || !c->IsActiveAndEnabled()) continue;
    Engine::Get().Guard(c, "OnCameraPreCull", [hook] { hook->OnCameraPreCull(); });
  }
}

void Camera::RenderFrame() {
  std::vector<Camera*> cameras = AllCameras();
  // Lower depths go first, and the stable sort keeps cameras of equal depth in the order they were
  // enabled.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  // Plain pointers become handles before any hook runs. The loop then fetches and checks the
  // camera again ahead of each step, since the step before may have destroyed or disabled it.
  std::vector<Handle<Camera>> order(cameras.begin(), cameras.end());
  for (const Handle<Camera>& h : order) {
    if (Camera* camera = h.Get(); camera && camera->IsActiveAndEnabled()) camera->RunPreCullHooks();
    if (Camera* camera = h.Get(); camera && camera->IsActiveAndEnabled()) camera->RunRenderedHooks();
    if (Camera* camera = h.Get(); camera && camera->IsActiveAndEnabled()) camera->RunImageEffects();
  }
}

// With several tagged cameras the one enabled earliest wins; null when none is active.
Camera* Camera::Main() {
  Prune();
  for (const Handle<Camera>& h : Enabled()) {
    if (h->IsActiveAndEnabled() && h->GetSceneObject()->CompareTag("MainCamera")) return h.Get();
  }
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
  Prune();
  std::vector<Camera*> out;
  out.reserve(Enabled().size());
  for (const Handle<Camera>& h : Enabled())
    if (h->IsActiveAndEnabled()) out.push_back(h.Get());
  return out;
}

void Camera::OnEnable() {
  // The render pass lives on the current engine instance (tests reset it).
  if (Engine& e = Engine::Get(); !e.HasRenderPass()) e.SetRenderPass(&Camera::RenderFrame);
  Prune();
  // A camera that is disabled and enabled again moves to the end, which can change what Main
  // returns and the order among equal depths.
  Enabled().emplace_back(this);
}

void Camera::OnDisable() {
  std::erase_if(Enabled(), [this](const Handle<Camera>& h) { return !h || h.Get() == this; });
}

namespace {

// Every camera is gone with the objects.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener([] { Enabled().clear(); }), true);

}  // namespace

}  // namespace engine
