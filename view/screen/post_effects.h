#pragma once
// The image effects of the cameras: the blur behind full-window panels, the colour adjustment that follows
// the quality level, the spreading wave and the blurred scale-and-noise wave. Scene data puts them on a
// camera object and may set their fields; each registers its switch with AfterScreenManager when it wakes.
// An effect is on only while its component is enabled; the camera then hands it its picture.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "view/screen/after_screen_manager.h"
#include "view/screen/quality_manager.h"

class PostEffectBase : public engine::Component, public engine::CameraImageEffect {
  ZR5_TYPE(PostEffectBase, engine::Component, "PostEffectBase")

 public:
  using EventType = AfterScreenManager::EventType;
  using EffectUseType = AfterScreenManager::EffectUseType;

  static void Describe(engine::TypeBuilder<PostEffectBase>& t);

  // The camera the effect answers for. MainCamera by default.
  EffectUseType useType = EffectUseType::MainCamera;
  // The effect's shader: from scene data, or found by name by the wave and scale effects.
  engine::Handle<engine::Shader> shader;
  // This component's registration.
  AfterScreenManager::EventItem item;

  // The registered switch: for the own camera only, switches the component when its enabled flag differs.
  void SetAble(bool Enable, EffectUseType type);
  // The material on `shader`, made on first use and kept; none while the shader is none or unsupported.
  std::shared_ptr<engine::Material> _Material();

  EventType Kind() const { return kind_; }

 protected:
  explicit PostEffectBase(EventType kind) : kind_(kind) {}
  PostEffectBase() = default;

  // Wake: registers and switches the effect off.
  void OnCreate() override;
  void OnDestroy() override;
  void Register();

 private:
  EventType kind_ = EventType::GuassBlur;
  std::shared_ptr<engine::Material> _material;
};

class GuassBlurEffect : public PostEffectBase {
  ZR5_TYPE(GuassBlurEffect, PostEffectBase, "GuassBlurEffect")

 public:
  static void Describe(engine::TypeBuilder<GuassBlurEffect>& t);
  GuassBlurEffect() : PostEffectBase(EventType::GuassBlur) {}

  float BlurSize = 1.0f;
  // The blur works at the source size divided by this (at least 1 used).
  int downSample = 2;
  // Pairs of passes (horizontal, vertical).
  int interator = 2;

  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

class ColorAdjustEffect : public PostEffectBase {
  ZR5_TYPE(ColorAdjustEffect, PostEffectBase, "ColorAdjustEffect")

 public:
  static void Describe(engine::TypeBuilder<ColorAdjustEffect>& t);
  ColorAdjustEffect() : PostEffectBase(EventType::ColorAdjust) {}

  float brightness = 1.0f;
  float saturation = 1.0f;
  float contrast = 1.0f;

  // The quality callback: off at level 0, on at any other.
  void OnQualityChanged(std::int32_t quality);

  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

 protected:
  // Wake: registers, follows the quality level at once (it does not switch itself off).
  void OnCreate() override;
  void OnDestroy() override;

 private:
  QualityManager::OnQualityChanged qualityCallback_;
};

class WaveEffect : public PostEffectBase {
  ZR5_TYPE(WaveEffect, PostEffectBase, "WaveEffect")

 public:
  static constexpr const char* kShaderName = "Custom/WaveEffect";
  static void Describe(engine::TypeBuilder<WaveEffect>& t);
  WaveEffect() : PostEffectBase(EventType::Wave) {}

  float distanceFactor = 60.0f;
  float timeFactor = -25.0f;
  float totalFactor = 2.0f;
  float waveWidth = 0.6f;
  float waveSpeed = 1.0f;
  // Game time when the effect was last switched on.
  float waveStartTime = 0.0f;

  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

 protected:
  void OnCreate() override;
  // Switching on restarts the wave.
  void OnEnable() override;
};

class ScaleEffect : public PostEffectBase {
  ZR5_TYPE(ScaleEffect, PostEffectBase, "ScaleEffect")

 public:
  static constexpr const char* kShaderName = "Custom/ScaleEffect";
  static void Describe(engine::TypeBuilder<ScaleEffect>& t);
  ScaleEffect() : PostEffectBase(EventType::Scale) {}

  float BlurSize = 1.0f;
  int downSample = 2;
  int interator = 2;
  // Growth of the wave per second until SlowEndTime, then slowed by SlowScale.
  float Speed = 0.9f;
  float SlowEndTime = 2.0f;
  float SlowScale = 0.1f;
  float NoisePow = 0.2f;
  // Set by code: textures do not travel through described fields.
  std::shared_ptr<engine::Texture> Noise;
  float waveStartTime = 0.0f;

  // The wave's extent at game time `time`.
  float CurWaveDis(float time) const;

  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
};
