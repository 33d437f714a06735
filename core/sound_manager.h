#pragma once
// SoundManager: the game's music and sounds. One music track, and up to 15 loaded sounds in a
// least-frequently-used cache keyed by path; clips load asynchronously from the bundles; the player's
// switches and volumes come from the configuration; a mask of active sound layers filters the sounds;
// ultimate-skill voices are limited; the music fades in and out; user-interface sounds that exclude each
// other stop one another by weight. A manager on the facade's host object, added by the start-up command.
// Main thread only.
//
// Clips come through the clip loader that the start-up composition installs (the resource facade sits
// above this library); until one is installed every load finishes without a clip.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/promise.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "foundation/collections/lfu_cache.h"
#include "foundation/services/slot.h"

namespace Brimwick {

// Sound layers, as flags.
enum class SoundType : std::int32_t {
  None = 0,
  BGM = 1,
  SKILL = 2,
  TALK = 4,
  UI = 8,
  EFFECT = 16,
  Story = 32,
  Evenything = -1,
};

// One playing or cached sound: its object and source, and the settings it was made with.
class AudioData {
 public:
  // Makes the object "Audio_<type>_<path>" under `parent` at the world `position` with a source set up as
  // given (play-on-awake off, effects bypassed, linear roll-off, Doppler level 0).
  AudioData(std::string path, SoundType type, bool loop, engine::Transform* parent, engine::Vector3 position,
            int priority, float minPitch, float maxPitch, float volume, float maxDistance,
            float spatialBlend);

  // Plays after `delay` seconds, when the source exists.
  void Play(float delay);
  void Stop();
  // SKILL sounds get defaultVol x volume, others volume; when the source exists.
  void ChangeVolume(float volume);
  // Frame-stepped fades (run on the manager), holding the record while they run: in from 0 to `volume`,
  // and out to 0 followed by Destory.
  static engine::Routine FadeIn(std::shared_ptr<AudioData> self, float duration, float volume);
  static engine::Routine FadeOut(std::shared_ptr<AudioData> self, float duration);
  // Clears the source's clip and destroys the sound's object.
  void Destory();
  // The source is there and playing.
  bool IsPlaying() const;
  // The path, as the cache lists its entries.
  std::string ToString() const { return path; }

  engine::Handle<engine::SceneObject> go;
  engine::Handle<engine::AudioSource> audio;
  SoundType type = SoundType::None;
  std::string path;
  // Kept with the record; playback does not use them.
  float minPitch = 1.0f;
  float maxPitch = 1.0f;
  float defaultVol = 1.0f;
  engine::RoutineHandle fadeInCo;
  engine::RoutineHandle fadeOutCo;
};

using AudioDataPtr = std::shared_ptr<AudioData>;

// Evicts no playing TALK sound; an evicted sound is stopped and destroyed.
class AudioDestroy : public CacheDestroy<std::string, AudioDataPtr> {
 public:
  bool CanDestroy(const std::string& key, const AudioDataPtr& value) override;
  void DestroyNode(const std::string& key, const AudioDataPtr& value) override;
};

// A user-interface sound's exclusion rule: the sounds that exclude it, and its weight against them.
struct AudioCompatible {
  std::string AudioName;
  std::int32_t Weight = 0;
  std::set<std::string> Mutexs;
};

class SoundManager : public Manager {
  ZR5_TYPE(SoundManager, Manager, "Brimwick.SoundManager")

 public:
  // The UI components reach the UI sounds by this described name (ui/ sits above no sound code).
  static void Describe(engine::TypeBuilder<SoundManager>& t) {
    t.Method("PlayUISound", &SoundManager::PlayUISound);
  }
  // Loads a clip on behalf of `owner`: `name` is the asset path without extension, `extension` without
  // its dot. The promise yields the clip, or none, or is rejected.
  using ClipLoader = std::function<engine::Promise<std::shared_ptr<engine::AudioClip>>(
      engine::SceneObject* owner, std::string name, std::string extension)>;
  // The loader of the clips, the resource facade's, installed by the start-up composition. Default: every
  // load yields no clip.
  static foundation::Slot<ClipLoader> clipLoader;

  static constexpr float SoundScaleValue = 0.7f;
  static constexpr float PLAY_SKILL_VOICE_INTERVAL = 5.0f;
  static constexpr int kCacheCapacity = 15;

  SoundManager();

  // "Sound/<folder of type>/<name>"; the folder is empty for a value that is no single known type.
  static std::string GetAudioClipPath(std::string_view name, SoundType type);

  // ---- Gates and layers ----
  // The configuration's music switch is on.
  bool CanPlayBackSound() const;
  // The layer is active, the sound switch is on and the sound volume is at least 0.1.
  bool CanPlaySoundEffect(SoundType soundType) const;
  bool IsActiveLayer(SoundType type) const;
  // A positive `type` sets (active) or clears its bits; any other value becomes the mask itself (-1 all,
  // 0 none), whatever `active` says.
  void SetActiveLayer(std::int32_t type, bool active);
  std::int32_t SoundLayer() const { return soundLayer; }

  // ---- Playing ----
  void PlayBGM(const std::string& name, float volume);
  void PlaySkillSound(const std::string& name, float volume, float delay, engine::Vector3 position,
                      int priority, bool loop, float minPitch, float maxPitch, const std::string& extension);
  void PlaySound(const std::string& path, float delay, bool loop);
  void PlaySound(const std::string& path, float delay, float time, bool loop);
  void PlaySound(const std::string& path, SoundType soundType, float delay, float time, bool loop);
  void PlayEffectSound(const std::string& name, engine::Vector3 position, bool loop);
  void PlayTalkSound(const std::string& name, float volume, float delay, engine::Vector3 position);
  void PlayUISound(const std::string& audioPath);
  void PlayButtonDownSound();
  // Records the exclusion rule of a user-interface sound, unless it has one.
  void AddAudioCompatible(const std::string& audioName, std::int32_t weight,
                          const std::vector<std::string>& mutexs);

  // ---- Volumes ----
  void ChangeMusicVolume(float volume);
  void ChangeSoundVolume(float volume);
  void CloseSound(bool close);

  // ---- Stopping ----
  void StopBGM();
  void LastBgmDown();
  void PauseMusic();
  void ReplayMusic();
  // Stops the cached sound of that name and type ("<name>.ogg" for a name without "."); it stays cached.
  void StopEffectSound(const std::string& name, SoundType type);
  // Stops and destroys every cached sound and empties the cache (and the sounds outside it).
  void StopEffectSound();
  void StopSound(SoundType soundType);
  void StopSound(const std::string& audioName, SoundType type);
  void StopSound(const std::string& audioPath);
  void Clear();
  bool IsPlaying(const std::string& name, SoundType type, const std::string& extension);

  // "_SoundParent", made on first use, kept across loads, first among the root objects; every access
  // resets its local position and scale.
  engine::SceneObject* SoundParent();

  // For tests and the scripts' inspection.
  LFUCache<std::string, AudioDataPtr>& Sounds() { return sounds; }
  const AudioDataPtr& Bgm() const { return bgm; }
  // Sounds that play outside the cache (a second request for a path being loaded); each is destroyed
  // when it stops.
  const std::vector<AudioDataPtr>& Strays() const { return strays_; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void LoadAudioClip(const std::string& name, SoundType type, float volume, engine::Vector3 position,
                     float delay, float time, const std::string& extension, int priority, bool loop,
                     float minPitch, float maxPitch, float maxDistance, float spatialBlend);
  void LoadAudioClipPath(const std::string& path, SoundType type, float volume, engine::Vector3 position,
                         float delay, float time, int priority, bool loop, float minPitch, float maxPitch,
                         float maxDistance, float spatialBlend);
  // The UI sound's record, at once when cached, else once its clip arrives.
  void loadAudioClipPath(const std::string& path, SoundType type, float volume,
                         std::function<void(const AudioDataPtr&)> use);
  void DestoryBgm();
  // Loads the clip of `data` through the installed loader; `arrived` gets the clip (or none).
  void LoadClip(const AudioDataPtr& data, const std::string& path,
                std::function<void(std::shared_ptr<engine::AudioClip>)> arrived);
  // Gives the sound effect `data` its arrived clip at `volume` (silent while sound is off) and returns its
  // source; none when the clip did not come (logged, and the record's object goes) or the source is gone.
  engine::AudioSource* TakeClip(const AudioDataPtr& data, std::shared_ptr<engine::AudioClip> clip,
                                float volume);
  // Caches `data` under its path, or, when the path is cached meanwhile, keeps it as a stray.
  void Cache(const AudioDataPtr& data);
  float SoundEffectVol(const std::string& name);

  LFUCache<std::string, AudioDataPtr> sounds{kCacheCapacity};
  AudioDataPtr bgm;
  bool _closeSound = false;
  std::int32_t soundLayer = -1;
  std::map<std::string, AudioCompatible> audioCompDic;
  engine::Handle<engine::SceneObject> _soundParent;
  float curTime = 0.0f;
  float lastSkillTime = 0.0f;
  std::string lastSkillName;
  std::vector<AudioDataPtr> strays_;
};

}  // namespace Brimwick
