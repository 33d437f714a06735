/*
 * Draws the camera image effects: each turns the picture it is handed into the destination picture
 * through a material built on its shader. Waking registers a switch with AfterScreenManager, whose
 * requests reach SetAble and flip the enabled flag. The colour adjustment is flipped by the
 * quality level as well, so the later of the two decides. The wave and the scale effect note their
 * start time in OnEnable and measure the extent of the wave from it. Without a usable material,
 * OnRenderImage copies the source unchanged, so a picture still reaches the destination.
 */
#include "view/screen/post_effects.h"

#include <algorithm>
#include <utility>

#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"
#include "resources/asset_bundle_manager.h"

namespace {

using engine::Graphics;
using engine::Material;
using engine::RenderTexture;

// The engine's shader of that name, else the preloaded shader bundle's; none when neither has it.
engine::Shader* FindShader(std::string_view name) {
  if (engine::Shader* shader = engine::Shader::Find(name)) return shader;
  if (const auto* bundles = Quillmore::AssetBundleManager::Existing()) return bundles->GetShader(name);
  return nullptr;
}

// The two temporaries of a blur, A holding the blurred picture.
struct Blurred {
  // Both are borrowed: the caller of Blur must call Release once, after its last read of `a`.
  RenderTexture* a;
  RenderTexture* b;
  void Release() const {
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
  }
};

// Blurs `source` at its size divided by `downSample` through passes 0 and 1 of `material`. A down-sample
// below 1 counts as 1, and each side keeps at least one pixel, so no setting divides by zero or asks for
// an empty texture.
Blurred Blur(RenderTexture* source, const std::shared_ptr<Material>& material, float blurSize, int downSample,
             int interator) {
  const int divisor = std::max(downSample, 1);
  // A 1920 by 1080 source with `downSample` 2 gives 960 by 540. A side of 3 pixels with
  // `downSample` 4 divides to 0 and is raised to 1. A null source is sized as 1 by 1.
  const int width = std::max((source ? source->Width() : 1) / divisor, 1);
  const int height = std::max((source ? source->Height() : 1) / divisor, 1);
  Blurred blurred{RenderTexture::GetTemporary(width, height), RenderTexture::GetTemporary(width, height)};
  material->SetFloat("_BlurSize", blurSize);
  Graphics::Blit(source, blurred.a);
  // Each round goes from `a` to `b` and back, so the result ends in `a` whatever the count. With
  // `interator` at 0 or below, `a` keeps the plain resized copy.
  for (int i = 0; i < interator; ++i) {
    Graphics::Blit(blurred.a, blurred.b, material, 0);
    Graphics::Blit(blurred.b, blurred.a, material, 1);
  }
  return blurred;
}

}  // namespace

// ---- the base ----

void PostEffectBase::Describe(engine::TypeBuilder<PostEffectBase>& t) {
  t.Field("useType", &PostEffectBase::useType).Field("shader", &PostEffectBase::shader);
}

void PostEffectBase::SetAble(bool Enable, EffectUseType type) {
  if (type != useType) return;
  if (IsEnabled() != Enable) SetEnabled(Enable);
}

std::shared_ptr<Material> PostEffectBase::_Material() {
  // Only success is cached. A shader that is not there yet is tried again on the next call, but
  // one assigned after the material exists is not picked up.
  if (!_material) {
    engine::Shader* s = shader.Get();
    if (!s || !s->isSupported) return nullptr;
    _material = std::make_shared<Material>(s);
    _material->hideFlags = Material::kDontSave;
  }
  return _material;
}

// The member and the manager hold copies of one item, because RemoveEvent matches by the identity
// of the callback. A second call would overwrite `item` and leave the first registration with
// nothing to remove it by.
void PostEffectBase::Register() {
  // The switch holds a handle: a switch reached after its effect is gone does nothing.
  engine::Handle<PostEffectBase> self(this);
  item = AfterScreenManager::EventItem{AfterScreenManager::EventA([self](bool Enable, EffectUseType type) {
                                         if (PostEffectBase* effect = self.Get())
                                           effect->SetAble(Enable, type);
                                       }),
                                       kind_};
  AfterScreenManager::Instance()->AddEvent(item);
}

void PostEffectBase::OnCreate() {
  Register();
  // The registration does not depend on the enabled flag, so a request can still reach an effect
  // that is off.
  SetEnabled(false);
}

void PostEffectBase::OnDestroy() {
  AfterScreenManager::Instance()->RemoveEvent(item);
}

// ---- blur ----

void GuassBlurEffect::Describe(engine::TypeBuilder<GuassBlurEffect>& t) {
  t.Field("BlurSize", &GuassBlurEffect::BlurSize)
      .Field("downSample", &GuassBlurEffect::downSample)
      .Field("interator", &GuassBlurEffect::interator);
}

void GuassBlurEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  const std::shared_ptr<Material> material = _Material();
  if (!material) {
    Graphics::Blit(source, destination);
    return;
  }
  const Blurred blurred = Blur(source, material, BlurSize, downSample, interator);
  // The result has to be copied out before Release gives both textures back.
  Graphics::Blit(blurred.a, destination);
  blurred.Release();
}

// ---- colour adjustment ----

void ColorAdjustEffect::Describe(engine::TypeBuilder<ColorAdjustEffect>& t) {
  t.Field("brightness", &ColorAdjustEffect::brightness)
      .Field("saturation", &ColorAdjustEffect::saturation)
      .Field("contrast", &ColorAdjustEffect::contrast);
}

void ColorAdjustEffect::OnCreate() {
  // Register is called directly because PostEffectBase::OnCreate would also switch the effect off.
  Register();
  engine::Handle<ColorAdjustEffect> self(this);
  // Kept as a member because removal needs a copy of this very callback; one rebuilt from the same
  // lambda would not compare equal.
  qualityCallback_ = QualityManager::OnQualityChanged([self](std::int32_t quality) {
    if (ColorAdjustEffect* effect = self.Get()) effect->OnQualityChanged(quality);
  });
  QualityManager::Instance()->AddQualityChangeDelegate(qualityCallback_);
  // Listeners hear of changes only, so the level in force at waking is applied by hand.
  OnQualityChanged(QualityManager::currentQuality());
}

void ColorAdjustEffect::OnQualityChanged(std::int32_t quality) {
  if (quality == 0) {
    engine::Log::Info("Disable color ajust");
    SetEnabled(false);
  } else {
    engine::Log::Info("Enable color ajust");
    SetEnabled(true);
  }
}

// Undoes both registrations of OnCreate: the quality callback here, the screen switch in the base.
void ColorAdjustEffect::OnDestroy() {
  QualityManager::Instance()->RemoveQualityChangeDelegate(qualityCallback_);
  PostEffectBase::OnDestroy();
}

void ColorAdjustEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  const std::shared_ptr<Material> material = _Material();
  if (!material) {
    Graphics::Blit(source, destination);
    return;
  }
  material->SetFloat("_Brightness", brightness);
  material->SetFloat("_Saturation", saturation);
  material->SetFloat("_Contrast", contrast);
  Graphics::Blit(source, destination, material);
}

// ---- wave ----

void WaveEffect::Describe(engine::TypeBuilder<WaveEffect>& t) {
  t.Field("distanceFactor", &WaveEffect::distanceFactor)
      .Field("timeFactor", &WaveEffect::timeFactor)
      .Field("totalFactor", &WaveEffect::totalFactor)
      .Field("waveWidth", &WaveEffect::waveWidth)
      .Field("waveSpeed", &WaveEffect::waveSpeed);
}

void WaveEffect::OnCreate() {
  Register();
  // Replaces a shader set by scene data, even with none, in which case the picture passes through
  // unchanged. It has to come before the first _Material call, which ties the material to the
  // shader found.
  shader = FindShader(kShaderName);
  SetEnabled(false);
}

void WaveEffect::OnEnable() {
  waveStartTime = engine::Time::TimeSinceStart();
}

void WaveEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  const std::shared_ptr<Material> material = _Material();
  if (!material) {
    Graphics::Blit(source, destination);
    return;
  }
  material->SetFloat("_distanceFactor", distanceFactor);
  material->SetFloat("_timeFactor", timeFactor);
  material->SetFloat("_totalFactor", totalFactor);
  material->SetFloat("_waveWidth", waveWidth);
  // Seconds since switching on times `waveSpeed`: 1.5 seconds at the default 1 give 1.5. Nothing
  // caps the value, so it grows until the effect is switched on anew.
  material->SetFloat("_curWaveDis", (engine::Time::TimeSinceStart() - waveStartTime) * waveSpeed);
  Graphics::Blit(source, destination, material);
}

// ---- scale ----

void ScaleEffect::Describe(engine::TypeBuilder<ScaleEffect>& t) {
  t.Field("BlurSize", &ScaleEffect::BlurSize)
      .Field("downSample", &ScaleEffect::downSample)
      .Field("interator", &ScaleEffect::interator)
      .Field("Speed", &ScaleEffect::Speed)
      .Field("SlowEndTime", &ScaleEffect::SlowEndTime)
      .Field("SlowScale", &ScaleEffect::SlowScale)
      .Field("NoisePow", &ScaleEffect::NoisePow);
}

void ScaleEffect::OnCreate() {
  Register();
  shader = FindShader(kShaderName);
  SetEnabled(false);
}

void ScaleEffect::OnEnable() {
  waveStartTime = engine::Time::TimeSinceStart();
}

// `SlowEndTime` is compared with the distance, not with seconds. With the defaults the wave
// reaches 2.0 after about 2.2 seconds; at 3 seconds the raw 2.7 becomes 2.0 + 0.7 * 0.1 = 2.07.
// The two parts meet at `SlowEndTime`, so the wave slows without a jump.
float ScaleEffect::CurWaveDis(float time) const {
  float d = (time - waveStartTime) * Speed;
  if (d > SlowEndTime) d = SlowEndTime + (d - SlowEndTime) * SlowScale;
  return d;
}

void ScaleEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  const std::shared_ptr<Material> material = _Material();
  if (!material) {
    Graphics::Blit(source, destination);
    return;
  }
  const Blurred blurred = Blur(source, material, BlurSize, downSample, interator);
  material->SetFloat("_curWaveDis", CurWaveDis(engine::Time::TimeSinceStart()));
  material->SetTexture("_NoiseTex", Noise);
  material->SetFloat("_NoisePow", NoisePow);
  // One material does both jobs: Blur runs its passes 0 and 1, and pass 2 draws the final picture.
  // A replacement shader must keep that pass order.
  Graphics::Blit(blurred.a, destination, material, 2);
  blurred.Release();
}
