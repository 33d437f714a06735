/*
 * Measures the frame rate and watches it against a limit. OnUpdate counts frames and refreshes
 * mLastFps about once a second; OnLateUpdate adds that figure up frame by frame and judges the
 * average at the end of each window; OnGui draws it. The status goes from None to Limited to
 * UnlockLimit and, after the rest, back to None.
 */
#include "startup/debug/fps.h"

#include <fmt/format.h>

#include <chrono>
#include <utility>

#include "engine/asset/font.h"
#include "engine/core/time.h"
#include "engine/platform/device.h"
#include "engine/render/screen.h"
#include "resources/resource_manager.h"
#include "startup/debug/debug_manager.h"

namespace {

Fps::Clock& LocalClock() {
  static Fps::Clock clock;
  return clock;
}

std::int64_t NowTicks() {
  // An empty clock, the state before SetClock or after passing it an empty function, selects the
  // steady clock.
  if (LocalClock()) return LocalClock()();
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void Fps::SetClock(Clock clock) {
  LocalClock() = std::move(clock);
}

void Fps::Clear() {
  maxFrameCount = 0;
  limitFps = 0;
  totalFps = 0;
  unlockLastTime = 0;
  mCurUnlockTime = 0;
  fpsCallback = nullptr;
  mCurStatus = Status::None;
}

void Fps::SetLimitData(std::int32_t interval, std::int64_t limit, float lastTime, FPSDelegate callback) {
  Clear();
  limitFps = limit;
  unlockLastTime = lastTime;
  // An interval of 5 at a target of 30 gives windows of 150 frames.
  maxFrameCount = interval * engine::Time::TargetFrameRate();
  fpsCallback = std::move(callback);
}

void Fps::Reset() {
  Clear();
}

void Fps::Init() {
  if (!engine::Device::Facts().debugBuild) return;
  style.font =
      Quillmore::Resources::ResourceManager::LoadResource("Fonts/uifont.ttf", engine::Font::StaticType());
  style.fontSize = 20;
}

void Fps::OnStart() {
  mFrameCount = 0;
  mLastFrameTime = 0;
  // mLastFps is static and would otherwise carry over from an earlier instance.
  mLastFps = 0;
  mCurStatus = Status::None;
}

void Fps::OnUpdate() {
  ++mFrameCount;
  const std::int64_t now = TickToMilliSec(NowTicks());
  if (mLastFrameTime == 0) mLastFrameTime = now;
  if (now - mLastFrameTime >= 1000) {
    // Divides by the real span, which may exceed a second: 50 frames in 1250 ms give 40.
    const float seconds = static_cast<float>(now - mLastFrameTime) / 1000.0f;
    mLastFps = static_cast<std::int64_t>(static_cast<float>(mFrameCount) / seconds);
    mFrameCount = 0;
    mLastFrameTime = now;
  }
}

void Fps::OnLateUpdate() {
  if (isPaused || maxFrameCount == 0 || mLastFps == 0) return;
  if (mCurStatus == Status::UnlockLimit) {
    mCurUnlockTime -= engine::Time::DeltaTime();
    // The totals were zeroed when the rest began, so the window after it starts empty.
    if (mCurUnlockTime > 0) return;
    mCurStatus = Status::None;
    mCurUnlockTime = 0;
    return;
  }
  totalFps += mLastFps;
  ++curFrameCount;
  if (curFrameCount < maxFrameCount) return;
  // Integer division drops the fraction: samples 9, 10 and 13 give 32 / 3 = 10, which still counts
  // as at a limit of 10.
  const std::int32_t average = static_cast<std::int32_t>(totalFps) / curFrameCount;
  if (average <= limitFps) {
    // Only a change of state is reported; further slow windows stay silent.
    if (mCurStatus == Status::None) {
      mCurStatus = Status::Limited;
      if (fpsCallback) fpsCallback(Status::Limited, average);
    }
  } else if (mCurStatus == Status::Limited) {
    mCurStatus = Status::UnlockLimit;
    mCurUnlockTime = unlockLastTime;
    if (fpsCallback) fpsCallback(Status::UnlockLimit, average);
  }
  totalFps = 0;
  curFrameCount = 0;
}

void Fps::OnPause(bool pause) {
  // Pausing and resuming both drop the window begun, so no average spans a pause.
  totalFps = 0;
  curFrameCount = 0;
  isPaused = pause;
}

void Fps::OnGui() {
  if (!engine::Device::Facts().debugBuild) return;
  // Without an overlay there are no overlay buttons to give way to.
  if (DebugManager* overlay = DebugManager::Instance(); overlay && overlay->open) return;
  if (mLastFps >= 26)
    style.textColor = engine::Color(0, 1, 0, 1);
  else if (mLastFps >= 16)
    style.textColor = engine::Color(1, 1, 0, 1);
  else
    style.textColor = engine::Color(1, 0, 0, 1);
  engine::Gui::Label(engine::Rect(static_cast<float>(engine::Screen::Width() - 180), 48, 320, 240),
                     fmt::format("fps: {0}", mLastFps), style);
}
