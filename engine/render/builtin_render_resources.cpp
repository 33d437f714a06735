/*
 * Turns packaged files into textures, sprites and materials, each loader running its decoding step
 * inside BuiltinResources::Cached under the resource's name. Sprites and materials get their
 * textures through LoadTexture, so they share the one cached under that name. RegisterKinds hands
 * the same loaders to the lookup by type.
 */
#include "engine/render/builtin_render_resources.h"

#include "engine/asset/builtin_resources.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr std::string_view kImageExtensions[] = {".png", ".jpg", ".jpeg"};
constexpr std::string_view kMaterialExtensions[] = {".mat"};

}  // namespace

std::shared_ptr<Texture2D> BuiltinRenderResources::LoadTexture(std::string_view name) {
  return BuiltinResources::Cached<Texture2D>(name, [&]() -> std::shared_ptr<Texture2D> {
    std::optional<std::vector<std::uint8_t>> bytes = BuiltinResources::LoadFile(name, kImageExtensions);
    if (!bytes) return nullptr;
    std::shared_ptr<Texture2D> texture = Texture2D::Decode(*bytes, "texture");
    texture->SetName(BuiltinResources::LastSegment(name));
    return texture;
  });
}

std::shared_ptr<Sprite> BuiltinRenderResources::LoadSprite(std::string_view name) {
  return BuiltinResources::Cached<Sprite>(name, [&]() -> std::shared_ptr<Sprite> {
    std::shared_ptr<Texture2D> texture = LoadTexture(name);
    if (!texture) return nullptr;
    // The rectangle is in pixels and the pivot a fraction of it: a 64 by 32 texture gives (0, 0,
    // 64, 32) with its pivot at (32, 16).
    const Rect whole(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    return Sprite::Create(texture, whole, Vector2(0.5f, 0.5f), BuiltinResources::LastSegment(name));
  });
}

std::shared_ptr<Material> BuiltinRenderResources::LoadMaterial(std::string_view name) {
  return BuiltinResources::Cached<Material>(name, [&]() -> std::shared_ptr<Material> {
    std::optional<std::vector<std::uint8_t>> bytes = BuiltinResources::LoadFile(name, kMaterialExtensions);
    if (!bytes) return nullptr;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // A UTF-8 byte order mark is dropped so that the text handed to the parser starts with the
    // JSON itself.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::shared_ptr<Material> material =
        Material::FromText(text, "material", [](const std::string& texture) { return LoadTexture(texture); });
    // A name given in the text wins; the resource's last segment only fills an empty one.
    if (material->Name().empty()) material->SetName(BuiltinResources::LastSegment(name));
    return material;
  });
}

void BuiltinRenderResources::RegisterKinds() {
  // The shared pointer is a temporary here, so the plain pointer stays valid only because the
  // cache holds its own reference.
  BuiltinResources::RegisterKind(Texture2D::StaticType(),
                                 [](std::string_view name) -> Object* { return LoadTexture(name).get(); });
  BuiltinResources::RegisterKind(Sprite::StaticType(),
                                 [](std::string_view name) -> Object* { return LoadSprite(name).get(); });
  BuiltinResources::RegisterKind(Material::StaticType(),
                                 [](std::string_view name) -> Object* { return LoadMaterial(name).get(); });
}

}  // namespace engine
