#pragma once
// Conversion of an orthonormal, left-handed basis to a quaternion, shared by the look rotation and the
// rotation part of a matrix.

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine::detail {

// The rotation that takes Right, Up and Forward to the given axes (the columns of a rotation matrix).
// The axes should be orthonormal; the result is normalised, and Identity when the axes are all zero.
Quaternion QuaternionFromBasis(Vector3 right, Vector3 up, Vector3 forward);

}  // namespace engine::detail
