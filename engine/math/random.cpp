#include "engine/math/random.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>

#include "engine/math/math.h"

namespace engine {

namespace {

int EntropySeed() {
  try {
    return static_cast<int>(std::random_device{}());
  } catch (const std::exception&) {
    // No entropy source: the clock still makes each run differ.
    return static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace

Random& Random::Shared() {
  static Random shared(EntropySeed());
  return shared;
}

void Random::InitState(int seed) {
  // Consecutive words differ by the affine step, so they are never all zero.
  state_.x = static_cast<std::uint32_t>(seed);
  state_.y = state_.x * 1812433253u + 1u;
  state_.z = state_.y * 1812433253u + 1u;
  state_.w = state_.z * 1812433253u + 1u;
}

void Random::SetState(State state) {
  if (state == State{}) throw std::invalid_argument("Random state must not be all zero");
  state_ = state;
}

std::uint32_t Random::NextUInt() {
  const std::uint32_t t = state_.x ^ (state_.x << 11);
  state_.x = state_.y;
  state_.y = state_.z;
  state_.z = state_.w;
  state_.w = state_.w ^ (state_.w >> 19) ^ t ^ (t >> 8);
  return state_.w;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // The high bits scaled into the span: never reaches span, so never max.
  const auto offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(NextUInt()) * span) >> 32);
  return static_cast<int>(min + offset);
}

float Random::Range(float min, float max) {
  const float t = Value();
  // This form gives min exactly at t = 0 and max exactly at t = 1; rounding may not leave the bounds.
  const float value = max * t + min * (1.0f - t);
  return std::clamp(value, std::min(min, max), std::max(min, max));
}

float Random::Value() {
  return static_cast<float>(NextUInt() >> 9) / 8388607.0f;
}

Vector2 Random::InsideUnitCircle() {
  // The square root of a uniform radius spreads the points evenly over the area.
  const float radius = std::sqrt(Value());
  const float angle = Value() * 2.0f * Math::kPi;
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

Vector3 Random::InsideUnitSphere() {
  const Vector3 direction = OnUnitSphere();
  return direction * std::cbrt(Value());
}

Vector3 Random::OnUnitSphere() {
  // A uniform height and a uniform angle are uniform over the sphere's surface (Archimedes).
  const float z = Range(-1.0f, 1.0f);
  const float angle = Value() * 2.0f * Math::kPi;
  const float radius = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {radius * std::cos(angle), radius * std::sin(angle), z};
}

}  // namespace engine
