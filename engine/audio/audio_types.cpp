/*
 * Registers the audio components and the clip decoder inside a call_once, so repeated or
 * concurrent calls register them a single time and return only once that is done.
 */
#include "engine/audio/audio_types.h"

#include <mutex>

#include "engine/asset/asset.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/type_info.h"

namespace engine {

void RegisterAudioTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    TypeRegistry::Register<AudioListener>();
    TypeRegistry::Register<AudioSource>();
    AssetDecoders::Register(AssetType::Audio, [](const AssetSource& s) -> std::shared_ptr<Asset> {
      return AudioClip::FromWave(s.bytes, s.What());
    });
  });
}

}  // namespace engine
