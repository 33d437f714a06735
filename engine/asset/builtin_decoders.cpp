/*
 * Builds the list of type tags and decoders that seeds the decoder table. Each decoder is a small
 * adapter from the source's bytes or text to one asset class; text and byte entries share a class,
 * so only their tag tells them apart. Templates and data assets also get a callback that loads the
 * assets they refer to by name from the same bundle. A font receives the holder along with the
 * bytes, which keeps them alive without a copy.
 */
#include "engine/asset/detail/builtin_decoders.h"

#include "engine/asset/bundle.h"
#include "engine/asset/bundle_manifest.h"
#include "engine/asset/data_asset.h"
#include "engine/asset/font.h"
#include "engine/asset/object_template.h"
#include "engine/asset/scene_asset.h"

namespace engine::detail {

std::vector<std::pair<AssetType, AssetDecoder>> BuiltinDecoders() {
  return {
      {AssetType::Text, [](const AssetSource& s) { return std::make_shared<TextAsset>(s.bytes); }},
      {AssetType::Bytes, [](const AssetSource& s) { return std::make_shared<TextAsset>(s.bytes); }},
      {AssetType::Template,
       [](const AssetSource& s) {
         // The prototype may be built again later (after an engine reset): its assets come from the bundle
         // while it is loaded.
         Handle<Bundle> bundle(&s.bundle);
         // The handle is tested at each call, so a template that outlives its bundle gets null for
         // a reference instead of reaching a dead bundle.
         auto assets = [bundle](std::string_view name) -> std::shared_ptr<Asset> {
           return bundle ? bundle->LoadAsset(name) : nullptr;
         };
         return std::make_shared<TemplateAsset>(
             ObjectTemplate::FromText(Asset::ShortName(s.entry.name), s.Text(), std::move(assets)));
       }},
      {AssetType::Manifest,
       [](const AssetSource& s) { return BundleManifest::FromText(s.Text(), s.What()); }},
      {AssetType::Scene,
       [](const AssetSource& s) { return SceneAsset::FromText(Asset::ShortName(s.entry.name), s.Text()); }},
      {AssetType::Font, [](const AssetSource& s) { return std::make_shared<Font>(s.holder, s.bytes); }},
      {AssetType::Data,
       [](const AssetSource& s) {
         Bundle& bundle = s.bundle;
         return DataAsset::FromText(s.Text(), s.What(),
                                    [&bundle](std::string_view name) { return bundle.LoadAsset(name); });
       }},
      {AssetType::Skeleton,
       [](const AssetSource& s) { return std::make_shared<SkeletonDataAsset>(std::string(s.Text())); }},
  };
}

}  // namespace engine::detail
