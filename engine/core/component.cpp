/*
 * Forwards a component's requests to its scene object or to the engine. Name and transform come
 * from the owner, with fallbacks while there is none. Routines and delayed calls are held by the
 * engine under this component's pointer, which lets destruction end them.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {

Component::~Component() = default;

Transform* Component::GetTransform() const {
  return owner_ ? owner_->GetTransform() : nullptr;
}

const std::string& Component::Name() const {
  // Static because a reference is returned; a local would dangle.
  static const std::string none;
  return owner_ ? owner_->Name() : none;
}

void Component::SetName(std::string name) {
  if (owner_) owner_->SetName(std::move(name));
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Must follow the assignment: EnableChanged reads the new flag to choose the hook.
  Engine::Get().EnableChanged(this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->ActiveInHierarchy() && IsAlive();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // The component's own enabled flag is not tested, so a disabled one can still start routines.
  if (!IsAlive() || !owner_ || !owner_->ActiveInHierarchy()) {
    Log::Error("Routine couldn't be started because the scene object '{}' is inactive!", Name());
    return {};
  }
  return Engine::Get().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  auto state = handle.State().lock();
  // A handle whose state has expired, or that belongs to another component, is ignored.
  if (state && state->owner == this) Engine::Get().Routines().Stop(state);
}

void Component::StopAllRoutines() {
  Engine::Get().Routines().StopOwner(this);
}

void Component::CallLater(std::string_view method, float delay) {
  Engine::Get().CallLater(this, method, delay, 0, false);
}

void Component::CallRepeating(std::string_view method, float delay, float interval) {
  // With delay 1 and interval 0.5 at time 10, calls fall due at 11, 11.5, 12.
  Engine::Get().CallLater(this, method, delay, interval, true);
}

void Component::CancelCalls(std::string_view method) {
  Engine::Get().CancelCalls(this, method, false);
}
void Component::CancelAllCalls() {
  Engine::Get().CancelCalls(this, {}, true);
}
bool Component::IsCalling(std::string_view method) const {
  return Engine::Get().IsCalling(this, method, false);
}
bool Component::IsCalling() const {
  return Engine::Get().IsCalling(this, {}, true);
}

}  // namespace engine
