/*
 * Turns an ease number and a parameter into a position on a list of points. Ease shapes the raw
 * parameter first, and PointOnPath then picks the curve by the number of points: formulas of its
 * own up to four points, Spline from five on. PathLength walks the same route with the default
 * linear ease and adds up the steps. Nothing is kept between calls, so each result depends on the
 * arguments alone.
 */
#include "skill/template/skill_path.h"

#include <cmath>
#include <cstddef>

#include "engine/math/math.h"
#include "engine/tween/ease.h"

namespace SkillPath {
namespace {

using engine::Vector3;

float Clamp01(float t) {
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// The engine's curves by the stored numbers 0 to 31 (22, spring, is not one of them).
engine::Ease CurveOf(EaseType ease) {
  switch (ease) {
    case EaseType::easeInQuad:
      return engine::Ease::InQuad;
    case EaseType::easeOutQuad:
      return engine::Ease::OutQuad;
    case EaseType::easeInOutQuad:
      return engine::Ease::InOutQuad;
    case EaseType::easeInCubic:
      return engine::Ease::InCubic;
    case EaseType::easeOutCubic:
      return engine::Ease::OutCubic;
    case EaseType::easeInOutCubic:
      return engine::Ease::InOutCubic;
    case EaseType::easeInQuart:
      return engine::Ease::InQuart;
    case EaseType::easeOutQuart:
      return engine::Ease::OutQuart;
    case EaseType::easeInOutQuart:
      return engine::Ease::InOutQuart;
    case EaseType::easeInQuint:
      return engine::Ease::InQuint;
    case EaseType::easeOutQuint:
      return engine::Ease::OutQuint;
    case EaseType::easeInOutQuint:
      return engine::Ease::InOutQuint;
    case EaseType::easeInSine:
      return engine::Ease::InSine;
    case EaseType::easeOutSine:
      return engine::Ease::OutSine;
    case EaseType::easeInOutSine:
      return engine::Ease::InOutSine;
    case EaseType::easeInExpo:
      return engine::Ease::InExpo;
    case EaseType::easeOutExpo:
      return engine::Ease::OutExpo;
    case EaseType::easeInOutExpo:
      return engine::Ease::InOutExpo;
    case EaseType::easeInCirc:
      return engine::Ease::InCirc;
    case EaseType::easeOutCirc:
      return engine::Ease::OutCirc;
    case EaseType::easeInOutCirc:
      return engine::Ease::InOutCirc;
    case EaseType::easeInBounce:
      return engine::Ease::InBounce;
    case EaseType::easeOutBounce:
      return engine::Ease::OutBounce;
    case EaseType::easeInOutBounce:
      return engine::Ease::InOutBounce;
    case EaseType::easeInBack:
      return engine::Ease::InBack;
    case EaseType::easeOutBack:
      return engine::Ease::OutBack;
    case EaseType::easeInOutBack:
      return engine::Ease::InOutBack;
    case EaseType::easeInElastic:
      return engine::Ease::InElastic;
    case EaseType::easeOutElastic:
      return engine::Ease::OutElastic;
    case EaseType::easeInOutElastic:
      return engine::Ease::InOutElastic;
    default:
      return engine::Ease::Linear;
  }
}

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only bend the curve on the way. At t = 1 the
// terms add up to 0.5 * 2 * p2.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// The spline through every point, the segment and its local parameter chosen by length.
Vector3 Spline(const std::vector<Vector3>& path, float t) {
  // At least two points are needed, since path[1] is read below; PointOnPath comes here with five
  // or more.
  const std::size_t n = path.size();
  float total = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) total += Vector3::Distance(path[i], path[i + 1]);
  // All points coincide, so there is no length to divide along.
  if (total <= 0) return path.front();
  float along = Clamp01(t) * total;
  std::size_t i = 0;
  float piece = Vector3::Distance(path[0], path[1]);
  // Stopping at i = n - 2 keeps path[i + 1] in range. With segments of 1, 2, 3 and 4 and t = 0.5,
  // along goes 5, 4, 2 and stops in the third segment at local 2/3.
  while (i + 2 < n && along > piece) {
    along -= piece;
    ++i;
    piece = Vector3::Distance(path[i], path[i + 1]);
  }
  // A path that starts with a doubled point has a first piece of 0, which must not be a divisor.
  const float local = piece > 0 ? Clamp01(along / piece) : 0;
  // The end segments lack an outer neighbour, so the end point is used twice.
  const Vector3 before = i == 0 ? path[0] : path[i - 1];
  const Vector3 after = i + 2 < n ? path[i + 2] : path[n - 1];
  return CatmullRom(before, path[i], path[i + 1], after, local);
}

}  // namespace

float Ease(EaseType ease, float t) {
  const int code = static_cast<int>(ease);
  if (code < 0 || code > 31) return Clamp01(t);
  if (ease == EaseType::spring) {
    // The clamp also keeps 1 - v from going negative, where pow with a fractional exponent gives
    // NaN. The result is 0 at 0 and 1 at 1 but overshoots between: about 1.05 at v = 0.5.
    const float v = Clamp01(t);
    return (std::sin(v * engine::Math::kPi * (0.2f + 2.5f * v * v * v)) * std::pow(1.0f - v, 2.2f) + v) *
           (1.0f + 1.2f * (1.0f - v));
  }
  return engine::EaseValue(CurveOf(ease), t);
}

Vector3 PointOnPath(const std::vector<Vector3>& path, float t, EaseType ease) {
  const float u = Ease(ease, t);
  switch (path.size()) {
    case 0:
      return Vector3::Zero;
    case 1:
      return path[0];
    case 2:
      return Vector3::Lerp(path[0], path[1], u);
    case 3: {
      // The middle point pulls the curve without lying on it: at u = 0.5 the weights are 0.25, 0.5
      // and 0.25. A u beyond 1 is not clamped here, while Spline clamps it.
      const float r = 1.0f - u;
      return r * r * path[0] + 2.0f * r * u * path[1] + u * u * path[2];
    }
    case 4: {
      const float r = 1.0f - u;
      return r * r * r * path[0] + 3.0f * r * r * u * path[1] + 3.0f * r * u * u * path[2] +
             u * u * u * path[3];
    }
    default:
      return Spline(path, u);
  }
}

float PathLength(const std::vector<Vector3>& path) {
  if (path.size() < 2) return 0;
  // Five points give 100 steps, and each step makes Spline measure the whole path again, so the
  // cost grows with the square of the point count.
  const int samples = static_cast<int>(path.size()) * 20;
  float length = 0;
  Vector3 last = PointOnPath(path, 0);
  for (int i = 1; i <= samples; ++i) {
    const Vector3 next = PointOnPath(path, static_cast<float>(i) / static_cast<float>(samples));
    length += Vector3::Distance(last, next);
    last = next;
  }
  return length;
}

}  // namespace SkillPath
