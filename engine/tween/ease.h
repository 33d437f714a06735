#pragma once
// Easing curves by number, as object templates store them, and how tweens repeat.

namespace engine {

// Unset means the tween library's default ease (Tweens::defaultEase). The curves are the usual ones: sine,
// power 2 to 5, exponential, circular, elastic, back (overshooting by 1.70158) and bounce, each easing in,
// out, or in and out.
enum class Ease : int {
  Unset = 0,
  Linear = 1,
  InSine = 2,
  OutSine = 3,
  InOutSine = 4,
  InQuad = 5,
  OutQuad = 6,
  InOutQuad = 7,
  InCubic = 8,
  OutCubic = 9,
  InOutCubic = 10,
  InQuart = 11,
  OutQuart = 12,
  InOutQuart = 13,
  InQuint = 14,
  OutQuint = 15,
  InOutQuint = 16,
  InExpo = 17,
  OutExpo = 18,
  InOutExpo = 19,
  InCirc = 20,
  OutCirc = 21,
  InOutCirc = 22,
  InElastic = 23,
  OutElastic = 24,
  InOutElastic = 25,
  InBack = 26,
  OutBack = 27,
  InOutBack = 28,
  InBounce = 29,
  OutBounce = 30,
  InOutBounce = 31,
};

// How a looping tween repeats: from the start again, back and forth, or each pass going on from where the
// last one ended.
enum class LoopType : int { Restart = 0, Yoyo = 1, Incremental = 2 };

// The eased progress at `t` (0 to 1): 0 at 0 and 1 at 1; elastic and back curves leave 0..1 between. A
// number outside the enumeration eases linearly.
float EaseValue(Ease ease, float t);

}  // namespace engine
