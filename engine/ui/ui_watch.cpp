#include "engine/ui/ui_watch.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/canvas_update.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

struct Lists {
  std::vector<RectTransform*> rects;
  std::vector<WatchedSettings*> watched;
  // The frame of the last look; -1 for none since the reset.
  int collectedFrame = -1;
};

// Never freed: rectangles and components of the last engine go after static destruction begins.
Lists& TheLists() {
  static Lists* lists = new Lists();
  return *lists;
}

[[maybe_unused]] const bool kResetRegistered =
    (Engine::AddResetListener([] { TheLists().collectedFrame = -1; }), true);

// Swap-removal: the last entry takes the leaving one's place and index.
template <typename T>
void Take(std::vector<T*>& list, T* item, std::size_t& index, auto&& indexOf) {
  if (index >= list.size() || list[index] != item) return;
  T* last = list.back();
  list[index] = last;
  indexOf(last) = index;
  list.pop_back();
}

}  // namespace

WatchedSettings::WatchedSettings() {
  UiWatch::Add(this);
}

WatchedSettings::WatchedSettings(const WatchedSettings&) : WatchedSettings() {}

WatchedSettings::~WatchedSettings() {
  UiWatch::Remove(this);
}

void UiWatch::Add(RectTransform* rect) {
  // Marks are taken and dropped by the canvas update, which must run even without graphics.
  CanvasUpdateRegistry::Install();
  Lists& lists = TheLists();
  rect->watchIndex_ = lists.rects.size();
  lists.rects.push_back(rect);
}

void UiWatch::Remove(RectTransform* rect) {
  Take(TheLists().rects, rect, rect->watchIndex_,
       [](RectTransform* r) -> std::size_t& { return r->watchIndex_; });
}

void UiWatch::Add(WatchedSettings* watched) {
  Lists& lists = TheLists();
  watched->watchIndex_ = lists.watched.size();
  lists.watched.push_back(watched);
}

void UiWatch::Remove(WatchedSettings* watched) {
  Take(TheLists().watched, watched, watched->watchIndex_,
       [](WatchedSettings* w) -> std::size_t& { return w->watchIndex_; });
}

void UiWatch::Collect() {
  Lists& lists = TheLists();
  // Inside a frame the first look is the frame's; one asked for between frames (a test, a measurement)
  // does not stand for the next frame's.
  if (Engine& engine = Engine::Get(); engine.InFrame()) {
    const int frame = engine.GetClock().frameCount;
    if (lists.collectedFrame == frame) return;
    lists.collectedFrame = frame;
  }
  // Index loops: a check may create or destroy elements.
  for (std::size_t i = 0; i < lists.rects.size(); ++i) {
    RectTransform* rect = lists.rects[i];
    // An inactive one is laid out when it is activated; a dead one is about to go.
    if (!rect->active_ || !rect->SeenChanged() || !rect->IsAlive()) continue;
    rect->TakeSeen();
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    LayoutRebuilder::MarkSizesForCheck(rect);
  }
  for (std::size_t i = 0; i < lists.watched.size(); ++i) lists.watched[i]->CheckSettings();
}

}  // namespace engine
