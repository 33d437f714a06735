#pragma once
// The eases of the template skill parts by their stored number (EaseType), and the path routine that puts
// a moving thing on a path of points at an eased parameter.

#include <vector>

#include "engine/math/vector.h"

enum class EaseType : int {
  easeInQuad = 0,
  easeOutQuad = 1,
  easeInOutQuad = 2,
  easeInCubic = 3,
  easeOutCubic = 4,
  easeInOutCubic = 5,
  easeInQuart = 6,
  easeOutQuart = 7,
  easeInOutQuart = 8,
  easeInQuint = 9,
  easeOutQuint = 10,
  easeInOutQuint = 11,
  easeInSine = 12,
  easeOutSine = 13,
  easeInOutSine = 14,
  easeInExpo = 15,
  easeOutExpo = 16,
  easeInOutExpo = 17,
  easeInCirc = 18,
  easeOutCirc = 19,
  easeInOutCirc = 20,
  linear = 21,
  spring = 22,
  easeInBounce = 23,
  easeOutBounce = 24,
  easeInOutBounce = 25,
  easeInBack = 26,
  easeOutBack = 27,
  easeInOutBack = 28,
  easeInElastic = 29,
  easeOutElastic = 30,
  easeInOutElastic = 31,
  punch = 32,
};

namespace SkillPath {

// The eased parameter. `punch` and numbers outside the table give t limited to 0..1.
float Ease(EaseType ease, float t);
// The point of the path at t, eased first: one point is itself, two a straight line, three a quadratic and
// four a cubic curve between the ends, more a spline through every point walked at a constant speed. The
// origin for an empty path.
engine::Vector3 PointOnPath(const std::vector<engine::Vector3>& path, float t,
                            EaseType ease = EaseType::linear);
// The length of the polyline through 20 evenly spaced samples per point of the path.
float PathLength(const std::vector<engine::Vector3>& path);

}  // namespace SkillPath
