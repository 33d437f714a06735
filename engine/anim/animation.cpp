/*
 * Plays clips by advancing a per-name AnimationState each frame and sending the clip events that
 * the step passes over. Play and Stop change only the states; OnUpdate hands each enabled one to
 * Advance, which splits the step where the clip wraps and lets RunEvents send each part. Event
 * handlers may call back into the component, so a state's serial number tells a running step that
 * its clip was stopped or restarted.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Passes of a looping clip run in one step before the rest is skipped (a tiny clip and a long frame).
constexpr int kMaxLoopPasses = 64;

}  // namespace

bool Animation::Play() {
  // Goes by name, so an added or listed clip of the same name is chosen before the default clip
  // itself.
  return clip && Play(clip->Name());
}

bool Animation::Play(std::string_view name) {
  // Looked up before anything is stopped, so an unknown name leaves the current clip playing.
  AnimationState* wanted = GetState(name);
  if (!wanted) return false;
  for (auto& state : states_)
    if (state.get() != wanted && state->enabled) {
      state->enabled = false;
      state->time = 0;
      ++state->serial_;
    }
  // A clip already playing keeps its time and serial, so an event that plays its own clip does not
  // cut the step short.
  if (!wanted->enabled) {
    wanted->enabled = true;
    wanted->time = 0;
    wanted->fresh_ = true;
    ++wanted->serial_;
  }
  return true;
}

void Animation::Stop() {
  for (auto& state : states_) {
    if (state->enabled) ++state->serial_;
    state->enabled = false;
    state->time = 0;
  }
}

void Animation::Stop(std::string_view name) {
  for (auto& state : states_)
    if (state->Name() == name) {
      if (state->enabled) ++state->serial_;
      state->enabled = false;
      state->time = 0;
    }
}

bool Animation::IsPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
  return std::any_of(states_.begin(), states_.end(),
                     [&](const auto& s) { return s->enabled && s->Name() == name; });
}

// Added clips come first, then the listed ones, then the default clip; the first match wins.
AnimationClip* Animation::GetClip(std::string_view name) const {
  for (const auto& [added, owned] : added_)
    if (added == name) return owned.get();
  for (const Handle<AnimationClip>& listed : clips)
    if (listed && listed->Name() == name) return listed.Get();
  if (clip && clip->Name() == name) return clip.Get();
  return nullptr;
}

AnimationState* Animation::GetState(std::string_view name) {
  AnimationState* existing = nullptr;
  for (auto& state : states_)
    if (state->Name() == name) existing = state.get();
  if (existing && existing->Clip()) return existing;
  AnimationClip* found = GetClip(name);
  if (!found) return nullptr;
  // States are never removed (an event may hold one); one whose clip is gone takes the clip found now.
  if (existing) {
    // Time, speed and wrap mode carry over to the new clip.
    existing->clip_ = Handle<AnimationClip>(found);
    return existing;
  }
  states_.push_back(std::make_unique<AnimationState>(std::string(name), Handle<AnimationClip>(found)));
  return states_.back().get();
}

void Animation::AddClip(std::shared_ptr<AnimationClip> added, std::string name) {
  if (!added) return;
  std::erase_if(added_, [&](const auto& entry) { return entry.first == name; });
  // States are pointed at the new clip explicitly, since the old one may live on elsewhere and
  // would keep their handles valid.
  for (auto& state : states_)
    if (state->Name() == name) state->clip_ = Handle<AnimationClip>(added.get());
  added_.emplace_back(std::move(name), std::move(added));
}

// Counts distinct clip objects, not names: a default clip that is also listed counts once.
int Animation::GetClipCount() const {
  std::vector<const AnimationClip*> distinct;
  auto count = [&](const AnimationClip* c) {
    if (c && std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
  };
  for (const auto& entry : added_) count(entry.second.get());
  for (const Handle<AnimationClip>& listed : clips) count(listed.Get());
  count(clip.Get());
  return static_cast<int>(distinct.size());
}

void Animation::OnEnable() {
  if (playAutomatically) Play();
}

void Animation::OnUpdate() {
  const float delta = Time::DeltaTime();
  // By index: an event may play or stop clips, which may add states.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    // The states are held by pointer, so this reference stays valid when an event adds a state and
    // the vector grows.
    AnimationState& state = *states_[i];
    // A negative speed holds the clip still; it does not play backwards.
    if (state.enabled) Advance(state, std::max(0.0f, delta * state.speed));
  }
}

WrapMode Animation::ModeOf(const AnimationState& state) const {
  if (state.wrapMode != WrapMode::Default) return state.wrapMode;
  if (const AnimationClip* c = state.Clip(); c && c->wrapMode != WrapMode::Default) return c->wrapMode;
  return wrapMode != WrapMode::Default ? wrapMode : WrapMode::Once;
}

void Animation::Advance(AnimationState& state, float delta) {
  const float length = state.Length();
  const WrapMode mode = ModeOf(state);
  float from = state.time;
  bool fromIncluded = state.fresh_;
  state.fresh_ = false;
  float to = from + delta;
  // Each segment sets the time before its events run, and nothing goes on once an event has played or
  // stopped this clip (or destroyed the animation).
  if (mode == WrapMode::Loop && length > 0) {
    // With length 1.0, time 0.9 and a step of 0.3, `to` is 1.2: events in (0.9, 1.0] run, then
    // those in [0, 0.2]. The restart includes 0 so that events at the very start run on every
    // pass.
    for (int pass = 0; to >= length; ++pass) {
      if (pass == kMaxLoopPasses) {
        // From time 0, a length of 0.01 and a step of 1 s make 100 passes due: 64 run their events
        // and the others are dropped.
        to = std::fmod(to, length);
        break;
      }
      state.time = length;
      if (!RunEvents(state, from, length, fromIncluded)) return;
      to -= length;
      from = 0;
      fromIncluded = true;
    }
    state.time = to;
    // Later steps leave out their start time, so an event exactly at `to` is not sent twice.
    RunEvents(state, from, to, fromIncluded);
  } else if (mode == WrapMode::ClampForever || mode == WrapMode::Loop) {
    // A looping clip of zero length comes here too, since the loop above would never end for it.
    // Once the time rests at the end, the range is empty and the end events do not repeat.
    state.time = std::min(to, length);
    RunEvents(state, from, state.time, fromIncluded);
  } else if (to >= length) {
    state.time = length;
    // Returning here keeps a restart made by an event; the lines below would switch it off again.
    if (!RunEvents(state, from, length, fromIncluded)) return;
    state.enabled = false;
    state.time = 0;
    ++state.serial_;
  } else {
    state.time = to;
    RunEvents(state, from, to, fromIncluded);
  }
}

bool Animation::RunEvents(AnimationState& state, float from, float to, bool fromIncluded) {
  const AnimationClip* c = state.Clip();
  if (!c || c->events.empty()) return true;
  // Copies, because a handler may change the clip's event list or release the clip.
  std::vector<AnimationEvent> due;
  for (const AnimationEvent& e : c->events)
    if ((fromIncluded ? e.time >= from : e.time > from) && e.time <= to) due.push_back(e);
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  const unsigned serial = state.serial_;
  const Handle<Animation> self(this);
  for (const AnimationEvent& e : due) {
    GetSceneObject()->SendMessage(e.functionName);
    // The handle is tested first: if the event destroyed this component, neither it nor `state`
    // may be touched.
    if (!self || !IsActiveAndEnabled() || state.serial_ != serial) return false;
  }
  return true;
}

}  // namespace engine
