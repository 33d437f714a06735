// Audio clips of bundles: a RIFF WAVE file or an Ogg Vorbis stream (read by the reference decoder). Any
// bytes are a clip with a sane channel count, rate and length, or a FormatError.
#include "engine/audio/audio_clip.h"
#include "engine/log/error.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  try {
    const auto clip = engine::AudioClip::Decode(input.Bytes(), "fuzz");
    if (clip->Channels() < 1 || clip->Frequency() < 1 || clip->Samples() < 0)
      zr5::fuzz::Fail("a clip with channels, rate or length out of range");
  } catch (const engine::FormatError&) {
  }
  return 0;
}
