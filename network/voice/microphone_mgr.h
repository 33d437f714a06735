#pragma once
// MicrophoneMgr: records short voice clips from the default microphone, saves each as a 16-bit PCM WAV
// file under "RecordClips" in the persistent data folder, and plays saved clips back through a cache of
// at most 20 loaded clips; a clip leaving the cache takes its file with it. Self-creating on the object
// "MicManager", not kept across scene loads; each creation empties the folder, so recordings never
// outlive a run. The voice service's upload and download are present but do nothing. No script binding.
// Main thread only.
//
// Record ids name files: only [A-Za-z0-9_-]{1,64} is taken; any other id is refused with a log line.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

// The result of a save.
struct Micdata {
  std::string recordedAudioPath;  // the WAV file's full path
  std::int32_t time = 0;          // whole seconds, truncated
};

class MicrophoneMgr : public engine::Component {
  ZR5_TYPE(MicrophoneMgr, engine::Component, "MicrophoneMgr")

 public:
  // Recording length at most, in seconds.
  static constexpr std::int32_t maxClipLen = 30;
  // Samples per second of a recording.
  static constexpr std::int32_t kFrequency = 14100;
  static constexpr std::int32_t maxCache = 20;
  static constexpr const char* kFolder = "RecordClips";

  // The microphone names found at the last creation.
  static inline std::vector<std::string> micArray;

  // The instance, made first when there is none (which empties "RecordClips").
  static MicrophoneMgr* Inst();

  // Records from the default microphone into a new clip of maxClipLen seconds at kFrequency, not looping;
  // the clip becomes the audio source's.
  void StartRecord();
  // Cuts the recording to what was heard, ends it and writes it as the file of `fid`. None when nothing
  // was heard yet (the recording goes on) or `fid` is refused.
  std::optional<Micdata> SaveRecord(const std::string& fid);
  // Ends a running recording and stops the source.
  void StopRecord();
  // Plays the saved recording `recordName` (from the cache, else from its file), trims the cache, then
  // calls `callback`. Without the file it would download it; the download does nothing, so nothing plays
  // and the callback is not called. A failure while playing is logged and ends the play.
  void PlayRecord(const std::string& recordName, const std::string& serverurl,
                  std::function<void()> callback);
  // The voice service's steps: empty. DownLoad never calls `action`; UploadRecord answers 1.
  void DownLoad(const std::string& serverurl, const std::string& recordName, const std::string& localPath,
                std::function<void()> action);
  std::int32_t UploadRecord(const std::string& serverUri, const std::string& fid,
                            const std::string& filename);
  // While more than 20 clips are cached: the oldest added leaves, with its file. `keep` (the clip just
  // added) never leaves.
  void CheckCacheCount(std::string_view keep = {});
  // Deletes the folder with everything in it (links inside are removed, never followed) and makes it
  // again, empty.
  void RemoveOldWav();

  // The player and the recording's holder, added on first use.
  engine::AudioSource* audio();
  // "<persistent data>/RecordClips/<id>.wav"; none for a refused id.
  static std::optional<std::string> RecordPath(std::string_view id);
  static bool IsRecordId(std::string_view id);
  std::size_t CachedCount() const { return clipCache.size(); }
  bool IsCached(const std::string& name) const { return clipCache.contains(name); }

 protected:
  void OnDestroy() override;

 private:
  void Play(const std::string& recordName, const std::string& path, const std::function<void()>& callback);

  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> clipCache;
  std::list<std::string> order_;  // the cache's names, oldest first
  engine::Handle<engine::AudioSource> _audio;
  static inline engine::Handle<MicrophoneMgr> m_instance;
};
