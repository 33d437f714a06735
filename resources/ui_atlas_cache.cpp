/*
 * Indexes an atlas's sprites by name, skipping null entries; lookups raise the same use count that
 * Load and Unload change.
 */
#include "resources/ui_atlas_cache.h"

namespace Quillmore::Resource {

UIAtlasCache::UIAtlasCache(const std::vector<std::shared_ptr<engine::Sprite>>& sprites) {
  for (const auto& sprite : sprites)
    if (sprite) atlas[sprite->Name()] = sprite;
}

std::shared_ptr<engine::Sprite> UIAtlasCache::GetSprite(const std::string& spriteName) {
  ++_refCount;
  auto it = atlas.find(spriteName);
  return it == atlas.end() ? nullptr : it->second;
}

}  // namespace Quillmore::Resource
