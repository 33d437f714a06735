#pragma once
// UI tweens: four small components that animate one property of a UI object between `from` and `to`: the
// alpha of the object's canvas group (UITweenFade), its local position (UITweenPosition), its local
// rotation as Euler angles (UITweenRotation) and its local scale (UITweenScale). Panel templates carry a
// child "UITween" with a fade and a position tween that the panel manager plays; other templates play them
// when they start or whenever they are enabled; scripts can drive any of them.
//
// A play sets the property to its start at once and runs a tween on unscaled time; its completion calls
// PlayInvokeComplete (or PlayReverseInvokeComplete). For a finite loop count the component also asks for
// the same call by name after time + delayTime seconds of scaled game time, so a finite play completes
// twice: whichever comes first runs onFinished (once per play), the second only sets the end value again.
// An endless play (loop -1) never completes. A play does not stop the tween of the play before it; only
// Pause and Kill act on the running tween. The tweens hold the component by handle: once it is destroyed
// their completions do nothing, and the tweens die with their targets. Main thread only.

#include <cstdint>
#include <functional>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"

class UITween : public engine::Component {
  ZR5_TYPE(UITween, engine::Component, "UITween")

 public:
  static void Describe(engine::TypeBuilder<UITween>& t) {
    t.Field("delayTime", &UITween::delayTime)
        .Field("time", &UITween::time)
        .Field("loop", &UITween::loop)
        .Field("loopType", &UITween::loopType)
        .Field("ease", &UITween::ease)
        .Field("isPlaying", &UITween::isPlaying)
        .Field("state", &UITween::state)
        .Field("finishedCount", &UITween::finishedCount)
        .Field("reverseFinishedCount", &UITween::reverseFinishedCount)
        .Field("isStartPlay", &UITween::isStartPlay)
        .Field("isEnablePlay", &UITween::isEnablePlay)
        .Method("Play", &UITween::Play)
        .Method("PlayReverse", &UITween::PlayReverse)
        .Method("Reset", &UITween::Reset)
        .Method("PlayInvokeComplete", &UITween::PlayInvokeComplete)
        .Method("PlayReverseInvokeComplete", &UITween::PlayReverseInvokeComplete)
        .Method("Pause", &UITween::Pause)
        .Method("Kill", &UITween::Kill);
  }

  // Seconds before the tween starts (default 0).
  float delayTime = 0.0f;
  // Seconds of one pass (default 1).
  float time = 1.0f;
  // The tween library's loop count (default 0, one pass); -1 is endless.
  std::int32_t loop = 0;
  engine::LoopType loopType = engine::LoopType::Restart;
  // Run once when a forward play completes, once when a reverse play completes; may be none.
  std::function<void()> onFinished;
  std::function<void()> onReverseFinished;
  // Default Unset: the library's default ease.
  engine::Ease ease = engine::Ease::Unset;
  // From Play or PlayReverse until the first completion, Pause, Kill or destruction.
  bool isPlaying = false;
  // 0 reset, 1 forward (playing or played), 2 reverse (playing or played).
  std::int32_t state = 0;
  // How often onFinished (onReverseFinished) ran since the last play (reverse play) began: 0 or 1.
  std::int32_t finishedCount = 0;
  std::int32_t reverseFinishedCount = 0;
  // Play when the component starts; reset and play each time it is enabled (defaults false).
  bool isStartPlay = false;
  bool isEnablePlay = false;
  // The last tween started.
  engine::Tween tweener;

  // Nothing when already forward (state 1); else state 1, the property to `from` and a tween to `to`.
  virtual void Play();
  // Nothing when already reversed (state 2); else state 2, the property to `to` and a tween to `from`.
  virtual void PlayReverse();
  // State 0 and the property at `from` at once; the running tween goes on.
  virtual void Reset();
  // onFinished once per play, isPlaying false, the property at `to`.
  virtual void PlayInvokeComplete();
  // onReverseFinished once per reverse play, isPlaying false, the property at `from`.
  virtual void PlayReverseInvokeComplete();
  virtual void Pause();
  // Stops the running tween without completing it.
  virtual void Kill();

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDestroy() override;

  // The kind's property and its tween.
  virtual void SetToFrom() = 0;
  virtual void SetToTo() = 0;
  virtual engine::Tween TweenTo(bool towardsTo) = 0;

 private:
  void Start(bool forward);
};

class UITweenFade : public UITween {
  ZR5_TYPE(UITweenFade, UITween, "UITweenFade")

 public:
  static void Describe(engine::TypeBuilder<UITweenFade>& t) {
    t.Field("from", &UITweenFade::from).Field("to", &UITweenFade::to);
  }

  float from = 0.0f;
  float to = 1.0f;

  void Play() override;
  void Reset() override;

 protected:
  void OnCreate() override;
  void SetToFrom() override;
  void SetToTo() override;
  engine::Tween TweenTo(bool towardsTo) override;

 private:
  engine::Handle<engine::CanvasGroup> group_;
};

class UITweenPosition : public UITween {
  ZR5_TYPE(UITweenPosition, UITween, "UITweenPosition")

 public:
  enum class Edge : std::int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  static void Describe(engine::TypeBuilder<UITweenPosition>& t) {
    t.Field("from", &UITweenPosition::from)
        .Field("to", &UITweenPosition::to)
        .Field("anchor", &UITweenPosition::anchor)
        .Method("SetState", &UITweenPosition::SetState);
  }

  engine::Vector3 from;
  engine::Vector3 to;
  // Default Top.
  Edge anchor = Edge::Top;

  // The base Kill, then the local position at `to`.
  void Kill() override;
  void SetState(std::int32_t status) { state = status; }

  // On a screen wider than the design width, a left- or right-anchored slide starts and ends further out
  // by (scaleWidth - designWidth) x (1080 / designHeight) / 3 + bangOffset units of the canvas scaler's
  // space. Run when the component is created; nothing without the screen-resolution service or a canvas
  // scaler at or above the object.
  void AdjustForWideScreen();

 protected:
  void OnCreate() override { AdjustForWideScreen(); }
  void SetToFrom() override;
  void SetToTo() override;
  engine::Tween TweenTo(bool towardsTo) override;
};

class UITweenRotation : public UITween {
  ZR5_TYPE(UITweenRotation, UITween, "UITweenRotation")

 public:
  static void Describe(engine::TypeBuilder<UITweenRotation>& t) {
    t.Field("from", &UITweenRotation::from).Field("to", &UITweenRotation::to);
  }

  // Euler angles in degrees; the tween takes the shorter way.
  engine::Vector3 from;
  engine::Vector3 to;

 protected:
  void SetToFrom() override;
  void SetToTo() override;
  engine::Tween TweenTo(bool towardsTo) override;
};

class UITweenScale : public UITween {
  ZR5_TYPE(UITweenScale, UITween, "UITweenScale")

 public:
  static void Describe(engine::TypeBuilder<UITweenScale>& t) {
    t.Field("from", &UITweenScale::from).Field("to", &UITweenScale::to);
  }

  engine::Vector3 from{1.0f, 1.0f, 1.0f};
  engine::Vector3 to{1.0f, 1.0f, 1.0f};

 protected:
  void SetToFrom() override;
  void SetToTo() override;
  engine::Tween TweenTo(bool towardsTo) override;
};
