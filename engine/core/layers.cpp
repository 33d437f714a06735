/*
 * Keeps the layer names in one table, filled with the defaults on first use and again at each
 * engine reset.
 */
#include "engine/core/layers.h"

#include <array>

#include "engine/core/engine.h"

namespace engine {
namespace {

using LayerTable = std::array<std::string, Layers::kCount>;

LayerTable Defaults() {
  LayerTable t;
  t[0] = "Default";
  t[1] = "TransparentFX";
  t[2] = "Ignore Raycast";
  t[4] = "Water";
  t[5] = "UI";
  return t;
}

LayerTable& Table() {
  static LayerTable table = Defaults();
  return table;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so without this check an empty name would find layer 3 in
  // the default table.
  if (name.empty()) return -1;
  const auto& t = Table();
  // Ascending search: of layers sharing a name, the lowest is found.
  for (int i = 0; i < kCount; ++i)
    if (t[i] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  return Table()[layer];
}

void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) Table()[layer] = std::move(name);
}

// With the default names, "Water" and "UI" give 1 << 4 | 1 << 5 = 48.
int Layers::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

void Layers::Reset() {
  Table() = Defaults();
}

namespace {

// Layer names a run gave go with the run.
[[maybe_unused]] const bool kResetRegistered = (Engine::AddResetListener(&Layers::Reset), true);

}  // namespace

}  // namespace engine
