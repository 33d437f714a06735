#pragma once
// The sprites of one atlas bundle by name, with a use count of its own (the bundle manager's atlas map).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/sprite.h"

namespace Quillmore::Resource {

class UIAtlasCache {
 public:
  // Every sprite of the atlas; a later sprite of a name replaces an earlier one. The use count starts at 0.
  explicit UIAtlasCache(const std::vector<std::shared_ptr<engine::Sprite>>& sprites);

  // The sprite of that name, or none; either way the use count goes up by one (see Load).
  std::shared_ptr<engine::Sprite> GetSprite(const std::string& spriteName);
  bool Contains(const std::string& spriteName) const { return atlas.count(spriteName) > 0; }
  // Use count + 1; true when it rose from 0 (the atlas's bundle reference is to be taken again).
  bool Load() { return _refCount++ == 0; }
  // Use count - 1, never below 0; true when this call brought it to 0 (the bundle reference is to be given
  // back). A count already at 0 stays there and reports false, so one use is never given back twice.
  bool Unload() {
    if (_refCount <= 0) return false;
    return --_refCount == 0;
  }

  std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> atlas;
  std::int32_t _refCount = 0;
};

}  // namespace Quillmore::Resource
