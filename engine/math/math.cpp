#include "engine/math/math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The conversion of the target's 64-bit Arm cores: saturating, NaN to zero. A plain cast would be
// undefined behaviour out of range.
int SaturatingToInt(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

}  // namespace

int Math::TruncToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483648.0) return INT_MAX;
  if (d <= -2147483649.0) return INT_MIN;
  return static_cast<int>(d);
}

float Math::Narrow(double d) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (d > kMax && std::isfinite(d)) return std::numeric_limits<float>::max();
  if (d < -kMax && std::isfinite(d)) return std::numeric_limits<float>::lowest();
  return static_cast<float>(d);
}

float Math::Round(float f) {
  // From 2^23 up every float is an integer; this also passes infinities and NaN through.
  if (!(std::fabs(f) < 8388608.0f)) return f;
  const float lower = std::floor(f);
  const float fraction = f - lower;  // exact for floats of this size
  if (fraction > 0.5f) return lower + 1.0f;
  if (fraction < 0.5f) return lower;
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int Math::RoundToInt(float f) {
  return SaturatingToInt(Round(f));
}
int Math::FloorToInt(float f) {
  return SaturatingToInt(std::floor(f));
}
int Math::CeilToInt(float f) {
  return SaturatingToInt(std::ceil(f));
}

float Math::LerpAngle(float a, float b, float t) {
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return a + delta * Clamp01(t);
}

float Math::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

float Math::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Math::Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Math::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

bool Math::Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Math::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Math::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                       float deltaTime) {
  // The closed-form critically damped spring with a polynomial approximation of exp(-omega * dt).
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Reaching or passing the target stops there, at rest.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

}  // namespace engine
