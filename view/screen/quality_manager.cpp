/*
 * Changes the engine's quality level, tells the listeners and brings the projector shadows into
 * line. The level itself lives in the engine's device facts, and currentQuality reads it from
 * there. SetQuality stores the level before the first callback, so a listener that asks for the
 * current level gets the new one.
 */
#include "view/screen/quality_manager.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/platform/device.h"
#include "view/shadow/light_face.h"
#include "view/shadow/projector_camera.h"

QualityManager::OnQualityChanged QualityManager::OnQualityChanged::FromScript(
    const engine::LuaFunction& function) {
  if (!function) return {};
  OnQualityChanged callback(function.ToDelegate<void(std::int32_t)>());
  callback.script_ = function;
  return callback;
}

bool QualityManager::OnQualityChanged::operator==(const OnQualityChanged& other) const {
  // A script callback never equals a native one. Native callbacks match only as copies of each
  // other, and two none callbacks are equal.
  if (script_ || other.script_) return script_ && other.script_ && script_ == other.script_;
  return call_ == other.call_;
}

void QualityManager::AddQualityChangeDelegate(OnQualityChanged callback) {
  if (!callback) {
    engine::Log::Error("Added quality callback is null");
    return;
  }
  eventDelegates_.push_back(std::move(callback));
}

void QualityManager::RemoveQualityChangeDelegate(const OnQualityChanged& callback) {
  if (!callback) {
    engine::Log::Error("Remove quality callback is null");
    return;
  }
  auto it = std::find(eventDelegates_.begin(), eventDelegates_.end(), callback);
  if (it != eventDelegates_.end()) eventDelegates_.erase(it);
}

std::int32_t QualityManager::currentQuality() {
  return engine::Device::Facts().qualityLevel;
}

void QualityManager::SetQuality(std::int32_t quality) {
  if (quality == currentQuality()) return;
  engine::Device::Facts().qualityLevel = quality;
  for (std::size_t i = 0; i < eventDelegates_.size(); ++i) {
    // A copy: the callback may remove itself.
    const OnQualityChanged callback = eventDelegates_[i];
    callback(quality);
  }
  ApplyShadowSettings(quality);
}

void QualityManager::UpdateShadowProject() {
  ApplyShadowSettings(currentQuality());
}

void QualityManager::ApplyShadowSettings(std::int32_t level) {
  // The resolution index of each level's shadow texture.
  static constexpr std::int32_t kResolution[] = {0, 2, 3};
  LightFace* face = LightFace::Get();
  // The range check also guards the index into `kResolution`. A level outside it still reaches the
  // listeners but leaves the shadows as they were.
  if (!face || level < 0 || level > 2) return;
  LightFace::SetGlobalShadowCullingMode(LightFace::ProjectionCulling::ProjectorBounds);
  face->SetShadowsOn(level != 0);
  ProjectorCamera* camera = face->ProCamera();
  // Cleared first so that layers of the previous level do not linger: going from 2 to 1 leaves
  // only "SceneEntity", and going to 0 leaves none.
  if (camera) camera->ClearAllLayer();
  face->OnShadowResolutionChange(kResolution[level]);
  if (camera && face->ShadowsOn()) {
    camera->ShowLayerName("SceneEntity");
    if (level >= 2) camera->ShowLayerName("EntityEffect");
  }
}
