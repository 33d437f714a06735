#pragma once
// Sprites: a named rectangle of a texture, for images. A bundle carries them as sprite sheets (one entry
// naming a texture entry and its rectangles, docs/bundles.md); a sheet owns its sprites, and images hold
// handles to them that read as none once the sheet is unloaded with its bundle.

#include <memory>
#include <string>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/render/texture.h"

namespace engine {

class Bundle;

class Sprite : public Asset {
  ZR5_TYPE(Sprite, Asset, "Engine.Sprite")

 public:
  Sprite() = default;
  explicit Sprite(std::string name) { SetName(std::move(name)); }

  // A sprite of `rect` (pixels from the texture's lower-left corner) with its pivot as a fraction of the
  // rectangle (default the centre). ArgumentError when the texture is none or the rectangle is empty or not
  // inside it.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                        const Vector2& pivot = Vector2(0.5f, 0.5f), std::string name = "");

  // None for a sprite made without a texture.
  const std::shared_ptr<Texture2D>& GetTexture() const { return texture_; }
  const Rect& GetRect() const { return rect_; }
  const Vector2& Pivot() const { return pivot_; }
  // Left, bottom, right and top border widths in pixels, for sliced drawing; zero by default.
  const Vector4& Border() const { return border_; }
  void SetBorder(const Vector4& border) { border_ = border; }

 protected:
  void ReleaseContent() override { texture_.reset(); }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  Vector4 border_;
};

// One sprite sheet entry: its texture and its sprites in the order listed. Several sprites may share a
// name; lookups take the first.
class SpriteSheet : public Asset {
  ZR5_TYPE(SpriteSheet, Asset, "Engine.SpriteSheet")

 public:
  SpriteSheet(std::shared_ptr<Texture2D> texture, std::vector<std::shared_ptr<Sprite>> sprites)
      : texture_(std::move(texture)), sprites_(std::move(sprites)) {}

  // Reads a sheet's JSON; its texture is the entry it names, loaded through `bundle`. FormatError naming
  // `what` when the text is not a sheet, the texture is missing or a rectangle lies outside it.
  static std::shared_ptr<SpriteSheet> FromText(std::string_view json, Bundle& bundle,
                                               const std::string& what);

  const std::shared_ptr<Texture2D>& GetTexture() const { return texture_; }
  const std::vector<std::shared_ptr<Sprite>>& Sprites() const { return sprites_; }
  // The first sprite of that name (exact case), or none.
  std::shared_ptr<Sprite> Find(std::string_view name) const;

  // Every sprite of every sheet of the bundle, sheets in index order. Sheets that fail to decode are left
  // out (the bundle logs them).
  static std::vector<std::shared_ptr<Sprite>> AllSprites(Bundle& bundle);

  // A sheet is in use while any of its sprites is held or named.
  bool IsReferenced() const override;

 protected:
  void ReleaseContent() override;

 private:
  std::shared_ptr<Texture2D> texture_;
  std::vector<std::shared_ptr<Sprite>> sprites_;
};

}  // namespace engine
