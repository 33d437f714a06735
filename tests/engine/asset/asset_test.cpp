/*
 * Checks text assets, the table of asset decoders, and how assets end. An asset made by code ends
 * through Destroy at the frame's end or through DestroyImmediate at once, while one loaded from a
 * bundle ends only with the bundle's unload. The tests keep a shared_ptr to each asset, so they
 * can still query the object after it has ended.
 */
#include "engine/asset/asset.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "engine/asset/bundle.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/startup/engine_types.h"

namespace engine {
namespace {

// A view without a copy: the characters must outlive every use of the span.
std::span<const std::uint8_t> Span(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(TextAssetTest, TextDropsAByteOrderMarkBytesKeepEverything) {
  const TextAsset marked(Span("\xEF\xBB\xBFline\r\n"));
  EXPECT_EQ(marked.Text(), "line\r\n");
  // Three bytes of mark, four letters and two line-end bytes; only Text() leaves the mark out.
  EXPECT_EQ(marked.Bytes().size(), 9u);
  // The length is given because the first byte is a zero, which would end a plain C string at
  // once.
  const TextAsset binary(Span(std::string_view("\x00\xEF\xBB\xBF", 4)));
  EXPECT_EQ(binary.Text(), std::string("\x00\xEF\xBB\xBF", 4));  // only a leading mark goes
}

// The listed kinds must have a decoder before the engine's types are registered; the loop after
// the registration then covers every tag from 1 up to Skeleton.
TEST(AssetDecodersTest, TheAssetKindsAreThereFromTheStartEveryKindOnceTheEngineRegistered) {
  for (AssetType own : {AssetType::Text, AssetType::Bytes, AssetType::Template, AssetType::Manifest,
                        AssetType::Scene, AssetType::Font, AssetType::Data, AssetType::Skeleton})
    EXPECT_NE(AssetDecoders::Find(own), nullptr) << AssetTypeName(own);
  RegisterEngineTypes();
  for (int tag = 1; tag <= static_cast<int>(AssetType::Skeleton); ++tag) {
    const auto type = static_cast<AssetType>(tag);
    EXPECT_NE(AssetDecoders::Find(type), nullptr) << AssetTypeName(type);
    // A second decoder for a type is refused instead of replacing the first.
    EXPECT_THROW(AssetDecoders::Register(type, [](const AssetSource&) { return nullptr; }), DuplicateKeyError)
        << AssetTypeName(type);
  }
  EXPECT_EQ(AssetDecoders::Find(static_cast<AssetType>(900)), nullptr);
  // Neither the zero tag nor a null decoder can be registered.
  EXPECT_THROW(AssetDecoders::Register(AssetType{}, [](const AssetSource&) { return nullptr; }),
               ArgumentError);
  EXPECT_THROW(AssetDecoders::Register(static_cast<AssetType>(900), nullptr), ArgumentError);
}

// Assets made by code end as a bundle's unload ends its assets: handles none, IsAlive() false, content freed.
TEST(AssetDestroyTest, CodeMadeTexturesMeshesAndMaterialsEndAtTheFramesEndOrAtOnce) {
  struct Kind {
    const char* name;
    std::function<std::shared_ptr<Asset>()> make;
    std::function<bool(const Asset&)> hasContent;
  };
  const Kind kinds[] = {
      {"texture", [] { return std::make_shared<Texture2D>(8, 8, TextureFormat::RGB24); },
       [](const Asset& a) { return !static_cast<const Texture2D&>(a).Pixels().empty(); }},
      {"mesh",
       [] {
         // Two submeshes with the triangles in the second, so the probe also notices if only the
         // first one is emptied.
         auto mesh = std::make_shared<Mesh>(2);
         mesh->vertices.resize(3);
         mesh->uv[0].resize(3);
         mesh->SetTriangles({0, 1, 2}, 1);
         return mesh;
       },
       [](const Asset& a) {
         const auto& mesh = static_cast<const Mesh&>(a);
         return mesh.VertexCount() > 0 || !mesh.GetTriangles(1).empty();
       }},
      {"material",
       [] {
         auto material = std::make_shared<Material>();
         material->SetTexture("_MainTex", std::make_shared<Texture2D>(2, 2));
         material->SetFloat("_Cutoff", 0.5f);
         return material;
       },
       [](const Asset& a) { return static_cast<const Material&>(a).GetFloat("_Cutoff") != 0.0f; }},
  };
  for (const Kind& kind : kinds) {
    for (bool immediate : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (immediate ? " immediate" : " at the frame's end"));
      std::shared_ptr<Asset> asset = kind.make();
      // The handle must read as none once the asset ends, although the shared_ptr above still
      // holds the object.
      Handle<Asset> handle(asset.get());
      ASSERT_TRUE(kind.hasContent(*asset));
      if (immediate) {
        DestroyImmediate(asset.get());
      } else {
        Destroy(asset.get());
        EXPECT_TRUE(asset->IsAlive()) << "destroyed at the end of the frame";
        EXPECT_TRUE(asset->IsDestroyPending());
        Destroy(asset.get());  // twice is once
        // Completes the frame, which is when the pending destruction is carried out.
        Engine::Get().Step(1.0f / 30);
      }
      EXPECT_FALSE(asset->IsAlive());
      EXPECT_FALSE(handle);
      EXPECT_TRUE(asset->IsDestroyPending());
      EXPECT_FALSE(kind.hasContent(*asset)) << "the content is freed";
      DestroyImmediate(asset.get());  // an ended asset stays ended, nothing else happens
    }
  }

  // A material's texture that has been destroyed reads as none through the material.
  auto texture = std::make_shared<Texture2D>(4, 4);
  Material material;
  material.SetTexture("_MainTex", texture);
  // The material was given shared ownership of the texture, yet an ended texture must not come
  // back out of it.
  DestroyImmediate(texture.get());
  EXPECT_EQ(material.GetTexture("_MainTex"), nullptr);
}

// A bundle's assets are counted by the bundle and end with its unload, not one by one.
TEST(AssetDestroyTest, AssetsOfABundleAreNotDestroyedByCode) {
  BundleWriter writer("text.ab");
  writer.Add("data/a.txt", AssetType::Text, std::string_view("a"));
  Handle<Bundle> bundle = Bundle::LoadFromMemory(writer.Finish());
  ASSERT_TRUE(bundle);
  auto text = bundle->LoadAsset<TextAsset>("data/a.txt");
  // Both refused calls are logged here, which makes the two warnings counted below.
  LogCapture log;
  Destroy(text.get());
  Engine::Get().Step(1.0f / 30);
  DestroyImmediate(text.get());
  EXPECT_TRUE(text->IsAlive());
  EXPECT_FALSE(text->IsDestroyPending());
  EXPECT_EQ(text->Text(), "a");
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"data/a.txt\" belongs to its bundle"));
  // The unload ends the asset even though text still holds a pointer to it.
  bundle->Unload(true);
  EXPECT_FALSE(text->IsAlive());
}

}  // namespace
}  // namespace engine
