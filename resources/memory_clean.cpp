/*
 * Runs the engine's asset unload and then an optional collection callback, kept in a
 * function-local static that a later call may replace or empty.
 */
#include "resources/memory_clean.h"

#include "engine/asset/resources.h"

namespace Quillmore::Resources {
namespace {

std::function<void()>& Collection() {
  static std::function<void()> collect;
  return collect;
}

}  // namespace

void SetLuaCollection(std::function<void()> collect) {
  Collection() = std::move(collect);
}

void ClearMemory() {
  engine::Resources::UnloadUnusedAssets();
  if (Collection()) Collection()();
}

}  // namespace Quillmore::Resources
