#pragma once
// The engine's value types in scripts: plain Lua tables with a metatable per type, copied at every crossing
// (a C++ Vector3 becomes a new table; a table passed to C++ is read field by field). Arithmetic is done by
// the engine's own single-precision functions, so scripts get exactly the C++ results.
//
//   Vector2 {x, y}, Vector3 {x, y, z}, Vector4 {x, y, z, w}, Quaternion {x, y, z, w}, Color {r, g, b, a}
//
// Each is a global table: T.New(...) (missing components 0; Color's alpha 1), constants that read a fresh
// table each time (Vector3.Zero, One, Up, Down, Left, Right, Forward, Back; Vector2 the same without
// Forward and Back; Vector4 Zero, One; Quaternion.Identity; Color.White, Black, Red, Green, Blue, Yellow,
// Cyan, Magenta, Gray, Grey, Clear), and functions. Calls with ":" on a value:
//   vectors     v:Magnitude() v:SqrMagnitude() v:Normalized() v:Normalize() (in place) v:Set(x, y[, z[, w]])
//   Quaternion  q:Inverse() q:Normalized() q:EulerAngles() q:ToAngleAxis() -> angle, axis
//   Color       c:Grayscale()
//   all         v:Clone() v:ToString()
// Calls with "." on the type:
//   vectors     Dot Distance Lerp LerpUnclamped MoveTowards Scale Min Max; Vector2/3 Angle ClampMagnitude
//               Reflect; Vector2 SignedAngle(a, b); Vector3 Cross Project ProjectOnPlane Slerp
//               SignedAngle(a, b, axis); Vector4 Project
//   Quaternion  Euler(x, y, z) or Euler(v), AngleAxis(degrees, axis), LookRotation(forward[, up]),
//               FromToRotation, Dot, Angle, Slerp, SlerpUnclamped, Lerp, RotateTowards
//   Color       Lerp LerpUnclamped
// Operators: + and - of two values (not Quaternion), * and / by a number (number * value too), unary -
// (vectors), Quaternion * Quaternion and Quaternion * Vector3, Color * Color; == is the engine's
// approximate equality; tostring is ToString.
//
// A C++ parameter of one of these types takes a table with the type's metatable or a plain table whose
// fields are all numbers ({x = 1, y = 2, z = 3} for a Vector3).

namespace engine {

class LuaState;

namespace lua_detail {
void RegisterValueTypes(LuaState& lua);
}

}  // namespace engine
