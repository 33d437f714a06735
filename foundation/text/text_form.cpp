#include "foundation/text/text_form.h"

#include <cmath>

#include "engine/core/type_info.h"

namespace foundation {
namespace {

template <typename F>
std::string SpecialText(F value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string FloatText(float value) {
  if (!std::isfinite(value)) return SpecialText(value);
  return fmt::format("{}", value);
}

std::string DoubleText(double value) {
  if (!std::isfinite(value)) return SpecialText(value);
  return fmt::format("{}", value);
}

std::string ObjectText(const engine::Object* object) {
  if (!object || !object->IsAlive()) return {};
  return fmt::format("{} ({})", object->Name(), object->GetType().FullName());
}

}  // namespace foundation
