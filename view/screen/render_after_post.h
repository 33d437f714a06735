#pragma once
// The redraw effects: a model drawn again by the camera after all its image effects, so that it stays
// sharp (RenderAfterPostEffect) or pulses with a highlight (HightLightRenderAfterPost). Each draws the
// skinned meshes of its object and active descendants through command buffers on the camera; a set-up
// and a tear-down bracket the redraw, and RenderEnable makes both idempotent. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "view/screen/after_screen_manager.h"

class RenderAfterPostEffect : public engine::Component {
  ZR5_TYPE(RenderAfterPostEffect, engine::Component, "RenderAfterPostEffect")

 public:
  using EventType = AfterScreenManager::EventType;
  using EffectUseType = AfterScreenManager::EffectUseType;
  // The shader whose every pass is redrawn; other shaders redraw sub-mesh 0 with pass 0.
  static constexpr const char* kActorShaderName = "Actor/actor";

  static void Describe(engine::TypeBuilder<RenderAfterPostEffect>& t);

  EffectUseType useType = EffectUseType::MainCamera;
  AfterScreenManager::EventItem item;
  // The camera that redraws; the main camera when none at set-up or tear-down.
  engine::Handle<engine::Camera> curCamera;
  bool RenderEnable = false;
  std::vector<std::shared_ptr<engine::CommandBuffer>> cmBuffers;
  std::vector<std::shared_ptr<engine::Material>> renderMat;
  // The shader that hides a redrawn renderer in the camera's own pass.
  std::string nothingShaderName = "Actor/actorNothing";
  engine::Handle<engine::Shader> nothingShader;
  std::vector<engine::Shader*> oldShader;
  std::vector<engine::Handle<engine::SkinnedMeshRenderer>> tgRender;

  // For the own camera only: the set-up for `Enable` true, the tear-down for false, whatever the enabled
  // flag.
  void SetAble(bool Enable, EffectUseType type);
  // Redraws each enabled skinned mesh of the object and its active descendants after the image effects,
  // with a copy of its own material, and gives the renderer the nothing shader meanwhile. Nothing while
  // set up, nor without a camera (an error is logged).
  void SetUp();
  // Gives the renderers that still exist their shaders back and removes the redraw.
  void TearDown();

 protected:
  void OnCreate() override;
  void OnEnable() override { SetUp(); }
  void OnDisable() override { TearDown(); }
  void OnDestroy() override;
};

class HightLightRenderAfterPost : public engine::Component {
  ZR5_TYPE(HightLightRenderAfterPost, engine::Component, "HightLightRenderAfterPost")

 public:
  using EventType = AfterScreenManager::EventType;
  using EffectUseType = AfterScreenManager::EffectUseType;

  static void Describe(engine::TypeBuilder<HightLightRenderAfterPost>& t);

  EffectUseType useType = EffectUseType::MainCamera;
  AfterScreenManager::EventItem item;
  engine::Handle<engine::Camera> curCamera;
  bool RenderEnable = false;
  std::vector<std::shared_ptr<engine::CommandBuffer>> cmBuffers;
  std::vector<std::shared_ptr<engine::Material>> renderMat;
  // The pulse's peak and speed: "_HighLight" runs from 0 to HighLight and back every 2 * HighLight /
  // Speed seconds.
  float HighLight = 1.0f;
  float Speed = 1.0f;
  float startTime = 0.0f;
  std::vector<engine::Handle<engine::SkinnedMeshRenderer>> targetRenderArr;

  void SetAble(bool Enable, EffectUseType type);
  // Redraws each enabled skinned mesh with a copy of its shared material lit by "ForwardBase" only, and
  // enables the component. Nothing while set up, nor without a camera (an error is logged).
  void SetUp();
  // Removes the redraw; the enabled flag stays as it is.
  void TearDown();

 protected:
  void OnCreate() override;
  void OnEnable() override { SetUp(); }
  void OnUpdate() override;
  void OnDisable() override { TearDown(); }
  void OnDestroy() override;
};
