// The engine-texture combiner: atlases from the textures the materials hold, read by their byte layouts.
#include "baking/texture/texture_combiner_ios.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/image_file.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"

namespace {

using engine::LogLevel;
using engine::Rect;
using engine::TextureFormat;
using Quillmore::Vorn::AtlasesAndRects;
using Quillmore::Vorn::Core::CombineTexturesIntoAtlasesResult;
using Quillmore::Vorn::Core::KXLogLevel;
using Quillmore::Vorn::Core::TextureCombinerIOS;

using Bytes = std::vector<std::uint8_t>;
using Material = std::shared_ptr<engine::Material>;
using Texture = std::shared_ptr<engine::Texture2D>;

// The order of the two names is the order of the atlases: the tests read atlases[0] as _MainTex
// and atlases[1] as _BumpMap.
engine::Shader* Shader() {
  return engine::Shader::Register("Test/Lit", {"_MainTex", "_BumpMap"});
}

// A texture of `size` pixels, every pixel the raw bytes `pixel` in the format's own order.
Texture Filled(TextureFormat format, const Bytes& pixel, int size = 4) {
  auto t = std::make_shared<engine::Texture2D>(size, size, format);
  Bytes raw;
  // The raw data holds size * size copies of the pixel with no row padding, so a 4 x 4 RGB24
  // texture gets 16 * 3 = 48 bytes.
  for (int i = 0; i < size * size; ++i) raw.insert(raw.end(), pixel.begin(), pixel.end());
  // An EXPECT, because gtest's ASSERT macros return void and can't stand in a function that
  // returns a texture. A refused load fails the test but still hands the texture back.
  EXPECT_TRUE(t->LoadRawTextureData(raw));
  t->Apply();
  return t;
}

// A null texture leaves its property unset, which is how the tests make a set that lacks a
// _MainTex or a _BumpMap.
Material Painted(const std::string& name, Texture main, Texture bump = nullptr) {
  auto m = std::make_shared<engine::Material>(Shader());
  m->SetName(name);
  if (main) m->SetTexture("_MainTex", std::move(main));
  if (bump) m->SetTexture("_BumpMap", std::move(bump));
  return m;
}

// Builds a mesh with one submesh of one triangle per material, so submesh s draws with
// materials[s]. The UVs stay within 0..1 and ask for no tiling of their own.
engine::Handle<engine::SceneObject> Part(const std::string& name, std::vector<Material> materials) {
  engine::SceneObject* go = engine::SceneObject::Create(name);
  auto mesh = std::make_shared<engine::Mesh>(static_cast<int>(materials.size()));
  for (std::size_t s = 0; s < materials.size(); ++s) {
    // Taken before the three vertices are added, so the indices point at this submesh's own
    // vertices: submesh 1 has base 3 and the triangle 3, 4, 5.
    const int base = static_cast<int>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->uv[0].insert(mesh->uv[0].end(), {{0, 0}, {1, 0}, {0, 1}});
    mesh->SetTriangles({base, base + 1, base + 2}, static_cast<int>(s));
  }
  go->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(materials);
  return go;
}

// The material the bake writes its atlases to. It starts without textures, so a texture found on
// it after a bake was put there by that bake.
Material Result() {
  auto m = std::make_shared<engine::Material>(Shader());
  m->SetName("combined");
  return m;
}

// LOG_LEVEL keeps the combiner's own default here; tests that depend on the level set it
// themselves. The padding is passed on unchecked, so -1 reaches the bake's own check.
TextureCombinerIOS Combiner(int padding = 1) {
  TextureCombinerIOS c;
  c.atlasPadding(padding);
  c.maxAtlasSize(1024);
  return c;
}

struct Bake {
  AtlasesAndRects result;
  CombineTexturesIntoAtlasesResult outcome;
};
// The combiner comes by reference because the tests read its packed rectangles and scratch list
// after the call. No material filter is passed.
Bake RunBake(TextureCombinerIOS& c, engine::Material* result, const TextureCombinerIOS::ObjectList* objects) {
  Bake b;
  c.CombineTexturesIntoAtlases(b.result, result, objects, nullptr, b.outcome);
  return b;
}

// The atlas bytes at the centre of a set's rectangle.
Bytes Centre(const engine::Texture2D& atlas, const Rect& r) {
  const Bytes raw = atlas.GetRawTextureData();
  // The rectangle is in fractions of the atlas: x 0.5 and width 0.25 on an atlas 16 wide give
  // 0.625 * 16 = 10. Row 0 is the first row of the raw data, the bottom one.
  const int x = static_cast<int>((r.x + r.width / 2) * static_cast<float>(atlas.Width()));
  const int y = static_cast<int>((r.y + r.height / 2) * static_cast<float>(atlas.Height()));
  // Three bytes a pixel, so the atlas must be RGB24; another format would be read at the wrong
  // offsets.
  const std::uint8_t* p = &raw[3 * (static_cast<std::size_t>(y) * atlas.Width() + x)];
  return {p[0], p[1], p[2]};
}

TEST(TextureCombinerIOSTest, EachFormatsBytesGiveTheSameRedGreenBlue) {
  struct Case {
    TextureFormat format;
    Bytes pixel;
    Bytes rgb;
  };
  // The three colour values differ from one another and from the alpha of 255, so a channel read
  // from the wrong place changes the result.
  const Case cases[] = {
      {TextureFormat::ARGB32, {255, 10, 20, 30}, {10, 20, 30}},
      {TextureFormat::RGBA32, {10, 20, 30, 255}, {10, 20, 30}},
      {TextureFormat::BGRA32, {30, 20, 10, 255}, {10, 20, 30}},
      {TextureFormat::RGB24, {10, 20, 30}, {10, 20, 30}},
      {TextureFormat::Alpha8, {77}, {77, 77, 77}},  // alpha into red, green and blue
  };
  TextureCombinerIOS::ObjectList objects;
  // One object, material and texture per case makes one set per case in the same order, which lets
  // the check below use i for both the rectangle and the case.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    objects.push_back(Part("part" + std::to_string(i),
                           {Painted("m" + std::to_string(i), Filled(cases[i].format, cases[i].pixel, 8))}));
  const Material result = Result();
  TextureCombinerIOS combiner = Combiner();
  engine::LogCapture log;
  Bake bake = RunBake(combiner, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  EXPECT_TRUE(bake.outcome.isFinished);
  // Asserted before the loop indexes the rectangles by case; two cases merged into one set would
  // otherwise lead it past the end.
  ASSERT_EQ(combiner.__createAtlasesKXTexturePacker.size(), std::size(cases));
  const Texture& atlas = bake.result.atlases[0];
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->Format(), TextureFormat::RGB24);
  EXPECT_TRUE(atlas->Name().empty()) << "this combiner's atlases are not named";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Centre(*atlas, combiner.__createAtlasesKXTexturePacker[i]), cases[i].rgb) << i;
  EXPECT_EQ(bake.result.atlases[1], nullptr) << "no source has a _BumpMap";
  EXPECT_EQ(result->GetTexture("_MainTex"), atlas);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Rows run from the bottom in the atlas as in the sources' raw data.
TEST(TextureCombinerIOSTest, SourcesKeepTheirOrientationInTheAtlas) {
  // Two rows of two RGB pixels, 12 bytes: the first six are the dark row and the last six the
  // light one.
  auto striped = std::make_shared<engine::Texture2D>(2, 2, TextureFormat::RGB24);
  ASSERT_TRUE(striped->LoadRawTextureData(Bytes{1, 1, 1, 1, 1, 1, 200, 200, 200, 200, 200, 200}));
  // The second object is needed: a bake with a single set hands back the source texture itself and
  // copies no rows.
  const TextureCombinerIOS::ObjectList objects = {
      Part("a", {Painted("a", striped)}), Part("b", {Painted("b", Filled(TextureFormat::RGB24, {9, 9, 9}))})};
  const Material result = Result();
  TextureCombinerIOS combiner = Combiner(0);
  Bake bake = RunBake(combiner, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  const Rect r = combiner.__createAtlasesKXTexturePacker[0];
  const engine::Texture2D& atlas = *bake.result.atlases[0];
  // Halving the height moves the sampled centre into one source row. For a rectangle two pixels
  // high the lower half's centre is at 0.5, row 0, and the upper half's at 1.5, row 1.
  EXPECT_EQ(Centre(atlas, Rect(r.x, r.y, r.width, r.height / 2)), (Bytes{1, 1, 1})) << "the bottom row";
  EXPECT_EQ(Centre(atlas, Rect(r.x, r.y + r.height / 2, r.width, r.height / 2)), (Bytes{200, 200, 200}));
}

TEST(TextureCombinerIOSTest, TexturesWithoutReadableBytesAreRefused) {
  // Created as RGBA32, but loading a three-channel PNG changes the format, which is why the
  // expected message names RGB24.
  auto hidden = std::make_shared<engine::Texture2D>(4, 4, TextureFormat::RGBA32);
  ASSERT_TRUE(hidden->LoadImage(engine::EncodePng(2, 2, 3, Bytes(12, 5)), /*markNonReadable=*/true));
  // The texture is held by the base type because one case is a render texture, which is no
  // Texture2D. Painted takes a Texture2D, so the material is put together by hand below.
  struct Case {
    const char* name;
    std::shared_ptr<engine::Texture> texture;
    const char* error;
  };
  const Case cases[] = {
      {"DXT1", std::make_shared<engine::Texture2D>(4, 4, TextureFormat::DXT1),
       "in format DXT1 that can't be read"},
      {"DXT5", std::make_shared<engine::Texture2D>(4, 4, TextureFormat::DXT5),
       "in format DXT5 that can't be read"},
      {"R8", std::make_shared<engine::Texture2D>(4, 4, TextureFormat::R8), "in format R8 that can't be read"},
      {"not readable", hidden, "in format RGB24, not readable, that can't be read"},
      {"a render texture", std::make_shared<engine::RenderTexture>(4, 4, 0), "that is not a Texture2D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = std::make_shared<engine::Material>(Shader());
    m->SetName("odd");
    m->SetTexture("_MainTex", c.texture);
    // A readable texture comes first, so the test shows that one refused texture fails the bake as
    // a whole.
    const TextureCombinerIOS::ObjectList objects = {
        Part("fine", {Painted("fine", Filled(TextureFormat::RGB24, {1, 2, 3}))}), Part("odd", {m})};
    const Material result = Result();
    TextureCombinerIOS combiner = Combiner();
    // A new capture for each case, so a message from an earlier case can't satisfy this one's
    // checks.
    engine::LogCapture log;
    Bake bake = RunBake(combiner, result.get(), &objects);
    EXPECT_FALSE(bake.outcome.success);
    EXPECT_TRUE(bake.outcome.isFinished);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Object odd in the list of objects to mesh uses"));
    EXPECT_TRUE(bake.result.atlases.empty());
  }
}

// Setting checks mark the bake failed, yet the properties and sets are still collected with their reports.
TEST(TextureCombinerIOSTest, AFailedCheckStopsTheBakeAfterTheSetsAreCollected) {
  const Texture shared = Filled(TextureFormat::RGB24, {1, 2, 3});
  // One material on both submeshes of the object brings the warning about a repeated material.
  const Material twice = Painted("twice", shared);
  const TextureCombinerIOS::ObjectList objects = {Part("doubled", {twice, twice})};
  const Material result = Result();
  result->SetTextureOffset("_MainTex", {0.5f, 0});
  // Padding -1 and, below, a tiling size of 1 break two checks at once. Both errors must appear,
  // which shows that the first one doesn't end the checking.
  TextureCombinerIOS combiner = Combiner(-1);
  combiner.LOG_LEVEL = KXLogLevel::warn;
  combiner.fixOutOfBoundsUVs(true);
  combiner.maxTilingBakeSize(1);
  engine::LogCapture log;
  Bake bake = RunBake(combiner, result.get(), &objects);
  EXPECT_FALSE(bake.outcome.success);
  EXPECT_TRUE(bake.outcome.isFinished);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Atlas padding must be zero or greater."));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Invalid value for max tiling bake size."))
      << "every check reports";
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Result material has non-zero offset. This is may be incorrect."));
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Object doubled uses the same material on multiple submeshes."));
  EXPECT_TRUE(bake.result.atlases.empty());
  EXPECT_EQ(result->GetTexture("_MainTex"), nullptr) << "no atlas was made";

  // An absent object list is a checked error too, not a fault.
  engine::LogCapture none;
  // The same combiner with its bad settings is used again. RunBake makes a new outcome, so the
  // flags can't be left over from the first bake.
  Bake absent = RunBake(combiner, result.get(), nullptr);
  EXPECT_FALSE(absent.outcome.success);
  EXPECT_TRUE(absent.outcome.isFinished);
  EXPECT_TRUE(none.Contains(LogLevel::Error, "No meshes to combine. Please assign some meshes to combine."));
}

TEST(TextureCombinerIOSTest, SetsWithoutATextureTakeThePropertysDefaultColour) {
  // The first object has both textures and the second has neither, so both properties get an atlas
  // and the second set needs a default colour in each.
  const TextureCombinerIOS::ObjectList objects = {
      Part("full", {Painted("full", Filled(TextureFormat::RGB24, {1, 2, 3}),
                            Filled(TextureFormat::RGB24, {4, 5, 6}))}),
      Part("bare", {Painted("bare", nullptr, nullptr)})};
  const Material result = Result();
  TextureCombinerIOS combiner = Combiner(1);
  Bake bake = RunBake(combiner, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  // Rectangle 1 belongs to the second object. Its 0.5 components are expected as 128, 127.5
  // rounded up.
  const Rect bare = combiner.__createAtlasesKXTexturePacker[1];
  EXPECT_EQ(Centre(*bake.result.atlases[0], bare), (Bytes{255, 255, 255})) << "white for _MainTex";
  // (0.5, 0.5, 1) for _BumpMap, through the placeholder made again once the first atlas destroyed it.
  EXPECT_EQ(Centre(*bake.result.atlases[1], bare), (Bytes{128, 128, 255}));
  EXPECT_TRUE(combiner._temporaryTextures.empty());
}

TEST(TextureCombinerIOSTest, TinyTexturesWarnAboutThePaddingWhateverTheLogLevel) {
  // Textures of 4 pixels are small enough beside a padding of 1 to bring the warnings, and two
  // different textures keep the sets apart.
  const TextureCombinerIOS::ObjectList objects = {
      Part("a", {Painted("a", Filled(TextureFormat::RGB24, {1, 2, 3}))}),
      Part("b", {Painted("b", Filled(TextureFormat::RGB24, {4, 5, 6}))})};
  const Material result = Result();
  TextureCombinerIOS combiner = Combiner(1);
  combiner.LOG_LEVEL = KXLogLevel::none;
  engine::LogCapture log;
  Bake bake = RunBake(combiner, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Some of the textures have widths close to the size of the padding."));
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Some of the textures have heights close to the size of the padding."));
  // Two sets with one warning for the width and one for the height make 4.
  EXPECT_EQ(log.Count(LogLevel::Warning), 4u) << "two per set, nothing else";
  EXPECT_EQ(log.Count(LogLevel::Log), 0u);
}

TEST(TextureCombinerIOSTest, OneMaterialKeepsItsOwnTexturesAndTiling) {
  const Texture main = Filled(TextureFormat::RGBA32, {1, 2, 3, 4}, 8);
  const Material only = Painted("only", main);
  only->SetTextureScale("_MainTex", {2, 2});
  only->SetTextureOffset("_MainTex", {0.5f, 0});
  const TextureCombinerIOS::ObjectList objects = {Part("one", {only})};
  const Material result = Result();
  // The padding of 3 must have no effect: with one set there is no atlas to lay out, so the step 2
  // value checked at the end is 0.
  TextureCombinerIOS combiner = Combiner(3);
  Bake bake = RunBake(combiner, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  // Compares pointers, so the result must be the source texture itself and not an equal copy; it
  // keeps its RGBA32 format too.
  EXPECT_EQ(bake.result.atlases[0], main);
  EXPECT_EQ(bake.result.atlases[1], nullptr);
  EXPECT_EQ(result->GetTexture("_MainTex"), main);
  EXPECT_EQ(result->GetTextureScale("_MainTex"), engine::Vector2(2, 2));
  EXPECT_EQ(result->GetTextureOffset("_MainTex"), engine::Vector2(0.5f, 0));
  EXPECT_EQ(combiner.__createAtlasesKXTexturePacker, std::vector<Rect>{Rect(0, 0, 1, 1)});
  EXPECT_EQ(combiner.__step2_CalculateIdealSizesForTexturesInAtlasAndPadding, 0);
}

TEST(TextureCombinerIOSTest, ScratchTexturesReadAsNoneAfterTheirCleanUp) {
  TextureCombinerIOS combiner;
  const Texture scratch = combiner._createTemporaryTexture(16, 16, TextureFormat::ARGB32, true);
  EXPECT_EQ(scratch->GetPixel32(3, 3), engine::Color32(0, 0, 0, 0));
  EXPECT_FALSE(scratch->HasUnappliedChanges());
  // The source is a temporary that this statement alone holds, so the copy must own its pixels.
  const Texture copy = combiner._createTextureCopy(*Filled(TextureFormat::RGB24, {9, 8, 7}));
  // The handles tell whether the engine still counts the textures as existing, while the shared
  // pointers keep the C++ objects reachable for the checks after their destruction.
  const engine::Handle<engine::Texture2D> scratchHandle(scratch.get()), copyHandle(copy.get());
  ASSERT_EQ(combiner._temporaryTextures.size(), 2u);
  combiner._destroyTemporaryTextures();
  EXPECT_TRUE(combiner._temporaryTextures.empty());
  EXPECT_TRUE(scratch->IsDestroyPending()) << "counts as none for the bake at once";
  // Destruction is only pending until the engine steps; the step completes it and the handles turn
  // false.
  engine::Engine::Get().Step(1.0f / 30);
  EXPECT_FALSE(scratchHandle);
  EXPECT_FALSE(copyHandle);
  EXPECT_TRUE(scratch->Pixels().empty());

  // A bake's placeholders go the same way; its atlases stay.
  const TextureCombinerIOS::ObjectList objects = {
      Part("a", {Painted("a", Filled(TextureFormat::RGB24, {1, 2, 3}))}), Part("b", {Painted("b", nullptr)}),
      Part("c", {Painted("c", Filled(TextureFormat::RGB24, {4, 5, 6}))})};
  const Material result = Result();
  TextureCombinerIOS baking = Combiner(1);
  Bake bake = RunBake(baking, result.get(), &objects);
  ASSERT_TRUE(bake.outcome.success);
  // The step carries out whatever destruction the bake left pending, so an atlas wrongly queued
  // with the placeholders would be gone by the checks below.
  engine::Engine::Get().Step(1.0f / 30);
  ASSERT_NE(bake.result.atlases[0], nullptr);
  EXPECT_TRUE(bake.result.atlases[0]->IsAlive());
}

}  // namespace
