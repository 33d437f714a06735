/*
 * Keeps shaders in a process-wide map keyed by name, where Register either creates a record or
 * widens the one already there. Callers hold plain pointers, so records are never freed on an
 * engine reset, just moved aside.
 */
#include "engine/render/shader.h"
#include "engine/core/engine.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

std::map<std::string, std::unique_ptr<Shader>, std::less<>>& Registry() {
  static std::map<std::string, std::unique_ptr<Shader>, std::less<>> registry;
  // An engine reset starts a run in which nothing is registered. The shaders of the run that ended stay
  // at their addresses, for materials that still point at them.
  static std::vector<std::unique_ptr<Shader>> retired;
  // The static makes the listener register once, on the first use of the registry. Moving a
  // unique_ptr leaves the shader itself in place, so old pointers stay valid while Find no longer
  // sees it.
  static const bool resetRegistered = (Engine::AddResetListener([] {
                                         for (auto& [name, shader] : registry)
                                           retired.push_back(std::move(shader));
                                         registry.clear();
                                       }),
                                       true);
  (void)resetRegistered;
  return registry;
}

}  // namespace

Shader::Shader(Key, std::string name, int renderQueue) : renderQueue_(renderQueue) {
  SetName(std::move(name));
}

Shader* Shader::Find(std::string_view name) {
  auto& registry = Registry();
  auto it = registry.find(name);
  return it == registry.end() ? nullptr : it->second.get();
}

Shader* Shader::Register(std::string name, std::vector<std::string> propertyNames, int renderQueue) {
  Shader* shader = Find(name);
  if (!shader) {
    // The name is copied here because the next step moves it into the map as the key.
    auto made = std::make_unique<Shader>(Key{}, name, renderQueue);
    shader = made.get();
    Registry().emplace(std::move(name), std::move(made));
  }
  // The list grows during the loop, so a name repeated within one call is also added once.
  for (std::string& property : propertyNames)
    if (!shader->HasProperty(property)) shader->propertyNames_.push_back(std::move(property));
  return shader;
}

Shader* Shader::StandardLit() {
  return Register("Engine/Standard Lit");
}

bool Shader::HasProperty(std::string_view name) const {
  return std::find(propertyNames_.begin(), propertyNames_.end(), name) != propertyNames_.end();
}

}  // namespace engine
