/*
 * Makes sprites as checked rectangles of a texture and reads whole sheets of them from JSON.
 * FromText loads the texture through the bundle, then builds each sprite with Numbers and
 * Sprite::Create; one bad sprite throws and the whole sheet is dropped. The sheet answers for its
 * sprites afterwards: a sprite in use keeps the sheet in use, and releasing the sheet destroys
 * them all.
 */
#include "engine/render/sprite.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/asset/bundle.h"
#include "engine/core/json.h"
#include "engine/log/error.h"

namespace engine {
namespace {

using Json = nlohmann::json;

std::vector<float> Numbers(const Json& node, const char* key, std::size_t count, const std::string& what) {
  // The key must exist, which callers check first: at() on a missing key throws the JSON library's
  // own exception and not a FormatError.
  const Json& v = node.at(key);
  if (!v.is_array() || v.size() != count)
    throw FormatError(fmt::format("{}: \"{}\" must be {} numbers", what, key, count));
  std::vector<float> out;
  for (const Json& e : v) {
    if (!e.is_number()) throw FormatError(fmt::format("{}: \"{}\" must be {} numbers", what, key, count));
    out.push_back(e.get<float>());
  }
  return out;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                       const Vector2& pivot, std::string name) {
  if (!texture) throw ArgumentError("a sprite needs a texture");
  // Written as !(width > 0) so that a NaN size is refused as well. Touching the edge is allowed:
  // in a 64 pixel wide texture, x 48 with width 16 ends at 64 and passes, while width 17 ends at
  // 65 and throws.
  if (!(rect.width > 0) || !(rect.height > 0) || rect.x < 0 || rect.y < 0 ||
      rect.xMax() > static_cast<float>(texture->Width()) ||
      rect.yMax() > static_cast<float>(texture->Height()))
    throw ArgumentError(
        fmt::format("the sprite rectangle ({}, {}, {}, {}) is not inside the {} by {} texture", rect.x,
                    rect.y, rect.width, rect.height, texture->Width(), texture->Height()));
  auto sprite = std::make_shared<Sprite>(std::move(name));
  sprite->texture_ = std::move(texture);
  sprite->rect_ = rect;
  sprite->pivot_ = pivot;
  return sprite;
}

std::shared_ptr<SpriteSheet> SpriteSheet::FromText(std::string_view json, Bundle& bundle,
                                                   const std::string& what) {
  Json root = ParseJson(json, what);
  // The order matters: is_object and contains run before each root[...], because operator[] on a
  // missing key of a non-const object would insert a null entry.
  if (!root.is_object() || !root.contains("texture") || !root["texture"].is_string() ||
      !root.contains("sprites") || !root["sprites"].is_array())
    throw FormatError(
        fmt::format("{}: a sprite sheet needs \"texture\" (a string) and \"sprites\" (an array)", what));
  const std::string textureName = root["texture"].get<std::string>();
  std::shared_ptr<Texture2D> texture = bundle.LoadAsset<Texture2D>(textureName);
  if (!texture) throw FormatError(fmt::format("{}: no texture \"{}\" in the bundle", what, textureName));
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (const Json& node : root["sprites"]) {
    if (!node.is_object() || !node.contains("name") || !node["name"].is_string() || !node.contains("rect"))
      throw FormatError(fmt::format("{}: a sprite needs \"name\" (a string) and \"rect\"", what));
    const std::string name = node["name"].get<std::string>();
    const std::string where = fmt::format("{}: sprite \"{}\"", what, name);
    // Unknown keys are errors, so a misspelt optional key such as "pivots" is reported instead of
    // silently leaving the default.
    for (const auto& [key, value] : node.items())
      if (key != "name" && key != "rect" && key != "pivot" && key != "border")
        throw FormatError(fmt::format("{}: unknown key \"{}\"", where, key));
    const std::vector<float> r = Numbers(node, "rect", 4, where);
    Vector2 pivot(0.5f, 0.5f);
    if (node.contains("pivot")) {
      const std::vector<float> p = Numbers(node, "pivot", 2, where);
      pivot = Vector2(p[0], p[1]);
    }
    std::shared_ptr<Sprite> sprite;
    // Create reports a bad rectangle as ArgumentError; here the rectangle came from data, so it is
    // rethrown as a FormatError that names the sheet and the sprite.
    try {
      sprite = Sprite::Create(texture, Rect(r[0], r[1], r[2], r[3]), pivot, name);
    } catch (const ArgumentError& e) {
      throw FormatError(fmt::format("{}: {}", where, e.what()));
    }
    if (node.contains("border")) {
      const std::vector<float> b = Numbers(node, "border", 4, where);
      sprite->SetBorder(Vector4(b[0], b[1], b[2], b[3]));
    }
    sprites.push_back(std::move(sprite));
  }
  // The sprites hold their own references to the same texture, so the local one can be moved into
  // the sheet now that the loop is done.
  return std::make_shared<SpriteSheet>(std::move(texture), std::move(sprites));
}

std::shared_ptr<Sprite> SpriteSheet::Find(std::string_view name) const {
  for (const auto& s : sprites_)
    if (s->Name() == name) return s;
  return nullptr;
}

std::vector<std::shared_ptr<Sprite>> SpriteSheet::AllSprites(Bundle& bundle) {
  std::vector<std::shared_ptr<Sprite>> out;
  // Loaded assets that are not sheets fail the cast and are skipped.
  for (const auto& asset : bundle.LoadAllAssets(AssetType::Sprite))
    if (auto sheet = std::dynamic_pointer_cast<SpriteSheet>(asset))
      out.insert(out.end(), sheet->sprites_.begin(), sheet->sprites_.end());
  return out;
}

// The sheet's own list accounts for one reference to each sprite, so a count of 2 means someone
// outside holds it.
bool SpriteSheet::IsReferenced() const {
  if (Asset::IsReferenced()) return true;
  for (const auto& s : sprites_)
    if (s.use_count() > 1 || s->IsReferenced()) return true;
  return false;
}

void SpriteSheet::ReleaseContent() {
  // Each sprite is destroyed before the list is cleared, because clearing alone would leave a
  // sprite that is still held elsewhere alive with its texture.
  for (const auto& s : sprites_) DestroyPart(*s);
  sprites_.clear();
  texture_.reset();
}

}  // namespace engine
