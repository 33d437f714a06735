/*
 * Moves voice clips between the microphone, WAV files and one audio source. That source's clip is
 * also the recording buffer: StartRecord puts it there and SaveRecord reads it back, so playing a
 * record in between would replace what gets saved. Playback loads files into a cache whose map and
 * order list must hold the same names. Every path is built from a checked record id.
 */
#include "network/voice/microphone_mgr.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/audio/microphone.h"
#include "engine/audio/wav.h"
#include "engine/core/scene_object.h"
#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/device.h"

namespace fs = std::filesystem;

namespace {

std::string FolderPath() {
  return engine::Device::Facts().persistentDataPath + "/" + MicrophoneMgr::kFolder;
}

// Record ids from outside are shown without what could break a log line.
std::string Printable(std::string_view id) {
  // The cap of 80 exceeds the longest valid id, so an id that is slightly too long still shows in
  // full.
  std::string out;
  for (char c : id.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  return out;
}

}  // namespace

bool MicrophoneMgr::IsRecordId(std::string_view id) {
  // With no dot or slash allowed, an id stays a single file name inside the folder: "../x" and
  // "a.wav" are both refused.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::optional<std::string> MicrophoneMgr::RecordPath(std::string_view id) {
  if (!IsRecordId(id)) {
    engine::Log::Warning("Refused record id \"{}\": only letters, digits, '_' and '-', 1 to 64",
                         Printable(id));
    return std::nullopt;
  }
  return FolderPath() + "/" + std::string(id) + ".wav";
}

MicrophoneMgr* MicrophoneMgr::Inst() {
  if (m_instance) return m_instance.Get();
  micArray = engine::Microphone::Devices();
  // A missing microphone is logged, but the manager is still made, so saved clips can be played.
  if (micArray.empty()) engine::Log::Error("no mic device");
  for (const std::string& name : micArray) engine::Log::Info("device name = {}", name);
  engine::SceneObject* host = engine::SceneObject::Create("MicManager");
  MicrophoneMgr* manager = host->AddComponent<MicrophoneMgr>();
  m_instance = manager;
  manager->RemoveOldWav();
  return manager;
}

void MicrophoneMgr::OnDestroy() {
  // The check keeps the destruction of another component of this type from clearing the registered
  // instance.
  if (m_instance == this) m_instance.Reset();
}

engine::AudioSource* MicrophoneMgr::audio() {
  if (!_audio) {
    _audio = GetSceneObject()->GetOrAddComponent<engine::AudioSource>();
    // It plays records when asked, never the recording on its own.
    _audio->playOnAwake = false;
  }
  return _audio.Get();
}

void MicrophoneMgr::StartRecord() {
  audio()->SetClip(engine::Microphone::Start("", false, maxClipLen, kFrequency));
}

std::optional<Micdata> MicrophoneMgr::SaveRecord(const std::string& fid) {
  const std::optional<std::string> path = RecordPath(fid);
  if (!path) return std::nullopt;
  // Read before the microphone is ended. The position counts samples per channel, hence the
  // multiplication by the channel count below: 42300 in a mono clip gives 42300 floats, out of the
  // 30 * 14100 = 423000 recorded at most.
  const std::int64_t position = engine::Microphone::GetPosition("");
  const std::shared_ptr<engine::AudioClip> recording = audio()->GetClip();
  if (position < 1 || !recording) return std::nullopt;
  std::vector<float> heard(static_cast<std::size_t>(position * recording->Channels()));
  recording->GetData(heard, 0);
  auto clip =
      engine::AudioClip::Create(recording->Name(), position, recording->Channels(), recording->Frequency());
  clip->SetData(heard, 0);
  audio()->SetClip(clip);
  engine::Microphone::End("");
  fs::create_directories(FolderPath());
  const std::vector<std::uint8_t> bytes = engine::Wav::Encode(*clip);
  // If writing throws, Commit isn't reached, yet the recording has already ended and the source
  // holds the shortened clip.
  engine::AtomicFileWriter file(*path);
  file.Write(bytes);
  file.Commit();
  // Integer division drops the fraction: 50000 / 14100 is reported as 3 seconds.
  return Micdata{*path, static_cast<std::int32_t>(position / kFrequency)};
}

void MicrophoneMgr::StopRecord() {
  // Returning early matters because the same source plays records: without a running recording,
  // playback must not be stopped.
  if (!engine::Microphone::IsRecording("")) return;
  engine::Microphone::End("");
  audio()->Stop();
}

void MicrophoneMgr::PlayRecord(const std::string& recordName, const std::string& serverurl,
                               std::function<void()> callback) {
  const std::optional<std::string> path = RecordPath(recordName);
  if (!path) return;
  std::error_code error;
  // The file is checked before the cache is consulted, so a cached record whose file is gone takes
  // the download path. The error-code overload makes a failed check count as no file.
  if (fs::is_regular_file(*path, error)) {
    Play(recordName, *path, callback);
    return;
  }
  // The handle lets a late completion find out that the component is gone, where a raw `this`
  // would dangle.
  const engine::Handle<MicrophoneMgr> self(this);
  DownLoad(serverurl, recordName, *path, [self, recordName, path = *path, callback] {
    if (MicrophoneMgr* manager = self.Get()) manager->Play(recordName, path, callback);
  });
}

void MicrophoneMgr::Play(const std::string& recordName, const std::string& path,
                         const std::function<void()>& callback) {
  try {
    std::shared_ptr<engine::AudioClip> clip;
    if (auto it = clipCache.find(recordName); it != clipCache.end()) {
      clip = it->second;
    } else {
      std::ifstream in(path, std::ios::binary);
      if (!in) throw engine::IoError("Cannot open " + path);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
      // Decoding comes before both insertions, so a damaged file leaves the map and the list
      // unchanged. A cache hit doesn't move the name in `order_`, so clips leave by first load,
      // not by last play.
      clip = engine::Wav::Decode(bytes, recordName, path);
      clipCache.emplace(recordName, clip);
      order_.push_back(recordName);
    }
    audio()->SetClip(clip);
    // A record played again starts from its beginning, also while it still plays.
    audio()->Stop();
    audio()->Play();
    CheckCacheCount(recordName);
  } catch (const std::exception& e) {
    engine::Log::Exception("Playing record {} failed: {}", recordName, e.what());
    return;
  }
  // Called outside the try block, so an exception from the callback reaches the caller and isn't
  // logged as a playing failure.
  if (callback) callback();
}

void MicrophoneMgr::DownLoad(const std::string&, const std::string&, const std::string&,
                             std::function<void()>) {}

std::int32_t MicrophoneMgr::UploadRecord(const std::string&, const std::string&, const std::string&) {
  return 1;
}

void MicrophoneMgr::CheckCacheCount(std::string_view keep) {
  // With 21 clips cached, one pass drops the oldest, or the second oldest if `keep` is the oldest.
  // The end check stops the loop when just `keep` is left to skip.
  for (auto it = order_.begin();
       clipCache.size() > static_cast<std::size_t>(maxCache) && it != order_.end();) {
    if (*it == keep) {
      ++it;
      continue;
    }
    if (const std::optional<std::string> path = RecordPath(*it)) {
      std::error_code error;
      fs::remove(*path, error);
      if (error) engine::Log::Warning("Cannot delete {}: {}", *path, error.message());
    }
    // Must precede the list erase, which destroys the string that `*it` refers to. A clip still
    // held by the audio source survives through its shared pointer.
    clipCache.erase(*it);
    it = order_.erase(it);
  }
}

void MicrophoneMgr::RemoveOldWav() {
  const std::string folder = FolderPath();
  // remove_all removes links themselves, never what they point to; a link in the folder's place goes too.
  fs::remove_all(folder);
  // A folder that doesn't exist yet is no error for remove_all, so a first run works too. Other
  // file system errors throw and pass through Inst().
  fs::create_directories(folder);
}
