#pragma once
// Small components that artists place on props, effects and interface images: each works on its own
// object when the engine starts, enables or updates it. Nothing in the system adds them.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

// Gives the renderer on its object a fixed sorting order at start; an object without one is left alone.
class SetRenderSortingOrder : public engine::Component {
  ZR5_TYPE(SetRenderSortingOrder, engine::Component, "SetRenderSortingOrder")

 public:
  static void Describe(engine::TypeBuilder<SetRenderSortingOrder>& t) {
    t.Field("order", &SetRenderSortingOrder::order);
  }

  // From the template data; 0 by default.
  std::int32_t order = 0;

  void OnStart() override;
};

// Spins its object in its own local space; each showing starts from the pose of the first.
class SM_rotateThis : public engine::Component {
  ZR5_TYPE(SM_rotateThis, engine::Component, "SM_rotateThis")

 public:
  static void Describe(engine::TypeBuilder<SM_rotateThis>& t) {
    t.Field("rotationVector", &SM_rotateThis::rotationVector);
  }

  // Degrees per second of scaled time about each local axis; (90, 0, 0) by default.
  engine::Vector3 rotationVector{90.0f, 0.0f, 0.0f};
  // The local Euler angles recorded at the first enable.
  float startX = 0.0f;
  float startY = 0.0f;
  float startZ = 0.0f;
  bool firstEnable = true;

  void OnEnable() override;
  void OnUpdate() override;
};

// Maps an image's 0..1 coordinates to its sprite's part of the texture: the image's material gets
// "_ScaleandOffset" = (width, height, x, y) of the sprite's rectangle over the texture's size.
class ScaleTexcoord : public engine::Component {
  ZR5_TYPE(ScaleTexcoord, engine::Component, "ScaleTexcoord")

 public:
  static void Describe(engine::TypeBuilder<ScaleTexcoord>& t) {
    t.Method("SetupMultipleSpriteTecoord", &ScaleTexcoord::SetupMultipleSpriteTecoord);
  }

  // Runs at start. Nothing without an image with a sprite of a texture, or without a material of the
  // image's own (the interface's shared material is not written).
  void SetupMultipleSpriteTecoord();

  void OnStart() override { SetupMultipleSpriteTecoord(); }
};

// Makes its object see-through on request and back; undoes itself when destroyed.
class Transparent : public engine::Component {
  ZR5_TYPE(Transparent, engine::Component, "Transparent")

 public:
  static constexpr const char* kTransparentShader = "Custom/Transparent/Cutout/Soft Edge Unlit";

  static void Describe(engine::TypeBuilder<Transparent>& t) {
    t.Method("InvokeTranparent", &Transparent::InvokeTranparent)
        .Method("CancelTransparent", &Transparent::CancelTransparent);
  }

  // The shader name before the swap.
  std::string defaultShaderName;

  // Swaps the renderer's own material to the see-through shader, remembering the shader it had, and
  // lowers the "_Color" alpha to 0.2 when it is above 0.3. A material already on that shader stays as it
  // is. Logs an error and changes nothing when the see-through shader is not registered.
  void InvokeTranparent();
  // Only on the see-through shader: the remembered shader comes back (when it can be found; otherwise
  // the shader stays) and "_Color" gets alpha 1.
  void CancelTransparent();

  void OnDestroy() override { CancelTransparent(); }
};

// Scrolls the renderer's "_MainTex" downwards: offset (0, -t x scrollSpeed), t the scaled time since the
// start. Without that property nothing is set.
class uv_d : public engine::Component {
  ZR5_TYPE(uv_d, engine::Component, "uv_d")

 public:
  static void Describe(engine::TypeBuilder<uv_d>& t) { t.Field("scrollSpeed", &uv_d::scrollSpeed); }

  // Texture units per second; 0 by default.
  float scrollSpeed = 0.0f;

  void OnUpdate() override;
};

// Scrolls the renderer's "_MainTex" leftwards: offset (-t x scrollSpeed, 0), whether or not the material
// has that property.
class uv_l : public engine::Component {
  ZR5_TYPE(uv_l, engine::Component, "uv_l")

 public:
  static void Describe(engine::TypeBuilder<uv_l>& t) { t.Field("scrollSpeed", &uv_l::scrollSpeed); }

  // Texture units per second; 0 by default.
  float scrollSpeed = 0.0f;

  void OnUpdate() override;
};
