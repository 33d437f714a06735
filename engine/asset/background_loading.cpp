/*
 * Holds one process-wide setting, and registers it during static initialization so that an engine
 * reset puts Normal back.
 */
#include "engine/asset/background_loading.h"

#include "engine/core/engine.h"

namespace engine {
namespace {

ThreadPriority priority = ThreadPriority::Normal;
[[maybe_unused]] const bool kRestored = RestoreAtReset(priority);

}  // namespace

ThreadPriority BackgroundLoading::Priority() {
  return priority;
}

void BackgroundLoading::SetPriority(ThreadPriority value) {
  priority = value;
}

}  // namespace engine
