#pragma once
// The atlases of the inline sprite text: a SpriteAsset is one texture with its tag groups, each group the
// animation frames of one tag ([1#smile] names tag smile of the atlas of id 1). Atlases ship in the bundles
// as data entries ("animationImg/<name>.asset") that name a sprite sheet of the same bundle and the sheet's
// sprites frame by frame (docs/bundles.md).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/data_asset.h"
#include "engine/math/vector.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace Glimmet {

// The four texture coordinates of a quad: top left, top right, bottom right, bottom left.
using QuadUV = std::array<engine::Vector2, 4>;

// One frame.
struct SpriteInfo {
  std::shared_ptr<engine::Sprite> sprite;
  std::string tag;
  QuadUV uv{};

  // The frame of `sprite` with the texture coordinates of its rectangle in its texture.
  static SpriteInfo Of(std::shared_ptr<engine::Sprite> sprite);
};

// One tag: its frames in order (one frame is a still sprite) and the largest edge it may take in a line.
// `width`, `x` and `y` are kept but not read.
struct SpriteInfoGroup {
  std::string tag;
  float width = 1.0f;
  float size = 24.0f;
  float x = 0.0f;
  float y = 0.0f;
  std::vector<SpriteInfo> spritegroups;
};

class SpriteAsset : public engine::DataAsset {
  ZR5_TYPE(SpriteAsset, engine::DataAsset, "Glimmet.SpriteAsset")

 public:
  std::string AssetName;
  // The number written in tags.
  std::int32_t ID = 0;
  std::shared_ptr<engine::Texture2D> texSource;
  std::vector<SpriteInfoGroup> listSpriteGroup;

 protected:
  // {"AssetName", "ID", "sheet": the sprite sheet entry, "listSpriteGroup": [{"tag", "size", "width", "x",
  // "y", "frames": [sprite names of the sheet]}]}.
  void ReadFields(std::string_view fieldsJson, const std::string& what) override;
  // The sheet and its sprites from the bundle; FormatError for a missing sheet or frame.
  void ResolveAssets(const AssetLookup& assets, const std::string& what) override;
  void ReleaseContent() override;

 private:
  std::string sheet_;
  std::vector<std::vector<std::string>> frameNames_;
};

}  // namespace Glimmet
