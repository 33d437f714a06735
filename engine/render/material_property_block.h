#pragma once
// Property values drawn over a material without copying it: a renderer keeps the block it was given
// (callers read it into a block of their own, change values and write it back), and a queued draw keeps a
// copy of its block, so one block may be reused for many draws.

#include <map>
#include <string>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector.h"

namespace engine {

class MaterialPropertyBlock {
 public:
  void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
  void SetVector(std::string_view name, const Vector4& value) { vectors_[std::string(name)] = value; }
  void SetColor(std::string_view name, const Color& value) { colors_[std::string(name)] = value; }
  void SetMatrix(std::string_view name, const Matrix4x4& value) { matrices_[std::string(name)] = value; }
  // The empty value (0, zero vector, clear colour, zero matrix) for a name that holds none of that kind.
  float GetFloat(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Matrix4x4 GetMatrix(std::string_view name) const;
  bool HasVector(std::string_view name) const { return vectors_.find(name) != vectors_.end(); }
  bool IsEmpty() const { return floats_.empty() && vectors_.empty() && colors_.empty() && matrices_.empty(); }
  void Clear();

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Matrix4x4, std::less<>> matrices_;
};

}  // namespace engine
