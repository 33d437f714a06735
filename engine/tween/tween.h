#pragma once
// Tweens: a property animated from its value at the start to an end value over a duration, with an ease,
// a start delay, loops, scaled or unscaled time and completion and update callbacks.
//
//   Tweens::LocalMove(transform, {0, 100, 0}, 0.5f).SetEase(Ease::OutQuad).SetDelay(0.2f).OnComplete(done);
//
// - Tweens advance once per frame, in the update of a runner component kept across scene loads, by the
//   frame's scaled delta or, with SetUnscaledTime, its real one. A tween made during a frame first
//   advances in the next one; a tween made between frames advances in the next frame.
// - The start value is taken when the delay is over. Loops: SetLoops(n) plays n passes (-1 endlessly);
//   Restart starts each pass from the start value, Yoyo runs every other pass backwards, Incremental goes on
//   from where the last pass ended.
// - Relative tweens take the end value as an offset from the start. A relative move adds its change to the
//   position each frame, so several relative moves of one transform add up instead of fighting.
// - A tween dies with its target: once the object it animates is destroyed it is killed without callbacks.
//   Callbacks should hold their own owners by handle; an exception of a callback is caught and logged.
// - A Tween is a handle: it reads as inactive once the tween has completed or been killed.
// Main thread only.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/tween/ease.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Transform;

namespace detail {
struct TweenCore;
}

class Tween {
 public:
  Tween() = default;
  // The handle of a tween the library made (Tweens makes them).
  explicit Tween(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  // Not yet completed or killed.
  bool IsActive() const;
  // Active and not paused (a tween in its delay is playing).
  bool IsPlaying() const;
  // Seconds advanced so far, the delay included.
  float Elapsed() const;
  // The object the tween animates, or none.
  Object* Target() const;

  // Settings, for a tween that has not started yet (later calls are ignored, except the callbacks).
  // Default 0 seconds.
  Tween& SetDelay(float seconds);
  // Default 1 pass, Restart.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Default Ease::Unset: Tweens::defaultEase.
  Tween& SetEase(Ease ease);
  // Real time instead of the game's scaled time (default false).
  Tween& SetUnscaledTime(bool unscaled = true);
  // Default false.
  Tween& SetRelative(bool relative = true);
  // Runs once when the last pass ends (or Kill(true) completes the tween); never for a killed one.
  Tween& OnComplete(std::function<void()> callback);
  // Runs after every frame's change.
  Tween& OnUpdate(std::function<void()> callback);

  void Pause();
  void Play();
  // Stops the tween; with `complete` it first jumps to its end (the end of the current pass for an endless
  // tween) and runs its completion.
  void Kill(bool complete = false);

 private:
  std::shared_ptr<detail::TweenCore> Core() const { return core_.lock(); }
  std::weak_ptr<detail::TweenCore> core_;
};

class Tweens {
 public:
  Tweens() = delete;

  // World and local position.
  static Tween Move(Transform* target, Vector3 to, float duration);
  static Tween LocalMove(Transform* target, Vector3 to, float duration);
  // World and local rotation to the Euler angles `to`, the shorter way round.
  static Tween Rotate(Transform* target, Vector3 to, float duration);
  static Tween LocalRotate(Transform* target, Vector3 to, float duration);
  static Tween Scale(Transform* target, Vector3 to, float duration);
  // The alpha of a canvas group or of a graphic's colour.
  static Tween Fade(CanvasGroup* target, float to, float duration);
  static Tween Fade(Graphic* target, float to, float duration);
  static Tween ColorTo(Graphic* target, Color to, float duration);
  // A number from `from` to `to`, handed to `setter` each frame; the tween dies with `owner` when one is
  // given.
  static Tween Value(Object* owner, float from, float to, float duration, std::function<void(float)> setter);
  // Swings the position, scale or Euler rotation by `punch` and back, `vibrato` times, each swing back
  // `elasticity` (0 to 1) as far as the one out; ends where it started.
  static Tween PunchPosition(Transform* target, Vector3 punch, float duration, int vibrato = 10,
                             float elasticity = 1.0f);
  static Tween PunchScale(Transform* target, Vector3 punch, float duration, int vibrato = 10,
                          float elasticity = 1.0f);
  static Tween PunchRotation(Transform* target, Vector3 punch, float duration, int vibrato = 10,
                             float elasticity = 1.0f);
  // Shakes by random offsets within `strength` on each axis, `vibrato` times per second, fading out; ends
  // where it started.
  static Tween ShakePosition(Transform* target, float duration, Vector3 strength, int vibrato = 10);
  static Tween ShakeRotation(Transform* target, float duration, Vector3 strength, int vibrato = 10);
  static Tween ShakeScale(Transform* target, float duration, Vector3 strength, int vibrato = 10);

  // Kills every tween of `target` (with `complete`, completing them); returns how many.
  static int Kill(const Object* target, bool complete = false);
  static int KillAll(bool complete = false);
  // Tweens not yet completed or killed.
  static int ActiveCount();

  // The ease of tweens left at Ease::Unset (default OutQuad).
  static Ease defaultEase;
};

// Advances the tweens; made on demand on a kept object "[Tweens]". Not meant for templates.
class TweenRunner : public Component {
  ZR5_TYPE(TweenRunner, Component, "Engine.TweenRunner")

 public:
  static TweenRunner& Instance();
  void Add(std::shared_ptr<detail::TweenCore> tween);
  const std::vector<std::shared_ptr<detail::TweenCore>>& All() const { return tweens_; }
  // The tweens of that target still listed, in the order they were made.
  std::vector<std::shared_ptr<detail::TweenCore>> Of(const Object* target) const;

 protected:
  void OnUpdate() override;

 private:
  void Unindex(const detail::TweenCore& tween);

  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
  // The same tweens by the target they were made for, so that killing one object's tweens walks only
  // those; an entry goes when its tween leaves tweens_.
  std::unordered_map<const Object*, std::vector<std::shared_ptr<detail::TweenCore>>> byTarget_;
};

}  // namespace engine
