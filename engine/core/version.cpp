/*
 * Keeps one string for the whole program; the getter hands out a reference, so callers see later
 * changes.
 */
#include "engine/core/version.h"

#include "engine/core/engine.h"

namespace engine {
namespace {

std::string versionText = "1.0.0";
[[maybe_unused]] const bool kRestored = RestoreAtReset(versionText);

}  // namespace

const std::string& EngineVersionText() {
  return versionText;
}

void SetEngineVersionText(std::string text) {
  versionText = std::move(text);
}

}  // namespace engine
