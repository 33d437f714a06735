#pragma once
// Materials: a shader plus the values of its properties, kept as state (colours, floats, vectors and
// textures, each by property name) together with the render queue the material draws in.
// Materials are shared by the renderers that use them, so they travel as std::shared_ptr.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/asset/asset.h"
#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Material : public Asset, public std::enable_shared_from_this<Material> {
  ZR5_TYPE(Material, Asset, "Engine.Material")

 public:
  // No shader, empty name.
  Material() = default;
  // Drawn with `shader` (none allowed), empty name.
  explicit Material(Shader* shader) : shader_(shader) {}
  // A copy of `source`: its name, shader, render queue, property values and passes; a new instance id.
  Material(const Material& source);
  Material& operator=(const Material&) = delete;

  // Finds a texture a material entry names; none when there is no such texture.
  using TextureSource = std::function<std::shared_ptr<Texture>(const std::string& name)>;
  // Reads a material entry's JSON (docs/bundles.md): its shader by name (registered by name when nobody has
  // yet), render queue and property values; textures come from `textures`. FormatError naming `what` when
  // the text is no material entry or a texture it names is missing.
  static std::shared_ptr<Material> FromText(std::string_view json, const std::string& what,
                                            const TextureSource& textures);

  Shader* GetShader() const { return shader_; }
  // Switching the shader drops a render queue set on the material: the queue is the new shader's until it
  // is set again.
  void SetShader(Shader* shader);

  // The queue set on the material, else its shader's, else Shader::kGeometryQueue.
  int RenderQueue() const;
  // -1 returns the material to its shader's queue.
  void SetRenderQueue(int queue);

  // Property values by name. A value is kept whether or not the shader declares the property; reading a
  // property that holds no value of that kind gives the empty value (clear colour, 0, zero vector, none).
  void SetColor(std::string_view name, const Color& value);
  Color GetColor(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int value);
  int GetInt(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& value);
  Vector4 GetVector(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> value);
  // None also for a texture that has been destroyed since it was set.
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  // Where a texture property's sampling starts, in texture units (zero by default); kept apart from the
  // texture, so a texture assigned later keeps the offset. It makes no property of the name.
  void SetTextureOffset(std::string_view name, const Vector2& offset);
  Vector2 GetTextureOffset(std::string_view name) const;
  // How many times a texture property repeats across the surface ((1, 1) by default); kept apart from the
  // texture like the offset.
  void SetTextureScale(std::string_view name, const Vector2& scale);
  Vector2 GetTextureScale(std::string_view name) const;
  // True when the shader declares the property or the material holds a value of any kind under it.
  bool HasProperty(std::string_view name) const;
  // Shader passes by light-mode name: every pass is drawn unless switched off here.
  void SetShaderPassEnabled(std::string_view passName, bool enabled);
  bool GetShaderPassEnabled(std::string_view passName) const;

  // Bits that keep a material made by code out of saving and unloading, state only; 0 by default.
  // kDontSave (52): neither saved in the editor nor in a build, nor unloaded as unused. Not copied.
  static constexpr int kDontSave = 52;
  int hideFlags = 0;

 protected:
  // A destroyed material lets go of its property values and textures.
  void ReleaseContent() override;

 private:
  template <typename T>
  using ByName = std::map<std::string, T, std::less<>>;

  Shader* shader_ = nullptr;
  std::optional<int> renderQueue_;
  ByName<Color> colors_;
  ByName<float> floats_;
  ByName<int> ints_;
  ByName<Vector4> vectors_;
  ByName<std::shared_ptr<Texture>> textures_;
  ByName<Vector2> textureOffsets_;
  ByName<Vector2> textureScales_;
  std::set<std::string, std::less<>> disabledPasses_;
};

}  // namespace engine
