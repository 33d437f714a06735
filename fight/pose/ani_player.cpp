/*
 * Advances one clip in fixed steps of scaled time and writes its frames into the model's bones.
 * OnUpdate collects time and runs _OnUpdate for each full step, which either starts the queued
 * clip or moves on one frame, then dispatches listeners. The Play calls that take names only fill
 * the queue; the one that takes a clip reads its range from there. Listeners may queue clips,
 * change listeners or destroy the player, so a step checks a handle to the player before it goes
 * on using members. SetPose resolves the bones that blends later write through.
 */
#include "fight/pose/ani_player.h"

#include <algorithm>
#include <bit>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/log/log.h"

namespace QV::Ostrel {
namespace {

// The step's bit pattern, as the clips were authored against: 0.033333331, not 1/30.f (0.033333335).
constexpr std::uint32_t kStepBits = 0x3D088888u;

std::string_view StateName(AnimationState state) {
  return state == AnimationState::OnUpdate ? "OnUpdate" : "OnPlayEnd";
}

}  // namespace

// std::bit_cast is constexpr, so the value is set at constant initialisation, before code that
// runs at start-up could read it.
const float AniPlayer::REFFPS = std::bit_cast<float>(kStepBits);

void AniPlayer::SetActSpeed(float timeScale) {
  engine::Log::Info("更改战斗速度");
  // The stepping reads the engine's time scale and not this field, so assigning ActSpeed alone
  // changes no playback.
  ActSpeed = timeScale;
  engine::Time::SetTimeScale(timeScale);
}

AniClip* AniPlayer::GetClip(std::string_view name) {
  for (const engine::Handle<AniClip>& clip : Clips) {
    if (!clip) {
      // Logged on each search that gets this far, so one missing entry can produce many lines; the
      // entries after it are still searched.
      engine::Log::Error("[美术]:丢失动作:{}", GetSceneObject() ? GetSceneObject()->Name() : std::string());
      continue;
    }
    if (clip->Name() == name) return clip.Get();
  }
  return nullptr;
}

void AniPlayer::Play(std::string_view clipName) {
  if (clipName.empty()) return;
  AniClip* clip = GetClip(clipName);
  if (!clip) {
    engine::Log::Error("[美术]:No clip:{}", clipName);
    return;
  }
  // A clip of 10 frames queues 0 to 9. A clip without frames queues 0 to -1, and its pose lookups
  // then find no frame and write nothing.
  Queue(clip, 0, clip->aniFrameCount() - 1);
}

void AniPlayer::Play(std::string_view clipName, int startFrame, int endFrame) {
  if (clipName.empty()) return;
  AniClip* clip = GetClip(clipName);
  if (!clip) {
    engine::Log::Error("No clip:{}", clipName);
    return;
  }
  // Together the three tests give 0 <= startFrame <= endFrame < frame count, which is what Queue
  // expects.
  if (startFrame < 0 || endFrame < startFrame || endFrame >= clip->aniFrameCount()) {
    engine::Log::Error("Frames {} to {} are not frames of {} ({} frames); not played", startFrame, endFrame,
                       clipName, clip->aniFrameCount());
    return;
  }
  Queue(clip, startFrame, endFrame);
}

void AniPlayer::Play(std::string_view clipName, std::string_view nextClipName, int exitFrame, int offset,
                     int duration) {
  AniClip* first = GetClip(clipName);
  AniClip* next = GetClip(nextClipName);
  // The order of the tests matters: the frame tests read through both clips, so missing ones are
  // ruled out first. A duration of at least 2 also keeps the weight's divisor, duration - 1, from
  // being zero.
  const char* refused = nullptr;
  if (!first || !next)
    refused = "a clip is missing";
  else if (duration < 2)
    refused = "the blend needs at least 2 frames";
  else if (exitFrame < 0 || exitFrame + 1 >= first->aniFrameCount())
    refused = "the exit frame and the one after it must be frames of the first clip";
  else if (offset < 0 || offset + duration - 1 >= next->aniFrameCount())
    refused = "the blend's last frame must be a frame of the next clip";
  if (refused) {
    engine::Log::Error("Cross-fade from {} to {} (exit {}, offset {}, {} frames) refused: {}", clipName,
                       nextClipName, exitFrame, offset, duration, refused);
    return;
  }

  auto blend = std::make_shared<AniClip>();
  blend->SetName(std::string(CROSS_CLIP));
  blend->loop = false;
  // Frame::Lerp pairs records by index and not by bone name, so both clips need the same bone
  // order for the blend to make sense.
  blend->boneinfo = first->boneinfo;
  const Frame& from = *first->GetFrame(exitFrame + 1);
  const Frame& to = *next->GetFrame(offset + duration - 1);
  // The weights run from 0 to 1 inclusive. With exitFrame 9, offset 0 and duration 5 the blend
  // goes from frame 10 of the first clip to frame 4 of the next, with weights 0, 0.25, 0.5, 0.75
  // and 1.
  for (int i = 0; i < duration; ++i)
    blend->frames.push_back(Frame::Lerp(from, to, static_cast<float>(i) / static_cast<float>(duration - 1)));
  // This list holds the owning pointer, while the entry in Clips is a handle that lets GetClip
  // find the blend by name.
  crossClips_.push_back({blend, false});
  Clips.emplace_back(blend.get());
  DropUnusedCrossClips();

  Play(clipName, 0, exitFrame);
  // The listeners below run many steps later, when a clip may be gone, so they capture handles and
  // test them rather than keep raw pointers.
  const engine::Handle<AniClip> blendClip(blend.get());
  const engine::Handle<AniClip> nextClip(next);
  const engine::Handle<AniPlayer> self(this);
  AddListener(clipName, AnimationState::OnPlayEnd,
              Listener(
                  [self, blendClip, nextClip, offset, duration](int) {
                    if (!blendClip) return;
                    self->Queue(blendClip.Get(), 0, duration - 1);
                    // Clearing comes before adding, or the hand-over to the next clip would be
                    // removed too. The running listener survives being cleared because the
                    // dispatch holds it.
                    self->RemoveAllListener();
                    self->AddListener(CROSS_CLIP, AnimationState::OnPlayEnd,
                                      Listener(
                                          [self, nextClip, offset](int) {
                                            if (nextClip)
                                              self->Queue(nextClip.Get(), offset,
                                                          nextClip->aniFrameCount() - 1);
                                            self->RemoveAllListener();
                                          },
                                          self.Get()));
                  },
                  this));
}

void AniPlayer::Queue(AniClip* clip, int start, int end) {
  nextPlayAniClip = clip;
  nextPlayStartFrame = start;
  nextPlayEndFrame = end;
}

void AniPlayer::Play(AniClip* clip) {
  if (!clip) return;
  lastClip = clip;
  bLooped = clip->loop;
  // The start frame is also where a looping clip returns to, so a looped range repeats only
  // itself.
  lastframe = startframe = nextPlayStartFrame;
  endframe = nextPlayEndFrame;
  SetPose(clip, lastframe);
}

void AniPlayer::DropUnusedCrossClips() {
  for (std::size_t i = 0; i < crossClips_.size();) {
    const CrossClip& entry = crossClips_[i];
    // A blend just built is neither playing nor queued until the first clip ends. Without this
    // exception it would be dropped at once.
    const bool newest = i + 1 == crossClips_.size();
    const bool inUse = entry.clip.get() == lastClip.Get() || entry.clip.get() == nextPlayAniClip.Get();
    if (inUse || (newest && !entry.begun)) {
      ++i;
      continue;
    }
    // `entry` refers into crossClips_, so the handles are removed while it is still valid. The
    // index then stays put, because the erase moves the next element into its place.
    std::erase_if(Clips, [&](const engine::Handle<AniClip>& h) { return h.Get() == entry.clip.get(); });
    crossClips_.erase(crossClips_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Leaves the key in keyScratch_, where RemoveListener and TriggerAnimationState read it right
// after the call. The next Find overwrites it.
std::shared_ptr<AniPlayer::ListenerList> AniPlayer::Find(std::string_view name, AnimationState state) {
  keyScratch_.assign(name);
  keyScratch_ += '|';
  keyScratch_ += StateName(state);
  auto it = _animCallbackDic.find(keyScratch_);
  return it == _animCallbackDic.end() ? nullptr : it->second;
}

std::string AniPlayer::GetAnimCallbackKey(std::string_view name, AnimationState state) {
  std::string key(name);
  key += '|';
  key += StateName(state);
  return key;
}

void AniPlayer::AddListener(std::string_view name, AnimationState state, Listener action) {
  // A listener appended to the list being dispatched is still reached in that pass, as the loop
  // reads the size again each turn.
  std::shared_ptr<ListenerList>& list = _animCallbackDic[GetAnimCallbackKey(name, state)];
  if (!list) list = std::make_shared<ListenerList>();
  list->push_back(std::make_shared<const Listener>(std::move(action)));
}

void AniPlayer::RemoveListener(std::string_view name, AnimationState state, const Listener& action) {
  std::shared_ptr<ListenerList> list = Find(name, state);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](const auto& held) { return *held == action; });
  if (it == list->end()) return;
  // When the listener at index 2 removes the one at 1, the index drops to 1 and the loop's
  // increment brings it back to 2, where the former entry 3 now stands.
  const int removedAt = static_cast<int>(it - list->begin());
  list->erase(it);
  // A listener removed during the dispatch of its key, at or before the one running: the next one must not
  // be skipped. (One after it is simply not reached.)
  if (!_xName.empty() && _xName == keyScratch_ && removedAt <= _xIndex) --_xIndex;
}

void AniPlayer::RemoveAllListener() {
  // A dispatch under way holds its own list and goes on through it. Hand-overs of a pending
  // cross-fade are removed as well, which ends the fade after the clip now playing.
  _animCallbackDic.clear();
}

void AniPlayer::TriggerAnimationState(std::string_view name, AnimationState state) {
  std::shared_ptr<ListenerList> list = Find(name, state);
  if (!list) return;
  // A listener may start another dispatch (of the idle clip's end, say): each keeps its own place.
  const bool nested = !_xName.empty();
  std::string outerName;
  const int outerIndex = _xIndex;
  if (nested) outerName = _xName;
  // Copied because a listener that calls Find changes keyScratch_. A key contains at least "|", so
  // a non-empty _xName marks a running dispatch.
  _xName.assign(keyScratch_);
  _xIndex = 0;
  const engine::Handle<AniPlayer> self(this);
  while (_xIndex >= 0 && _xIndex < static_cast<int>(list->size())) {
    // Held, so that a listener that removes itself runs to its end.
    const std::shared_ptr<const Listener> listener = (*list)[static_cast<std::size_t>(_xIndex)];
    (*listener)(lastframe);
    // With the player destroyed the outer name and index are not restored, since those members no
    // longer exist.
    if (!self) return;
    ++_xIndex;
  }
  if (nested) {
    _xName = outerName;
    _xIndex = outerIndex;
  } else {
    _xName.clear();
  }
}

void AniPlayer::ClearIdleEffect() {
  // The listeners get the frame last set, whichever clip it belongs to; the clip being played does
  // not change.
  TriggerAnimationState(IDLE, AnimationState::OnPlayEnd);
}

void AniPlayer::SetPose(AniClip* clip, int frame, bool /*reset*/, engine::Transform* /*parent*/) {
  if (!clip) return;
  const int clipHash = clip->GetInstanceID();
  // Repeated requests for one clip and frame cost nothing, but they also do not put back a bone
  // that other code has moved since.
  if (clipHash == lastSetClipHash && frame == lastSetFrame) return;
  lastSetClipHash = clipHash;
  lastSetFrame = frame;
  if (clip->bonehash() != transcode) {
    curBoneTrans.assign(clip->boneinfo.size(), nullptr);
    for (std::size_t i = 0; i < clip->boneinfo.size(); ++i) {
      const std::string& path = clip->boneinfo[i];
      auto cached = transformCacheMap.find(path);
      // The first search's result is kept for its path, so later clips that name the same bone
      // skip the walk through the hierarchy.
      if (cached == transformCacheMap.end())
        cached =
            transformCacheMap.emplace(path, engine::Handle<engine::Transform>(GetTransform()->Find(path)))
                .first;
      curBoneTrans[i] = cached->second;
    }
    transcode = clip->bonehash();
    // Emptied to force a refill: a new clip with the same number of bones would otherwise pass the
    // size test in LiveBones and write to the old clip's bones.
    liveBones_.clear();
  }
  const Frame* pose = clip->GetFrame(frame);
  if (!pose) return;
  const std::vector<engine::Transform*>& bones = LiveBones();
  const std::size_t count = std::min(bones.size(), pose->bonesinfo.size());
  for (std::size_t i = 0; i < count; ++i) {
    engine::Transform* bone = bones[i];
    const PoseBoneMatrix* record = pose->bonesinfo[i].get();
    // All parts are written, not just the tagged ones, because the pose set before may be from
    // another clip or a frame that is not the one before this.
    if (bone && record) record->UpdateTran(*bone, false);
  }
}

const std::vector<engine::Transform*>& AniPlayer::LiveBones() {
  const std::uint64_t deaths = engine::Transform::Deaths();
  if (liveBones_.size() != curBoneTrans.size() || boneDeaths_ != deaths) {
    liveBones_.resize(curBoneTrans.size());
    for (std::size_t i = 0; i < curBoneTrans.size(); ++i) liveBones_[i] = curBoneTrans[i].Get();
    boneDeaths_ = deaths;
  }
  return liveBones_;
}

// Leaves the clip and frame remembered by SetPose alone, so a blend does not stop the next step
// from writing its exact frame. Both frames must follow the bone order of the clip last posed.
void AniPlayer::SetPoseLerp(const Frame& src, const Frame& dest, float lerp) {
  const std::vector<engine::Transform*>& bones = LiveBones();
  const std::size_t count = std::min({bones.size(), dest.bonesinfo.size(), src.bonesinfo.size()});
  for (std::size_t i = 0; i < count; ++i) {
    engine::Transform* bone = bones[i];
    const PoseBoneMatrix* from = src.bonesinfo[i].get();
    const PoseBoneMatrix* to = dest.bonesinfo[i].get();
    if (bone && from && to) from->UpdateTranLerp(*bone, *to, lerp);
  }
}

void AniPlayer::UpdateLerp(float lerp) {
  AniClip* clip = lastClip.Get();
  if (!clip) return;
  int target = lastframe + 1;
  // In a range of 3 to 8 at frame 8, a looping clip blends towards frame 3 and any other blends
  // frame 8 with itself. lastframe stays as it is.
  if (target > endframe) target = bLooped ? startframe : endframe;
  const Frame* from = clip->GetFrame(lastframe);
  const Frame* to = clip->GetFrame(target);
  if (from && to) SetPoseLerp(*from, *to, lerp);
}

void AniPlayer::_OnUpdate() {
  const engine::Handle<AniPlayer> self(this);
  if (nextPlayAniClip) {
    // A clip cut at frame 12 of 20 gets its end event here. One already at its end frame is left
    // out, having had the event when that frame was set.
    if (AniClip* cut = lastClip.Get(); cut && lastframe < endframe) {
      TriggerAnimationState(cut->Name(), AnimationState::OnPlayEnd);
      if (!self) return;
    }
    // A listener of the cut-off clip may have queued another clip in the meantime: that one begins.
    AniClip* next = nextPlayAniClip.Get();
    if (!next) return;
    Play(next);
    // Cleared before the dispatch below, so that a clip queued by one of those listeners is kept
    // for the next step.
    nextPlayAniClip = nullptr;
    for (CrossClip& entry : crossClips_)
      if (entry.clip.get() == next) entry.begun = true;
    DropUnusedCrossClips();
    TriggerAnimationState(next->Name(), AnimationState::OnUpdate);
    return;
  }
  AniClip* clip = lastClip.Get();
  if (!clip) return;
  int next = lastframe + 1;
  if (next > endframe) {
    if (bLooped) {
      next = startframe;
    } else {
      // This only queues the default clip. The current one holds its end frame for this step, and
      // its listeners for both states run again.
      if (!_defaultAnimationName.empty()) Play(_defaultAnimationName);
      next = endframe;
    }
  }
  SetPose(clip, next);
  // Set before the dispatch, which passes lastframe to the listeners.
  lastframe = next;
  TriggerAnimationState(clip->Name(), AnimationState::OnUpdate);
  if (!self) return;
  // The clip is read again because an OnUpdate listener may have started another one directly.
  if (AniClip* current = lastClip.Get(); current && lastframe == endframe)
    TriggerAnimationState(current->Name(), AnimationState::OnPlayEnd);
}

void AniPlayer::OnUpdate() {
  const float scale = engine::Time::TimeScale();
  // Paused time is not collected, and a remainder from before the pause is kept.
  if (!_isPlaying || Clips.empty() || scale == 0) return;
  _playedTimer += engine::Time::DeltaTime();
  // Less than a step has gathered, so no whole frame is due and the fraction becomes the weight:
  // 0.02 s gives 0.6 of the way to the next frame.
  if (scale < 1 && _playedTimer * 30 < 1) UpdateLerp(_playedTimer * 30);
  const engine::Handle<AniPlayer> self(this);
  while (_playedTimer >= REFFPS) {
    // Taken off before the step, since a listener may destroy the player during it. A timer of
    // 0.08 s runs two steps and leaves about 0.013 s for the next update.
    _playedTimer -= REFFPS;
    _OnUpdate();
    if (!self) return;
  }
}

}  // namespace QV::Ostrel
