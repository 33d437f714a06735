/*
 * Draws skinned meshes again after the camera's image effects, through one command buffer for each
 * mesh, either to keep them sharp or to make them pulse. A set-up is reached from a manager
 * request through SetAble or from OnEnable, and a tear-down from SetAble, OnDisable or OnDestroy.
 * `RenderEnable` records which state holds, so overlapping calls do not add buffers twice or
 * remove them twice. Material copies carry the redraw; the sharp redraw also changes the shader of
 * the renderer's own material and must put it back.
 */
#include "view/screen/render_after_post.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "resources/asset_bundle_manager.h"

namespace {

using engine::CameraEvent;
using engine::CommandBuffer;
using engine::Material;

// Registers the component's switch under `kind`; the switch holds a handle, so it does nothing once the
// component is gone.
template <typename Effect>
AfterScreenManager::EventItem RegisterSwitch(Effect* effect, AfterScreenManager::EventType kind) {
  // The caller must keep the returned item, since RemoveEvent needs an equal one when the
  // component is destroyed.
  engine::Handle<Effect> self(effect);
  AfterScreenManager::EventItem item{
      AfterScreenManager::EventA([self](bool Enable, AfterScreenManager::EffectUseType type) {
        if (Effect* e = self.Get()) e->SetAble(Enable, type);
      }),
      kind};
  AfterScreenManager::Instance()->AddEvent(item);
  return item;
}

void RemoveBuffers(engine::Camera* camera, std::vector<std::shared_ptr<CommandBuffer>>& buffers) {
  for (const std::shared_ptr<CommandBuffer>& buffer : buffers) {
    // Each buffer is detached before it is disposed, so the camera is not left holding a dead one.
    // With the camera gone, the buffers are still cleared and disposed.
    if (camera) camera->RemoveCommandBuffer(CameraEvent::AfterImageEffects, buffer.get());
    buffer->Clear();
    buffer->Dispose();
  }
  buffers.clear();
}

}  // namespace

// ---- sharp redraw ----

void RenderAfterPostEffect::Describe(engine::TypeBuilder<RenderAfterPostEffect>& t) {
  t.Field("useType", &RenderAfterPostEffect::useType)
      .Field("curCamera", &RenderAfterPostEffect::curCamera)
      .Field("nothingShaderName", &RenderAfterPostEffect::nothingShaderName);
}

void RenderAfterPostEffect::OnCreate() {
  item = RegisterSwitch(this, EventType::RenderAfterPost);
  // Runs after registering, so the effect wakes switched off yet can be reached by requests. If
  // this leads to OnDisable, TearDown returns at once because nothing is set up.
  SetEnabled(false);
  engine::Shader* found = engine::Shader::Find(nothingShaderName);
  if (!found)
    if (const auto* bundles = Quillmore::AssetBundleManager::Existing())
      found = bundles->GetShader(nothingShaderName);
  nothingShader = found;
}

void RenderAfterPostEffect::OnDestroy() {
  // Torn down first: otherwise the renderers would keep the nothing shader and the camera the buffers.
  TearDown();
  AfterScreenManager::Instance()->RemoveEvent(item);
}

void RenderAfterPostEffect::SetAble(bool Enable, EffectUseType type) {
  if (type != useType) return;
  if (Enable)
    SetUp();
  else
    TearDown();
}

void RenderAfterPostEffect::SetUp() {
  if (RenderEnable) return;
  if (!curCamera) curCamera = engine::Camera::Main();
  engine::Camera* camera = curCamera.Get();
  if (!camera) {
    engine::Log::Error("RenderAfterPostEffect on {0}: no camera to redraw with", Name());
    return;
  }
  // From here on a set-up counts as done even when no mesh qualifies; `RenderEnable` is then true
  // with empty lists, and TearDown handles that as usual.
  cmBuffers.clear();
  for (engine::SkinnedMeshRenderer* renderer :
       GetSceneObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>(false)) {
    if (!renderer->IsEnabled()) continue;
    const std::shared_ptr<Material> own = renderer->GetMaterial();
    // Nothing to redraw on a renderer without a material.
    if (!own) continue;
    auto buffer = std::make_shared<CommandBuffer>();
    // The copy must be made before the shader of `own` is swapped below; otherwise the redraw
    // would use the nothing shader too and the model would vanish.
    auto copy = std::make_shared<Material>(*own);
    renderMat.push_back(copy);
    const engine::Shader* shader = copy->GetShader();
    if (shader && shader->Name() == kActorShaderName)
      buffer->DrawRenderer(renderer, copy, 0, -1);
    else
      buffer->DrawRenderer(renderer, copy, 0, 0);
    // `oldShader` and `tgRender` run in parallel and TearDown pairs them by index, so both must
    // grow together. Of three renderers with one disabled, each list gets two entries.
    oldShader.push_back(own->GetShader());
    own->SetShader(nothingShader.Get());
    tgRender.emplace_back(renderer);
    camera->AddCommandBuffer(CameraEvent::AfterImageEffects, buffer);
    cmBuffers.push_back(std::move(buffer));
  }
  RenderEnable = true;
}

void RenderAfterPostEffect::TearDown() {
  if (!RenderEnable) return;
  // The camera may have been destroyed since the set-up, in which case the handle is empty and the
  // main camera is taken.
  if (!curCamera) curCamera = engine::Camera::Main();
  for (std::size_t i = 0; i < tgRender.size(); ++i) {
    // A renderer destroyed meanwhile needs no shader back.
    if (engine::SkinnedMeshRenderer* renderer = tgRender[i].Get())
      if (const std::shared_ptr<Material> own = renderer->GetMaterial()) own->SetShader(oldShader[i]);
  }
  tgRender.clear();
  oldShader.clear();
  renderMat.clear();
  RemoveBuffers(curCamera.Get(), cmBuffers);
  RenderEnable = false;
}

// ---- highlight ----

void HightLightRenderAfterPost::Describe(engine::TypeBuilder<HightLightRenderAfterPost>& t) {
  t.Field("useType", &HightLightRenderAfterPost::useType)
      .Field("curCamera", &HightLightRenderAfterPost::curCamera)
      .Field("HighLight", &HightLightRenderAfterPost::HighLight)
      .Field("Speed", &HightLightRenderAfterPost::Speed);
}

void HightLightRenderAfterPost::OnCreate() {
  item = RegisterSwitch(this, EventType::HighLight);
  SetEnabled(false);
}

void HightLightRenderAfterPost::OnDestroy() {
  TearDown();
  AfterScreenManager::Instance()->RemoveEvent(item);
}

void HightLightRenderAfterPost::SetAble(bool Enable, EffectUseType type) {
  // A request for another camera is dropped here, so it can neither start nor stop this highlight.
  if (type != useType) return;
  if (Enable)
    SetUp();
  else
    TearDown();
}

void HightLightRenderAfterPost::SetUp() {
  if (RenderEnable) return;
  if (!curCamera) curCamera = engine::Camera::Main();
  engine::Camera* camera = curCamera.Get();
  if (!camera) {
    engine::Log::Error("HightLightRenderAfterPost on {0}: no camera to redraw with", Name());
    return;
  }
  cmBuffers.clear();
  // Restarting the clock makes each set-up begin its pulse at 0.
  startTime = engine::Time::TimeSinceStart();
  targetRenderArr.clear();
  for (engine::SkinnedMeshRenderer* renderer :
       GetSceneObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>(false))
    targetRenderArr.emplace_back(renderer);
  for (const engine::Handle<engine::SkinnedMeshRenderer>& handle : targetRenderArr) {
    engine::SkinnedMeshRenderer* renderer = handle.Get();
    if (!renderer || !renderer->IsEnabled()) continue;
    const std::shared_ptr<Material> shared = renderer->GetSharedMaterial();
    if (!shared) continue;
    // The pass switches and the pulse are set on this copy, so other users of the shared material
    // keep their look. Unlike the sharp redraw, the renderer itself is left as it is and needs no
    // restoring.
    auto copy = std::make_shared<Material>(*shared);
    copy->SetShaderPassEnabled("Always", false);
    copy->SetShaderPassEnabled("ForwardBase", true);
    renderMat.push_back(copy);
    auto buffer = std::make_shared<CommandBuffer>();
    buffer->DrawRenderer(renderer, copy, 0, -1);
    camera->AddCommandBuffer(CameraEvent::AfterImageEffects, buffer);
    cmBuffers.push_back(std::move(buffer));
  }
  // Must be set before SetEnabled, which can lead to OnEnable and so back into SetUp; the flag
  // makes that inner call return at once.
  RenderEnable = true;
  SetEnabled(true);
}

void HightLightRenderAfterPost::OnUpdate() {
  if (!RenderEnable) return;
  // With `Speed` 2 and `HighLight` 1, 0.25 seconds give 0.5 on the way up, 0.5 seconds give the
  // peak of 1, and 0.75 seconds give 0.5 on the way down.
  const float v = engine::Math::PingPong((engine::Time::TimeSinceStart() - startTime) * Speed, HighLight);
  for (const std::shared_ptr<Material>& material : renderMat) material->SetFloat("_HighLight", v);
}

void HightLightRenderAfterPost::TearDown() {
  if (!RenderEnable) return;
  renderMat.clear();
  RemoveBuffers(curCamera.Get(), cmBuffers);
  // The component may still be enabled after this, and OnUpdate then returns early on the flag
  // until the next set-up.
  RenderEnable = false;
}
