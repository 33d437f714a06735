#include "engine/ui/ui_watch.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
namespace {

struct Queue {
  std::vector<WatchedSettings*> written;
  // The frame of the last look; -1 for none since the reset.
  int collectedFrame = -1;
};

// Never freed: components of the last engine go after static destruction begins.
Queue& TheQueue() {
  static Queue* queue = new Queue();
  return *queue;
}

[[maybe_unused]] const bool kResetRegistered =
    (Engine::AddResetListener([] { TheQueue().collectedFrame = -1; }), true);

}  // namespace

WatchedSettings::~WatchedSettings() {
  if (queued_) std::erase(TheQueue().written, this);
}

void WatchedSettings::NoteChange() {
  if (queued_) return;
  queued_ = true;
  TheQueue().written.push_back(this);
}

void UiWatch::Collect() {
  Queue& queue = TheQueue();
  // Inside a frame the first look is the frame's; one asked for between frames (a test, a measurement)
  // does not stand for the next frame's.
  if (Engine& engine = Engine::Get(); engine.InFrame()) {
    const int frame = engine.GetClock().frameCount;
    if (queue.collectedFrame == frame) return;
    queue.collectedFrame = frame;
  }
  if (queue.written.empty()) return;
  // Taken first: a check may write settings again, which the next look sees.
  const std::vector<WatchedSettings*> written = std::move(queue.written);
  queue.written.clear();
  for (WatchedSettings* w : written) w->queued_ = false;
  // Nothing is freed inside a frame, and a look between frames destroys nothing.
  for (WatchedSettings* w : written) w->CheckSettings();
}

}  // namespace engine
