/*
 * Holds one recording in shared static state. Start creates the clip and hands it to the caller
 * while keeping a reference, Feed writes into that same clip, and the queries answer from the
 * flags and the position. SetDevices must come before Start, which finds nothing in an empty list.
 */
#include "engine/audio/microphone.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {
namespace {

struct Capture {
  std::vector<std::string> devices;
  std::shared_ptr<AudioClip> clip;
  std::string device;
  bool loop = false;
  bool recording = false;
  bool filled = false;  // a recording that ended because its clip is full keeps its position
  std::int64_t position = 0;
};

Capture& State() {
  static Capture capture;
  // Runs once, on first use, so that an engine reset also clears this state.
  static const bool resetRegistered = (Engine::AddResetListener([] { Microphone::Reset(); }), true);
  (void)resetRegistered;
  return capture;
}

// An empty name matches whichever device is in use.
bool Matches(const Capture& c, std::string_view device) {
  return device.empty() || device == c.device;
}

}  // namespace

const std::vector<std::string>& Microphone::Devices() {
  return State().devices;
}

void Microphone::SetDevices(std::vector<std::string> names) {
  State().devices = std::move(names);
}

std::shared_ptr<AudioClip> Microphone::Start(std::string_view device, bool loop, int lengthSec,
                                             int frequency) {
  Capture& c = State();
  // Done before the checks, so even a Start that fails ends the running recording.
  c.recording = c.filled = false;
  c.clip.reset();
  if (c.devices.empty() || lengthSec < 1 || frequency < 1) return nullptr;
  std::string name = device.empty() ? c.devices.front() : std::string(device);
  if (std::find(c.devices.begin(), c.devices.end(), name) == c.devices.end()) return nullptr;
  // May throw ArgumentError for a clip over the sample limit; `recording` is set only afterwards,
  // so nothing is then left half started.
  c.clip = AudioClip::Create("Microphone", std::int64_t{lengthSec} * frequency, kChannels, frequency);
  c.device = std::move(name);
  c.loop = loop;
  c.recording = true;
  c.position = 0;
  return c.clip;
}

void Microphone::End(std::string_view device) {
  Capture& c = State();
  if ((c.recording || c.filled) && Matches(c, device)) c.recording = c.filled = false;
}

bool Microphone::IsRecording(std::string_view device) {
  const Capture& c = State();
  return c.recording && Matches(c, device);
}

std::int64_t Microphone::GetPosition(std::string_view device) {
  const Capture& c = State();
  return (c.recording || c.filled) && Matches(c, device) ? c.position : 0;
}

void Microphone::Feed(std::span<const float> samples) {
  Capture& c = State();
  // While recording, the position is below the clip's length, so each pass writes something.
  // Feeding 5 values at position 8 of 10 writes 2; a looping recording then writes 3 from the
  // start and stands at 3, any other drops them and stays at 10.
  while (c.recording && !samples.empty()) {
    const std::int64_t room = c.clip->Samples() - c.position;
    const std::size_t n = std::min<std::size_t>(samples.size(), static_cast<std::size_t>(room));
    c.clip->SetData(samples.first(n), c.position);
    c.position += static_cast<std::int64_t>(n);
    samples = samples.subspan(n);
    if (c.position < c.clip->Samples()) break;
    if (!c.loop) {
      c.recording = false;
      c.filled = true;
      break;
    }
    c.position = 0;
  }
}

void Microphone::Reset() {
  Capture& c = State();
  c = Capture{};
}

}  // namespace engine
