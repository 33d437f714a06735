#pragma once
// The decoders of every asset kind the engine knows, in one table (docs/bundles.md, "Type tags").

#include <utility>
#include <vector>

#include "engine/asset/asset.h"

namespace engine::detail {

std::vector<std::pair<AssetType, AssetDecoder>> BuiltinDecoders();

}  // namespace engine::detail
