#pragma once
// Timelines: a timeline asset is a list of tracks, each an output of the asset with its clips; a timeline
// director component plays one asset in scaled time. Headless, a track animates nothing by itself: what
// is real is the director's time, its play state and wrap, its bindings (which object each output drives),
// its table of exposed references, the tracks' mute flags, and the clips' behaviours, which hear when the
// playhead enters and leaves them. Code that waits for a timeline to stop, mutes and unmutes outputs or
// fires something from a clip behaves as it would on a device.
//
// A director advances in its update by the frame's scaled delta time while it plays and its object is
// active; disabling it (or deactivating its object) while it plays stops it, which raises `stopped`.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/asset/data_asset.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"

namespace engine {

class TimelineDirector;
class TrackAsset;

// What a clip does while the playhead is inside it. Made for each clip when the director starts playing.
class PlayableBehaviour {
 public:
  virtual ~PlayableBehaviour() = default;
  // The playhead entered the clip (also when playing starts inside it).
  virtual void OnBehaviourPlay() {}
  // The playhead left the clip, or the director stopped or paused inside it.
  virtual void OnBehaviourPause() {}
};

// A clip's content: makes the clip's behaviour for a director (which resolves exposed references).
class PlayableAsset {
 public:
  virtual ~PlayableAsset() = default;
  virtual std::unique_ptr<PlayableBehaviour> CreatePlayable(TimelineDirector& director) = 0;
  // The behaviour of the clip on `track`, for content that drives what the track is bound to; by default
  // CreatePlayable.
  virtual std::unique_ptr<PlayableBehaviour> CreateTrackPlayable(TimelineDirector& director,
                                                                 const TrackAsset& /*track*/) {
    return CreatePlayable(director);
  }
};

// A name in the timeline's table of exposed references, resolved through the director that plays it.
struct ExposedReference {
  std::string exposedName;
  Object* Resolve(const TimelineDirector& director) const;
};

struct TimelineClip {
  TimelineClip() = default;
  TimelineClip(double start, double duration, std::shared_ptr<PlayableAsset> asset = nullptr)
      : start(start), duration(duration), asset(std::move(asset)) {}

  // Seconds from the timeline's start; the clip covers [start, start + duration).
  double start = 0;
  double duration = 0;
  std::shared_ptr<PlayableAsset> asset;
  // The kind and parameters the clip's data named (empty for a clip made in code).
  std::string kind;
  Value::List parameters;
};

// One output of a timeline asset: its clips and its mute flag (a muted track's clips do not play).
class TrackAsset : public Object {
  ZR5_TYPE(TrackAsset, Object, "Engine.TrackAsset")

 public:
  explicit TrackAsset(std::string name = "Track") { SetName(std::move(name)); }
  bool muted = false;
  std::vector<TimelineClip> clips;
};

// An output of the asset: the stream's name (its track's name) and the track that drives it.
struct OutputBinding {
  std::string streamName;
  Handle<TrackAsset> sourceObject;
};

// The kinds of clip content that timeline data names, each made from the clip's parameters; the libraries
// that define a kind register it. A factory gives none when the parameters do not fit.
class TimelineClipKinds {
 public:
  using Factory = std::function<std::shared_ptr<PlayableAsset>(const Value::List& parameters)>;
  static void Register(std::string name, Factory factory);
  // None for a kind nobody registered.
  static const Factory* Find(std::string_view name);
};

// A track as timeline data describes it: [name, muted, [[start, duration, kind, parameters...], ...]]; a
// clip without a kind (or with the empty kind) has no content.
struct TimelineTrackData {
  struct Clip {
    double start = 0;
    double duration = 0;
    std::string kind;
    Value::List parameters;
  };
  std::string name;
  bool muted = false;
  std::vector<Clip> clips;
};
template <>
struct ValueTraits<TimelineTrackData> {
  static Value ToValue(const TimelineTrackData& t);
  static bool FromValue(const Value& v, TimelineTrackData& out);
};

// A timeline: its tracks are its outputs. Bundles carry timelines as data entries of type
// "Engine.TimelineAsset" (docs/bundles.md).
class TimelineAsset : public DataAsset {
  ZR5_TYPE(TimelineAsset, DataAsset, "Engine.TimelineAsset")

 public:
  static void Describe(TypeBuilder<TimelineAsset>& t);

  TrackAsset* AddTrack(std::string name);
  // The outputs in track order: output index k is track k.
  std::vector<OutputBinding> outputs() const;
  // Track `index`, or none outside the list.
  TrackAsset* GetOutputTrack(int index) const;
  int outputTrackCount() const { return static_cast<int>(tracks_.size()); }
  // fixedDuration when above 0, else the end of the last clip.
  double duration() const;
  double fixedDuration = 0;

  // The tracks as data, and replacing them from data: a clip of a kind nobody registered, or whose
  // parameters do not fit, is logged and kept without content.
  std::vector<TimelineTrackData> TracksData() const;
  void SetTracksData(const std::vector<TimelineTrackData>& tracks);

 private:
  std::vector<std::unique_ptr<TrackAsset>> tracks_;
};

// One entry of a director's table of exposed references; travels as a list [name, object], and copies of a
// tree refer to the copy's own objects.
struct ExposedReferenceValue {
  std::string name;
  Handle<Object> value;
};
template <>
struct ValueTraits<ExposedReferenceValue> {
  static Value ToValue(const ExposedReferenceValue& r) {
    return Value(Value::List{Value(r.name), ValueTraits<Handle<Object>>::ToValue(r.value)});
  }
  static bool FromValue(const Value& v, ExposedReferenceValue& out) {
    const Value::List* list = v.AsList();
    if (!list || list->size() != 2) return false;
    const std::string* name = (*list)[0].Ptr<std::string>();
    ExposedReferenceValue r;
    if (!name || !ValueTraits<Handle<Object>>::FromValue((*list)[1], r.value)) return false;
    r.name = *name;
    out = std::move(r);
    return true;
  }
};
template <>
struct CloneTraits<ExposedReferenceValue> {
  static void Copy(ExposedReferenceValue& dst, const ExposedReferenceValue& src, const CloneMap& map) {
    dst.name = src.name;
    CloneTraits<Handle<Object>>::Copy(dst.value, src.value, map);
  }
};

// What the director does at the end of its timeline. None by default.
enum class DirectorWrapMode : int { Hold = 0, Loop = 1, None = 2 };
enum class PlayState : int { Paused = 0, Playing = 1 };

class TimelineDirector : public Component {
  ZR5_TYPE(TimelineDirector, Component, "Engine.TimelineDirector")

 public:
  static void Describe(TypeBuilder<TimelineDirector>& t);

  Handle<TimelineAsset> playableAsset;
  // The end of the timeline: None stops (time back to 0, `stopped` raised), Hold keeps playing at the
  // end, Loop starts again from 0.
  DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
  // Seconds from the timeline's start.
  double time = 0;
  // The table of exposed references (scene data), in the order set.
  std::vector<ExposedReferenceValue> exposedReferences;

  PlayState state() const { return playing_ ? PlayState::Playing : PlayState::Paused; }
  // Starts (or resumes) at `time`; the clips under the playhead start at once. Nothing without an asset.
  void Play();
  // Holds at `time`; the clips under the playhead pause.
  void Pause();
  // Stops: the clips pause, time goes back to 0, and `stopped` is raised when the director was playing or
  // paused inside a play.
  void Stop();
  // The object that drives the output whose source is `key` (a track), or none.
  void SetGenericBinding(const Object* key, Object* value);
  Object* GetGenericBinding(const Object* key) const;
  // The table of exposed references.
  void SetReferenceValue(std::string_view name, Object* value);
  Object* GetReferenceValue(std::string_view name) const;

  Event<TimelineDirector*> stopped;

 protected:
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Running {
    TrackAsset* track = nullptr;
    const TimelineClip* clip = nullptr;
    std::unique_ptr<PlayableBehaviour> behaviour;
    bool inside = false;
  };
  // Starts and pauses the clips for the playhead at `time`.
  void Evaluate();
  void PauseAll();

  bool playing_ = false;
  bool started_ = false;  // a play is under way (playing or paused)
  std::vector<Running> running_;
  std::unordered_map<const Object*, Handle<Object>> bindings_;
};

}  // namespace engine
