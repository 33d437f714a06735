#pragma once
// Scalar helpers shared by every math type: constants, rounding, clamping, interpolation and angle
// wrapping. Single precision throughout, as on the target device.

#include <limits>

namespace engine {

struct Math {
  static constexpr float kPi = 3.14159265358979323846f;
  static constexpr float Deg2Rad = kPi * 2.0f / 360.0f;
  static constexpr float Rad2Deg = 360.0f / (kPi * 2.0f);
  // The smallest positive float (a denormal), the floor of the tolerance in Approximately.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // Nearest integer, halves to the even neighbour: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2. Values too large to
  // hold a fraction, infinities and NaN come back unchanged.
  static float Round(float f);
  // The float-to-int conversions saturate like the target's: beyond the int range they give INT_MIN or
  // INT_MAX, and NaN gives 0.
  static int RoundToInt(float f);
  static int FloorToInt(float f);
  static int CeilToInt(float f);
  // The same truncation toward zero from a double (a number read from data): INT_MIN or INT_MAX beyond the
  // int range, 0 for NaN.
  static int TruncToInt(double d);
  // A double narrowed to single precision, saturating: a finite value beyond the float range gives the
  // largest float of its sign; infinities and NaN stay what they are.
  static float Narrow(double d);

  static constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  // a + (b - a) * t with t clamped to 0..1.
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Where value lies between a and b as 0..1 (clamped); 0 when a equals b.
  static constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }
  // Lerp between two angles in degrees along the shorter way round; t is clamped.
  static float LerpAngle(float a, float b, float t);
  // current moved towards target by at most maxDelta, never past it.
  static float MoveTowards(float current, float target, float maxDelta);
  // The shortest signed difference target - current in degrees, in -180..180.
  static float DeltaAngle(float current, float target);
  // t wrapped into 0..length (like a modulo that also works for negative t).
  static float Repeat(float t, float length);
  // t bounced back and forth between 0 and length.
  static float PingPong(float t, float length);
  // True when a and b differ by less than one millionth of the larger magnitude, or by less than
  // eight times Epsilon near zero.
  static bool Approximately(float a, float b);
  // +1 for zero and positive values, -1 for negative ones.
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
  // Hermite interpolation from `from` to `to`, easing in and out; t is clamped.
  static float SmoothStep(float from, float to, float t);
  // A critically damped spring towards target that reaches it in about smoothTime seconds and never
  // overshoots it. `velocity` carries the spring's state between calls; speed is capped at maxSpeed.
  // A smoothTime below 0.0001 counts as 0.0001.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                          float deltaTime);
};

}  // namespace engine
