#include "engine/asset/detail/builtin_decoders.h"

#include <fmt/format.h>

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/asset/data_asset.h"
#include "engine/asset/font.h"
#include "engine/asset/object_template.h"
#include "engine/asset/scene_asset.h"
#include "engine/asset/shader_asset.h"
#include "engine/asset/sprite.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine::detail {
namespace {

std::string_view Text(const AssetSource& s) {
  std::string_view text(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

// How decoders name the entry in their errors.
std::string What(const AssetSource& s) {
  return fmt::format("{} \"{}\"", AssetTypeName(s.entry.type), s.entry.name);
}

}  // namespace

std::vector<std::pair<AssetType, AssetDecoder>> BuiltinDecoders() {
  return {
      {AssetType::Text, [](const AssetSource& s) { return std::make_shared<TextAsset>(s.bytes); }},
      {AssetType::Bytes, [](const AssetSource& s) { return std::make_shared<TextAsset>(s.bytes); }},
      {AssetType::Template,
       [](const AssetSource& s) {
         return std::make_shared<TemplateAsset>(
             ObjectTemplate::FromText(Asset::ShortName(s.entry.name), Text(s)));
       }},
      {AssetType::Texture, [](const AssetSource& s) { return Texture2D::Decode(s.bytes, What(s)); }},
      {AssetType::Sprite,
       [](const AssetSource& s) { return SpriteSheet::FromText(Text(s), s.bundle, What(s)); }},
      {AssetType::Manifest, [](const AssetSource& s) { return BundleManifest::FromText(Text(s), What(s)); }},
      {AssetType::Scene,
       [](const AssetSource& s) { return SceneAsset::FromText(Asset::ShortName(s.entry.name), Text(s)); }},
      {AssetType::Font, [](const AssetSource& s) { return std::make_shared<Font>(s.bytes); }},
      {AssetType::Shader, [](const AssetSource& s) { return ShaderAsset::FromText(Text(s), What(s)); }},
      {AssetType::Material,
       [](const AssetSource& s) {
         Bundle& bundle = s.bundle;
         return Material::FromText(Text(s), What(s), [&bundle](const std::string& name) {
           return bundle.LoadAsset<Texture>(name);
         });
       }},
      {AssetType::Audio,
       [](const AssetSource& s) -> std::shared_ptr<Asset> { return AudioClip::FromWave(s.bytes, What(s)); }},
      {AssetType::Data, [](const AssetSource& s) { return DataAsset::FromText(Text(s), What(s)); }},
      {AssetType::Skeleton,
       [](const AssetSource& s) { return std::make_shared<SkeletonDataAsset>(std::string(Text(s))); }},
  };
}

}  // namespace engine::detail
