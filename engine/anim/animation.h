#pragma once
// Clip animation of the older kind: an animation component holds named clips and plays them by name. A
// clip is a length in seconds with a wrap mode and events; headless, no pose is computed, but playback
// time, speed, wrapping and events are real, so code that waits for a clip to run out or reacts to its
// events behaves as it would on a device. An event calls a described method by name on every component of
// the animation's object (SceneObject::SendMessage).
//
// Clips come from bundles as data entries of type "Engine.AnimationClip" (docs/bundles.md) that templates
// name by asset reference, or are made at run time and handed over with AddClip.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/data_asset.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"

namespace engine {

// What a clip does when its time runs out. Default leaves it to the animation component's own mode, and
// is Once there.
enum class WrapMode : int {
  Default = 0,
  Once = 1,          // stops, and its time goes back to 0
  Loop = 2,          // starts again from 0
  ClampForever = 8,  // holds its end and goes on playing
};

// A call of the method `functionName` (without arguments) when playback reaches `time` seconds.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
};

// Events travel as a pair [time, "functionName"].
template <>
struct ValueTraits<AnimationEvent> {
  static Value ToValue(const AnimationEvent& e) {
    return Value(Value::List{Value(e.time), Value(e.functionName)});
  }
  static bool FromValue(const Value& v, AnimationEvent& out) {
    const Value::List* list = v.AsList();
    if (!list || list->size() != 2) return false;
    const auto time = (*list)[0].AsNumber();
    const std::string* name = (*list)[1].Ptr<std::string>();
    if (!time || !name) return false;
    out = AnimationEvent{static_cast<float>(*time), *name};
    return true;
  }
};

class AnimationClip : public DataAsset {
  ZR5_TYPE(AnimationClip, DataAsset, "Engine.AnimationClip")

 public:
  static void Describe(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length)
        .Field("wrapMode", &AnimationClip::wrapMode)
        .Field("events", &AnimationClip::events);
  }

  // Seconds; 0 by default.
  float length = 0;
  // Default by default.
  WrapMode wrapMode = WrapMode::Default;
  // In the order added; events of equal time run in that order.
  std::vector<AnimationEvent> events;

  void AddEvent(AnimationEvent event) { events.push_back(std::move(event)); }
};

// One clip's playback in one animation component, reached by the clip's name.
class AnimationState {
 public:
  AnimationState(std::string name, Handle<AnimationClip> clip) : name_(std::move(name)), clip_(clip) {}

  const std::string& Name() const { return name_; }
  AnimationClip* Clip() const { return clip_.Get(); }
  // The clip's length; 0 once the clip is gone.
  float Length() const { return clip_ ? clip_->length : 0.0f; }
  bool IsPlaying() const { return enabled; }

  // Seconds played in the current pass.
  float time = 0;
  // Factor on scaled time; 1 by default.
  float speed = 1;
  // Default (the default): the clip's mode, and where that is Default too, the component's.
  WrapMode wrapMode = WrapMode::Default;
  bool enabled = false;

 private:
  friend class Animation;
  std::string name_;
  Handle<AnimationClip> clip_;
  bool fresh_ = false;   // started since the last step: events at its start time are still due
  unsigned serial_ = 0;  // counts starts and stops, so a step sees an event replay or stop its clip
};

class Animation : public Component {
  ZR5_TYPE(Animation, Component, "Engine.Animation")

 public:
  static void Describe(TypeBuilder<Animation>& t) {
    t.Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("wrapMode", &Animation::wrapMode)
        .Field("playAutomatically", &Animation::playAutomatically);
  }

  // The default clip; none by default.
  Handle<AnimationClip> clip;
  // The clips it can play by name (the default clip need not be listed); empty by default.
  std::vector<Handle<AnimationClip>> clips;
  // The mode of clips whose own mode is Default; Default by default (which plays once).
  WrapMode wrapMode = WrapMode::Default;
  // Plays the default clip when the component is enabled; true by default.
  bool playAutomatically = true;

  // Plays the default clip; false without one.
  bool Play();
  // Plays the clip of that name from its start, unless it is playing already (then it goes on); every other
  // clip stops. False, changing nothing, when there is no clip of that name.
  bool Play(std::string_view name);
  // Stops every clip, or the one of that name; a stopped clip's time goes back to 0.
  void Stop();
  void Stop(std::string_view name);
  bool IsPlaying() const;
  bool IsPlaying(std::string_view name) const;

  // The clip of that name (a listed clip's, the default clip's or an added one's), or none.
  AnimationClip* GetClip(std::string_view name) const;
  // The playback state of that clip, made on first use; none when there is no such clip.
  AnimationState* GetState(std::string_view name);
  AnimationState* operator[](std::string_view name) { return GetState(name); }
  // Adds a clip under `name`, held by this component; an added clip of that name is replaced.
  void AddClip(std::shared_ptr<AnimationClip> clip, std::string name);
  int GetClipCount() const;

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  WrapMode ModeOf(const AnimationState& state) const;
  // Advances one playing state by `delta` seconds of its time and runs the events it passes.
  void Advance(AnimationState& state, float delta);
  // Runs the clip's events in (from, to] ([from, to] when fromIncluded); false when one of them played or
  // stopped this clip or took the animation away.
  bool RunEvents(AnimationState& state, float from, float to, bool fromIncluded);

  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<std::pair<std::string, std::shared_ptr<AnimationClip>>> added_;
};

}  // namespace engine
