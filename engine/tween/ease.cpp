/*
 * Maps a time fraction to eased progress, one closed formula per curve. EaseValue settles both
 * ends first, so the formulas see only fractions between them. The power curves share Power and
 * the bounce curves share OutBounce, which the in and in-out forms mirror and halve. Nothing is
 * stored between calls.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/math/math.h"

namespace engine {
namespace {

constexpr float kPi = Math::kPi;
constexpr float kBack = 1.70158f;

// Four upward parabolas that meet at height 1. As n is d squared, the first reaches 1 at t = 1/d;
// the second, lowest at 1.5/d, starts there from 0.25 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Mode 0 eases in, 1 out, and any other value in and out. With p = 2, mode 2 and t = 0.75 the
// result is 1 - 0.5^2 / 2 = 0.875.
float Power(float t, int p, int mode) {
  auto in = [p](float x) { return std::pow(x, static_cast<float>(p)); };
  if (mode == 0) return in(t);
  if (mode == 1) return 1.0f - in(1.0f - t);
  return t < 0.5f ? in(2.0f * t) / 2.0f : 1.0f - in(2.0f - 2.0f * t) / 2.0f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
  // The ends must be exact: InExpo's formula alone would give 2^-10 at 0, and the circular ones
  // would take roots of negative numbers beyond 1.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
    case Ease::OutQuad:
    case Ease::InOutQuad:
      // The mode is the distance from the In member, so In, Out and InOut must keep consecutive
      // numbers: OutQuad gives 6 - 5 = 1.
      return Power(t, 2, static_cast<int>(ease) - static_cast<int>(Ease::InQuad));
    case Ease::InCubic:
    case Ease::OutCubic:
    case Ease::InOutCubic:
      return Power(t, 3, static_cast<int>(ease) - static_cast<int>(Ease::InCubic));
    case Ease::InQuart:
    case Ease::OutQuart:
    case Ease::InOutQuart:
      return Power(t, 4, static_cast<int>(ease) - static_cast<int>(Ease::InQuart));
    case Ease::InQuint:
    case Ease::OutQuint:
    case Ease::InOutQuint:
      return Power(t, 5, static_cast<int>(ease) - static_cast<int>(Ease::InQuint));
    case Ease::InExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
    case Ease::InElastic:
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * kPi / 3.0f));
    case Ease::OutElastic:
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    case Ease::InOutElastic: {
      constexpr float c = 2.0f * kPi / 4.5f;
      return t < 0.5f
                 ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c)) / 2.0f
                 : std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c) / 2.0f + 1.0f;
    }
    case Ease::InBack:
      return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      // Each half is drawn at half height, so the larger factor, about 2.595, keeps the overshoot
      // near the 10% of InBack.
      constexpr float c = kBack * 1.525f;
      return t < 0.5f
                 ? (std::pow(2.0f * t, 2.0f) * ((c + 1.0f) * 2.0f * t - c)) / 2.0f
                 : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c + 1.0f) * (t * 2.0f - 2.0f) + c) + 2.0f) / 2.0f;
    }
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    // Unset is linear here; ApplyPass puts the default ease in its place before it calls.
    case Ease::Unset:
    case Ease::Linear:
    default:
      return t;
  }
}

}  // namespace engine
