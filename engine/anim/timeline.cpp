/*
 * Turns timeline data into tracks and clips and moves a playhead over them. SetTracksData builds
 * each clip's content through the factory registered for its kind; the first Play after a stop
 * asks that content for one behaviour per clip. From then on Evaluate compares the playhead with
 * each clip and tells a behaviour only when it is entered or left. Pause keeps the behaviours for
 * a later Play, while Stop drops them, rewinds and then raises the event. Bindings and exposed
 * references live on the director, so content looks up scene objects through it.
 */
#include "engine/anim/timeline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/core/time.h"
#include "engine/log/log.h"

namespace engine {

Object* ExposedReference::Resolve(const TimelineDirector& director) const {
  return director.GetReferenceValue(exposedName);
}

namespace {

// Built on first use, so a kind can be registered during static initialisation whatever the order
// of the source files. The transparent comparison lets Find look up a string_view without making a
// string.
std::map<std::string, TimelineClipKinds::Factory, std::less<>>& Kinds() {
  static std::map<std::string, TimelineClipKinds::Factory, std::less<>> kinds;
  return kinds;
}

}  // namespace

void TimelineClipKinds::Register(std::string name, Factory factory) {
  // A second registration under the same name replaces the first. A pointer from Find stays valid
  // as other kinds are added, since map nodes do not move.
  Kinds()[std::move(name)] = std::move(factory);
}

const TimelineClipKinds::Factory* TimelineClipKinds::Find(std::string_view name) {
  auto it = Kinds().find(name);
  return it == Kinds().end() ? nullptr : &it->second;
}

Value ValueTraits<TimelineTrackData>::ToValue(const TimelineTrackData& t) {
  Value::List clips;
  for (const TimelineTrackData::Clip& c : t.clips) {
    // The kind is written even when empty, so a clip has at least three fields and its parameters
    // follow flat: [1, 2, "k", p0, p1] reads back with p0 and p1 as parameters.
    Value::List clip{Value(c.start), Value(c.duration), Value(c.kind)};
    clip.insert(clip.end(), c.parameters.begin(), c.parameters.end());
    clips.emplace_back(std::move(clip));
  }
  return Value(Value::List{Value(t.name), Value(t.muted), Value(std::move(clips))});
}

bool ValueTraits<TimelineTrackData>::FromValue(const Value& v, TimelineTrackData& out) {
  const Value::List* list = v.AsList();
  if (!list || list->size() != 3) return false;
  const std::string* name = (*list)[0].Ptr<std::string>();
  const bool* muted = (*list)[1].Ptr<bool>();
  const Value::List* clips = (*list)[2].AsList();
  if (!name || !muted || !clips) return false;
  // Built aside and moved into `out` only at the end, so a malformed clip leaves the caller's
  // track untouched.
  TimelineTrackData track{*name, *muted, {}};
  for (const Value& c : *clips) {
    // Two numbers alone read as a 2-vector: a clip without content.
    if (const Vector2* pair = c.Ptr<Vector2>()) {
      track.clips.push_back(TimelineTrackData::Clip{pair->x, pair->y, {}, {}});
      continue;
    }
    const Value::List* fields = c.AsList();
    if (!fields || fields->size() < 2) return false;
    const auto start = (*fields)[0].AsNumber();
    const auto duration = (*fields)[1].AsNumber();
    if (!start || !duration) return false;
    TimelineTrackData::Clip clip{*start, *duration, {}, {}};
    // With exactly three fields the range from begin() + 3 is empty, which gives a kind without
    // parameters.
    if (fields->size() > 2) {
      const std::string* kind = (*fields)[2].Ptr<std::string>();
      if (!kind) return false;
      clip.kind = *kind;
      clip.parameters.assign(fields->begin() + 3, fields->end());
    }
    track.clips.push_back(std::move(clip));
  }
  out = std::move(track);
  return true;
}

void TimelineAsset::Describe(TypeBuilder<TimelineAsset>& t) {
  t.Field("fixedDuration", &TimelineAsset::fixedDuration)
      .Property("tracks", &TimelineAsset::TracksData, &TimelineAsset::SetTracksData);
}

std::vector<TimelineTrackData> TimelineAsset::TracksData() const {
  std::vector<TimelineTrackData> out;
  for (const auto& track : tracks_) {
    TimelineTrackData data{track->Name(), track->muted, {}};
    for (const TimelineClip& clip : track->clips)
      data.clips.push_back(TimelineTrackData::Clip{clip.start, clip.duration, clip.kind, clip.parameters});
    out.push_back(std::move(data));
  }
  return out;
}

void TimelineAsset::SetTracksData(const std::vector<TimelineTrackData>& tracks) {
  // The asset owns its tracks, so pointers to the old ones end here; no director may be in the
  // middle of playing this asset.
  tracks_.clear();
  for (const TimelineTrackData& data : tracks) {
    TrackAsset* track = AddTrack(data.name);
    track->muted = data.muted;
    for (const TimelineTrackData::Clip& c : data.clips) {
      TimelineClip clip(c.start, c.duration);
      // Kept even when no content can be made, so that TracksData writes the clip back as it was
      // read.
      clip.kind = c.kind;
      clip.parameters = c.parameters;
      if (!c.kind.empty()) {
        const TimelineClipKinds::Factory* factory = TimelineClipKinds::Find(c.kind);
        if (factory) clip.asset = (*factory)(c.parameters);
        if (!clip.asset)
          Log::Error("Timeline \"{}\": track \"{}\" has a clip of {} kind \"{}\"", Name(), data.name,
                     factory ? "unfitting parameters for the" : "the unknown", c.kind);
      }
      track->clips.push_back(std::move(clip));
    }
  }
}

TrackAsset* TimelineAsset::AddTrack(std::string name) {
  // Each track has its own allocation: the pointer returned stays good when later tracks make the
  // vector grow.
  tracks_.push_back(std::make_unique<TrackAsset>(std::move(name)));
  return tracks_.back().get();
}

std::vector<OutputBinding> TimelineAsset::outputs() const {
  std::vector<OutputBinding> out;
  out.reserve(tracks_.size());
  for (const auto& track : tracks_)
    out.push_back(OutputBinding{track->Name(), Handle<TrackAsset>(track.get())});
  return out;
}

TrackAsset* TimelineAsset::GetOutputTrack(int index) const {
  if (index < 0 || index >= static_cast<int>(tracks_.size())) return nullptr;
  return tracks_[static_cast<std::size_t>(index)].get();
}

double TimelineAsset::duration() const {
  if (fixedDuration > 0) return fixedDuration;
  double end = 0;
  // Clips may overlap and come in any order: [0, 3) and [2, 6) give 6. Without clips the length is
  // 0.
  for (const auto& track : tracks_)
    for (const TimelineClip& clip : track->clips) end = std::max(end, clip.start + clip.duration);
  return end;
}

void TimelineDirector::Describe(TypeBuilder<TimelineDirector>& t) {
  t.Field("playableAsset", &TimelineDirector::playableAsset)
      .Field("extrapolationMode", &TimelineDirector::extrapolationMode)
      .Field("exposedReferences", &TimelineDirector::exposedReferences)
      .Method("Play", &TimelineDirector::Play)
      .Method("Pause", &TimelineDirector::Pause)
      .Method("Stop", &TimelineDirector::Stop)
      .Event("stopped", &TimelineDirector::stopped);
}

void TimelineDirector::Play() {
  TimelineAsset* asset = playableAsset.Get();
  if (!asset) return;
  // Skipped when resuming after Pause, so the behaviours keep whatever state they hold. Clips
  // added to the asset since the play began are not picked up until a Stop.
  if (!started_) {
    // The graph: one behaviour per clip, made when a play begins.
    running_.clear();
    for (int i = 0; i < asset->outputTrackCount(); ++i) {
      TrackAsset* track = asset->GetOutputTrack(i);
      // Running stores the address of the clip, so a track's clip list must not change while a
      // play is under way.
      for (const TimelineClip& clip : track->clips)
        running_.push_back(
            Running{track, &clip, clip.asset ? clip.asset->CreateTrackPlayable(*this, *track) : nullptr});
    }
    started_ = true;
  }
  playing_ = true;
  Evaluate();
}

void TimelineDirector::Pause() {
  playing_ = false;
  PauseAll();
}

void TimelineDirector::Stop() {
  // Read before the flags are cleared, so stopping twice raises the event once. The event comes
  // last: a listener sees time at 0 and may call Play again.
  const bool wasStarted = started_;
  playing_ = false;
  PauseAll();
  running_.clear();
  started_ = false;
  time = 0;
  if (wasStarted) stopped.Invoke(this);
}

void TimelineDirector::PauseAll() {
  for (Running& r : running_)
    if (r.inside) {
      // Forgetting that the playhead was inside makes the next Evaluate count as a new entry,
      // which is how clips start again after Pause.
      r.inside = false;
      if (r.behaviour) r.behaviour->OnBehaviourPause();
    }
}

void TimelineDirector::Evaluate() {
  for (Running& r : running_) {
    // A muted track's clips are silent; a track muted while inside its clip leaves it.
    const bool inside = !r.track->muted && time >= r.clip->start && time < r.clip->start + r.clip->duration;
    // Only a change is reported. The end is exclusive, so for a clip over [1, 3) time 1 is inside
    // and 3 is not. A step from 0.9 to 3.1 passes over that clip without either call.
    if (inside == r.inside) continue;
    r.inside = inside;
    if (!r.behaviour) continue;
    if (inside)
      r.behaviour->OnBehaviourPlay();
    else
      r.behaviour->OnBehaviourPause();
  }
}

void TimelineDirector::OnUpdate() {
  if (!playing_) return;
  TimelineAsset* asset = playableAsset.Get();
  if (!asset) {
    Stop();
    return;
  }
  const double length = asset->duration();
  time += Time::DeltaTime();
  if (time >= length) {
    switch (extrapolationMode) {
      case DirectorWrapMode::None:
        Stop();
        return;
      case DirectorWrapMode::Hold:
        // The director stays in the Playing state. A clip that ends exactly at the length is left
        // here, because its end is exclusive.
        time = length;
        break;
      case DirectorWrapMode::Loop:
        // The overshoot carries into the next pass: 4.3 with a length of 4 becomes 0.3. A length
        // of 0 is kept away from fmod, which would give NaN. Pausing first makes a clip that
        // covers both the old and the new time start afresh on each pass.
        time = length > 0 ? std::fmod(time, length) : 0;
        PauseAll();
        break;
    }
  }
  Evaluate();
}

void TimelineDirector::OnDisable() {
  // Stop also rewinds, so without the check a time set before the first Play would be lost.
  if (started_) Stop();
}

// Behaviours are paused and dropped as in Stop, but the event is not raised.
void TimelineDirector::OnDestroy() {
  playing_ = false;
  PauseAll();
  running_.clear();
  started_ = false;
}

void TimelineDirector::SetGenericBinding(const Object* key, Object* value) {
  if (!key) return;
  bindings_[key] = Handle<Object>(value);
}

Object* TimelineDirector::GetGenericBinding(const Object* key) const {
  auto it = bindings_.find(key);
  return it == bindings_.end() ? nullptr : it->second.Get();
}

void TimelineDirector::SetReferenceValue(std::string_view name, Object* value) {
  // Overwrites the first entry of that name in place, keeping the table's order. GetReferenceValue
  // also takes the first, so a later duplicate from scene data is never read.
  for (ExposedReferenceValue& r : exposedReferences)
    if (r.name == name) {
      r.value = Handle<Object>(value);
      return;
    }
  exposedReferences.push_back(ExposedReferenceValue{std::string(name), Handle<Object>(value)});
}

Object* TimelineDirector::GetReferenceValue(std::string_view name) const {
  for (const ExposedReferenceValue& r : exposedReferences)
    if (r.name == name) return r.value.Get();
  return nullptr;
}

}  // namespace engine
