/*
 * Measures how many mesh draws fit into a millisecond, advancing one step each time the camera has
 * rendered. OnCameraRendered moves through the states and Measure adds each frame's draws and time
 * to running totals, from which the score is computed. Drawing and time come from replaceable
 * hooks shared by all instances, and an engine reset clears them.
 */
#include "core/performance_probe.h"

#include <chrono>
#include <utility>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "foundation/text/text_form.h"

namespace {

// Every space in the two log lines is a no-break space.
constexpr const char* kBegin = "Performance\u00a0test\u00a0begin----------------";

PerformanceTest::MeshDrawer& Drawer() {
  static PerformanceTest::MeshDrawer drawer;
  // The hooks belong to the run that set them.
  static const bool resetRegistered = (engine::Engine::AddResetListener(&PerformanceTest::ResetHooks), true);
  (void)resetRegistered;
  return drawer;
}

PerformanceTest::Clock& StopwatchClock() {
  static PerformanceTest::Clock clock;
  return clock;
}

std::int64_t Now() {
  // An empty std::function tests false, so without an installed clock the steady clock is read.
  if (const auto& clock = StopwatchClock()) return clock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Counts whole milliseconds of the time it runs.
class Stopwatch {
 public:
  void Start() { started_ = Now(); }
  // Nanoseconds are summed over all Start and Stop pairs and only converted on reading, so batches
  // shorter than a millisecond still count. The conversion truncates: 1,999,999 ns reads as 1 ms.
  void Stop() { total_ += Now() - started_; }
  std::int64_t ElapsedMilliseconds() const { return total_ / 1000000; }

 private:
  std::int64_t started_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace

void PerformanceTest::SetMeshDrawer(MeshDrawer drawer) {
  Drawer() = std::move(drawer);
}
void PerformanceTest::SetClock(Clock clock) {
  StopwatchClock() = std::move(clock);
}

void PerformanceTest::ResetHooks() {
  Drawer() = nullptr;
  StopwatchClock() = nullptr;
}

void PerformanceTest::OnCameraRendered() {
  // With a mesh and material set, the first call logs the begin line, calls 2 to 11 measure, and
  // call 12 sets Finished.
  switch (_State) {
    case 0:
      engine::Log::Info(kBegin);
      _State = 1;
      break;
    case 1:
      Measure();
      break;
    default:
      Finished = true;
      break;
  }
}

void PerformanceTest::Measure() {
  const engine::Object* meshAsset = mesh.Get();
  if (!meshAsset || !mat) {
    engine::Log::Error("PerformanceTest on '{}' needs a mesh and a material; the test ends without a score",
                       Name());
    // Finished is not set here; the next rendered frame sets it through the default case.
    _State = 2;
    return;
  }
  const engine::Vector3 position(0.0f, 0.0f, -10000.0f);
  const engine::Quaternion rotation = engine::Quaternion::Identity;
  const MeshDrawer& draw = Drawer();
  int draws = 0;
  Stopwatch stopwatch;
  // A frame ends after the batch that brings the time to 17 whole milliseconds, or after 1000
  // batches (100,000 draws), which bounds the loop when the clock hardly moves. Draws are counted
  // even when no drawer is installed.
  for (int batch = 0; batch < 1000; ++batch) {
    stopwatch.Start();
    for (int i = 0; i < 100; ++i)
      if (draw) draw(*meshAsset, *mat, position, rotation);
    stopwatch.Stop();
    draws += 100;
    if (stopwatch.ElapsedMilliseconds() > 16) break;
  }
  _TotalDrawTimes += draws;
  _TotalDrawMilliseconds += stopwatch.ElapsedMilliseconds();
  // No whole millisecond measured yet: no score rather than an infinite one.
  TestScore = _TotalDrawMilliseconds == 0
                  ? 0.0f
                  : static_cast<float>(_TotalDrawTimes) / static_cast<float>(_TotalDrawMilliseconds);
  ++_FrameCount;
  // The frame count here and the two divisors by 10 in the log call must change together. Those
  // divisions are integral, so a total of 173 ms logs a mean of 17.
  if (_FrameCount >= 10) {
    engine::Log::Info(
        "Performance\u00a0test\u00a0draw\u00a0mesh\u00a0time(MS):\u00a0{},\u00a0draw\u00a0times:\u00a0{},"
        "\u00a0score:\u00a0{}",
        _TotalDrawMilliseconds / 10, _TotalDrawTimes / 10, foundation::FloatText(TestScore));
    _State = 2;
  }
}
