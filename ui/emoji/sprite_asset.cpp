/*
 * Loads an atlas in two steps. The JSON fields are checked and stored first, with the frames kept
 * only as sprite names; then the names are looked up in the sheet, and each becomes a frame with
 * its texture coordinates. The names wait in a list parallel to the groups, so both must keep the
 * same length and order between the steps.
 */
#include "ui/emoji/sprite_asset.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/log/error.h"

namespace Glimmet {

// A null sprite gives the default record. A sprite whose texture is missing or has no area keeps
// its name and the default coordinates, which avoids a division by zero.
SpriteInfo SpriteInfo::Of(std::shared_ptr<engine::Sprite> sprite) {
  SpriteInfo info;
  if (!sprite) return info;
  info.tag = sprite->Name();
  if (const auto& texture = sprite->GetTexture(); texture && texture->Width() > 0 && texture->Height() > 0) {
    const engine::Rect& r = sprite->GetRect();
    const float w = static_cast<float>(texture->Width());
    const float h = static_cast<float>(texture->Height());
    // Rectangles count from the texture's lower-left corner, as texture coordinates do.
    const float left = r.xMin() / w, right = r.xMax() / w, bottom = r.yMin() / h, top = r.yMax() / h;
    // A rectangle from x 32 to 64 and y 0 to 32 in a 128 by 64 texture gives left 0.25, right 0.5,
    // bottom 0 and top 0.5, so the first corner is (0.25, 0.5).
    info.uv = {engine::Vector2(left, top), engine::Vector2(right, top), engine::Vector2(right, bottom),
               engine::Vector2(left, bottom)};
  }
  // Moved last, because the name and rectangle above are read through this pointer.
  info.sprite = std::move(sprite);
  return info;
}

void SpriteAsset::ReadFields(std::string_view fieldsJson, const std::string& what) {
  using Json = nlohmann::json;
  const Json fields = engine::ParseJson(fieldsJson, what);
  auto fail = [&](std::string_view why) { return engine::FormatError(fmt::format("{}: {}", what, why)); };
  // An absent key leaves `out` as it was, so a group without "size" keeps 24. A key holding null
  // counts as present and fails the type check.
  auto text = [&](const Json& o, const char* key, std::string& out) {
    if (auto it = o.find(key); it != o.end()) {
      if (!it->is_string()) throw fail(fmt::format("\"{}\" must be a text", key));
      out = it->get<std::string>();
    }
  };
  auto number = [&](const Json& o, const char* key, float& out) {
    if (auto it = o.find(key); it != o.end()) {
      if (!it->is_number()) throw fail(fmt::format("\"{}\" must be a number", key));
      out = it->get<float>();
    }
  };
  text(fields, "AssetName", AssetName);
  text(fields, "sheet", sheet_);
  if (auto it = fields.find("ID"); it != fields.end()) {
    if (!it->is_number_integer()) throw fail("\"ID\" must be an integer");
    ID = it->get<std::int32_t>();
  }
  listSpriteGroup.clear();
  frameNames_.clear();
  if (auto it = fields.find("listSpriteGroup"); it != fields.end()) {
    if (!it->is_array()) throw fail("\"listSpriteGroup\" must be a list");
    for (const Json& g : *it) {
      if (!g.is_object()) throw fail("a sprite group must be an object");
      SpriteInfoGroup group;
      text(g, "tag", group.tag);
      number(g, "size", group.size);
      number(g, "width", group.width);
      number(g, "x", group.x);
      number(g, "y", group.y);
      std::vector<std::string> frames;
      if (auto f = g.find("frames"); f != g.end()) {
        if (!f->is_array()) throw fail("\"frames\" must be a list of sprite names");
        for (const Json& name : *f) {
          if (!name.is_string()) throw fail("\"frames\" must be a list of sprite names");
          frames.push_back(name.get<std::string>());
        }
      }
      listSpriteGroup.push_back(std::move(group));
      // Pushed even when the group has no frames, so that index g means the same group in both
      // lists.
      frameNames_.push_back(std::move(frames));
    }
  }
}

void SpriteAsset::ResolveAssets(const AssetLookup& assets, const std::string& what) {
  if (sheet_.empty()) throw engine::FormatError(what + ": an atlas names its sprite sheet (\"sheet\")");
  auto sheet = std::dynamic_pointer_cast<engine::SpriteSheet>(assets(sheet_));
  if (!sheet)
    throw engine::FormatError(fmt::format("{}: no sprite sheet \"{}\" in the bundle", what, sheet_));
  texSource = sheet->GetTexture();
  for (std::size_t g = 0; g < listSpriteGroup.size(); ++g) {
    for (const std::string& name : frameNames_[g]) {
      std::shared_ptr<engine::Sprite> sprite = sheet->Find(name);
      if (!sprite)
        throw engine::FormatError(fmt::format("{}: tag \"{}\": no sprite \"{}\" in \"{}\"", what,
                                              listSpriteGroup[g].tag, name, sheet_));
      // Frames are appended, so this must run once per ReadFields; a second run would list each
      // frame twice.
      listSpriteGroup[g].spritegroups.push_back(SpriteInfo::Of(std::move(sprite)));
    }
  }
}

void SpriteAsset::ReleaseContent() {
  texSource.reset();
  listSpriteGroup.clear();
  engine::DataAsset::ReleaseContent();
}

}  // namespace Glimmet
