#pragma once
// Cameras: a component that looks into the scene from its transform. Projections and the conversions
// between world, viewport and screen positions are computed for real; clearing, culling and the target
// texture are kept as state (nothing is drawn headless).
//
// The camera looks along its transform's +z in the left-handed, y-up world. Camera space, as usual, is
// right-handed and looks down -z: the world-to-camera matrix flips z, so the clip matrices of Matrix4x4
// apply unchanged. Viewport positions run from (0, 0) at the bottom left of the camera's rectangle to
// (1, 1) at its top right; screen positions are pixels from the bottom left of the screen. In both, z is
// the distance in front of the camera along its forward axis, in world units.

#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/command_buffer.h"

namespace engine {

class RenderTexture;

// A component on a camera's object that hears each time that camera has rendered: after its part of the
// frame's rendering and after each Render(). A component that is disabled, or on an inactive object, does
// not hear. A hook that throws is logged; the others still run.
class CameraRenderedHook {
 public:
  virtual void OnCameraRendered() = 0;

 protected:
  ~CameraRenderedHook() = default;
};

// A component on a camera's object that hears each time that camera is about to cull: before its part of
// the frame's rendering and at the start of each Render(). The same rules as for the rendered hook apply.
class CameraPreCullHook {
 public:
  virtual void OnCameraPreCull() = 0;

 protected:
  ~CameraPreCullHook() = default;
};

// A component on a camera's object that processes the camera's picture after it has rendered (after the
// rendered hooks): each enabled one, in component order, gets the picture so far as `source` and draws
// into `destination`, the next effect's source; the last one's destination is the camera's target
// texture (none: the screen). The camera's picture is a temporary render texture of its pixel size
// (at least 1 by 1), as are the textures between effects; they go back to the pool afterwards. The same
// rules as for the rendered hook apply.
class CameraImageEffect {
 public:
  virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;

 protected:
  ~CameraImageEffect() = default;
};

// What the camera clears its view to before it renders.
enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
  ZR5_TYPE(Camera, Component, "Engine.Camera")

 public:
  static void Describe(TypeBuilder<Camera>& t);

  // Vertical field of view in degrees (perspective only). Default 60.
  float fieldOfView = 60.0f;
  // Orthographic projection instead of perspective. Default false.
  bool orthographic = false;
  // Half the height of the orthographic view in world units. Default 5.
  float orthographicSize = 5.0f;
  // Distances of the clip planes in front of the camera. Defaults 0.3 and 1000.
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // The viewport as a fraction of the screen, (0, 0, 1, 1) for the whole of it. Not clamped.
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
  // Order of rendering: lower depths render first. Default 0.
  float depth = 0.0f;
  // One bit per layer (layer modulo 32); -1, every layer, by default.
  int cullingMask = -1;
  CameraClear clearFlags = CameraClear::Sky;
  // The colour cleared to with CameraClear::SolidColor. Default transparent black.
  Color backgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
  // Drawing switches, state only: occlusion culling, high dynamic range and multisampling (defaults on).
  bool useOcclusionCulling = true;
  bool allowHDR = true;
  bool allowMSAA = true;
  // The render texture the camera draws into instead of the screen; none by default. State only: the
  // pixel rectangle still comes from the screen.
  Handle<RenderTexture> targetTexture;

  // Width over height: the value set with SetAspect, else the pixel rectangle's (1 when that has no
  // height).
  float Aspect() const;
  // Fixes the aspect; ResetAspect returns to the pixel rectangle's. A value of 0 or below resets too.
  void SetAspect(float aspect);
  void ResetAspect() { aspect_ = 0.0f; }

  // The viewport in pixels: `rect` scaled by the screen size.
  Rect PixelRect() const;
  // Sets `rect` from a rectangle in pixels (nothing changes while the screen has no size).
  void SetPixelRect(const Rect& pixels);
  int PixelWidth() const;
  int PixelHeight() const;

  // The clip matrix of the current settings (OpenGL style: the near plane at z = -1, the far at +1).
  Matrix4x4 ProjectionMatrix() const;
  // World to camera space: the inverse of the transform's position and rotation (its scale is not part
  // of the view), with z negated.
  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 CameraToWorldMatrix() const;

  // The six planes of the view volume, normals pointing inwards: left, right, bottom, top, near, far.
  std::array<Plane, 6> FrustumPlanes() const;

  // Conversions. A point in the camera's own plane has no perspective projection and gives infinite or
  // undefined coordinates; points behind the camera come out mirrored, as projections do.
  Vector3 WorldToViewportPoint(const Vector3& position) const;
  Vector3 WorldToScreenPoint(const Vector3& position) const;
  // The world point at distance `position.z` in front of the camera.
  Vector3 ViewportToWorldPoint(const Vector3& position) const;
  Vector3 ScreenToWorldPoint(const Vector3& position) const;
  Vector3 ViewportToScreenPoint(const Vector3& position) const;
  Vector3 ScreenToViewportPoint(const Vector3& position) const;
  // The ray from the near plane through the point (z is ignored): from the camera's position outwards
  // in perspective, along the forward axis in orthographic projection.
  Ray ViewportPointToRay(const Vector3& position) const;
  Ray ScreenPointToRay(const Vector3& position) const;

  // Command buffers run at `event` of this camera's rendering, in the order added; a buffer may be added
  // more than once. Nothing for a none buffer. Removing takes every occurrence of the buffer.
  void AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer);
  void RemoveCommandBuffer(CameraEvent event, const CommandBuffer* buffer);
  std::vector<std::shared_ptr<CommandBuffer>> GetCommandBuffers(CameraEvent event) const;
  int CommandBufferCount() const { return static_cast<int>(commandBuffers_.size()); }

  // Renders once now, outside the frame's own rendering. State only: the camera's pre-cull hooks run, the
  // count grows and the target (targetTexture, none for the screen) is recorded; then its rendered hooks
  // and its image effects run.
  void Render();
  int RenderCount() const { return renderCount_; }
  Handle<RenderTexture> LastRenderTarget() const { return lastRenderTarget_; }

  // The first enabled camera on an active object tagged "MainCamera", in the order they were enabled;
  // none when there is no such camera.
  static Camera* Main();
  // Every enabled camera on an active object, in the order they were enabled.
  static std::vector<Camera*> AllCameras();
  // The frame's rendering, run by the frame loop after the late update once a camera has been enabled:
  // each camera of AllCameras(), lower depths first (equal depths in the order they were enabled), with
  // its pre-cull hooks before and its rendered hooks and image effects after. Nothing is drawn and
  // Render's count does not grow.
  static void RenderFrame();

 private:
  void OnEnable() override;
  void OnDisable() override;
  void RunRenderedHooks();
  void RunPreCullHooks();
  void RunImageEffects();
  // The camera-space point at the viewport position's x, y and depth z.
  Vector3 ViewportToCameraSpace(const Vector3& position) const;

  float aspect_ = 0.0f;  // 0: from the pixel rectangle
  int renderCount_ = 0;
  Handle<RenderTexture> lastRenderTarget_;
  struct AttachedBuffer {
    CameraEvent event;
    std::shared_ptr<CommandBuffer> buffer;
  };
  std::vector<AttachedBuffer> commandBuffers_;
};

}  // namespace engine
