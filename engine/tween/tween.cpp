/*
 * Runs timed changes of object properties, advanced once per frame. The Tweens factories build a
 * begin and an apply callback, and Start puts them in a TweenCore that the runner owns, handing
 * the caller a Tween made from a weak pointer. On each update Advance turns the elapsed time into
 * a pass and a time fraction, and ApplyPass eases the fraction and calls apply. A tween that ends
 * is only marked dead; the runner removes it from its list and its per-target index once the
 * update's loop is over. Nothing here takes a lock.
 */
#include "engine/tween/tween.h"

#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

// Read at every applied step of a tween whose ease is Unset, so a change also alters tweens
// already running.
Ease Tweens::defaultEase = Ease::OutQuad;

namespace {
// A new run starts with the library's own default ease.
[[maybe_unused]] const bool kDefaultEaseReset =
    (Engine::AddResetListener([] { Tweens::defaultEase = Ease::OutQuad; }), true);
}  // namespace

namespace detail {

struct TweenCore {
  Handle<Object> target;
  // The target's address when the tween was made: its key in the runner's index, also once it is gone.
  const Object* targetKey = nullptr;
  // Tells a tween made without a target from one whose target was destroyed, since the handle is
  // empty in both cases. Only the second counts as gone.
  bool hasTarget = false;
  float duration = 0.0f;
  float delay = 0.0f;
  // Negative means endless; 0 runs one pass, like 1 (see Passes).
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Unset;
  bool unscaled = false;
  bool relative = false;

  // Includes the delay and all passes so far. A double, so that small frame steps still add up on
  // a tween that loops for a long time.
  double elapsed = 0.0;
  // Set by Begin. From then on the setters for delay, loops, ease, time source and relative mode
  // do nothing.
  bool started = false;
  bool paused = false;
  // Marks the tween as over. It may stay in the runner's list until the end of its next update, so
  // code that walks the list must test this.
  bool dead = false;
  int firstFrame = 0;
  // The pass applied last; completing an endless tween by Kill ends it on this one.
  int pass = 0;

  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  // Takes the start value; then applies the progress of a pass: `u` the time fraction (reversed on a yoyo's
  // backward pass), `eased` its eased value, `offsetPasses` the passes an incremental loop has added.
  std::function<void(const TweenCore&)> begin;
  std::function<void(float u, float eased, int offsetPasses)> apply;
  // What the callbacks share, when they hold only its address.
  std::shared_ptr<void> state;

  bool TargetGone() const { return hasTarget && !target; }
};

}  // namespace detail

namespace {

using detail::TweenCore;

// Summed frame steps can fall just short of the end. With this tolerance a one-second tween at
// 0.999995 finishes in this frame instead of the next.
constexpr double kTimeEpsilon = 1e-5;

// Logs what a callback throws and swallows it, so that one failing tween does not keep the runner
// from advancing the others. The tween itself goes on.
template <typename F>
void Guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception("Tween {}: {}", what, e.what());
  } catch (...) {
    Log::Exception("Tween {}: unknown exception", what);
  }
}

int Passes(const TweenCore& t) {
  return t.loops < 0 ? -1 : std::max(1, t.loops);
}

// Applies one point of one pass. On a yoyo's odd passes the time is reversed before easing, so the
// way back retraces the same curve: pass 1 at u = 0.25 applies the value of 0.75. An incremental
// loop instead passes on the number of passes already completed.
void ApplyPass(TweenCore& t, int pass, float u) {
  t.pass = pass;
  const bool backwards = t.loopType == LoopType::Yoyo && pass % 2 == 1;
  const float progress = backwards ? 1.0f - u : u;
  const float eased = EaseValue(t.ease == Ease::Unset ? Tweens::defaultEase : t.ease, progress);
  const int offsetPasses = t.loopType == LoopType::Incremental ? pass : 0;
  if (t.apply) Guarded("update", [&] { t.apply(progress, eased, offsetPasses); });
}

// The flag is set before the callback, so a start that throws is not tried again on the next
// frame.
void Begin(TweenCore& t) {
  t.started = true;
  if (t.begin) Guarded("start", [&] { t.begin(t); });
}

void Finish(TweenCore& t) {
  // Dead before the callback runs, so a Kill from inside it returns at once and the completion
  // cannot run twice.
  t.dead = true;
  if (t.onComplete) {
    // The tween is over before its completion runs, so a completion may start a new tween of the target.
    std::function<void()> done = std::move(t.onComplete);
    // A moved-from function is left in an unspecified state, so it is emptied explicitly.
    t.onComplete = nullptr;
    Guarded("completion", done);
  }
}

// Moves one tween on by dt: waits out the delay, takes the start value once, then applies the
// current point. A paused tween gains no time, and one whose target is gone dies without its
// completion.
void Advance(TweenCore& t, float dt) {
  if (t.dead || t.paused) return;
  if (t.TargetGone()) {
    t.dead = true;
    return;
  }
  t.elapsed += dt;
  if (t.elapsed + kTimeEpsilon < t.delay) return;
  if (!t.started) {
    Begin(t);
    // Begin runs a callback, so the target is tested again before anything is written to it.
    if (t.TargetGone()) {
      t.dead = true;
      return;
    }
  }
  const double position = t.elapsed - t.delay;
  const int passes = Passes(t);
  bool finished = false;
  int pass = 0;
  float u = 1.0f;
  // A tween without duration jumps to the end of its last pass, which also avoids dividing by zero
  // below. An endless one finishes too, after a single pass.
  if (t.duration <= 0.0f) {
    pass = passes < 0 ? 0 : passes - 1;
    finished = true;
  } else if (passes > 0 && position + kTimeEpsilon >= static_cast<double>(passes) * t.duration) {
    // However far the frame overshot, the last pass ends at exactly u = 1: two loops of 0.5 s at
    // position 1.2 give pass 1, u = 1.
    pass = passes - 1;
    finished = true;
  } else {
    // With a duration of 0.5 and a position of 1.2 in an endless tween, this is pass 2 and u =
    // (1.2 - 1.0) / 0.5 = 0.4. A long frame may skip whole passes.
    pass = static_cast<int>(std::floor(position / t.duration));
    u = static_cast<float>((position - static_cast<double>(pass) * t.duration) / t.duration);
  }
  ApplyPass(t, pass, u);
  if (t.onUpdate && !t.TargetGone()) Guarded("update callback", t.onUpdate);
  // The callbacks above may have killed the tween, and a completing Kill has then already run the
  // completion.
  if (finished && !t.dead) Finish(t);
}

// Kept apart from TweenRunner::Instance so that killing or counting tweens can look for the runner
// without creating one.
Handle<TweenRunner>& RunnerSlot() {
  static Handle<TweenRunner> runner;
  return runner;
}

Tween Start(Object* target, float duration, std::function<void(const TweenCore&)> begin,
            std::function<void(float, float, int)> apply, std::shared_ptr<void> state = nullptr) {
  auto core = std::make_shared<TweenCore>();
  core->target = target;
  core->targetKey = target;
  core->hasTarget = target != nullptr;
  core->duration = duration;
  core->begin = std::move(begin);
  core->apply = std::move(apply);
  core->state = std::move(state);
  // Made inside a frame: first advanced by the next one, whatever the order of this frame's updates.
  core->firstFrame = Time::FrameCount() + (Engine::Get().InFrame() ? 1 : 0);
  // Taken before the move below hands the only owning reference to the runner.
  std::weak_ptr<TweenCore> weak = core;
  TweenRunner::Instance().Add(std::move(core));
  return Tween(weak);
}

// A property read by `get()` and written by `set(value)`.
template <typename V, typename Get, typename Set>
struct Accessor {
  Get read;
  Set write;
  V get() const { return read(); }
  void set(V v) const { write(v); }
};
// Deduces the two callable types, so that a caller names only V.
template <typename V, typename Get, typename Set>
Accessor<V, Get, Set> Access(Get get, Set set) {
  return {std::move(get), std::move(set)};
}

// A tween of a value with +, - and * float: absolute, or (relative) adding its change to the property. The
// property and the values live in one block the tween keeps; its callbacks hold only the block's address,
// small enough to sit in the callbacks themselves.
template <typename V, typename Property>
Tween ValueTween(Object* target, float duration, Property property, V to) {
  struct State {
    Property property;
    V to, start{}, end{}, applied{};
    bool relative = false;
  };
  auto state = std::make_shared<State>(State{std::move(property), to});
  // A plain pointer is enough because the core stores the owning one next to the callbacks;
  // capturing that would make them larger.
  State* s = state.get();
  auto begin = [s](const TweenCore& t) {
    // Read when the tween starts and not when it is made, so after a delay it sets out from
    // wherever the property is by then.
    s->start = s->property.get();
    s->relative = t.relative;
    s->end = t.relative ? s->start + s->to : s->to;
    s->applied = V{};
  };
  auto apply = [s](float, float eased, int offsetPasses) {
    // Incremental passes add whole steps: from 0 to 10, pass 2 at eased 0.5 gives 10 * 2.5 = 25.
    const V change = (s->end - s->start) * (eased + static_cast<float>(offsetPasses));
    if (s->relative) {
      // Adds only what is new since the last call, so several relative tweens of one property add
      // up. Going from eased 0.3 to 0.5 of a change of 10 adds 5 - 3 = 2.
      s->property.set(s->property.get() + (change - s->applied));
      s->applied = change;
    } else {
      // Writes the value outright, so whatever else moved the property since the last call is
      // overwritten.
      s->property.set(s->start + change);
    }
  };
  return Start(target, duration, begin, apply, std::move(state));
}
template <typename V, typename Get, typename Set>
Tween ValueTween(Object* target, float duration, Get get, Set set, V to) {
  return ValueTween<V>(target, duration, Access<V>(std::move(get), std::move(set)), to);
}

Tween RotationTween(Transform* target, float duration, bool local, Vector3 to) {
  struct State {
    Quaternion start, end;
  };
  auto state = std::make_shared<State>();
  // Advance tests the target before it runs either callback, so they use the handle without a test
  // of their own.
  Handle<Transform> h(target);
  auto get = [h, local] { return local ? h->LocalRotation() : h->Rotation(); };
  auto begin = [state, get, to](const TweenCore& t) {
    state->start = get();
    // A relative rotation multiplies on the right, turning the target about its own axes as they
    // stand at the start.
    state->end = t.relative ? state->start * Quaternion::Euler(to) : Quaternion::Euler(to);
  };
  auto apply = [state, h, local](float, float eased, int) {
    // Unclamped, because the back and elastic curves pass outside 0..1 and should overshoot the
    // end.
    const Quaternion q = Quaternion::SlerpUnclamped(state->start, state->end, eased);
    local ? h->SetLocalRotation(q) : h->SetRotation(q);
  };
  return Start(target, duration, std::move(begin), std::move(apply));
}

// A swing around the start value that ends where it began: `offset(u)` for the time fraction u.
Tween OffsetTween(Transform* target, float duration, std::function<Vector3()> get,
                  std::function<void(Vector3)> set, std::function<Vector3(float)> offset) {
  auto start = std::make_shared<Vector3>();
  auto begin = [start, get](const TweenCore&) { *start = get(); };
  // Uses the time fraction and ignores the eased value, so SetEase has no effect on punches and
  // position or scale shakes.
  auto apply = [start, set, offset](float u, float, int) { set(*start + offset(u)); };
  return Start(target, duration, std::move(begin), std::move(apply));
}

// A sine of `vibrato` half waves whose height shrinks evenly to zero. Half waves against the punch
// are scaled by elasticity, so at 0 the value never swings past its start. With vibrato 4, u =
// 0.125 gives 0.875 of the punch and u = 0.375 gives -0.625 of it times elasticity.
std::function<Vector3(float)> PunchCurve(Vector3 punch, int vibrato, float elasticity) {
  const float swings = static_cast<float>(std::max(1, vibrato));
  const float back = Math::Clamp01(elasticity);
  return [punch, swings, back](float u) {
    const float wave = std::sin(u * swings * Math::kPi);
    return punch * ((1.0f - u) * (wave < 0.0f ? wave * back : wave));
  };
}

std::function<Vector3(float)> ShakeCurve(Vector3 strength, float duration, int vibrato) {
  // Vibrato counts points per second: 10 over 0.5 s makes 5 segments. At least one is kept, so the
  // divisions by count hold.
  const int count = std::max(1, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
  auto points = std::make_shared<std::vector<Vector3>>();
  Random& random = Random::Shared();
  for (int i = 0; i < count; ++i) {
    // Later points lie closer to the start value; with 5 segments the factors are 1, 0.8, 0.6 and
    // so on.
    const float fade = 1.0f - static_cast<float>(i) / static_cast<float>(count);
    points->push_back(Vector3(random.Range(-1.0f, 1.0f) * strength.x, random.Range(-1.0f, 1.0f) * strength.y,
                              random.Range(-1.0f, 1.0f) * strength.z) *
                      fade);
  }
  points->push_back(Vector3::Zero);
  return [points, count](float u) {
    // From the start value to the first point, then from point to point, ending at the start value.
    const float at = u * static_cast<float>(count);
    // At u = 1 the floor equals count, so the index is held at the last segment and the blend ends
    // fully on zero. With 5 segments, u = 0.5 gives at = 2.5: halfway between points 1 and 2.
    const int i = std::min(count - 1, static_cast<int>(std::floor(at)));
    const Vector3 from = i == 0 ? Vector3::Zero : (*points)[static_cast<std::size_t>(i - 1)];
    const Vector3 to = i == count - 1 ? Vector3::Zero : (*points)[static_cast<std::size_t>(i)];
    return Vector3::LerpUnclamped(from, to, at - static_cast<float>(i));
  };
}

auto PositionGetter(Transform* t, bool local) {
  Handle<Transform> h(t);
  return [h, local] { return local ? h->LocalPosition() : h->Position(); };
}
auto PositionSetter(Transform* t, bool local) {
  Handle<Transform> h(t);
  return [h, local](Vector3 p) { local ? h->SetLocalPosition(p) : h->SetPosition(p); };
}

}  // namespace

// ---- Tween ----

bool Tween::IsActive() const {
  auto core = Core();
  return core && !core->dead && !core->TargetGone();
}

bool Tween::IsPlaying() const {
  auto core = Core();
  // IsActive is false for a missing core, so the pointer is read only when it is set. A tween
  // still in its delay counts as playing.
  return IsActive() && !core->paused;
}

float Tween::Elapsed() const {
  auto core = Core();
  return core ? static_cast<float>(core->elapsed) : 0.0f;
}

Object* Tween::Target() const {
  auto core = Core();
  return core ? core->target.Get() : nullptr;
}

Tween& Tween::SetDelay(float seconds) {
  // Fixed once started, because the position within the passes is measured from the end of the
  // delay. Negative delays become zero.
  if (auto core = Core(); core && !core->started) core->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto core = Core(); core && !core->started) {
    // Every negative count is stored as -1, the mark for endless.
    core->loops = loops < 0 ? -1 : loops;
    core->loopType = type;
  }
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto core = Core(); core && !core->started) core->ease = ease;
  return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
  if (auto core = Core(); core && !core->started) core->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (auto core = Core(); core && !core->started) core->relative = relative;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  // Replaces an earlier callback instead of adding to it, and unlike the settings above is
  // accepted after the start.
  if (auto core = Core()) core->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (auto core = Core()) core->onUpdate = std::move(callback);
  return *this;
}

void Tween::Pause() {
  if (auto core = Core()) core->paused = true;
}

void Tween::Play() {
  if (auto core = Core()) core->paused = false;
}

void Tween::Kill(bool complete) {
  auto core = Core();
  if (!core || core->dead) return;
  // A plain kill leaves the property where it is and runs no completion; so does a completing one
  // whose target is gone.
  if (!complete || core->TargetGone()) {
    core->dead = true;
    return;
  }
  // Still in its delay: the start value must be taken before the end can be applied.
  if (!core->started) Begin(*core);
  const int passes = Passes(*core);
  // Jumps to the end of the last pass, or of the current one when endless. A yoyo of 2 loops ends
  // on pass 1, which runs backwards, and so lands on its start value.
  ApplyPass(*core, passes < 0 ? core->pass : passes - 1, 1.0f);
  if (!core->dead) Finish(*core);
}

// ---- Tweens ----

Tween Tweens::Move(Transform* target, Vector3 to, float duration) {
  return ValueTween<Vector3>(target, duration, PositionGetter(target, false), PositionSetter(target, false),
                             to);
}

Tween Tweens::LocalMove(Transform* target, Vector3 to, float duration) {
  return ValueTween<Vector3>(target, duration, PositionGetter(target, true), PositionSetter(target, true),
                             to);
}

Tween Tweens::Rotate(Transform* target, Vector3 to, float duration) {
  return RotationTween(target, duration, false, to);
}

Tween Tweens::LocalRotate(Transform* target, Vector3 to, float duration) {
  return RotationTween(target, duration, true, to);
}

Tween Tweens::Scale(Transform* target, Vector3 to, float duration) {
  Handle<Transform> h(target);
  return ValueTween<Vector3>(
      target, duration, [h] { return h->LocalScale(); }, [h](Vector3 s) { h->SetLocalScale(s); }, to);
}

Tween Tweens::Fade(CanvasGroup* target, float to, float duration) {
  Handle<CanvasGroup> h(target);
  return ValueTween<float>(
      target, duration, [h] { return h->alpha; }, [h](float a) { h->alpha = a; }, to);
}

Tween Tweens::Fade(Graphic* target, float to, float duration) {
  Handle<Graphic> h(target);
  return ValueTween<float>(
      target, duration, [h] { return h->color.a; },
      [h](float a) {
        Color color = h->color;
        color.a = a;
        h->color = color;  // the whole value, so that the graphic hears of it
      },
      to);
}

Tween Tweens::ColorTo(Graphic* target, Color to, float duration) {
  Handle<Graphic> h(target);
  return ValueTween<Color>(
      target, duration, [h] { return h->color; }, [h](Color c) { h->color = c; }, to);
}

Tween Tweens::Value(Object* owner, float from, float to, float duration, std::function<void(float)> setter) {
  // The value itself is the property: the setter hears each new one.
  struct Held {
    float current;
    std::function<void(float)> setter;
    float get() const { return current; }
    void set(float v) {
      current = v;
      if (setter) setter(v);
    }
  };
  // The start callback reads `from` out of the block, and a relative tween then ends at from + to.
  // Without an owner the tween never counts as gone and is not in the target index, so only its
  // own handle or KillAll can stop it early.
  return ValueTween<float>(owner, duration, Held{from, std::move(setter)}, to);
}

Tween Tweens::PunchPosition(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity) {
  return OffsetTween(target, duration, PositionGetter(target, true), PositionSetter(target, true),
                     PunchCurve(punch, vibrato, elasticity));
}

Tween Tweens::PunchScale(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity) {
  Handle<Transform> h(target);
  return OffsetTween(
      target, duration, [h] { return h->LocalScale(); }, [h](Vector3 s) { h->SetLocalScale(s); },
      PunchCurve(punch, vibrato, elasticity));
}

Tween Tweens::PunchRotation(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity) {
  Handle<Transform> h(target);
  auto start = std::make_shared<Quaternion>();
  auto curve = PunchCurve(punch, vibrato, elasticity);
  // Rotations are combined by multiplying, not adding, so this does not go through OffsetTween.
  // The curve's vector is read as Euler angles on top of the start rotation.
  return Start(
      target, duration, [h, start](const TweenCore&) { *start = h->LocalRotation(); },
      [h, start, curve](float u, float, int) { h->SetLocalRotation(*start * Quaternion::Euler(curve(u))); });
}

Tween Tweens::ShakePosition(Transform* target, float duration, Vector3 strength, int vibrato) {
  return OffsetTween(target, duration, PositionGetter(target, true), PositionSetter(target, true),
                     ShakeCurve(strength, duration, vibrato));
}

Tween Tweens::ShakeRotation(Transform* target, float duration, Vector3 strength, int vibrato) {
  Handle<Transform> h(target);
  auto start = std::make_shared<Quaternion>();
  // The random points are drawn here, once, so every loop of the tween repeats the same shake.
  auto curve = ShakeCurve(strength, duration, vibrato);
  return Start(
      target, duration, [h, start](const TweenCore&) { *start = h->LocalRotation(); },
      [h, start, curve](float u, float, int) { h->SetLocalRotation(*start * Quaternion::Euler(curve(u))); });
}

Tween Tweens::ShakeScale(Transform* target, float duration, Vector3 strength, int vibrato) {
  Handle<Transform> h(target);
  return OffsetTween(
      target, duration, [h] { return h->LocalScale(); }, [h](Vector3 s) { h->SetLocalScale(s); },
      ShakeCurve(strength, duration, vibrato));
}

int Tweens::Kill(const Object* target, bool complete) {
  TweenRunner* runner = RunnerSlot().Get();
  if (!runner || !target) return 0;
  int count = 0;
  // A copy: completions may start tweens.
  const auto tweens = runner->Of(target);
  for (const auto& core : tweens) {
    // The index is keyed by address, which a new object may reuse after the old one is destroyed;
    // comparing the live handle leaves the old object's tweens out. The dead test skips those that
    // an earlier completion in this loop has killed.
    if (core->dead || core->target.Get() != target) continue;
    Tween(core).Kill(complete);
    ++count;
  }
  return count;
}

int Tweens::KillAll(bool complete) {
  TweenRunner* runner = RunnerSlot().Get();
  if (!runner) return 0;
  int count = 0;
  const auto tweens = runner->All();
  for (const auto& core : tweens) {
    // A completion run earlier in the loop may have killed this one already; it is not counted
    // again.
    if (core->dead) continue;
    Tween(core).Kill(complete);
    ++count;
  }
  return count;
}

int Tweens::ActiveCount() {
  TweenRunner* runner = RunnerSlot().Get();
  if (!runner) return 0;
  int count = 0;
  for (const auto& core : runner->All())
    if (!core->dead && !core->TargetGone()) ++count;
  return count;
}

// ---- TweenRunner ----

TweenRunner& TweenRunner::Instance() {
  Handle<TweenRunner>& slot = RunnerSlot();
  // The handle is empty before the first use and again after the runner was destroyed; either way
  // a new host is made.
  if (!slot) {
    SceneObject* host = SceneObject::Create("[Tweens]");
    KeepAcrossLoads(host);
    slot = host->AddComponent<TweenRunner>();
  }
  return *slot.Get();
}

void TweenRunner::Add(std::shared_ptr<detail::TweenCore> tween) {
  // The index gets its own reference before the list takes over the argument. Removal must clear
  // both, or the index would keep the tween alive.
  if (tween->targetKey) byTarget_[tween->targetKey].push_back(tween);
  tweens_.push_back(std::move(tween));
}

std::vector<std::shared_ptr<TweenCore>> TweenRunner::Of(const Object* target) const {
  const auto it = byTarget_.find(target);
  return it == byTarget_.end() ? std::vector<std::shared_ptr<TweenCore>>() : it->second;
}

void TweenRunner::OnUpdate() {
  const int frame = Time::FrameCount();
  const float scaled = Time::DeltaTime();
  const float unscaled = Time::UnscaledDeltaTime();
  // By index over the tweens that existed when the pass began: callbacks may add more.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A copy of the pointer, because a callback that adds a tween can reallocate the list while
    // this one is being advanced.
    std::shared_ptr<TweenCore> core = tweens_[i];
    // Tweens made inside this frame wait for the next, and those killed earlier in the loop are
    // passed over.
    if (core->dead || core->firstFrame > frame) continue;
    Advance(*core, core->unscaled ? unscaled : scaled);
  }
  // Removing only after the loop keeps its indices valid. This also collects tweens killed from
  // outside and those whose target vanished while they were paused.
  std::erase_if(tweens_, [this](const std::shared_ptr<TweenCore>& t) {
    if (!t->dead && !t->TargetGone()) return false;
    if (t->targetKey) Unindex(*t);
    return true;
  });
}

void TweenRunner::Unindex(const TweenCore& tween) {
  const auto it = byTarget_.find(tween.targetKey);
  if (it == byTarget_.end()) return;
  // Compares addresses, not targets, so other tweens of the same target stay indexed.
  std::erase_if(it->second, [&tween](const std::shared_ptr<TweenCore>& t) { return t.get() == &tween; });
  // Empty entries are dropped, or the index would grow with every target ever tweened.
  if (it->second.empty()) byTarget_.erase(it);
}

}  // namespace engine
