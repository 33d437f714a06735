#pragma once
// Makes the audio library's kinds known: the listener to the type registry, clips to bundles.

namespace engine {

// Registers AudioListener, AudioSource and the decoder of audio clips; calling it again changes nothing.
// engine::RegisterEngineTypes calls it.
void RegisterAudioTypes();

}  // namespace engine
