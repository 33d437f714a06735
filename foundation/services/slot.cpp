#include "foundation/services/slot.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace foundation {
namespace {

// A function-local static: slots are made during other files' static initialisation.
std::vector<SlotBase*>& Registry() {
  static std::vector<SlotBase*> slots;
  // The services installed belong to the run that installed them.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] {
                                         for (SlotBase* slot : slots) slot->Reset();
                                       }),
                                       true);
  (void)resetRegistered;
  return slots;
}

}  // namespace

SlotBase::SlotBase(std::string name) : name_(std::move(name)) {
  Registry().push_back(this);
}

SlotBase::~SlotBase() {
  auto& slots = Registry();
  slots.erase(std::remove(slots.begin(), slots.end(), this), slots.end());
}

std::vector<const SlotBase*> SlotBase::All() {
  const auto& slots = Registry();
  return {slots.begin(), slots.end()};
}

}  // namespace foundation
