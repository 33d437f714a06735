#pragma once
// One result material and the source materials baked into it.

#include <memory>
#include <vector>

#include "engine/render/material.h"

namespace Quillmore::Vorn {

struct MultiMaterial {
  std::shared_ptr<engine::Material> combinedMaterial;
  // Empty after construction.
  std::vector<std::shared_ptr<engine::Material>> sourceMaterials;
};

}  // namespace Quillmore::Vorn
