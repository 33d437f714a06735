#pragma once
// Shaders as a registry by name. A shader here is the record of what a material drawn with it can hold
// (its property names) and where it draws by default (its render queue); there is nothing to compile.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_info.h"

namespace engine {

class Shader : public Object {
  ZR5_TYPE(Shader, Object, "Engine.Shader")

 public:
  // The render queue of opaque geometry, the default of every shader.
  static constexpr int kGeometryQueue = 2000;

  // The registered shader of that name, or none. Main thread only.
  static Shader* Find(std::string_view name);
  // Registers a shader and returns it; it stays registered for the whole run (until an engine reset), and
  // at the same address for the whole process.
  // Registering a name again returns the shader already there with the new property names added to its
  // own (so every user can register the names it needs); its render queue stays the first one given.
  static Shader* Register(std::string name, std::vector<std::string> propertyNames = {},
                          int renderQueue = kGeometryQueue);

  // The engine's standard lit shader, "Engine/Standard Lit", registered on first use.
  static Shader* StandardLit();

  // Property names in the order they were first registered.
  const std::vector<std::string>& PropertyNames() const { return propertyNames_; }
  bool HasProperty(std::string_view name) const;
  int RenderQueue() const { return renderQueue_; }

  // Whether the device can draw with the shader; true unless set otherwise (a device without support for
  // a shader is modelled by clearing it).
  bool isSupported = true;

 private:
  // Only the registry makes shaders.
  struct Key {
    explicit Key() = default;
  };

 public:
  Shader(Key, std::string name, int renderQueue);

 private:
  std::vector<std::string> propertyNames_;
  int renderQueue_;
};

}  // namespace engine
