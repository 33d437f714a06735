/*
 * Plays the background music and the sound effects, each as a scene object with an audio source
 * under one shared parent. An effect request passes its gate (layer mask, sound switch, volume),
 * then looks in `sounds` under its full path and replays what it finds there. Otherwise it builds
 * an AudioData, loads the clip through the clipLoader slot, and in the callback gives the clip to
 * the source and caches the entry. Music stays out of that cache: `bgm` holds the one current
 * track, and fade routines drive its volume. Clips can arrive late, so the callbacks hold handles
 * and shared pointers, never raw ones.
 */
#include "core/sound_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "core/script/lua_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/config/user_config.h"
#include "foundation/services/time_manager.h"

namespace Brimwick {
namespace {

using Config::User_Config;
using engine::Log;

// Used for the scene object's name. A value that is no single enumerator, such as a combined mask,
// gives an empty text.
std::string_view TypeName(SoundType type) {
  switch (type) {
    case SoundType::None:
      return "None";
    case SoundType::BGM:
      return "BGM";
    case SoundType::SKILL:
      return "SKILL";
    case SoundType::TALK:
      return "TALK";
    case SoundType::UI:
      return "UI";
    case SoundType::EFFECT:
      return "EFFECT";
    case SoundType::Story:
      return "Story";
    case SoundType::Evenything:
      return "Evenything";
  }
  return {};
}

// The folder part of a clip path. None, Evenything and combined masks have no folder and give an
// empty text, which GetAudioClipPath would turn into "Sound//name".
std::string_view Folder(SoundType type) {
  switch (type) {
    case SoundType::BGM:
      return "bgm";
    case SoundType::SKILL:
      return "skill";
    case SoundType::TALK:
      return "talk";
    case SoundType::UI:
      return "ui";
    case SoundType::EFFECT:
      return "effect";
    case SoundType::Story:
      return "story";
    default:
      return {};
  }
}

std::int32_t Bits(SoundType type) {
  return static_cast<std::int32_t>(type);
}

// The path without its last extension, and that extension without its dot.
std::pair<std::string, std::string> SplitExtension(const std::string& path) {
  // A dot counts only after the last slash: "Sound/ui/button-down.ogg" gives
  // "Sound/ui/button-down" and "ogg", while "a.b/c" comes back whole with an empty extension.
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {path, {}};
  return {path.substr(0, dot), path.substr(dot + 1)};
}

}  // namespace

// ---- AudioData ----

AudioData::AudioData(std::string path_, SoundType type_, bool loop, engine::Transform* parent,
                     engine::Vector3 position, int priority, float minPitch_, float maxPitch_, float volume,
                     float maxDistance, float spatialBlend)
    : type(type_), path(std::move(path_)), minPitch(minPitch_), maxPitch(maxPitch_), defaultVol(volume) {
  try {
    engine::SceneObject* object =
        engine::SceneObject::Create(fmt::format("Audio_{0}_{1}", TypeName(type), path));
    if (parent) object->GetTransform()->SetParent(parent);
    object->GetTransform()->SetPosition(position);
    auto* source = object->AddComponent<engine::AudioSource>();
    // The source has no clip yet; playing starts by an explicit Play once the load has delivered
    // one.
    source->playOnAwake = false;
    source->bypassEffects = true;
    source->loop = loop;
    source->SetPriority(priority);
    source->rolloffMode = engine::AudioRolloffMode::Linear;
    source->dopplerLevel = 0.0f;
    source->maxDistance = maxDistance;
    source->SetVolume(volume);
    source->SetSpatialBlend(spatialBlend);
    // The handles are set last, so an error in any step above leaves both empty. The constructor
    // itself does not throw for it; the other methods test the handles and do nothing.
    go = object;
    audio = source;
  } catch (const std::exception& e) {
    Log::Error("Create audio data error{}", e.what());
  }
}

void AudioData::Play(float delay) {
  try {
    if (engine::AudioSource* source = audio.Get()) source->Play(delay);
  } catch (const std::exception& e) {
    Log::Error("Play audio data error{}", e.what());
  }
}

void AudioData::Stop() {
  if (engine::AudioSource* source = audio.Get()) source->Stop();
}

// A skill sound keeps its own loudness and is scaled by the new value: created at 0.6 and changed
// to 0.5, it plays at 0.3. The other types take the value as it is.
void AudioData::ChangeVolume(float volume) {
  engine::AudioSource* source = audio.Get();
  if (!source) return;
  source->SetVolume(type == SoundType::SKILL ? defaultVol * volume : volume);
}

// Raises the volume linearly from zero, one step per frame: 0.1 s into a fade of 0.5 s gives a
// fifth of `volume`. The shared pointer is taken by value because the routine outlives the
// caller's frame and must keep the data alive between steps. A duration of zero skips the loop and
// sets the full volume at once.
engine::Routine AudioData::FadeIn(std::shared_ptr<AudioData> self, float duration, float volume) {
  float elapsed = 0.0f;
  while (elapsed < duration) {
    elapsed += engine::Time::DeltaTime();
    if (engine::AudioSource* source = self->audio.Get())
      source->SetVolume(volume * std::min(elapsed / duration, 1.0f));
    else
      co_return;
    co_await engine::NextFrame{};
  }
  // Sets the exact target, whatever the last step reached.
  if (engine::AudioSource* source = self->audio.Get()) source->SetVolume(volume);
}

engine::Routine AudioData::FadeOut(std::shared_ptr<AudioData> self, float duration) {
  float elapsed = 0.0f;
  while (elapsed < duration) {
    elapsed += engine::Time::DeltaTime();
    engine::AudioSource* source = self->audio.Get();
    if (!source) co_return;
    const float t = std::min(elapsed / duration, 1.0f);
    // Each step scales the volume the source has now, so the fade falls faster than a straight
    // line. From 1.0 over 0.5 s in steps of 0.1 s it goes 0.8, 0.48, 0.192, 0.0384, 0.
    source->SetVolume(source->GetVolume() * (1.0f - t));
    co_await engine::EndOfFrame{};
  }
  if (engine::AudioSource* source = self->audio.Get()) source->SetVolume(0.0f);
  // The fade ends by destroying the object, so a caller that hands music to this routine has
  // nothing left to clean up.
  self->Destory();
}

// Lets go of the clip before the object is destroyed. Either handle may already be empty, for
// example after a failed construction or when the scene object is gone.
void AudioData::Destory() {
  if (engine::AudioSource* source = audio.Get()) source->SetClip(nullptr);
  if (engine::SceneObject* object = go.Get()) engine::Destroy(object);
}

bool AudioData::IsPlaying() const {
  const engine::AudioSource* source = audio.Get();
  return source && source->IsPlaying();
}

// ---- AudioDestroy ----

bool AudioDestroy::CanDestroy(const std::string&, const AudioDataPtr& value) {
  // Refuses only a talk sound that is still playing, so speech is not cut off when the cache is
  // cleared. A null entry may go.
  return !(value && value->type == SoundType::TALK && value->IsPlaying());
}

void AudioDestroy::DestroyNode(const std::string&, const AudioDataPtr& value) {
  if (!value) return;
  value->Stop();
  value->Destory();
}

// ---- SoundManager ----

foundation::Slot<SoundManager::ClipLoader> SoundManager::clipLoader{
    "SoundManager.clipLoader", [](engine::SceneObject*, std::string, std::string) {
      // Without an installed loader each request resolves to a null clip, which the callbacks
      // treat as a failed load.
      return engine::Promise<std::shared_ptr<engine::AudioClip>>::Resolved(nullptr);
    }};

SoundManager::SoundManager() = default;

void SoundManager::OnStart() {
  // Gives the cache its rules for clearing: which entries may go, and that an entry is stopped
  // before its object is destroyed.
  sounds.SetDestroyStrategy(std::make_shared<AudioDestroy>());
}

void SoundManager::OnUpdate() {
  // Strays live until they stop.
  std::erase_if(strays_, [](const AudioDataPtr& data) {
    if (data->IsPlaying()) return false;
    data->Destory();
    return true;
  });
}

// The path has no extension; callers append it. "button-down" as a UI sound gives
// "Sound/ui/button-down".
std::string SoundManager::GetAudioClipPath(std::string_view name, SoundType type) {
  return fmt::format("Sound/{0}/{1}", Folder(type), name);
}

bool SoundManager::CanPlayBackSound() const {
  return User_Config::isMusic == 1;
}

// Three conditions must hold: the type's bit is in the layer mask, sound is switched on, and the
// configured volume is at least 0.1. A lower volume counts as off, so nothing is loaded for it.
bool SoundManager::CanPlaySoundEffect(SoundType soundType) const {
  return (Bits(soundType) & soundLayer) > 0 && User_Config::isSound == 1 && User_Config::SoundVolumn >= 0.1f;
}

bool SoundManager::IsActiveLayer(SoundType type) const {
  return (Bits(type) & soundLayer) > 0;
}

// A positive `type` is a set of bits to add or remove: with mask 6, removing 2 leaves 4. Zero or a
// negative value replaces the whole mask and ignores `active`: 0 switches off every layer, -1 sets
// all bits.
void SoundManager::SetActiveLayer(std::int32_t type, bool active) {
  if (type > 0)
    soundLayer = active ? soundLayer | type : soundLayer & ~type;
  else
    soundLayer = type;
}

// Created on first use and again if the object has been destroyed; it survives scene loads, so
// sounds under it do too. Position and scale are reset on each call, which undoes any change made
// to them since.
engine::SceneObject* SoundManager::SoundParent() {
  engine::SceneObject* parent = _soundParent.Get();
  if (!parent) {
    parent = engine::SceneObject::Create("_SoundParent");
    engine::KeepAcrossLoads(parent);
    parent->GetTransform()->SetAsFirstSibling();
    _soundParent = parent;
  }
  parent->GetTransform()->SetLocalPosition(engine::Vector3(0, 0, 0));
  parent->GetTransform()->SetLocalScale(engine::Vector3(1, 1, 1));
  return parent;
}

// Asks the scripts for the loudness factor of one sound. Throws when there is no Lua manager, no
// state or no such function, and the error reaches the caller of PlayEffectSound or PlayUISound.
float SoundManager::SoundEffectVol(const std::string& name) {
  LuaManager* host = GetLuaManager();
  engine::LuaState* lua = host ? host->mainLua() : nullptr;
  engine::LuaFunction f = lua ? lua->GetFunction("Game.GetSoundEffectVol") : engine::LuaFunction();
  if (!f) throw engine::Error("the script function Game.GetSoundEffectVol is missing");
  return f.Call<float>(name);
}

// Starts the load and calls `arrived` only while this manager still exists. That is why the
// callbacks passed in may use their own handle to the manager without testing it. `arrived` can
// still receive a null clip and has to handle it.
void SoundManager::LoadClip(const AudioDataPtr& data, const std::string& path,
                            std::function<void(std::shared_ptr<engine::AudioClip>)> arrived) {
  const auto [name, extension] = SplitExtension(path);
  engine::Promise<std::shared_ptr<engine::AudioClip>> clip =
      clipLoader.Get()(data->go.Get(), name, extension);
  engine::Handle<SoundManager> owner(this);
  // `data` is captured by value: PlayBGM passes the `bgm` member itself, which may hold another
  // track, or none, by the time the load ends.
  clip.Then([owner, arrived](const std::shared_ptr<engine::AudioClip>& c) {
        if (owner) arrived(c);
      })
      .Catch([owner, data](std::exception_ptr e) {
        Log::Exception("{}", engine::Promise<int>::Describe(e));
        // Neither cached nor played: its object goes.
        if (owner) data->Destory();
      });
}

// Puts a loaded clip into its source and returns that source. Null means the sound must be neither
// played nor cached: either the clip is missing, in which case the object is destroyed here, or
// the source is gone.
engine::AudioSource* SoundManager::TakeClip(const AudioDataPtr& data, std::shared_ptr<engine::AudioClip> clip,
                                            float volume) {
  if (!clip) {
    Log::Exception("{}", fmt::format("Cant Load AudioClip! Path :{0}", data->path));
    data->Destory();
    return nullptr;
  }
  engine::AudioSource* source = data->audio.Get();
  if (!source) return nullptr;
  source->SetClip(std::move(clip));
  // While sound is closed a new clip still plays, but silently.
  source->SetVolume(_closeSound ? 0.0f : volume);
  return source;
}

// Two requests for one path can both be loading before either is cached. The first to arrive takes
// the entry; the second is kept as a stray, which lookups by path do not find and which OnUpdate
// destroys once it has stopped.
void SoundManager::Cache(const AudioDataPtr& data) {
  if (sounds.ContainsKey(data->path))
    strays_.push_back(data);
  else
    sounds.Add(data->path, data);
}

void SoundManager::LoadAudioClip(const std::string& name, SoundType type, float volume,
                                 engine::Vector3 position, float delay, float time,
                                 const std::string& extension, int priority, bool loop, float minPitch,
                                 float maxPitch, float maxDistance, float spatialBlend) {
  if (name.empty()) return;
  LoadAudioClipPath(GetAudioClipPath(name, type) + "." + extension, type, volume, position, delay, time,
                    priority, loop, minPitch, maxPitch, maxDistance, spatialBlend);
}

void SoundManager::LoadAudioClipPath(const std::string& path, SoundType type, float volume,
                                     engine::Vector3 position, float delay, float time, int priority,
                                     bool loop, float minPitch, float maxPitch, float maxDistance,
                                     float spatialBlend) {
  if (sounds.ContainsKey(path)) {
    // Two reads, two uses.
    const AudioDataPtr first = sounds[path];
    const AudioDataPtr data = sounds[path];
    if (!first || !data->go || !data->audio) {
      // The entry's object or source is gone. The entry is dropped and this request stays silent;
      // the next one for the path loads it afresh.
      sounds.Remove(path);
      return;
    }
    // A cached sound takes over only the volume, position and delay of this call. Its loop flag,
    // priority and distances stay as they were when it was created.
    data->audio->SetVolume(_closeSound ? 0.0f : volume);
    data->go->GetTransform()->SetPosition(position);
    data->Play(delay);
    return;
  }
  auto data = std::make_shared<AudioData>(path, type, loop, SoundParent()->GetTransform(), position, priority,
                                          minPitch, maxPitch, volume, maxDistance, spatialBlend);
  engine::Handle<SoundManager> self(this);
  LoadClip(data, path, [self, data, volume, time, delay](std::shared_ptr<engine::AudioClip> clip) {
    SoundManager* manager = self.Get();
    engine::AudioSource* source = manager->TakeClip(data, std::move(clip), volume);
    if (!source) return;
    // The start time belongs to the clip, so it is set after TakeClip has put the clip in place
    // and before playing starts.
    source->SetTime(time);
    data->Play(delay);
    manager->Cache(data);
  });
}

// Like LoadAudioClipPath, but leaves playing to `use`. For a cached sound `use` runs before this
// method returns, otherwise when the clip arrives; it does not run at all when the path is empty,
// the load fails or the cached entry is dead.
void SoundManager::loadAudioClipPath(const std::string& path, SoundType type, float volume,
                                     std::function<void(const AudioDataPtr&)> use) {
  if (path.empty()) return;
  if (sounds.ContainsKey(path)) {
    const AudioDataPtr data = sounds[path];
    if (data && data->audio) {
      data->audio->SetVolume(_closeSound ? 0.0f : volume);
      use(data);
    } else {
      sounds.Remove(path);
    }
    return;
  }
  auto data = std::make_shared<AudioData>(path, type, false, SoundParent()->GetTransform(),
                                          engine::Vector3(0, 0, 0), 128, 0.0f, 3.0f, volume, 25.0f, 0.0f);
  engine::Handle<SoundManager> self(this);
  LoadClip(data, path, [self, data, volume, use](std::shared_ptr<engine::AudioClip> clip) {
    SoundManager* manager = self.Get();
    if (!manager->TakeClip(data, std::move(clip), volume)) return;
    // Cached first, so that lookups made inside `use` already know this path.
    manager->Cache(data);
    use(data);
  });
}

// ---- Playing ----

void SoundManager::PlayBGM(const std::string& name, float volume) {
  if (!CanPlayBackSound()) return;
  const std::string path = GetAudioClipPath(name, SoundType::BGM);
  // The track is identified by its path without ".ogg". Another track is destroyed without a fade;
  // asking for the current one again only sets its volume and restarts it if it has stopped, so
  // repeated calls do not start the music over.
  if (bgm && bgm->path != path) {
    DestoryBgm();
  } else if (bgm) {
    bgm->ChangeVolume(volume);
    if (!bgm->IsPlaying()) bgm->Play(0.0f);
    return;
  }
  bgm = std::make_shared<AudioData>(path, SoundType::BGM, true, SoundParent()->GetTransform(),
                                    engine::Vector3(0, 0, 0), 128, 1.0f, 1.0f, std::min(volume, 1.0f), 25.0f,
                                    0.0f);
  engine::Handle<SoundManager> self(this);
  LoadClip(bgm, path + ".ogg", [self, path, volume](std::shared_ptr<engine::AudioClip> clip) {
    SoundManager* manager = self.Get();
    if (!clip) {
      Log::Exception("{}", fmt::format("Cant Load AudioClip! Path :{0}", path + ".ogg"));
      return;
    }
    // The clip goes to whatever music is current when it arrives.
    const AudioDataPtr current = manager->bgm;
    // The music was stopped while its clip was loading; the clip is dropped.
    if (!current) return;
    engine::AudioSource* source = current->audio.Get();
    if (!source) return;
    source->SetClip(std::move(clip));
    // Silent before Play, so that the fade starts from nothing and the first frame is not heard at
    // full volume.
    source->SetVolume(0.0f);
    current->Play(0.0f);
    // The routine's handle is kept so that DestoryBgm and LastBgmDown can stop the fade.
    current->fadeInCo = manager->StartRoutine(AudioData::FadeIn(current, 0.5f, volume));
  });
}

void SoundManager::PlaySkillSound(const std::string& name, float volume, float delay,
                                  engine::Vector3 position, int priority, bool loop, float minPitch,
                                  float maxPitch, const std::string& extension) {
  if (!CanPlaySoundEffect(SoundType::SKILL)) return;
  // Sounds with this text in their name are limited in rate: the same name again within
  // PLAY_SKILL_VOICE_INTERVAL is dropped. A dropped call does not move lastSkillTime, so the wait
  // counts from the last accepted call. Only one name is remembered, so the sequence A, B, A is
  // not held back.
  if (name.find("dazhao") != std::string::npos) {
    curTime = TimeManager::GetRealTimeSinceStartUp();
    if (name == lastSkillName && curTime - lastSkillTime < PLAY_SKILL_VOICE_INTERVAL) return;
    lastSkillName = name;
    lastSkillTime = curTime;
  }
  LoadAudioClip(name, SoundType::SKILL, User_Config::SoundVolumn * volume * SoundScaleValue, position, delay,
                0.0f, extension, priority, loop, minPitch, maxPitch, 25.0f, 0.0f);
}

void SoundManager::PlaySound(const std::string& path, float delay, bool loop) {
  PlaySound(path, delay, 0.0f, loop);
}

void SoundManager::PlaySound(const std::string& path, float delay, float time, bool loop) {
  PlaySound(path, SoundType::EFFECT, delay, time, loop);
}

// Here `path` is the complete clip path with its extension; GetAudioClipPath is not applied. The
// volume is twice the configured one, so a setting of 0.4 plays at 0.8.
void SoundManager::PlaySound(const std::string& path, SoundType soundType, float delay, float time,
                             bool loop) {
  if (!CanPlaySoundEffect(soundType) || path.empty()) return;
  LoadAudioClipPath(path, soundType, User_Config::SoundVolumn * 2.0f, engine::Vector3(0, 0, 0), delay, time,
                    128, loop, 1.0f, 1.0f, 25.0f, 0.0f);
}

void SoundManager::PlayEffectSound(const std::string& name, engine::Vector3 position, bool loop) {
  // Tested before SoundEffectVol, so a switched-off layer costs no script call and cannot fail on
  // a missing script function.
  if (!CanPlaySoundEffect(SoundType::EFFECT)) return;
  const float volume = SoundEffectVol(name) * User_Config::SoundVolumn;
  LoadAudioClip(name, SoundType::EFFECT, volume, position, 0.0f, 0.0f, "ogg", 128, loop, 1.0f, 1.0f, 25.0f,
                0.0f);
}

void SoundManager::PlayTalkSound(const std::string& name, float volume, float delay,
                                 engine::Vector3 position) {
  // A line that is already playing goes on and is not started again.
  if (!CanPlaySoundEffect(SoundType::TALK) || IsPlaying(name, SoundType::TALK, "ogg")) return;
  LoadAudioClip(name, SoundType::TALK, User_Config::SoundVolumn * volume, position, delay, 0.0f, "ogg", 123,
                false, 1.0f, 1.0f, 15.0f, 0.0f);
}

void SoundManager::PlayUISound(const std::string& audioPath) {
  if (!CanPlaySoundEffect(SoundType::UI)) return;
  const float factor = SoundEffectVol(audioPath);
  const std::string path = GetAudioClipPath(audioPath, SoundType::UI) + ".ogg";
  const float volume = factor * User_Config::SoundVolumn;
  engine::Handle<SoundManager> self(this);
  loadAudioClipPath(path, SoundType::UI, volume, [self, audioPath](const AudioDataPtr& data) {
    SoundManager* manager = self.Get();
    if (!manager) return;
    // The exclusion rules, by the last part of the name without extension.
    std::string n =
        audioPath.substr(audioPath.rfind('/') == std::string::npos ? 0 : audioPath.rfind('/') + 1);
    // The rules are keyed by the bare name: "menu/open" is looked up as "open". A sound without a
    // rule is played with no further checks.
    n = SplitExtension(n).first;
    if (auto rule = manager->audioCompDic.find(n); rule != manager->audioCompDic.end()) {
      // Goes through the sounds that this one excludes and looks only at those now playing. With
      // weight 5 here, a playing sound of weight 3 is stopped, while one of weight 7 is left
      // playing. If a playing one has no rule of its own, the new sound is not played at all. This
      // runs after the load, so it judges what is playing at that moment.
      for (const std::string& m : rule->second.Mutexs) {
        if (!manager->IsPlaying(m, SoundType::UI, "ogg")) continue;
        auto other = manager->audioCompDic.find(m);
        if (other == manager->audioCompDic.end()) return;
        if (other->second.Weight < rule->second.Weight) manager->StopSound(m, SoundType::UI);
      }
    }
    data->Play(0.0f);
  });
}

void SoundManager::PlayButtonDownSound() {
  PlayUISound("button-down");
}

// The first rule for a name stands; a repeated registration changes neither its weight nor its
// list.
void SoundManager::AddAudioCompatible(const std::string& audioName, std::int32_t weight,
                                      const std::vector<std::string>& mutexs) {
  if (audioCompDic.contains(audioName)) return;
  audioCompDic.emplace(audioName, AudioCompatible{audioName, weight, {mutexs.begin(), mutexs.end()}});
}

// ---- Volumes ----

void SoundManager::ChangeMusicVolume(float volume) {
  if (bgm) bgm->ChangeVolume(volume);
}

// Goes through AudioData::ChangeVolume, so skill sounds are scaled from their own volume and the
// others are set to `volume`.
void SoundManager::ChangeSoundVolume(float volume) {
  for (const auto& [key, data] : sounds.Pairs())
    if (data) data->ChangeVolume(volume);
}

// Closing mutes and does not stop: cached sounds and music run on at volume 0. The flag also makes
// TakeClip and the cached replays use volume 0 until sound is opened again. Opening restores the
// volumes from the settings, not those from before the closing.
void SoundManager::CloseSound(bool close) {
  _closeSound = close;
  if (close) {
    for (const auto& [key, data] : sounds.Pairs())
      if (data && data->audio) data->audio->SetVolume(0.0f);
    if (bgm && bgm->audio) bgm->audio->SetVolume(0.0f);
  } else {
    ChangeSoundVolume(User_Config::SoundVolumn);
    if (bgm) bgm->ChangeVolume(User_Config::MusicVolumn);
  }
}

// ---- Stopping ----

void SoundManager::DestoryBgm() {
  if (!bgm) return;
  // Both fades hold a shared pointer to the data and would go on changing the volume, so they are
  // stopped before the object is destroyed.
  StopRoutine(bgm->fadeInCo);
  StopRoutine(bgm->fadeOutCo);
  bgm->Destory();
  bgm.reset();
}

void SoundManager::StopBGM() {
  if (!bgm) return;
  bgm->Stop();
  DestoryBgm();
}

// Fades the current music out over half a second. `bgm` is emptied at once, so PlayBGM can start
// the next track while this one still sounds; the routine then owns the old data and destroys it.
// The fade-in is stopped first, or both routines would set the same volume.
void SoundManager::LastBgmDown() {
  if (!bgm) return;
  StopRoutine(bgm->fadeInCo);
  const AudioDataPtr released = std::exchange(bgm, nullptr);
  released->fadeOutCo = StartRoutine(AudioData::FadeOut(released, 0.5f));
}

void SoundManager::PauseMusic() {
  if (bgm && bgm->audio) bgm->audio->Pause();
}

void SoundManager::ReplayMusic() {
  if (bgm && bgm->audio) bgm->audio->Play();
}

void SoundManager::StopEffectSound(const std::string& name, SoundType type) {
  // A name with a dot is taken to carry its extension: "hit" becomes "hit.ogg", while "hit.wav"
  // stays as it is.
  const std::string file = name.find('.') == std::string::npos ? fmt::format("{0}.ogg", name) : name;
  const std::string path = GetAudioClipPath(file, type);
  if (!sounds.ContainsKey(path)) return;
  if (const AudioDataPtr data = sounds[path]) data->Stop();
}

void SoundManager::StopEffectSound() {
  sounds.Destroy();
  // The list is emptied before the loop, so `strays_` holds nothing while its former entries are
  // destroyed. CanDestroy is not asked here: a talk sound among the strays is stopped as well.
  for (const AudioDataPtr& data : std::exchange(strays_, {})) {
    data->Stop();
    data->Destory();
  }
}

// The stopped sounds stay cached, so playing them again needs no new load.
void SoundManager::StopSound(SoundType soundType) {
  for (const auto& [key, data] : sounds.Pairs())
    if (data && data->type == soundType && data->IsPlaying()) data->Stop();
}

void SoundManager::StopSound(const std::string& audioName, SoundType type) {
  StopSound(GetAudioClipPath(audioName, type) + ".ogg");
}

// Takes the complete path including the extension; the overload with a type builds it and assumes
// ".ogg".
void SoundManager::StopSound(const std::string& audioPath) {
  // Up to three reads.
  if (!sounds.ContainsKey(audioPath)) return;
  if (!sounds[audioPath]->audio) return;
  if (!sounds[audioPath]->audio->IsPlaying()) return;
  sounds[audioPath]->Stop();
}

// The music ends at once, without the fade of LastBgmDown.
void SoundManager::Clear() {
  StopBGM();
  StopEffectSound();
}

// Looks in the cache alone: a sound whose clip is still loading, or one kept as a stray, counts as
// not playing.
bool SoundManager::IsPlaying(const std::string& name, SoundType type, const std::string& extension) {
  const std::string path = GetAudioClipPath(name, type) + "." + extension;
  if (!sounds.ContainsKey(path)) return false;
  if (!sounds[path]->audio) return false;
  return sounds[path]->audio->IsPlaying();
}

}  // namespace Brimwick
