#pragma once
// AniPlayer: plays a character model's bone-pose clips. It sits on the model's mesh root, holds the model's
// clips (the template names them by asset reference), plays one clip at a time by name at 30 steps per
// second of scaled game time, blends between two frames while the game runs slower than real time, starts a
// queued clip at the next step, falls back to a default clip when a clip that does not loop ends, and tells
// listeners about every frame it sets and about the end of a clip. Listener keys are the clip name, "|" and
// the state's name. Main thread only; not visible to scripts.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/listener.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "fight/pose/ani_clip.h"
#include "resources/model_parts.h"

namespace QV::Ostrel {

enum class AnimationState : int {
  OnUpdate = 0,   // a frame was set
  OnPlayEnd = 1,  // the end frame was set, or the clip was cut off before it
};

class AniPlayer : public engine::Component, public Quillmore::Resources::IPosePlayer {
  ZR5_TYPE(AniPlayer, engine::Component, "QV.Ostrel.AniPlayer")

 public:
  static void Describe(engine::TypeBuilder<AniPlayer>& t) { t.Field("Clips", &AniPlayer::Clips); }

  using Listener = engine::Listener<int>;

  static constexpr std::string_view NONE = "";
  static constexpr std::string_view IDLE = "idle.QVAni";
  static constexpr std::string_view ATTACK1 = "attack1.QVAni";
  static constexpr std::string_view ATTACK2 = "attack2.QVAni";
  static constexpr std::string_view ATTACK3 = "attack3.QVAni";
  static constexpr std::string_view DIE = "die.QVAni";
  static constexpr std::string_view VICTORY = "victory.QVAni";
  static constexpr std::string_view BEHURT = "hurt.QVAni";
  // The name of the clips cross-fades build.
  static constexpr std::string_view CROSS_CLIP = "crossAniClip.QVAni";
  // The step: the single-precision 0.033333331 (one bit below 1/30.f).
  static const float REFFPS;

  // The global action speed, shared by all players; 1 at start.
  static inline float ActSpeed = 1;
  // Logs "更改战斗速度", stores the speed and sets the engine's time scale to it.
  static void SetActSpeed(float timeScale);

  // The clips this model can play; an entry that reads none is logged and passed over when searched.
  std::vector<engine::Handle<AniClip>> Clips;

  // Queues the named clip over all its frames; it starts at the next step, and a later call before then
  // replaces it. The empty name does nothing; a name no clip has logs "[美术]:No clip:" and the current
  // clip goes on.
  void Play(std::string_view clipName) override;
  // The same over a frame range ("No clip:" when missing). A range outside the clip, or ending before it
  // starts, is refused with an error line and the current clip goes on.
  void Play(std::string_view clipName, int startFrame, int endFrame);
  // Cross-fade: plays frames 0 to exitFrame of the first clip, then a clip built now of `duration` frames
  // blending from its frame exitFrame + 1 to the next clip's frame offset + duration - 1, then the next
  // clip from `offset` to its end. A missing clip, a frame outside a clip or a duration below 2 is refused
  // with an error line and the current clip goes on. The listeners of the player are removed at each
  // hand-over. A built clip is dropped once it is neither playing nor queued.
  void Play(std::string_view clipName, std::string_view nextClipName, int exitFrame, int offset,
            int duration);
  // Starts a clip now over the queued range (the step's own start).
  void Play(AniClip* clip);

  // The first clip of that name, or none.
  AniClip* GetClip(std::string_view name);
  void SetDefaultAnimation(std::string name) override { _defaultAnimationName = std::move(name); }
  const std::string& DefaultAnimation() const { return _defaultAnimationName; }

  void StartAnimation() override { _isPlaying = true; }
  void StopAnimation() override { _isPlaying = false; }
  bool IsPlaying() const { return _isPlaying; }

  AniClip* CurClip() const { return lastClip.Get(); }
  int CurAniFrame() const { return lastframe; }
  int GetCurFrame() const { return lastframe; }

  // Appends the listener under the clip name and state (the same listener may be added twice).
  void AddListener(std::string_view name, AnimationState state, Listener action);
  // Removes the first equal listener of that key.
  void RemoveListener(std::string_view name, AnimationState state, const Listener& action);
  void RemoveAllListener();
  // Runs the listeners of that key with the index of the frame last set.
  void TriggerAnimationState(std::string_view name, AnimationState state);
  // "<name>|OnUpdate" or "<name>|OnPlayEnd".
  static std::string GetAnimCallbackKey(std::string_view name, AnimationState state);
  // Runs the OnPlayEnd listeners of "idle.QVAni" now.
  void ClearIdleEffect();

  // Writes frame `frame` of the clip into the bones, at most once per clip and frame; `reset` and `parent`
  // have no effect.
  void SetPose(AniClip* clip, int frame, bool reset = false, engine::Transform* parent = nullptr);
  // Writes the blend from `src` to `dest` into the bones of the clip last posed.
  void SetPoseLerp(const Frame& src, const Frame& dest, float lerp);
  // Blends from the frame last set towards the next one.
  void UpdateLerp(float lerp);
  // One step.
  void _OnUpdate() override;

  void AddPlayEndListener(std::string_view clipName, engine::Listener<int> action) override {
    AddListener(clipName, AnimationState::OnPlayEnd, std::move(action));
  }
  void RemovePlayEndListener(std::string_view clipName, const engine::Listener<int>& action) override {
    RemoveListener(clipName, AnimationState::OnPlayEnd, action);
  }

 protected:
  void OnEnable() override { _isPlaying = true; }
  void OnUpdate() override;

 private:
  using ListenerList = std::vector<std::shared_ptr<const Listener>>;

  // Queues the clip over a range already checked.
  void Queue(AniClip* clip, int start, int end);
  // The listeners of a key, or none; the dispatch keeps the list alive while it runs.
  std::shared_ptr<ListenerList> Find(std::string_view name, AnimationState state);
  // liveBones_, taken again from the handles when a transform has died since it was.
  const std::vector<engine::Transform*>& LiveBones();
  // Built cross-fade clips leave the clip list once they are neither playing nor queued, after they began
  // or once a later cross-fade has built its own.
  void DropUnusedCrossClips();

  bool _isPlaying = false;
  engine::Handle<AniClip> lastClip;
  bool bLooped = false;
  int lastframe = -1;
  int startframe = 0;
  int endframe = 0;
  std::string _defaultAnimationName;
  engine::Handle<AniClip> nextPlayAniClip;
  int nextPlayStartFrame = 0;
  int nextPlayEndFrame = 0;
  int transcode = -1;
  std::vector<engine::Handle<engine::Transform>> curBoneTrans;
  // The bones of curBoneTrans that were alive at transform death count boneDeaths_, none for the others:
  // a step writes through these without reading each bone's liveness while no transform has died since.
  std::vector<engine::Transform*> liveBones_;
  std::uint64_t boneDeaths_ = 0;
  std::unordered_map<std::string, engine::Handle<engine::Transform>> transformCacheMap;
  int lastSetClipHash = -1;
  int lastSetFrame = -1;
  std::unordered_map<std::string, std::shared_ptr<ListenerList>> _animCallbackDic;
  int _xIndex = 0;
  std::string _xName;
  float _playedTimer = 0;
  struct CrossClip {
    std::shared_ptr<AniClip> clip;
    bool begun = false;
  };
  std::vector<CrossClip> crossClips_;  // the clips cross-fades built, owned here
  std::string keyScratch_;             // listener keys are looked up without allocating
};

}  // namespace QV::Ostrel
