/*
 * Gives each object its number and liveness block, and marks it dead on destruction.
 */
#include "engine/core/object.h"

namespace engine {
namespace {
std::atomic<int> nextInstanceId{1};
}

Object::Object()
    : instanceId_(nextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      life_(std::make_shared<Liveness>()) {}

// A subclass's OnMarkedDead is out of reach here; it runs only if MarkDead came earlier.
Object::~Object() {
  MarkDead();
}

}  // namespace engine
