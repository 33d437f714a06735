/*
 * Performs the render library's registrations in one block under std::call_once. Component types
 * go to TypeRegistry, and each decoder is a lambda, filed under its asset type, that turns an
 * AssetSource into an asset. The built-in resource kinds follow at the end.
 */
#include "engine/render/render_types.h"

#include <mutex>

#include "engine/asset/asset.h"
#include "engine/asset/bundle.h"
#include "engine/core/type_info.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/builtin_render_resources.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader_asset.h"
#include "engine/render/shadow_projector.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {

void RegisterRenderTypes() {
  static std::once_flag once;
  // Concurrent callers wait until the block has finished. Should it throw, the flag stays unset
  // and the next call runs the block again from the start.
  std::call_once(once, [] {
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<SkinnedMeshRenderer>();
    TypeRegistry::Register<LineRenderer>();
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<ShadowProjector>();
    TypeRegistry::Register<BlobShadow>();
    TypeRegistry::Register<ShadowReceiver>();

    AssetDecoders::Register(AssetType::Texture,
                            [](const AssetSource& s) { return Texture2D::Decode(s.bytes, s.What()); });
    // The sheet's parser gets the bundle as well as the text, unlike those of textures and
    // shaders, which work from their own data alone.
    AssetDecoders::Register(AssetType::Sprite, [](const AssetSource& s) {
      return SpriteSheet::FromText(s.Text(), s.bundle, s.What());
    });
    AssetDecoders::Register(AssetType::Shader,
                            [](const AssetSource& s) { return ShaderAsset::FromText(s.Text(), s.What()); });
    AssetDecoders::Register(AssetType::Material, [](const AssetSource& s) {
      // The loader passed to FromText holds the bundle by reference, so it may be used only while
      // that bundle exists. Through it, texture names are looked up in the bundle the material
      // itself came from.
      Bundle& bundle = s.bundle;
      return Material::FromText(
          s.Text(), s.What(), [&bundle](const std::string& name) { return bundle.LoadAsset<Texture>(name); });
    });

    BuiltinRenderResources::RegisterKinds();
  });
}

}  // namespace engine
