#pragma once
// The decoders of the asset kinds this library defines itself, in one table (docs/bundles.md, "Type tags").

#include <utility>
#include <vector>

#include "engine/asset/asset.h"

namespace engine::detail {

std::vector<std::pair<AssetType, AssetDecoder>> BuiltinDecoders();

}  // namespace engine::detail
